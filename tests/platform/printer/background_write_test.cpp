// Writing a file beside the print: every piece arrives, in order, and a failing write
// stops the writing and is told at the next hand-over and at the end.
#include "platform/printer/background_write.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "printer_test_support.h"

namespace zentory::printer {
namespace {

using testing::file_bytes;

TEST(BackgroundWriteTest, PiecesArriveWholeInOrderAndTheBufferComesBackEmpty) {
  testing::ScratchDirectory scratch;
  const std::string path = scratch.file("out.prn");
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  ASSERT_GE(fd, 0);
  std::string expected;
  {
    BackgroundWrite writer(fd);
    std::string piece;
    for (int i = 0; i < 200; ++i) {
      // Pieces of different sizes, some empty, each telling its number.
      piece.assign(static_cast<std::size_t>(i * 37 % 1000), static_cast<char>('a' + i % 26));
      piece += std::to_string(i) + "\n";
      if (i % 50 == 7) piece.clear();
      expected += piece;
      EXPECT_EQ(writer.hand_over(piece), 0);
      EXPECT_TRUE(piece.empty());
    }
    EXPECT_EQ(writer.finish(), 0);
  }
  ::close(fd);
  EXPECT_EQ(file_bytes(path), expected);
}

TEST(BackgroundWriteTest, AFailedWriteIsToldAfterwardsAndNothingMoreIsWritten) {
  testing::ScratchDirectory scratch;
  const std::string path = scratch.file("read-only.prn");
  {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    ::close(fd);
  }
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  BackgroundWrite writer(fd);
  std::string piece = "first";
  EXPECT_EQ(writer.hand_over(piece), 0);  // not written yet: nothing known so far
  int told = 0;
  // The failure of the first piece shows at a later hand-over, at the latest at the end.
  for (int i = 0; i < 3 && told == 0; ++i) {
    piece = "later";
    told = writer.hand_over(piece);
    EXPECT_TRUE(piece.empty());
  }
  EXPECT_EQ(writer.finish(), EBADF);
  EXPECT_TRUE(told == 0 || told == EBADF);
  ::close(fd);
  EXPECT_EQ(file_bytes(path), "");
}

}  // namespace
}  // namespace zentory::printer
