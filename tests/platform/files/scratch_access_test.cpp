// The scratch files a file is written anew through, in a folder others can write too:
// never readable by others while they fill, given the access of the file they replace
// through the open file alone, and never renamed over that file once another has put a
// link (or a file of their own) under the scratch name.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/files/btree/entry_sorter.h"
#include "platform/files/keyed_file.h"
#include "platform/files/replace_file.h"
#include "slots.h"
#include "support/os_files.h"
#include "temp_dir.h"
#include "test_items.h"

namespace zentory::files::testing {
namespace {

std::string read_all(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void write_all(const std::string& path, const std::string& bytes, mode_t mode) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
  ASSERT_EQ(::chmod(path.c_str(), mode), 0);
}

mode_t mode_of(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st.st_mode & 07777;
}

bool is_link(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

// The moment another user takes the scratch name for a link to a file of theirs choosing.
// kBeforeRename: at the last look before the rename; kInRename: after even that.
enum class Swap { kNever, kWhenMade, kAtAccessCopy, kBeforeRename, kInRename };

// The operating system's files, with the other user's move played at one moment, and the
// permission bits of every scratch file noted the moment it is made.
class HostileFolder final : public zentory::testing::OsFiles {
 public:
  HostileFolder(std::string scratch_suffix, std::string victim, Swap when)
      : suffix_(std::move(scratch_suffix)), victim_(std::move(victim)), when_(when) {}

  int open(const std::string& path, OpenMode mode, std::unique_ptr<FileHandle>* out) override {
    const int e = OsFiles::open(path, mode, out);
    if (e == 0 && (mode == OpenMode::kCreateNew || mode == OpenMode::kCreateNewForUser)) {
      made_modes.push_back(mode_of(path));
      if (path.ends_with(suffix_)) scratch_ = path;
      if (when_ == Swap::kWhenMade) swap(path);
    }
    return e;
  }
  int copy_access(const std::string& from, FileHandle& to, OpenMode made) override {
    if (fail_access_copy) return EACCES;
    if (when_ == Swap::kAtAccessCopy) swap(scratch_);
    return OsFiles::copy_access(from, to, made);
  }
  int identity(const std::string& path, FileIdentity* out) override {
    if (when_ == Swap::kBeforeRename) swap(path);
    return OsFiles::identity(path, out);
  }
  int rename(const std::string& from, const std::string& to) override {
    if (when_ == Swap::kInRename) swap(from);
    return OsFiles::rename(from, to);
  }

  std::vector<mode_t> made_modes;
  bool swapped = false;
  bool fail_access_copy = false;

 private:
  void swap(const std::string& path) {
    if (swapped || !path.ends_with(suffix_)) return;
    ASSERT_EQ(::unlink(path.c_str()), 0) << path;
    ASSERT_EQ(::symlink(victim_.c_str(), path.c_str()), 0) << path;
    swapped = true;
  }

  std::string suffix_;
  std::string victim_;
  Swap when_;
  std::string scratch_;  // the last scratch name made that the swap is aimed at
};

class ScratchAccessTest : public ::testing::Test {
 protected:
  void SetUp() override { write_all(victim_, "another's file", 0600); }

  // The victim is as it was: its bits, its content, still a file of its own.
  void expect_victim_untouched() {
    EXPECT_EQ(mode_of(victim_), 0600u);
    EXPECT_EQ(read_all(victim_), "another's file");
    EXPECT_FALSE(is_link(victim_));
  }

  // A keyed file on disk, closed; its data file given `mode`.
  void make_inventory(mode_t mode, bool earlier_layout_data = false) {
    FileOptions options;
    KeyedFile file(item_declaration(data_), options);
    ASSERT_TRUE(file.create().ok());
    Item item;
    item.item = 7;
    item.name = "Lamp";
    item.place = "Shelf";
    store_item(file, item);
    ASSERT_TRUE(file.add().ok());
    ASSERT_TRUE(file.close().ok());
    if (earlier_layout_data) {
      const std::string now = read_all(data_);
      const std::vector<std::uint8_t> bytes(now.begin(), now.end());
      const std::vector<std::uint8_t> earlier = earlier_layout(bytes);
      write_all(data_, std::string(earlier.begin(), earlier.end()), mode);
    }
    ASSERT_EQ(::chmod(data_.c_str(), mode), 0);
  }

  Status open_through(FileSystem& fs) {
    FileOptions options;
    options.file_system = &fs;
    KeyedFile file(item_declaration(data_), options);
    const Status s = file.open();
    if (s.ok()) {
      EXPECT_TRUE(file.close().ok());
    }
    return s;
  }

  TempDir dir_;
  std::string victim_ = dir_.file("victim");
  std::string data_ = dir_.file("INV.DAT");
  std::string key_ = dir_.file("INV.K1");
};

constexpr Swap kSwaps[] = {Swap::kWhenMade, Swap::kAtAccessCopy, Swap::kBeforeRename};

TEST_F(ScratchAccessTest, AReplacementRefusesAScratchNameTakenByALink) {
  for (const Swap when : kSwaps) {
    SCOPED_TRACE(static_cast<int>(when));
    write_all(key_, "old key", 0644);
    // The file whose access the new one takes is open to all: copied onto the victim,
    // it would open the victim to all.
    write_all(data_, "data", 0666);
    HostileFolder fs(".TMP", victim_, when);
    ReplaceError error;
    const Fault f = replace_file(fs, {key_, key_ + ".TMP", data_}, "new key", &error);
    EXPECT_TRUE(fs.swapped);
    EXPECT_TRUE(f.failed());
    EXPECT_EQ(error.err, ELOOP);
    expect_victim_untouched();
    EXPECT_FALSE(is_link(key_));
    EXPECT_EQ(read_all(key_), "old key");
    (void)::unlink((key_ + ".TMP").c_str());
  }
}

TEST_F(ScratchAccessTest, ANameTakenInTheRenameItselfIsNotReportedDone) {
  // No look before a rename by name can close that moment; the look after it tells.
  write_all(key_, "old key", 0644);
  HostileFolder fs(".TMP", victim_, Swap::kInRename);
  ReplaceError error;
  EXPECT_TRUE(replace_file(fs, {key_, key_ + ".TMP", key_}, "new key", &error).failed());
  EXPECT_TRUE(fs.swapped);
  EXPECT_EQ(error.err, ELOOP);
  expect_victim_untouched();
}

TEST_F(ScratchAccessTest, TheLayoutUpgradeRefusesAScratchNameTakenByALink) {
  for (const Swap when : kSwaps) {
    SCOPED_TRACE(static_cast<int>(when));
    make_inventory(0666, true);
    const std::string before = read_all(data_);
    HostileFolder fs("INV.DAT.TMP", victim_, when);
    // The upgrade is refused; as when there is no room for it, the file is opened in
    // its earlier layout, which the next open tries again to bring up to date.
    EXPECT_TRUE(open_through(fs).ok());
    EXPECT_TRUE(fs.swapped);
    expect_victim_untouched();
    EXPECT_FALSE(is_link(data_));
    EXPECT_EQ(read_all(data_), before);
    (void)::unlink((data_ + ".TMP").c_str());
  }
}

TEST_F(ScratchAccessTest, ACreateRefusesAScratchNameTakenByALink) {
  // The data file's scratch and the memo's: each takes its name at the end.
  for (const std::string suffix : {"INV.DAT.TMP", "INV.MEM.TMP"}) {
    for (const Swap when : {Swap::kWhenMade, Swap::kBeforeRename}) {
      SCOPED_TRACE(suffix + " " + std::to_string(static_cast<int>(when)));
      HostileFolder fs(suffix, victim_, when);
      FileOptions options;
      options.file_system = &fs;
      KeyedFile file(item_declaration(data_), options);
      EXPECT_FALSE(file.create().ok());
      EXPECT_TRUE(fs.swapped);
      expect_victim_untouched();
      EXPECT_FALSE(is_link(data_));
      EXPECT_FALSE(is_link(dir_.file("INV.MEM")));
      for (const auto& entry : std::filesystem::directory_iterator(dir_.path()))
        if (entry.path().filename() != "victim") std::filesystem::remove(entry.path());
    }
  }
}

// Every scratch file is its owner's alone the moment it is made, and the file it becomes
// has the access of the one it replaces.
TEST_F(ScratchAccessTest, ScratchFilesArePrivateUntilGivenTheirAccess) {
  for (const mode_t target : {0600u, 0640u, 0664u}) {
    SCOPED_TRACE(target);
    write_all(key_, "old key", target);
    HostileFolder fs(".never", victim_, Swap::kNever);
    ASSERT_FALSE(replace_file(fs, {key_, key_ + ".TMP", key_}, "new key").failed());
    ASSERT_EQ(fs.made_modes.size(), 1u);
    EXPECT_EQ(fs.made_modes[0] & 077, 0u);
    EXPECT_EQ(mode_of(key_), target);
    EXPECT_EQ(read_all(key_), "new key");
  }
  {
    // A file made where none was: readable by all, or as the user's mask allows.
    const mode_t mask = ::umask(022);
    ::umask(mask);
    HostileFolder fs(".never", victim_, Swap::kNever);
    const std::string made = dir_.file("made"), for_user = dir_.file("for_user");
    ASSERT_FALSE(replace_file(fs, {made, made + ".TMP", made}, "x").failed());
    ASSERT_FALSE(
        replace_file(fs, {for_user, for_user + ".TMP", for_user, OpenMode::kCreateNewForUser}, "x")
            .failed());
    for (const mode_t m : fs.made_modes) EXPECT_EQ(m & 077, 0u);
    EXPECT_EQ(mode_of(made), 0644u);
    EXPECT_EQ(mode_of(for_user), 0666u & ~mask);
  }
  {
    // A private inventory's upgrade and its rebuilt companions.
    make_inventory(0600, true);
    HostileFolder fs(".never", victim_, Swap::kNever);
    ASSERT_TRUE(open_through(fs).ok());
    ASSERT_FALSE(fs.made_modes.empty());
    for (const mode_t m : fs.made_modes) EXPECT_EQ(m & 077, 0u);
    EXPECT_EQ(mode_of(data_), 0600u);
  }
  {
    // A create: private while made, readable by all once whole, as ever.
    std::filesystem::remove(data_);
    HostileFolder fs(".never", victim_, Swap::kNever);
    FileOptions options;
    options.file_system = &fs;
    KeyedFile file(item_declaration(data_), options);
    ASSERT_TRUE(file.create().ok());
    ASSERT_TRUE(file.close().ok());
    ASSERT_FALSE(fs.made_modes.empty());
    for (const mode_t m : fs.made_modes) EXPECT_EQ(m & 077, 0u);
    EXPECT_EQ(mode_of(data_), 0644u);
    EXPECT_EQ(mode_of(dir_.file("INV.MEM")), 0644u);
  }
}

TEST_F(ScratchAccessTest, TheSortsSpillFileStaysPrivate) {
  HostileFolder fs(".never", victim_, Swap::kNever);
  const std::string scratch = dir_.file("INV.K1.SRT");
  btree::EntrySorter sorter(fs, scratch, 16, 16 * 64);
  std::uint8_t entry[16] = {};
  for (std::uint32_t n = 0; n < 3000; ++n) {
    entry[0] = static_cast<std::uint8_t>(n * 37);
    entry[1] = static_cast<std::uint8_t>(n);
    ASSERT_FALSE(sorter.add(entry).failed());
  }
  ASSERT_EQ(fs.made_modes.size(), 1u);  // it spilled
  EXPECT_EQ(mode_of(scratch), 0600u);
  std::size_t handed = 0;
  ASSERT_FALSE(sorter
                   .finish([&](const std::uint8_t*) {
                     ++handed;
                     return Fault{};
                   })
                   .failed());
  EXPECT_EQ(handed, 3000u);
}

TEST_F(ScratchAccessTest, AnAccessThatCannotBeGivenFailsTheReplacement) {
  write_all(key_, "old key", 0600);
  HostileFolder fs(".never", victim_, Swap::kNever);
  fs.fail_access_copy = true;
  ReplaceError error;
  EXPECT_TRUE(replace_file(fs, {key_, key_ + ".TMP", key_}, "new key", &error).failed());
  EXPECT_EQ(error.err, EACCES);
  EXPECT_EQ(read_all(key_), "old key");
  EXPECT_FALSE(std::filesystem::exists(key_ + ".TMP"));
}

}  // namespace
}  // namespace zentory::files::testing
