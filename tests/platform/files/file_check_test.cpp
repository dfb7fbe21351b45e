// The check on a view: what it finds comes back as data (file, record, key, figures and
// remedy), the caller's judge included; the open file's check runs the same passes.

#include "platform/files/inspect/file_check.h"

#include <gtest/gtest.h>

#include "sim_fixture.h"
#include "slots.h"

namespace zentory::files::testing {
namespace {

struct Seen {
  inspect::Problem problem;
  std::string file;
  std::uint32_t record;
  std::size_t key;
  std::uint64_t figure;
  inspect::Remedy remedy;
  bool operator==(const Seen&) const = default;
};

std::vector<Seen> seen(const inspect::CheckedFile& checked) {
  std::vector<Seen> out;
  for (const inspect::Finding& f : checked.findings)
    out.push_back({f.problem, f.file, f.record, f.key, f.figures[0], f.remedy()});
  return out;
}

TEST_F(SimFileTest, TheCheckOnAViewGivesEachFindingItsPlaceFiguresAndRemedy) {
  for (std::int16_t n = 1; n <= 3; ++n) add(named(n, "name", "Shelf", n == 2 ? "notes" : ""));
  ASSERT_TRUE(file_->close().ok());
  const auto judge = [](std::span<const std::uint8_t> record) -> std::uint64_t {
    return record[0] == 3 ? 7 : 0;  // item 3's fields are damaged, says the caller
  };
  const inspect::CheckedFile sound = inspect::check_keyed_file(fs_, item_declaration(kData), judge);
  EXPECT_TRUE(sound.opened);
  EXPECT_EQ(sound.records, 3);
  EXPECT_EQ(seen(sound), (std::vector<Seen>{{inspect::Problem::kFieldDamaged, "INV.DAT", 3, 0, 7,
                                             inspect::Remedy::kBackup}}));

  // Record 2 takes another name behind the keys' back; the place key's file goes.
  auto data = fs_.bytes(kData);
  data[slot_at(2) + 5 + 2] = 'Z';
  seal_slot(&data, 2);
  fs_.set_bytes(kData, data);
  ASSERT_EQ(fs_.remove("INV.K03"), 0);
  const inspect::CheckedFile damaged = inspect::check_keyed_file(fs_, item_declaration(kData));
  EXPECT_EQ(seen(damaged),
            (std::vector<Seen>{
                {inspect::Problem::kEntryMissing, "INV.K02", 2, 1, 0, inspect::Remedy::kRebuild},
                {inspect::Problem::kEntryWrongValue, "INV.K02", 2, 1, 0, inspect::Remedy::kRebuild},
                {inspect::Problem::kKeyMissing, "INV.K03", 0, 2, 0, inspect::Remedy::kRebuild}}));
  EXPECT_EQ(damaged.record(2)[2], 'Z') << "the records as the check read them";

  // The open file's check runs the same passes on its own files.
  ASSERT_TRUE(file_->build().ok());
  ASSERT_TRUE(file_->close().ok());
  data = fs_.bytes(kData);
  data[slot_at(1) + 5 + 2] = 'Z';
  seal_slot(&data, 1);
  fs_.set_bytes(kData, data);
  ASSERT_TRUE(file_->open().ok());
  std::vector<std::string> problems;
  EXPECT_EQ(file_->check(&problems).code(), 46);
  EXPECT_EQ(problems, (std::vector<std::string>{"INV.K02 record 1: entry missing",
                                                "INV.K02 record 1: entry under another value"}));
}

}  // namespace
}  // namespace zentory::files::testing
