/*
 * Builds the scene for start-up tests, runs the program in it and reads back what it showed. Each
 * test gets its own temporary directory as the working directory, where the helpers create data
 * files through the shared records objects, then close the files and clear the records so that the
 * run starts with neither. The run feeds on the scripted keys and leaves captured frames, which
 * the search functions scan by row, column and text. A substitute file system can be put under the
 * file manager to make chosen opens or writes fail.
 */
#include "startup_fixture.h"

#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <random>

#include "data/conversions.h"
#include "platform/files/keyed_file.h"
#include "records/inventory_record.h"
#include "support/records/fresh_records.h"
#include "support/test_data_directory.h"

namespace zentory::startup_test {

namespace fs = std::filesystem;

void RefusingFileSystem::refuse(std::string name, std::vector<files::OpenMode> modes, int err) {
  refusals_.push_back({std::move(name), std::move(modes), err});
}

namespace {

// A handle whose file cannot grow beyond `room` bytes.
class NoGrowthHandle final : public files::FileHandle {
 public:
  // Takes over the real handle and forwards everything except writes and truncations that would
  // pass `room`.
  NoGrowthHandle(std::unique_ptr<files::FileHandle> inner, std::uint64_t room, int err)
      : inner_(std::move(inner)), room_(room), err_(err) {}
  int read_at(std::uint64_t offset, std::span<std::uint8_t> out, std::size_t* got) override {
    return inner_->read_at(offset, out, got);
  }
  int write_at(std::uint64_t offset, std::span<const std::uint8_t> bytes) override {
    // The end of the write is tested, not the current size. With room 64, 64 bytes at offset 0
    // pass, while 10 bytes at offset 60 would end at 70 and are refused whole, with nothing
    // written.
    if (offset + bytes.size() > room_) return err_;
    return inner_->write_at(offset, bytes);
  }
  int sync() override { return inner_->sync(); }
  int truncate(std::uint64_t size) override {
    return size > room_ ? err_ : inner_->truncate(size);
  }
  int size(std::uint64_t* out) override { return inner_->size(out); }
  int lock_exclusive() override { return inner_->lock_exclusive(); }
  int set_access(const files::FileAccess& access) override { return inner_->set_access(access); }
  int identity(files::FileIdentity* out) override { return inner_->identity(out); }

