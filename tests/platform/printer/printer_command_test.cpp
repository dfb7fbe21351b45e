// The printer on a command: the whole print on the command's standard input, never
// through the shell; a command that fails or hangs neither ends nor holds the program,
// and none outlives it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "platform/printer/print_command.h"
#include "platform/printer/printer.h"
#include "printer_test_support.h"
#include "support/fresh_state.h"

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

// A program ending at once (SIGTERM, SIGHUP) ends the command it is printing to.
TEST_F(PrinterCommandTest, AProgramEndingAtOnceEndsTheCommandItPrintsTo) {
  variable_.set("|exec sleep 30");
  class EndAtFirstWait final : public Waiter {
   public:
    bool wait(int fd, short events) override {
      if (waits_++ == 0) end_running_commands();
      return inner_.wait(fd, events);
    }

   private:
    int waits_ = 0;
    testing::CountingWait inner_{5};  // about five seconds, were the command left running
  };
  EndAtFirstWait waiter;
  Printer printer(waiter);
  ASSERT_TRUE(printer.open());
  EXPECT_TRUE(printer.write("a listing"));
  EXPECT_FALSE(printer.close());
  EXPECT_EQ(printer.failure().text, "print command ended by signal SIGTERM");
}

// The program dying (SIGKILL or SIGTERM, no code of its own run) while its print command
// works or before the print is whole: the command is ended all the same, SIGTERM ignored
// or not, and it never received a cut-off print (all of it, or nothing at all).
TEST_F(PrinterCommandTest, TheProgramsDeathEndsItsCommandWhichGotAllOrNothing) {
  const std::string bytes = testing::every_byte_value(1 << 20);
  const std::string pid_file = scratch_.file("pid");
  const std::string spooling = scratch_.file("spooling");
  for (const int sig : {SIGKILL, SIGTERM}) {
    for (const bool whole : {true, false}) {
      SCOPED_TRACE(std::string(sigabbrev_np(sig)) + (whole ? ", printing" : ", spooling"));
      for (const std::string& file : {pid_file, spooling, out()}) std::filesystem::remove(file);
      variable_.set("|echo $$ > " + shell_quoted(pid_file) + "; " + into_out("cat") +
                    "; trap '' TERM HUP INT; sleep 1000; sleep 1000");
      const pid_t program = fork();
      ASSERT_GE(program, 0);
      if (program == 0) {  // the program: prints, and is killed on the way
        Printer printer;
        printer.open();
        printer.write(bytes.substr(0, bytes.size() / 2));
        if (!whole) {
          testing::write_file(spooling, "x");
          pause();
        }
        printer.write(bytes.substr(bytes.size() / 2));
        printer.close();
        _exit(0);
      }
      const std::string& sign = whole ? pid_file : spooling;
      for (int i = 0; i < 2000 && !file_bytes(sign).ends_with(whole ? '\n' : 'x'); ++i) {
        usleep(5000);
      }
      for (int i = 0; whole && i < 2000 && file_bytes(out()).size() < bytes.size(); ++i) {
        usleep(5000);
      }
      kill(program, sig);
      int status = 0;
      ASSERT_EQ(waitpid(program, &status, 0), program);
      ASSERT_TRUE(WIFSIGNALED(status));
      if (!whole) {
        usleep(100'000);
        EXPECT_FALSE(std::filesystem::exists(pid_file)) << "the command was started";
        EXPECT_FALSE(std::filesystem::exists(out()));
        continue;
      }
      EXPECT_EQ(file_bytes(out()), bytes);
      const pid_t command = static_cast<pid_t>(std::stol(file_bytes(pid_file)));
      // Gone (or a zombie waiting for a reaper that is not us) within the second's grace.
      bool gone = false;
      for (int i = 0; i < 400 && !gone; ++i) {
        const std::string stat = file_bytes("/proc/" + std::to_string(command) + "/stat");
        gone = stat.empty() || stat.find(") Z") != std::string::npos;
        if (!gone) usleep(10'000);
      }
      EXPECT_TRUE(gone) << "the command outlived the program";
      if (!gone) kill(-command, SIGKILL);
    }
  }
}

TEST_F(PrinterCommandTest, UnknownCommandIsReportedWithTheShellsMessage) {
  EXPECT_FALSE(print("zentory-no-such-command", "x"));
  EXPECT_EQ(failure_.code, EIO);
  EXPECT_NE(failure_.text.find("print command exit status 127: "), std::string::npos)
      << failure_.text;
  EXPECT_NE(failure_.text.find("zentory-no-such-command"), std::string::npos) << failure_.text;
}

// A FIFO whose reader goes away: EPIPE, and SIGPIPE as it was.
TEST_F(PrinterCommandTest, BrokenPipeLeavesSigpipeAsItWas) {
  sigset_t mask_before;
  pthread_sigmask(SIG_SETMASK, nullptr, &mask_before);

  const std::string fifo = scratch_.file("fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  variable_.set(fifo);
  testing::CountingWait waiter(3);
  Printer printer(waiter);
  ASSERT_TRUE(printer.open());
  ::close(reader);
  EXPECT_FALSE(printer.write(testing::every_byte_value(1 << 20)));
  printer.close();
  EXPECT_EQ(printer.failure().code, EPIPE);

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

// Started with SIGCHLD ignored (as a parent may leave it across exec), the command is
// reaped by the system and its status cannot be had: never taken for a print done.
TEST_F(PrinterCommandTest, AnEndThatCannotBeWaitedForIsAFailure) {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  struct sigaction old_chld {};
  sigaction(SIGCHLD, &ignore, &old_chld);
  const bool ok = print("exit 3", "a line\r\n");
  sigaction(SIGCHLD, &old_chld, nullptr);
  EXPECT_FALSE(ok);
  EXPECT_EQ(failure_.code, ECHILD);
  EXPECT_EQ(failure_.text, kCommandOutcomeUnknown);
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

// A job the printer never closed (unwinding from a restart or a quit) was cut short: the
// command is never started with it.
TEST_F(PrinterCommandTest, PrinterGoingAwayWithItsJobOpenGivesTheCommandNothing) {
  const std::string started = scratch_.file("started");
  variable_.set("|touch " + shell_quoted(started) + "; " + into_out("cat"));
  {
    Printer printer;
    ASSERT_TRUE(printer.open());
    ASSERT_TRUE(printer.write("unfinished report\r"));
  }
  EXPECT_FALSE(std::filesystem::exists(started));
  EXPECT_FALSE(std::filesystem::exists(out()));
}

// A command a test leaves running is ended by the fresh state that follows: it neither
// outlives the test nor is still on the list that a later program's end signals.
TEST(PrintCommandFreshState, EndsACommandLeftRunning) {
  PrintCommand command;
  const UniqueFd nothing(::open("/dev/null", O_RDONLY | O_CLOEXEC));
  ASSERT_EQ(command.start("exec sleep 5", nothing.get()), 0);
  zentory::testing::fresh_program_state();
  PlainWait waiter;
  EXPECT_EQ(command.finish(waiter).text, "print command ended by signal SIGTERM");
}

}  // namespace
}  // namespace zentory::printer
