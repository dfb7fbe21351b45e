// The printer on a command: bytes on the command's standard input, never through the
// shell; a command that fails, stops reading or hangs neither ends nor holds the program.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "platform/printer/print_command.h"
#include "platform/printer/printer.h"
#include "printer_test_support.h"

namespace zentory::printer {
namespace {

using testing::file_bytes;
using testing::shell_quoted;

class PrinterCommandTest : public ::testing::Test {
 protected:
  // One job on `command`; `give_up_at` as in CountingWait (0: the job waits it out).
  bool print(const std::string& command, const std::string& bytes, int give_up_at = 0) {
    variable_.set("|" + command);
    testing::CountingWait waiter(give_up_at);
    Printer printer(waiter);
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

TEST_F(PrinterCommandTest, EachJobRunsTheCommandOnce) {
  const std::string starts = scratch_.file("starts");
  variable_.set("|echo start >> " + shell_quoted(starts) + "; cat >> " + shell_quoted(out()));
  for (const char* report : {"one\r", "two\r"}) {
    Printer printer;
    ASSERT_TRUE(printer.open());
    ASSERT_TRUE(printer.write("\r"));
    ASSERT_TRUE(printer.open());  // a job already open: nothing new is started
    ASSERT_TRUE(printer.write(report));
    ASSERT_TRUE(printer.close());
  }
  EXPECT_EQ(file_bytes(out()), "\rone\r\rtwo\r");
  EXPECT_EQ(file_bytes(starts), "start\nstart\n");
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
  EXPECT_FALSE(print(c.command, testing::every_byte_value(c.bytes), 3));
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
        // Never reads, or never ends: waited for until the waiter gives up, and then
        // stopped.
        CommandFailureCase{"TakesNothingAndIsGivenUp", "sleep 30", 4 << 20, ECANCELED,
                           "printing given up, the print command was ended"},
        CommandFailureCase{"DoesNotFinishAndIsGivenUp", "exec sleep 30", 10, ECANCELED,
                           "printing given up, the print command was ended"},
        CommandFailureCase{"NoCommand", " ", 10, EINVAL, "no print command after '|'"}),
    [](const auto& info) { return std::string(info.param.name); });

// A command that takes its time, before it reads and after its input closed, is waited
// for through the waiter as long as it works: never stopped, every byte arrives. Its
// gate opens only after many waits, so the command is plainly slower than the printer.
TEST_F(PrinterCommandTest, SlowCommandIsWaitedForAndNeverStopped) {
  const std::string gate = scratch_.file("gate");
  ASSERT_EQ(mkfifo(gate.c_str(), 0600), 0);
  const std::string bytes = testing::every_byte_value(1 << 20);
  // Opens the gate from the waiter's 5th wait on, as soon as the command is there to
  // read it: the command's read of the gate ends.
  class GateWait final : public Waiter {
   public:
    explicit GateWait(std::string gate) : gate_(std::move(gate)) {}
    bool wait(int fd, short events) override {
      if (++waits_ >= 5 && !opened_) {
        const int writer = ::open(gate_.c_str(), O_WRONLY | O_NONBLOCK);
        opened_ = writer >= 0;
        if (opened_) ::close(writer);
      }
      return inner_.wait(opened_ ? fd : -1, events);
    }
    int waits_ = 0;

   private:
    std::string gate_;
    bool opened_ = false;
    testing::CountingWait inner_;
  };
  for (const char* when : {"before reading", "after its input closed"}) {
    const std::string slow = std::string(when).starts_with("before")
                                 ? "cat " + shell_quoted(gate) + "; " + into_out("cat")
                                 : into_out("cat") + "; cat " + shell_quoted(gate);
    variable_.set("|" + slow);
    GateWait waiter(gate);
    Printer printer(waiter);
    ASSERT_TRUE(printer.open());
    EXPECT_TRUE(printer.write(bytes)) << when << ": " << printer.failure().text;
    EXPECT_TRUE(printer.close()) << when << ": " << printer.failure().text;
    EXPECT_GE(waiter.waits_, 5) << when;
    EXPECT_EQ(file_bytes(out()), bytes) << when;
    std::filesystem::remove(out());
  }
}

// Giving up ends the command and reaps it: no process is left behind, even one that
// ignores SIGTERM.
TEST_F(PrinterCommandTest, GivingUpEndsAndReapsTheCommand) {
  const std::string pid_file = scratch_.file("pid");
  // Gives up once the command has told its process number.
  class GiveUpOnceStarted final : public Waiter {
   public:
    explicit GiveUpOnceStarted(std::string file) : file_(std::move(file)) {}
    bool wait(int, short) override {
      if (file_bytes(file_).ends_with('\n')) return false;
      usleep(1000);
      return true;
    }

   private:
    std::string file_;
  };
  for (const char* command : {"exec sleep 30", "trap '' TERM; sleep 30; sleep 30"}) {
    std::filesystem::remove(pid_file);
    variable_.set("|echo $$ > " + shell_quoted(pid_file) + "; " + command);
    GiveUpOnceStarted waiter(pid_file);
    Printer printer(waiter);
    ASSERT_TRUE(printer.open());
    EXPECT_TRUE(printer.write("x"));
    EXPECT_FALSE(printer.close());
    EXPECT_EQ(printer.failure().code, ECANCELED) << command;
    EXPECT_EQ(printer.failure().text, "printing given up, the print command was ended");
    const pid_t pid = static_cast<pid_t>(std::stol(file_bytes(pid_file)));
    errno = 0;
    EXPECT_EQ(::kill(pid, 0), -1) << command;
    EXPECT_EQ(errno, ESRCH) << command << ": still there, or never reaped";
  }
}

// A program ending at once (SIGTERM, SIGHUP) ends the command it is printing to, so that
// no spooler takes the part it got for a whole job.
TEST_F(PrinterCommandTest, AProgramEndingAtOnceEndsTheCommandItPrintsTo) {
  variable_.set("|exec sleep 30");
  testing::CountingWait waiter(5);  // about five seconds, were the command left running
  Printer printer(waiter);
  ASSERT_TRUE(printer.open());
  EXPECT_TRUE(printer.write("part of a listing"));
  end_running_commands();
  EXPECT_FALSE(printer.close());
  EXPECT_EQ(printer.failure().text, "print command ended by signal SIGTERM");
}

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
