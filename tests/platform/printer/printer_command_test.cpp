// The printer on a command: bytes on the command's standard input, never through the
// shell; a command that fails, stops reading or hangs neither ends nor holds the program.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "platform/printer/printer.h"
#include "printer_test_support.h"

namespace zentory::printer {
namespace {

using testing::file_bytes;
using testing::shell_quoted;
using namespace std::chrono_literals;

constexpr Limits kShortLimits{200ms, 200ms};

class PrinterCommandTest : public ::testing::Test {
 protected:
  bool print(const std::string& command, const std::string& bytes, Limits limits = {}) {
    variable_.set("|" + command);
    Printer printer(limits);
    bool ok = printer.open();
    ok = printer.write(bytes) && ok;
    ok = printer.close() && ok;
    failure_ = printer.failure();
    return ok;
  }
  std::string out() const { return scratch_.file("out"); }
  std::string into_out(const std::string& command) const {
    return command + " > " + shell_quoted(out());
  }

  testing::ScratchDirectory scratch_;
  testing::PrinterVariable variable_;
  Failure failure_;
};

TEST_F(PrinterCommandTest, CommandReceivesEveryByteUnchanged) {
  // Well past a pipe's buffer, so the writes have to wait for the reader.
  const std::string bytes = testing::every_byte_value(3 << 20);
  ASSERT_TRUE(print(into_out("cat"), bytes)) << failure_.text;
  EXPECT_EQ(file_bytes(out()), bytes);
}

TEST_F(PrinterCommandTest, BytesNeverPassThroughTheShell) {
  const std::string marker = scratch_.file("marker");
  const std::string bytes =
      "$(touch " + marker + ")\n`touch " + marker + "`; touch " + marker + "\n";
  ASSERT_TRUE(print(into_out("cat"), bytes));
  EXPECT_EQ(file_bytes(out()), bytes);
  EXPECT_FALSE(std::filesystem::exists(marker));
}

TEST_F(PrinterCommandTest, EachConnectionRunsTheCommandOnce) {
  ASSERT_TRUE(print("cat >> " + shell_quoted(out()), "one\r"));
  ASSERT_TRUE(print("cat >> " + shell_quoted(out()), "two\r"));
  EXPECT_EQ(file_bytes(out()), "one\rtwo\r");
}

struct CommandFailureCase {
  const char* name;
  const char* command;
  std::size_t bytes;  // small ones fit in the pipe before the command is gone
  int expected_code;
  const char* expected_text;
};

class PrinterCommandFailureTest : public PrinterCommandTest,
                                  public ::testing::WithParamInterface<CommandFailureCase> {};

TEST_P(PrinterCommandFailureTest, FailureIsRecordedAndTheProgramGoesOn) {
  const CommandFailureCase& c = GetParam();
  EXPECT_FALSE(print(c.command, testing::every_byte_value(c.bytes), kShortLimits));
  EXPECT_EQ(failure_.code, c.expected_code);
  EXPECT_EQ(failure_.text, c.expected_text);
}

INSTANTIATE_TEST_SUITE_P(
    Commands, PrinterCommandFailureTest,
    ::testing::Values(
        CommandFailureCase{"FalseSmall", "false", 10, EIO, "print command exit status 1"},
        CommandFailureCase{"FalseLarge", "false", 4 << 20, EIO, "print command exit status 1"},
        CommandFailureCase{"ExitWithMessage", "echo '  printer\ton fire ' >&2; exit 3", 4 << 20,
                           EIO, "print command exit status 3: printer on fire"},
        CommandFailureCase{"ReadsPartThenSucceeds", "head -c 10 > /dev/null", 4 << 20, EPIPE,
                           "print command stopped reading"},
        CommandFailureCase{"KilledBySignal", "kill -SEGV $$", 10, EIO,
                           "print command ended by signal SIGSEGV"},
        // Never reads: the write gives up, and the command is then stopped.
        CommandFailureCase{"TakesNothing", "sleep 30", 4 << 20, ETIMEDOUT,
                           "printer took no data for 200 ms"},
        CommandFailureCase{"DoesNotFinish", "exec sleep 30", 10, ETIMEDOUT,
                           "print command did not finish within 200 ms"},
        CommandFailureCase{"NoCommand", " ", 10, EINVAL, "no print command after '|'"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PrinterCommandTest, UnknownCommandIsReportedWithTheShellsMessage) {
  EXPECT_FALSE(print("zentory-no-such-command", "x"));
  EXPECT_EQ(failure_.code, EIO);
  EXPECT_NE(failure_.text.find("print command exit status 127: "), std::string::npos)
      << failure_.text;
  EXPECT_NE(failure_.text.find("zentory-no-such-command"), std::string::npos) << failure_.text;
}

TEST_F(PrinterCommandTest, BrokenPipeLeavesSigpipeAsItWas) {
  sigset_t mask_before;
  pthread_sigmask(SIG_SETMASK, nullptr, &mask_before);

  EXPECT_FALSE(print("exec true", testing::every_byte_value(4 << 20)));
  EXPECT_EQ(failure_.code, EPIPE);

  sigset_t mask_after;
  pthread_sigmask(SIG_SETMASK, nullptr, &mask_after);
  EXPECT_EQ(sigismember(&mask_after, SIGPIPE), sigismember(&mask_before, SIGPIPE));
  sigset_t pending;
  sigpending(&pending);
  EXPECT_EQ(sigismember(&pending, SIGPIPE), 0);
  struct sigaction action {};
  sigaction(SIGPIPE, nullptr, &action);
  EXPECT_EQ(action.sa_handler, SIG_DFL);
}

TEST_F(PrinterCommandTest, CommandStartsWithDefaultSignalsInItsOwnProcessGroup) {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  struct sigaction old_int {};
  sigaction(SIGINT, &ignore, &old_int);
  sigset_t block;
  sigemptyset(&block);
  sigaddset(&block, SIGTERM);
  sigset_t old_mask;
  pthread_sigmask(SIG_BLOCK, &block, &old_mask);

  const bool ok = print(into_out("{ grep -E '^Sig(Ign|Blk)' /proc/self/status; "
                                 "cut -d' ' -f5 /proc/self/stat; }"),
                        "");
  sigaction(SIGINT, &old_int, nullptr);
  pthread_sigmask(SIG_SETMASK, &old_mask, nullptr);

  ASSERT_TRUE(ok) << failure_.text;
  const std::string report = file_bytes(out());
  // The classic signals (1-31); the C library keeps its own real-time ones to itself.
  const auto classic_signals = [&report](const std::string& field) {
    const std::size_t at = report.find(field + ":\t");
    if (at == std::string::npos) return ~0UL;
    return std::stoul(report.substr(at + field.size() + 2, 16), nullptr, 16) & 0x7FFFFFFFUL;
  };
  EXPECT_EQ(classic_signals("SigBlk"), 0UL) << report;
  EXPECT_EQ(classic_signals("SigIgn"), 0UL) << report;
  const std::string group = report.substr(report.rfind('\n', report.size() - 2) + 1);
  EXPECT_NE(std::stol(group), static_cast<long>(getpgrp())) << report;
}

TEST_F(PrinterCommandTest, CommandInheritsNoDescriptorOfTheProgram) {
  const int inheritable = ::open("/dev/null", O_RDONLY);  // deliberately without O_CLOEXEC
  ASSERT_GE(inheritable, 0);
  const std::string probe = "/proc/self/fd/" + std::to_string(inheritable);
  const bool ok = print(
      "if test -e " + probe + "; then echo open; else echo closed; fi > " + shell_quoted(out()),
      "");
  ::close(inheritable);
  ASSERT_TRUE(ok) << failure_.text;
  EXPECT_EQ(file_bytes(out()), "closed\n");
}

TEST_F(PrinterCommandTest, PrinterGoingAwayFinishesTheCommand) {
  variable_.set("|" + into_out("cat"));
  {
    Printer printer;
    ASSERT_TRUE(printer.open());
    ASSERT_TRUE(printer.write("unfinished report\r"));
  }
  EXPECT_EQ(file_bytes(out()), "unfinished report\r");
}

}  // namespace
}  // namespace zentory::printer