 private:
  std::unique_ptr<files::FileHandle> inner_;
  std::uint64_t room_;
  int err_;
};

}  // namespace

int RefusingFileSystem::open(const std::string& path, files::OpenMode mode,
                             std::unique_ptr<files::FileHandle>* out) {
  const std::string name = fs::path(path).filename().string();
  for (const auto& r : refusals_) {
    if (name.starts_with(r.name) &&
        std::find(r.modes.begin(), r.modes.end(), mode) != r.modes.end()) {
      return r.err;
    }
  }
  const int err = OsFiles::open(path, mode, out);
  if (err == 0 && !growth_refused_.empty() && name == growth_refused_) {
    *out = std::make_unique<NoGrowthHandle>(std::move(*out), growth_room_, growth_err_);
  }
  return err;
}

void StartupTest::SetUp() {
  previous_dir_ = fs::current_path();
  // Process id plus a random number keeps tests that run side by side out of each other's
  // directories.
  std::random_device random;
  dir_ = fs::temp_directory_path() /
         ("zentory-startup-" + std::to_string(::getpid()) + "-" + std::to_string(random()));
  fs::create_directories(dir_);
  fs::current_path(dir_);
}

void StartupTest::TearDown() {
  records::close_files();  // while they are still where they were opened
  fs::current_path(previous_dir_);
  // With an error code, remove_all reports failure without throwing, so a leftover directory does
  // not fail the test.
  std::error_code ignored;
  fs::remove_all(dir_, ignored);
}

int StartupTest::run(runtime::Procedure start) {
  return runtime::run_program(keys, start);
}

// A failed ASSERT here leaves only this helper; the calling test goes on.
void StartupTest::make_inventory(int records) {
  auto& file = records::ZENTORY_FILE();
  file.create();
  ASSERT_EQ(records::error_code(), 0) << records::error_text();
  for (int n = 1; n <= records; ++n) {
    file.clear();
    records::ZEN.ITEM = static_cast<std::int16_t>(n);
    // The remainders give duplicate keys once there are enough items: 1 and 4 share "Publisher 1".
    // Product numbers fall as item numbers rise, so with three items they are 2, 1, 0 and product
    // order differs from item order.
    records::ZEN.PUB = "Publisher " + data::integer_to_text(n % 3);
    records::ZEN.PRODUCT = "Product " + data::integer_to_text(records - n);
    records::ZEN.WHEREINS = "Office " + data::integer_to_text(n % 4);
    records::ZEN.WHERESTO = "Shelf " + data::integer_to_text(n % 5);
    records::ZEN.COMMENTS = "Notes of item " + data::integer_to_text(n);
    file.add();
    ASSERT_EQ(records::error_code(), 0) << records::error_text();
  }
  file.close();
  records::ZEN = {};
}

void StartupTest::make_site_file(const std::vector<std::string>& companies) {
  auto& file = records::SITEINFO_FILE();
  file.create();
  ASSERT_EQ(records::error_code(), 0) << records::error_text();
  for (const auto& company : companies) {
    records::SIT = {};
    records::SIT.COMPANY = company;
    records::SIT.CITY = "Springfield";
    file.add();
    ASSERT_EQ(records::error_code(), 0) << records::error_text();
  }
  file.close();
  records::SIT = {};
}

void StartupTest::remove_file(std::string_view name) {
  fs::remove(dir_ / name);
}

bool StartupTest::file_exists(std::string_view name) const {
  return fs::exists(dir_ / name);
}

std::map<std::string, std::string> StartupTest::directory() const {
  return zentory::testing::files_and_bytes(dir_);
}

std::string StartupTest::file_bytes(std::string_view name) const {
  std::ifstream in(dir_ / name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void StartupTest::use_file_system(files::FileSystem& fs) {
  files::FileOptions options;
  options.file_system = &fs;
  testing::use_files(options);
}

// The search includes frame `from` itself, and a negative `from`, such as the -1 of an earlier
// failed search, counts as 0.
int StartupTest::frame_with(int row, int col, std::string_view text, int from) const {
  const auto& all = frames();
  for (int i = std::max(from, 0); i < static_cast<int>(all.size()); ++i) {
    if (all[static_cast<std::size_t>(i)].text(row, col, static_cast<int>(text.size())) == text) {
      return i;
    }
  }
  return -1;
}

namespace {

// Both the title and the message must match, so the same words elsewhere on the screen do not
// count as a prompt.
bool shows_prompt(const terminal::CellScreen& frame, const std::string& shown) {
  return frame.text(10, 16, 50).find("Program Stop") != std::string::npos &&
         data::trim(frame.text(13, 18, 46)) == shown;
}

}  // namespace

int StartupTest::prompts_showing(std::string_view message) const {
  const std::string shown = stop_message(message);
  return static_cast<int>(std::count_if(frames().begin(), frames().end(),
                                        [&](const auto& f) { return shows_prompt(f, shown); }));
}

int StartupTest::prompt_frame(std::string_view message) const {
  const std::string shown = stop_message(message);
  for (std::size_t i = 0; i < frames().size(); ++i) {
    if (shows_prompt(frames()[i], shown)) return static_cast<int>(i);
  }
  return -1;
}

std::string stop_message(std::string_view message) {
  // The quotes go on before the cut, so a long message loses its closing quote: "Problem With
  // SITEINFO.DAT - Error: ACCESS DENIED" ends in "ACCESS DEN". Messages alike in their first 45
  // characters cannot be told apart.
  const std::string quoted = "'" + std::string(message) + "'";
  return std::string(data::trim(std::string_view(quoted).substr(0, 46)));
}

}  // namespace zentory::startup_test
