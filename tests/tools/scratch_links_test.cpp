// The program's scratch files, and the files it writes anew, are never reached through
// a link someone put at their name: the link's target (a file of the user's, or a name
// where none is yet) is left as it was, and every data file ends up a regular file of
// its own, not a link.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/files/btree/entry_sorter.h"
#include "platform/files/keyed_file.h"
#include "records/declarations.h"
#include "tools_fixture.h"

namespace zentory::tools::testing {
namespace {

namespace fs = std::filesystem;

class ScratchLinksTest : public ToolsTest {
 public:
  using ToolsTest::change_slot;
  using ToolsTest::run;
  using ToolsTest::to_earlier_layout;

  void SetUp() override {
    ToolsTest::SetUp();
    std::vector<records::InventoryRecord> items;
    for (int n = 1; n <= 12; ++n) items.push_back(sample_item(n));
    write_inventory(items);
    write_site();
  }
};

// What a start does with files a crash left: open, rebuild the keys when asked, close.
void start(files::FileDeclaration declaration = records::inventory_declaration()) {
  files::KeyedFile file(std::move(declaration));
  files::Status s = file.open();
  if (s.code() == 46) s = file.build();
  ASSERT_TRUE(s.ok()) << s.code() << " " << s.message();
  ASSERT_TRUE(file.close().ok());
}

struct ScratchCase {
  const char* name;
  std::string link;  // the scratch name the link is put at
  std::function<void(ScratchLinksTest&)> before;
  std::function<void(ScratchLinksTest&)> act;
};

const std::vector<ScratchCase>& scratch_cases() {
  using T = ScratchLinksTest;
  const auto remove = [](const char* name) { return [name](T&) { fs::remove(name); }; };
  const auto repair = [](T& t) {
    const RunResult r = t.run({"--repair"});
    EXPECT_NE(r.status, 2) << r.out << r.err;
  };
  static const std::vector<ScratchCase> cases = {
      {"repair_rebuilds_a_key_file", "ZENTORY.K01.TMP", remove("ZENTORY.K01"), repair},
      {"start_rebuilds_a_key_file", "ZENTORY.K03.TMP", remove("ZENTORY.K03"), [](T&) { start(); }},
      {"create_makes_the_data_file", "ZENTORY.DAT.TMP", [](T&) {},
       [](T&) {
         files::KeyedFile file(records::inventory_declaration());
         ASSERT_TRUE(file.create().ok());
         ASSERT_TRUE(file.close().ok());
       }},
      {"create_makes_the_notes_file", "ZENTORY.MEM.TMP", [](T&) {},
       [](T&) {
         files::KeyedFile file(records::inventory_declaration());
         ASSERT_TRUE(file.create().ok());
         ASSERT_TRUE(file.close().ok());
       }},
      {"start_rewrites_an_earlier_layout", "ZENTORY.DAT.TMP",
       [](T& t) { t.to_earlier_layout("ZENTORY.DAT"); }, [](T&) { start(); }},
      {"build_report_of_repeated_item_numbers", "ZENTORY.BLD",
       [](T& t) {
         t.change_slot(9, [](std::uint8_t* s) {
           s[5] = 3;  // item 9 becomes item 3: the unique key holds it twice
           s[6] = 0;
         });
       },
       repair},
      {"export_written_beside_its_file", "out.csv.part-" + std::to_string(::getpid()), [](T&) {},
       [](T& t) {
         const RunResult r = t.run({"--export", "out.csv"});
         EXPECT_EQ(r.status, 0) << r.err;
         EXPECT_TRUE(fs::is_regular_file(fs::symlink_status("out.csv")));
       }},
      {"sorted_runs_spilled_by_a_rebuild", "ZENTORY.TMP1", [](T&) {},
       [](T&) {
         // A budget that holds 1,024 entries: the rest go to the scratch file.
         files::btree::EntrySorter sorter(files::os_file_system(), "ZENTORY.TMP1", 4, 0);
         for (std::uint32_t n = 0; n < 3000; ++n) {
           const std::uint32_t key = 3000 - n;
           std::uint8_t entry[4];
           std::memcpy(entry, &key, 4);
           ASSERT_FALSE(sorter.add(entry).failed());
         }
         std::size_t seen = 0;
         ASSERT_FALSE(sorter
                          .finish([&](const std::uint8_t*) -> files::Fault {
                            ++seen;
                            return {};
                          })
                          .failed());
         EXPECT_EQ(seen, 3000u);
       }},
  };
  return cases;
}

TEST_F(ScratchLinksTest, ALinkAtAScratchNameIsNeverFollowed) {
  enum class Link { kToAFile, kToNothing, kHard };
  for (const Link kind : {Link::kToAFile, Link::kToNothing, Link::kHard}) {
    for (const ScratchCase& c : scratch_cases()) {
      SCOPED_TRACE(std::string(c.name) + (kind == Link::kToAFile     ? ", a link to a file"
                                          : kind == Link::kToNothing ? ", a link to nothing"
                                                                     : ", a hard link"));
      TearDown();
      SetUp();
      fs::create_directory("elsewhere");
      const fs::path victim = dir_ / "elsewhere" / "victim";
      if (kind != Link::kToNothing) set_bytes("elsewhere/victim", "the user's own file\n");
      c.before(*this);
      if (kind == Link::kHard)
        fs::create_hard_link(victim, c.link);
      else
        fs::create_symlink(victim, c.link);

      c.act(*this);

      if (kind != Link::kToNothing) {
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(victim)));
        EXPECT_TRUE(bytes_of("elsewhere/victim") == "the user's own file\n")
            << "written through the link";
      } else {
        EXPECT_FALSE(fs::exists(fs::symlink_status(victim))) << "made through the link";
      }
      std::error_code ignored;
      for (const fs::directory_entry& e : fs::directory_iterator(dir_)) {
        const std::string name = e.path().filename().string();
        if (name == "elsewhere") continue;
        EXPECT_TRUE(e.is_regular_file() && !e.is_symlink()) << name << " is not a regular file";
        EXPECT_FALSE(fs::equivalent(e.path(), victim, ignored)) << name << " is the user's file";
      }
    }
  }
}

