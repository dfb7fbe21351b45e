#include "platform/terminal/signal_relay.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>

#if defined(__SANITIZE_ADDRESS__)
#define ZENTORY_SANITIZERS_OWN_CRASHES 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(undefined_behavior_sanitizer)
#define ZENTORY_SANITIZERS_OWN_CRASHES 1
#endif
#endif
#ifdef ZENTORY_SANITIZERS_OWN_CRASHES
#include <sanitizer/common_interface_defs.h>

// Aborts and illegal instructions reported with a stack trace too, like the faults the
// sanitizers take by default. The environment's options still come first.
extern "C" const char* __asan_default_options() {
  return "handle_abort=1:handle_sigill=1:allow_user_segv_handler=0";
}
#endif

namespace zentory::terminal::signals {

namespace {

#ifdef ZENTORY_SANITIZERS_OWN_CRASHES
// The sanitizers' own handlers report a crash with its stack; a handler here would hide
// it. The terminal is given back from their death callback instead.
constexpr std::array<int, 0> kCrashSignals = {};
#else
constexpr std::array<int, 5> kCrashSignals = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL};
#endif
// Every other signal whose default action ends the process (or dumps it), so that none
// leaves the screen, the keyboard modes and the typing mode as the program had them.
// SIGPIPE is the printer's (it blocks it around its writes) and SIGXFSZ stays ignored.
constexpr std::array<int, 12> kEndingSignals = {SIGQUIT, SIGUSR1,   SIGUSR2, SIGXCPU,
                                                SIGALRM, SIGVTALRM, SIGPROF, SIGSYS,
                                                SIGTRAP, SIGIO,     SIGPWR,  SIGSTKFLT};
constexpr std::array<int, 6> kNotedSignals = {SIGINT, SIGWINCH, SIGCONT, SIGHUP, SIGTERM, SIGTSTP};
constexpr std::size_t kHandled =
    kCrashSignals.size() + kEndingSignals.size() + kNotedSignals.size();

// Handlers can reach nothing but globals; this is all they share with the backend.
struct State {
  bool installed = false;
  int pipe_read = -1;
  int pipe_write = -1;
  int tty_fd = -1;
  int out_fd = -1;
  termios shell_modes{};
  std::array<char, 256> leave{};
  std::atomic<std::size_t> leave_len{0};  // 0 while the bytes are being replaced
  // Lock-free atomics, so that handlers may set them and take() may swap them out.
  std::atomic<int> interrupt{0};
  std::atomic<int> resize{0};
  std::atomic<int> resumed{0};
  std::atomic<int> terminate{0};
  std::array<struct sigaction, kHandled> previous{};  // put back by uninstall()
};
static_assert(std::atomic<int>::is_always_lock_free);
State g_state;

void wake() {
  const char byte = 1;
  [[maybe_unused]] ssize_t ignored = write(g_state.pipe_write, &byte, 1);
}

void give_terminal_back() {
  const std::size_t len = g_state.leave_len;
  std::size_t done = 0;
  while (done < len) {
    const ssize_t n = write(g_state.out_fd, g_state.leave.data() + done, len - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      break;
    }
  }
  tcsetattr(g_state.tty_fd, TCSADRAIN, &g_state.shell_modes);
}

// Delivers `sig` to the process with its default action, whatever handler or mask it
// had; returns only where that action lets the process go on (a stop, once continued).
void raise_with_default_action(int sig) {
  signal(sig, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(sig);
}

[[maybe_unused]] void on_crash(int sig) {
  give_terminal_back();
  die_by(sig);
}

[[maybe_unused]] void on_sanitizer_death() {
  if (g_state.installed) give_terminal_back();
}

void on_stop(int);

void set_handler(int sig, void (*handler)(int), int flags, struct sigaction* previous = nullptr) {
  struct sigaction sa {};
  sa.sa_handler = handler;
  sa.sa_flags = flags;
  sigemptyset(&sa.sa_mask);
  sigaction(sig, &sa, previous);
}

void on_stop(int) {
  const int saved_errno = errno;
  give_terminal_back();
  raise_with_default_action(SIGTSTP);  // stops here until SIGCONT
  set_handler(SIGTSTP, on_stop, SA_RESTART);
  g_state.resumed = 1;
  wake();
  errno = saved_errno;
}

void on_noted(int sig) {
  const int saved_errno = errno;
  switch (sig) {
    case SIGINT:
      g_state.interrupt = 1;
      break;
    case SIGWINCH:
      g_state.resize = 1;
      break;
    case SIGCONT:
      g_state.resumed = 1;
      break;
    default:
      // Only the first counts; the others change nothing. Closing a terminal often
      // brings two (the shell passes its SIGHUP on, and the kernel sends one to the
      // foreground group when the shell exits), and ending at the second would leave
      // the files open in the middle of whatever was being done.
      if (g_state.terminate == 0) g_state.terminate = sig;
      break;
  }
  wake();
  errno = saved_errno;
}

}  // namespace

void die_by(int sig) {
  raise_with_default_action(sig);
  _exit(128 + sig);
}

void set_leave_bytes(std::string_view bytes) {
  g_state.leave_len = 0;
  const std::size_t len = std::min(bytes.size(), g_state.leave.size());
  std::memcpy(g_state.leave.data(), bytes.data(), len);
  g_state.leave_len = len;
}

void install(int tty_fd, int out_fd, const termios& shell_modes) {
  if (g_state.installed) return;
  int fds[2];
  if (pipe2(fds, O_NONBLOCK | O_CLOEXEC) != 0) return;
  g_state.pipe_read = fds[0];
  g_state.pipe_write = fds[1];
  g_state.tty_fd = tty_fd;
  g_state.out_fd = out_fd;
  g_state.shell_modes = shell_modes;
  g_state.leave_len = 0;
  g_state.interrupt = 0;
  g_state.resize = 0;
  g_state.resumed = 0;
  g_state.terminate = 0;
  std::size_t slot = 0;
  for (int sig : kCrashSignals) {
    set_handler(sig, on_crash, SA_RESETHAND | SA_NODEFER, &g_state.previous[slot++]);
  }
#ifdef ZENTORY_SANITIZERS_OWN_CRASHES
  __sanitizer_set_death_callback(on_sanitizer_death);
#endif
  for (int sig : kEndingSignals) {
    // One the caller ignores (a background job's SIGQUIT) stays ignored.
    struct sigaction& previous = g_state.previous[slot++];
    sigaction(sig, nullptr, &previous);
    if (previous.sa_handler != SIG_IGN) set_handler(sig, on_crash, SA_RESETHAND | SA_NODEFER);
  }
  for (int sig : kNotedSignals) {
    set_handler(sig, sig == SIGTSTP ? on_stop : on_noted, SA_RESTART, &g_state.previous[slot++]);
  }
  g_state.installed = true;
}

void uninstall() {
  if (!g_state.installed) return;
  std::size_t slot = 0;
  for (int sig : kCrashSignals) sigaction(sig, &g_state.previous[slot++], nullptr);
  for (int sig : kEndingSignals) sigaction(sig, &g_state.previous[slot++], nullptr);
  for (int sig : kNotedSignals) sigaction(sig, &g_state.previous[slot++], nullptr);
  close(g_state.pipe_read);
  close(g_state.pipe_write);
  g_state.pipe_read = g_state.pipe_write = -1;
  g_state.installed = false;
}

bool installed() {
  return g_state.installed;
}

int wake_fd() {
  return g_state.pipe_read;
}

bool noted() {
  return g_state.interrupt != 0 || g_state.resize != 0 || g_state.resumed != 0 ||
         g_state.terminate != 0;
}

void empty_wake_pipe() {
  char buf[64];
  while (g_state.pipe_read >= 0 && read(g_state.pipe_read, buf, sizeof buf) > 0) {
  }
}

Pending take() {
  // Every byte of the pipe follows a flag, so with none set there is nothing to empty:
  // the key checks of a listing, thousands a second, make no system call here. A byte
  // whose flag is taken below before its pipe is emptied wakes the next wait, which
  // empties the pipe itself.
  if (noted()) empty_wake_pipe();
  Pending p;
  p.interrupt = g_state.interrupt.exchange(0) != 0;
  p.resize = g_state.resize.exchange(0) != 0;
  p.resumed = g_state.resumed.exchange(0) != 0;
  p.terminate = g_state.terminate;  // stays set until the process ends
  return p;
}

}  // namespace zentory::terminal::signals
