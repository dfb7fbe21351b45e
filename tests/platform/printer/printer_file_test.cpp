// The printer on a path: files appended to, devices written, and the failures a path
// can give, each with its system error number.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <thread>

#include "platform/printer/printer.h"
#include "printer_test_support.h"

namespace zentory::printer {
namespace {

using testing::file_bytes;

class PrinterFileTest : public ::testing::Test {
 protected:
  // One connection: open, every piece written, close; true when all went well.
  bool print(std::initializer_list<std::string> pieces) {
    Printer printer;
    bool ok = printer.open();
    for (const std::string& piece : pieces) ok = printer.write(piece) && ok;
    ok = printer.close() && ok;
    last_failure_ = printer.failure();
    return ok;
  }

  // The printer set to a new FIFO; its read end (non-blocking), or -1.
  int printer_on_fifo() {
    const std::string path = scratch_.file("fifo");
    if (mkfifo(path.c_str(), 0600) != 0) return -1;
    variable_.set(path);
    return ::open(path.c_str(), O_RDONLY | O_NONBLOCK);
  }

  testing::ScratchDirectory scratch_;
  testing::PrinterVariable variable_;
  Failure last_failure_;
};

TEST_F(PrinterFileTest, FileIsAppendedToAndEveryByteGoesOutUnchanged) {
  const std::string path = scratch_.file("list.prn");
  testing::write_file(path, "earlier\r\n");
  variable_.set(path);
  const std::string all_bytes = testing::every_byte_value();

  ASSERT_TRUE(print({all_bytes, "\r\n\r"}));
  ASSERT_TRUE(print({"second report\r"}));

  EXPECT_EQ(file_bytes(path), "earlier\r\n" + all_bytes + "\r\n\r" + "second report\r");
  EXPECT_EQ(last_failure_.code, 0);
  EXPECT_EQ(last_failure_.text, "");
}

TEST_F(PrinterFileTest, MissingFileIsCreated) {
  const std::string path = scratch_.file("new.prn");
  variable_.set(path);
  ASSERT_TRUE(print({"x"}));
  EXPECT_EQ(file_bytes(path), "x");
}

TEST_F(PrinterFileTest, WithoutVariableZentoryPrnInCurrentDirectoryIsAppendedTo) {
  testing::WorkingDirectory here(scratch_.path());
  testing::write_file("ZENTORY.PRN", "A");
  for (const bool empty_value : {false, true}) {
    if (empty_value) {
      variable_.set("");
    } else {
      variable_.unset();
    }
    ASSERT_TRUE(print({empty_value ? "C" : "B"}));
  }
  EXPECT_EQ(file_bytes("ZENTORY.PRN"), "ABC");
}

TEST_F(PrinterFileTest, VariableIsReadWhenThePrinterOpens) {
  Printer printer;
  variable_.set(scratch_.file("first.prn"));
  ASSERT_TRUE(printer.open());
  variable_.set(scratch_.file("second.prn"));  // too late for this connection
  ASSERT_TRUE(printer.write("1"));
  ASSERT_TRUE(printer.close());
  ASSERT_TRUE(printer.open());
  ASSERT_TRUE(printer.write("2"));
  ASSERT_TRUE(printer.close());

  EXPECT_EQ(file_bytes(scratch_.file("first.prn")), "1");
  EXPECT_EQ(file_bytes(scratch_.file("second.prn")), "2");
}

TEST_F(PrinterFileTest, DeviceIsWritten) {
  variable_.set("/dev/null");
  EXPECT_TRUE(print({testing::every_byte_value(1 << 20)}));
}

TEST_F(PrinterFileTest, DeviceThatRefusesBytesGivesItsErrorOnce) {
  variable_.set("/dev/full");
  Printer printer;
  ASSERT_TRUE(printer.open());
  EXPECT_FALSE(printer.write("x"));
  EXPECT_FALSE(printer.write("y"));  // no second attempt, the first failure stays
  EXPECT_FALSE(printer.close());
  EXPECT_EQ(printer.failure().code, ENOSPC);
  EXPECT_EQ(printer.failure().text, "/dev/full: No space left on device");
}

struct OpenFailureCase {
  const char* name;
  // Makes the destination inside the scratch directory and returns its path.
  std::string (*make)(const testing::ScratchDirectory&);
  int expected_code;
  const char* expected_reason;
};

class PrinterOpenFailureTest : public PrinterFileTest,
                               public ::testing::WithParamInterface<OpenFailureCase> {};

TEST_P(PrinterOpenFailureTest, OpenFailsWithSystemErrorNumber) {
  const std::string path = GetParam().make(scratch_);
  variable_.set(path);
  Printer printer;
  EXPECT_FALSE(printer.open());
  // The job is open and takes nothing: the print runs on and is told at its end. A
  // second open in the same job tries nothing new.
  EXPECT_TRUE(printer.is_open());
  EXPECT_FALSE(printer.open());
  EXPECT_FALSE(printer.write("lost"));
  EXPECT_FALSE(printer.close());
  EXPECT_EQ(printer.failure().code, GetParam().expected_code);
  EXPECT_NE(printer.failure().text.find(GetParam().expected_reason), std::string::npos)
      << printer.failure().text;
}

INSTANTIATE_TEST_SUITE_P(
    Paths, PrinterOpenFailureTest,
    ::testing::Values(
        OpenFailureCase{"MissingDirectory",
                        [](const testing::ScratchDirectory& s) { return s.file("no/such.prn"); },
                        ENOENT, "No such file or directory"},
        OpenFailureCase{"Directory",
                        [](const testing::ScratchDirectory& s) { return s.path().string(); },
                        EISDIR, "Is a directory"},
        // A FIFO nobody reads must fail at once rather than hold the open forever.
        OpenFailureCase{"FifoWithoutReader",
                        [](const testing::ScratchDirectory& s) {
                          const std::string path = s.file("fifo");
                          mkfifo(path.c_str(), 0600);
                          return path;
                        },
                        ENXIO, "No such device or address"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PrinterFileTest, LongPathIsShownByItsEnd) {
  variable_.set(scratch_.file(std::string(60, 'd') + "/x.prn"));
  EXPECT_FALSE(print({"x"}));
  EXPECT_EQ(last_failure_.text, "..." + std::string(31, 'd') + "/x.prn: No such file or directory");
}

TEST_F(PrinterFileTest, UnwritableFileGivesAccessDenied) {
  const std::string path = scratch_.file("locked.prn");
  testing::write_file(path, "");
  chmod(path.c_str(), 0400);
  variable_.set(path);
  if (geteuid() != 0) {
    EXPECT_FALSE(print({"x"}));
    EXPECT_EQ(last_failure_.code, EACCES);
    return;
  }
  // Root may write any file: the print runs in a child that has become an unprivileged
  // user, the file's owner, so the file's own permission is what refuses it.
  const passwd* nobody = getpwnam("nobody");
  const uid_t uid = nobody ? nobody->pw_uid : 65534;
  const gid_t gid = nobody ? nobody->pw_gid : 65534;
  ASSERT_EQ(chown(scratch_.path().c_str(), uid, gid), 0);
  ASSERT_EQ(chown(path.c_str(), uid, gid), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (setgroups(0, nullptr) != 0 || setgid(gid) != 0 || setuid(uid) != 0) _exit(2);
    const bool printed = print({"x"});
    _exit(!printed && last_failure_.code == EACCES ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0)
      << "1: the print was not refused with EACCES; 2: the child could not drop to uid " << uid;
}

// A device that takes nothing for now is waited for through the waiter, and only the
// waiter gives up; the bytes written before stay written, nothing more goes out after.
TEST_F(PrinterFileTest, DeviceThatTakesNothingIsWaitedForUntilGivenUp) {
  // A reader that never reads: the pipe fills and then takes nothing more.
  const int reader = printer_on_fifo();
  ASSERT_GE(reader, 0);
  testing::CountingWait waiter(3);
  Printer printer(waiter);
  ASSERT_TRUE(printer.open());
  EXPECT_FALSE(printer.write(testing::every_byte_value(4 << 20)));
  EXPECT_FALSE(printer.write("more"));
  EXPECT_FALSE(printer.close());
  EXPECT_EQ(waiter.waits(), 3);
  EXPECT_EQ(printer.failure().code, ECANCELED);
  EXPECT_EQ(printer.failure().text, "printing given up");
  ::close(reader);
}

// A reader that takes its time: every wait ends in bytes taken, and the waiter hears
// that printing went on.
TEST_F(PrinterFileTest, SlowReaderGetsEveryByte) {
  const int reader = printer_on_fifo();
  ASSERT_GE(reader, 0);
  const std::string bytes = testing::every_byte_value(1 << 20);
  testing::CountingWait waiter;
  Printer printer(waiter);
  ASSERT_TRUE(printer.open());
  std::string received;
  std::thread drain([&] {  // a little at a time, until the printer closes its end
    char buffer[4096];
    for (;;) {
      pollfd readable{reader, POLLIN, 0};
      poll(&readable, 1, 1000);
      const ssize_t got = ::read(reader, buffer, sizeof buffer);
      if (got > 0) received.append(buffer, static_cast<std::size_t>(got));
      if (got == 0) break;
      usleep(500);
    }
  });
  EXPECT_TRUE(printer.write(bytes));
  EXPECT_TRUE(printer.close());
  drain.join();
  ::close(reader);
  EXPECT_EQ(received, bytes);
  EXPECT_GT(waiter.waits(), 0);
  EXPECT_EQ(waiter.times_went_on(), 1);
}

TEST_F(PrinterFileTest, ClosingTwiceAndWritingWhenClosedDoNothing) {
  const std::string path = scratch_.file("list.prn");
  variable_.set(path);
  Printer printer;
  EXPECT_FALSE(printer.write("before open"));
  ASSERT_TRUE(printer.open());
  ASSERT_TRUE(printer.write("in"));
  EXPECT_TRUE(printer.close());
  EXPECT_TRUE(printer.close());
  EXPECT_FALSE(printer.write("after close"));
  EXPECT_EQ(printer.failure().code, 0);
  EXPECT_EQ(file_bytes(path), "in");
}

}  // namespace
}  // namespace zentory::printer
