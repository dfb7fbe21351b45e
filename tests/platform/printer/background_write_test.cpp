// Writing a file beside the print: every piece arrives, in order, a failing write stops
// the writing and is told at the next hand-over and at the end, and the writer takes
// none of the signals sent to the program.
#include "platform/printer/background_write.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <string>
#include <thread>

#include "printer_test_support.h"

namespace zentory::printer {
namespace {

using testing::file_bytes;

std::atomic<int> usr1_taken{0};
std::atomic<bool> usr1_on_writer{false};
pthread_t main_thread;

void on_usr1(int) {
  ++usr1_taken;
  if (!pthread_equal(pthread_self(), main_thread)) usr1_on_writer = true;
}

// A signal the main thread holds off stays pending for it: the writer never takes it.
TEST(BackgroundWriteTest, TheWriterTakesNoSignal) {
  main_thread = pthread_self();
  struct sigaction action {};
  action.sa_handler = on_usr1;
  struct sigaction before {};
  ASSERT_EQ(sigaction(SIGUSR1, &action, &before), 0);
  testing::ScratchDirectory scratch;
  const int fd = ::open(scratch.file("out.prn").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  ASSERT_GE(fd, 0);
  {
    BackgroundWrite writer(fd);
    sigset_t usr1;
    sigemptyset(&usr1);
    sigaddset(&usr1, SIGUSR1);
    ASSERT_EQ(pthread_sigmask(SIG_BLOCK, &usr1, nullptr), 0);
    ASSERT_EQ(kill(getpid(), SIGUSR1), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(usr1_taken.load(), 0) << "the writer took it";
    ASSERT_EQ(pthread_sigmask(SIG_UNBLOCK, &usr1, nullptr), 0);
    EXPECT_EQ(usr1_taken.load(), 1);
    EXPECT_FALSE(usr1_on_writer.load());
    EXPECT_EQ(writer.finish(), 0);
  }
  ::close(fd);
  sigaction(SIGUSR1, &before, nullptr);
}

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
