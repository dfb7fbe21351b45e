#include "platform/printer/print_command.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <ctime>
#include <vector>

extern char** environ;

namespace zentory::printer {
namespace {

// A command that ignores SIGTERM gets this long before SIGKILL.
constexpr std::chrono::milliseconds kTermGrace{1000};
// How much of the command's standard error is looked at for its message.
constexpr std::size_t kMessageScan = 512;
// The notice wraps; a longer message is cut at a blank.
constexpr std::size_t kMessageLimit = 160;

// The print commands running now (one, in practice), for end_running_commands().
std::vector<pid_t>& running_commands() {
  static std::vector<pid_t> pids;
  return pids;
}

// `fd` moved to a number above the standard streams, so that placing the command's
// streams on 0, 1 and 2 cannot overwrite one another.
int off_standard_streams(UniqueFd& fd) {
  if (fd.get() > STDERR_FILENO) return 0;
  const int moved = fcntl(fd.get(), F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
  if (moved < 0) return errno;
  fd = UniqueFd(moved);
  return 0;
}

class SpawnSettings {
 public:
  SpawnSettings() {
    posix_spawn_file_actions_init(&actions_);
    posix_spawnattr_init(&attributes_);
  }
  ~SpawnSettings() {
    posix_spawn_file_actions_destroy(&actions_);
    posix_spawnattr_destroy(&attributes_);
  }
  SpawnSettings(const SpawnSettings&) = delete;
  SpawnSettings& operator=(const SpawnSettings&) = delete;

  int set_streams(int input, int output, int errors) {
    if (const int rc = posix_spawn_file_actions_adddup2(&actions_, input, STDIN_FILENO)) return rc;
    if (const int rc = posix_spawn_file_actions_adddup2(&actions_, output, STDOUT_FILENO))
      return rc;
    if (const int rc = posix_spawn_file_actions_adddup2(&actions_, errors, STDERR_FILENO))
      return rc;
    // Nothing else of ours reaches the command: a descriptor of a data file left open by
    // a lingering command would keep its lock past the program's end.
    return posix_spawn_file_actions_addclosefrom_np(&actions_, STDERR_FILENO + 1);
  }
  int set_clean_signals_and_own_group() {
    sigset_t none;
    sigemptyset(&none);
    sigset_t every;
    sigfillset(&every);
    sigdelset(&every, SIGKILL);
    sigdelset(&every, SIGSTOP);
    if (const int rc = posix_spawnattr_setsigmask(&attributes_, &none)) return rc;
    if (const int rc = posix_spawnattr_setsigdefault(&attributes_, &every)) return rc;
    if (const int rc = posix_spawnattr_setpgroup(&attributes_, 0)) return rc;
    return posix_spawnattr_setflags(
        &attributes_, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);
  }
  const posix_spawn_file_actions_t* actions() const { return &actions_; }
  const posix_spawnattr_t* attributes() const { return &attributes_; }

 private:
  posix_spawn_file_actions_t actions_;
  posix_spawnattr_t attributes_;
};

// A descriptor that becomes readable when `pid` ends, or -1 where the kernel has none.
// Called directly: the C library's header for it is not usable from C++ here.
int pidfd_for(pid_t pid) {
  return static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
}

// True once `pid` has ended, or can no longer be waited for (SIGCHLD ignored, reaped
// elsewhere: reaping then says the outcome is unknown); it is left unreaped.
bool has_ended(pid_t pid) {
  for (;;) {
    siginfo_t info{};
    if (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0) {
      return info.si_pid == pid;
    }
    if (errno != EINTR) return true;
  }
}

// The watchdog's whole life, in the forked child: only async-signal-safe calls. Waits for
// the lifeline to close, which happens when the program ends in any way at all, then
// ends `group` as giving up does: SIGTERM, and SIGKILL a second later to what is left.
[[noreturn]] void watch(int lifeline, pid_t group) {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  for (const int sig : {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGPIPE, SIGTSTP, SIGTTIN, SIGTTOU,
                        SIGUSR1, SIGUSR2, SIGALRM}) {
    sigaction(sig, &ignore, nullptr);
  }
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  setpgid(0, 0);  // out of the terminal's reach: a hang-up ends the program, not this
  // Nothing of the program's stays open here: not the terminal, not a data file's lock.
  if (lifeline > 0) close_range(0, static_cast<unsigned>(lifeline) - 1, 0);
  close_range(static_cast<unsigned>(lifeline) + 1, ~0U, 0);
  char byte = 0;
  while (read(lifeline, &byte, 1) < 0 && errno == EINTR) {
  }
  kill(-group, SIGTERM);
  const timespec interval{0, 10'000'000};
  for (auto left = kTermGrace.count() / 10; left > 0; --left) {
    if (kill(-group, 0) != 0) _exit(0);
    nanosleep(&interval, nullptr);
  }
  kill(-group, SIGKILL);
  _exit(0);
}

// False when `pid` could not be waited for, its status unknown: never taken for success.
bool reap_blocking(pid_t pid, int& status) {
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return false;
  }
  return true;
}

}  // namespace

PrintCommand::~PrintCommand() {
  if (running()) stop();
}

int PrintCommand::start(const std::string& command_line, int input) {
  UniqueFd own_input(fcntl(input, F_DUPFD_CLOEXEC, STDERR_FILENO + 1));
  if (!own_input.valid()) return errno;
  UniqueFd discard(open("/dev/null", O_WRONLY | O_CLOEXEC));
  if (!discard.valid()) return errno;
  UniqueFd messages(memfd_create("zentory-print-command", MFD_CLOEXEC));
  if (!messages.valid()) return errno;
  for (UniqueFd* fd : {&discard, &messages}) {
    if (const int rc = off_standard_streams(*fd)) return rc;
  }

  SpawnSettings settings;
  if (const int rc = settings.set_streams(own_input.get(), discard.get(), messages.get()))
    return rc;
  if (const int rc = settings.set_clean_signals_and_own_group()) return rc;

  std::string program = "sh";
  std::string option = "-c";
  std::string line = command_line;
  char* argv[] = {program.data(), option.data(), line.data(), nullptr};
  pid_t pid = -1;
  if (const int rc =
          posix_spawn(&pid, "/bin/sh", settings.actions(), settings.attributes(), argv, environ))
    return rc;

  pid_ = pid;
  running_commands().push_back(pid);
  end_signal_ = UniqueFd(pidfd_for(pid));  // without one, the end is looked for now and then
  messages_ = std::move(messages);
  if (const int rc = watchdog_.start(pid)) {
    stop();
    return rc;
  }
  return 0;
}

std::string PrintCommand::first_message_line() const {
  char buffer[kMessageScan];
  const ssize_t got = pread(messages_.get(), buffer, sizeof buffer, 0);
  if (got <= 0) return {};
  std::string_view text(buffer, static_cast<std::size_t>(got));
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string line = printable(text.substr(0, end), kMessageLimit + 1);
    if (line.size() > kMessageLimit) {
      const std::size_t blank = line.rfind(' ', kMessageLimit);
      line.resize(blank == std::string::npos || blank == 0 ? kMessageLimit : blank);
    }
    if (!line.empty()) return line;
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return {};
}

void PrintCommand::forget() {
  std::erase(running_commands(), pid_);
  pid_ = -1;
  end_signal_.reset();
  messages_.reset();
}

bool PrintCommand::reap(int& status) {
  // The command has ended but is not reaped yet, so its number (the group's) is not free:
  // the watchdog can go without any chance of it signalling a stranger's group.
  watchdog_.dismiss();
  return reap_blocking(pid_, status);
}

void PrintCommand::stop() {
  if (!running()) return;
  int status = 0;
  if (!has_ended(pid_)) {
    kill(-pid_, SIGTERM);
    // A command that ignores SIGTERM gets a moment before SIGKILL.
    const auto deadline = std::chrono::steady_clock::now() + kTermGrace;
    bool ended = false;
    while (!(ended = has_ended(pid_)) && std::chrono::steady_clock::now() < deadline) {
      if (end_signal_.valid()) {
        pollfd end{end_signal_.get(), POLLIN, 0};
        poll(&end, 1, static_cast<int>(kTermGrace.count()));
      } else {
        const timespec interval{0, 10'000'000};
        nanosleep(&interval, nullptr);
      }
    }
    if (!ended) kill(-pid_, SIGKILL);
  }
  (void)reap(status);
  forget();
}

Failure PrintCommand::outcome(int status) const {
  Failure failure;
  if (WIFEXITED(status) && WEXITSTATUS(status) != 0) {
    failure = {EIO, "print command exit status " + std::to_string(WEXITSTATUS(status))};
  } else if (WIFSIGNALED(status)) {
    const char* name = sigabbrev_np(WTERMSIG(status));
    failure = {
        EIO, std::string("print command ended by signal ") +
                 (name != nullptr ? std::string("SIG") + name : std::to_string(WTERMSIG(status)))};
  }
  if (failure.failed()) {
    if (const std::string message = first_message_line(); !message.empty()) {
      failure.text += ": " + message;
    }
  }
  return failure;
}

Failure PrintCommand::finish(Waiter& waiter) {
  if (!running()) return {};
  int status = 0;
  bool waited = false;
  while (!has_ended(pid_)) {
    if (!waiter.wait(end_signal_.get(), POLLIN)) {
      stop();
      return {ECANCELED, kCommandGivenUp};
    }
    waited = true;
  }
  if (waited) waiter.went_on();
  Failure failure =
      reap(status) ? outcome(status) : Failure{ECHILD, kCommandOutcomeUnknown};
  forget();
  return failure;
}

int Watchdog::start(pid_t group) {
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) return errno;
  UniqueFd read_end(ends[0]);
  lifeline_ = UniqueFd(ends[1]);
  const pid_t pid = fork();
  if (pid < 0) {
    const int err = errno;
    lifeline_.reset();
    return err;
  }
  if (pid == 0) {
    lifeline_.reset();  // this side's copy of the write end, or the pipe never closes
    watch(read_end.get(), group);
  }
  pid_ = pid;
  return 0;
}

void Watchdog::dismiss() {
  if (pid_ <= 0) return;
  kill(pid_, SIGKILL);  // ours and not yet reaped: the number is still this process's
  int status = 0;
  (void)reap_blocking(pid_, status);
  pid_ = -1;
  lifeline_.reset();
}

void end_running_commands() noexcept {
  for (const pid_t pid : running_commands()) kill(-pid, SIGTERM);
}

void forget_running_commands() noexcept {
  end_running_commands();
  running_commands().clear();
}

}  // namespace zentory::printer