// A build report is written whole, and is the report, not a link to one.
TEST_F(ScratchLinksTest, TheBuildReportIsARegularFileHoldingTheRepeats) {
  change_slot(9, [](std::uint8_t* s) {
    s[5] = 3;
    s[6] = 0;
  });
  fs::create_symlink(dir_ / "nowhere", "ZENTORY.BLD");
  run({"--repair"});
  EXPECT_FALSE(fs::is_symlink("ZENTORY.BLD"));
  EXPECT_NE(bytes_of("ZENTORY.BLD")
                .find("The Following record numbers are duplicates for:\n"
                      "ZENTORY.K01\n3\n9\n"),
            std::string::npos)
      << bytes_of("ZENTORY.BLD");
  EXPECT_FALSE(exists("nowhere"));
  EXPECT_FALSE(exists("ZENTORY.BLD.TMP"));
}

// A change log that is a symbolic link leading nowhere may be all that shows of a log on
// a disk not mounted: --check names it, and no mode nor a start takes it for a log that
// is not there, makes one where it leads or changes a file.
TEST_F(ScratchLinksTest, ALogThatIsALinkToNothingIsAProblemAndNeverMade) {
  set_bytes("in.csv", "Product Name\r\nAlpha\r\n");
  fs::remove("ZENTORY.LOG");  // an empty one, as a clean close leaves it
  fs::create_symlink(dir_ / "unmounted" / "ZENTORY.LOG", "ZENTORY.LOG");
  const auto before = contents();

  const RunResult check = run({"--check"});
  EXPECT_EQ(check.status, 1) << check.out << check.err;
  EXPECT_NE(check.out.find("ZENTORY.LOG: cannot be read: SYMBOLIC LINK LEADS NOWHERE"),
            std::string::npos)
      << check.out;
  // --repair mends nothing of it and says what is left; the others refuse.
  const RunResult repair = run({"--repair"});
  EXPECT_EQ(repair.status, 1) << repair.out << repair.err;
  EXPECT_NE(repair.out.find("ZENTORY.LOG: cannot be read"), std::string::npos) << repair.out;
  for (const std::vector<std::string>& mode : std::vector<std::vector<std::string>>{
           {"--export", "out.csv"}, {"--import", "in.csv"}, {"--find", "Lotus"}}) {
    const RunResult r = run(mode);
    EXPECT_EQ(r.status, 2) << mode[0] << ": " << r.out << r.err;
  }
  files::KeyedFile file(records::inventory_declaration());
  const files::Status opened = file.open();
  EXPECT_EQ(opened.code(), 999);
  EXPECT_EQ(opened.message(), "SYMBOLIC LINK LEADS NOWHERE");

  EXPECT_TRUE(fs::is_symlink("ZENTORY.LOG"));
  EXPECT_FALSE(fs::exists(dir_ / "unmounted"));
  EXPECT_FALSE(exists("out.csv"));
  EXPECT_EQ(contents(), before);
}

}  // namespace
}  // namespace zentory::tools::testing
