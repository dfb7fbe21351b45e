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

bool reap_now(pid_t pid, int& status) {
  for (;;) {
    const pid_t reaped = waitpid(pid, &status, WNOHANG);
    if (reaped == pid) return true;
    if (reaped < 0 && errno == EINTR) continue;
    if (reaped < 0) {  // reaped elsewhere (SIGCHLD ignored): nothing left to learn
      status = 0;
      return true;
    }
    return false;
  }
}

void reap_blocking(pid_t pid, int& status) {
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) {
      status = 0;
      return;
    }
  }
}

}  // namespace

PrintCommand::~PrintCommand() {
  if (running()) stop();
}

int PrintCommand::start(const std::string& command_line) {
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) return errno;
  UniqueFd read_end(ends[0]);
  UniqueFd write_end(ends[1]);
  UniqueFd discard(open("/dev/null", O_WRONLY | O_CLOEXEC));
  if (!discard.valid()) return errno;
  UniqueFd messages(memfd_create("zentory-print-command", MFD_CLOEXEC));
  if (!messages.valid()) return errno;
  for (UniqueFd* fd : {&read_end, &discard, &messages}) {
    if (const int rc = off_standard_streams(*fd)) return rc;
  }

  SpawnSettings settings;
  if (const int rc = settings.set_streams(read_end.get(), discard.get(), messages.get())) return rc;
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
  input_ = std::move(write_end);
  const int flags = fcntl(input_.get(), F_GETFL);
  if (flags < 0 || fcntl(input_.get(), F_SETFL, flags | O_NONBLOCK) < 0) {
    const int err = errno;
    stop();
    return err;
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
  input_.reset();
  end_signal_.reset();
  messages_.reset();
}

void PrintCommand::stop() {
  if (!running()) return;
  input_.reset();
  int status = 0;
  if (!reap_now(pid_, status)) {
    kill(-pid_, SIGTERM);
    // A command that ignores SIGTERM gets a moment before SIGKILL.
    const auto deadline = std::chrono::steady_clock::now() + kTermGrace;
    bool ended = false;
    while (!(ended = reap_now(pid_, status)) && std::chrono::steady_clock::now() < deadline) {
      if (end_signal_.valid()) {
        pollfd end{end_signal_.get(), POLLIN, 0};
        poll(&end, 1, static_cast<int>(kTermGrace.count()));
      } else {
        const timespec interval{0, 10'000'000};
        nanosleep(&interval, nullptr);
      }
    }
    if (!ended) {
      kill(-pid_, SIGKILL);
      reap_blocking(pid_, status);
    }
  }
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
  input_.reset();  // end of input: the command may finish its work now
  int status = 0;
  bool waited = false;
  while (!reap_now(pid_, status)) {
    if (!waiter.wait(end_signal_.get(), POLLIN)) {
      stop();
      return {ECANCELED, kCommandGivenUp};
    }
    waited = true;
  }
  if (waited) waiter.went_on();
  Failure failure = outcome(status);
  forget();
  return failure;
}

void end_running_commands() noexcept {
  for (const pid_t pid : running_commands()) kill(-pid, SIGTERM);
}

}  // namespace zentory::printer
