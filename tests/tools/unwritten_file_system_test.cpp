// The view that never writes: what is written through it reads back over the file's
// own bytes, growing and cutting work as on a file, and the file itself stays as it was.

#include "tools/unwritten_file_system.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "tools_fixture.h"

namespace zentory::tools::testing {
namespace {

class UnwrittenViewTest : public ToolsTest {
 protected:
  std::string read_all(files::FileHandle& file) {
    std::uint64_t size = 0;
    EXPECT_EQ(file.size(&size), 0);
    // The '?' filler would show up in the comparison wherever the read left bytes unfilled.
    std::string out(size, '?');
    std::size_t got = 0;
    EXPECT_EQ(file.read_at(0, {reinterpret_cast<std::uint8_t*>(out.data()), out.size()}, &got), 0);
    EXPECT_EQ(got, size);
    return out;
  }
  // Points at the text without copying it, so the text must outlive the write; the literals used
  // here do.
  static std::span<const std::uint8_t> bytes(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
  }
};

TEST_F(UnwrittenViewTest, WritesShowThroughTheViewOnly) {
  std::string original(10000, 'a');
  set_bytes("F", original);
  UnwrittenFileSystem view;
  std::unique_ptr<files::FileHandle> file;
  ASSERT_EQ(view.open("F", files::OpenMode::kReadWrite, &file), 0);
  // Across a page boundary, and past the end.
  ASSERT_EQ(file->write_at(4090, bytes("XXXXXXXXXXXX")), 0);
  // The file ends at 10000, so this leaves a gap of ten bytes that must read as zeros and makes
  // the size 10013.
  ASSERT_EQ(file->write_at(10010, bytes("END")), 0);
  ASSERT_EQ(file->sync(), 0);
  std::string want = original;
  want.replace(4090, 12, "XXXXXXXXXXXX");
  want += std::string(10, '\0') + "END";
  EXPECT_EQ(read_all(*file), want);
  // Read from the disk directly, after sync() has reported success, to show that even a sync
  // leaves the file as it was.
  EXPECT_EQ(bytes_of("F"), original);
}

TEST_F(UnwrittenViewTest, CuttingHidesTheRestUntilWrittenAgain) {
  set_bytes("F", std::string(6000, 'b'));
  UnwrittenFileSystem view;
  std::unique_ptr<files::FileHandle> file;
  ASSERT_EQ(view.open("F", files::OpenMode::kReadWrite, &file), 0);
  ASSERT_EQ(file->write_at(100, bytes("cc")), 0);
  // Cuts between the two c's just written at 100 and 101, so the cut must apply to changed bytes
  // as well as to the file's own.
  ASSERT_EQ(file->truncate(101), 0);
  EXPECT_EQ(read_all(*file), std::string(100, 'b') + "c");
  ASSERT_EQ(file->write_at(5000, bytes("d")), 0);
  // Growing again to 5001 bytes must not bring back the file's old b's: the 4899 bytes from 101 to
  // 4999 read as zeros.
  std::string want = std::string(100, 'b') + "c" + std::string(4899, '\0') + "d";
  EXPECT_EQ(read_all(*file), want);
  EXPECT_EQ(bytes_of("F"), std::string(6000, 'b'));
}

TEST_F(UnwrittenViewTest, NothingIsMadeRenamedOrRemoved) {
  set_bytes("F", "x");
  UnwrittenFileSystem view;
  std::unique_ptr<files::FileHandle> file;
  // Even in create mode, a name that is not on disk is reported as not found, while rename and
  // remove are refused as on a read-only file system.
  EXPECT_EQ(view.open("NEW", files::OpenMode::kCreate, &file), ENOENT);
  EXPECT_EQ(view.rename("F", "G"), EROFS);
  EXPECT_EQ(view.remove("F"), EROFS);
  EXPECT_FALSE(exists("NEW"));
  EXPECT_TRUE(exists("F"));
}

// Kept in memory: what is made, renamed and removed through the view is found there by
// name (a key file rebuilt through it reads back), and the directory is left as it was.
TEST_F(UnwrittenViewTest, InMemoryNamesAreTheViewsOwn) {
  set_bytes("F", "base");
  UnwrittenFileSystem view(files::os_file_system(), UnwrittenFileSystem::NewFiles::kInMemory);
  std::unique_ptr<files::FileHandle> file;
  ASSERT_EQ(view.open("F.TMP", files::OpenMode::kCreateNew, &file), 0);
  ASSERT_EQ(file->write_at(0, bytes("new")), 0);
  EXPECT_EQ(file->lock_exclusive(), 0);
  file.reset();
  EXPECT_EQ(view.exists("F.TMP"), 0);
  ASSERT_EQ(view.rename("F.TMP", "F"), 0);
  EXPECT_EQ(view.exists("F.TMP"), ENOENT);
  EXPECT_EQ(view.open("F.TMP", files::OpenMode::kReadOnly, &file), ENOENT);
  ASSERT_EQ(view.open("F", files::OpenMode::kReadWrite, &file), 0);
  EXPECT_EQ(read_all(*file), "new");
  // A second open sees what the first wrote.
  ASSERT_EQ(file->write_at(3, bytes("er")), 0);
  std::unique_ptr<files::FileHandle> again;
  ASSERT_EQ(view.open("F", files::OpenMode::kReadOnly, &again), 0);
  EXPECT_EQ(read_all(*again), "newer");
  // An existing file renamed away and a missing one made by kCreate.
  set_bytes("G", "gee");
  ASSERT_EQ(view.rename("G", "H"), 0);
  ASSERT_EQ(view.open("H", files::OpenMode::kReadOnly, &file), 0);
  EXPECT_EQ(read_all(*file), "gee");
  EXPECT_EQ(view.open("G", files::OpenMode::kReadWrite, &file), ENOENT);
  ASSERT_EQ(view.open("G", files::OpenMode::kCreate, &file), 0);
  EXPECT_EQ(read_all(*file), "");
  ASSERT_EQ(view.remove("H"), 0);
  EXPECT_EQ(view.exists("H"), ENOENT);
  EXPECT_EQ(view.remove("H"), ENOENT);
  EXPECT_EQ(view.exists("I"), ENOENT);

  EXPECT_EQ(bytes_of("F"), "base");
  EXPECT_EQ(bytes_of("G"), "gee");
  EXPECT_FALSE(exists("F.TMP"));
  EXPECT_FALSE(exists("H"));
}

}  // namespace
}  // namespace zentory::tools::testing
