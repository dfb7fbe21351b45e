// The terminal backend: a Renderer for output, KeyInput fed from the input file
// descriptor, the signal relay, and the system clock.
//
// A key wait:
//  1. acts on noted signals (Ctrl-Break from SIGINT, resize, resume, termination);
//  2. takes held bytes as they stand once their Esc delay is over;
//  3. returns the first queued key; a refused character at the front beeps and Ctrl-Z
//     suspends, and both are taken out; while the terminal is too small for the
//     screen, every key beeps and is taken out;
//  4. blocks in poll() on the input and the signal pipe until the timeout; while bytes
//     are held (a lone Esc), until the end of their delay even past the timeout, as a
//     held Esc is a key waiting; a look that would return at once is skipped within
//     the millisecond of one that found nothing;
//  5. queues what came, and back to 1 until a key is queued or the time is up.
#include "platform/terminal/terminal_backend.h"

#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string_view>

#include "data/calendar.h"
#include "data/shown_text.h"
#include "platform/terminal/key_input.h"
#include "platform/terminal/keyboard_modes.h"
#include "platform/terminal/keys.h"
#include "platform/terminal/renderer.h"
#include "platform/terminal/signal_relay.h"
#include "platform/terminal/system_clock.h"

namespace zentory::terminal {

namespace {

using Clock = std::chrono::steady_clock;

class TerminalBackend;
// The backend that owns the process's terminal, for the exit-time restore.
TerminalBackend* g_active = nullptr;

void restore_at_exit();

class TerminalBackend final : public Backend {
 public:
  TerminalBackend(const TerminalOptions& options, const char* term, KeyboardModes keys,
                  const termios& shell_modes)
      : signal_scope_(options, shell_modes),
        input_fd_(options.input_fd),
        renderer_(options.output_fd, term, keys),
        input_(term, options.escape_delay_ms) {
    if (!signal_scope_.active) return;
    if (!renderer_.ok()) {
      signals::uninstall();
      signal_scope_.active = false;
      return;
    }
    signals::set_leave_bytes(renderer_.leave_bytes());
    g_active = this;
    static const bool registered = std::atexit(restore_at_exit) == 0;
    (void)registered;
  }

  ~TerminalBackend() override { leave(); }

  bool ok() const { return renderer_.ok(); }

  void leave() {
    renderer_.leave();
    if (signal_scope_.active) {
      signals::uninstall();
      signal_scope_.active = false;
    }
    if (g_active == this) g_active = nullptr;
  }

  void present(const CellScreen& screen) override {
    act_on_signals();
    renderer_.present(screen);
  }

  int peek_key(int timeout_hundredths) override {
    return wait_for_key(std::max(timeout_hundredths, 0) * 10);
  }

  int wait_key_or_ready(int fd, short events, int timeout_hundredths) override {
    return wait_for_key(std::max(timeout_hundredths, 0) * 10, fd, events);
  }

  int read_key() override {
    for (;;) {
      const int code = wait_for_key(-1);
      if (code != kNoKey) {
        input_.pop();
        return code;
      }
    }
  }

  void beep() override { renderer_.beep(); }

  std::int32_t today() override { return system_today(); }
  std::int32_t time_of_day() override { return system_time_of_day(); }

 private:
  static std::int64_t now_ms() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch())
        .count();
  }

  // timeout_ms < 0: wait for as long as it takes. With `other_fd` (not -1), also ends
  // when that descriptor is ready for `other_events`: kDescriptorReady.
  int wait_for_key(int timeout_ms, int other_fd = -1, short other_events = 0) {
    // The skip below, taken before anything else is looked at when nothing is queued,
    // held or noted: a listing's key checks come thousands a second.
    if (timeout_ms == 0 && !input_.has_code() && !input_.holding() && !signals::noted() &&
        now_ms() == last_empty_look_ms_)
      return kNoKey;
    const std::int64_t deadline = now_ms() + timeout_ms;
    bool polled = false;
    for (;;) {
      act_on_signals();
      input_.settle(now_ms());
      if (const int code = front_key(); code != kNoKey) return code;
      const std::int64_t now = now_ms();
      // Even a zero wait looks once at what the terminal has sent.
      if (timeout_ms >= 0 && polled && now >= deadline && !input_.holding()) return kNoKey;
      std::int64_t until = timeout_ms < 0 ? -1 : deadline;
      if (input_.holding())
        until = until < 0 ? input_.hold_until_ms() : std::max(until, input_.hold_until_ms());
      const int wait_ms =
          until < 0 ? -1
                    : static_cast<int>(std::clamp<std::int64_t>(until - now, 0, 1'000'000'000));
      pollfd fds[3] = {{input_fd_, POLLIN, 0}, {other_fd, other_events, 0}, {-1, POLLIN, 0}};
      if (signal_scope_.active) fds[2].fd = signals::wake_fd();
      // A look that would return at once is skipped in the millisecond in which the
      // last such look found nothing: a listing checks the keys after every block it
      // prints, and a key is still seen within a millisecond of arriving.
      if (timeout_ms == 0 && wait_ms == 0 && now == last_empty_look_ms_) return kNoKey;
      const int ready = poll(fds, 3, wait_ms);  // a negative fd is left out by poll()
      polled = true;
      if (ready == 0 && wait_ms == 0) last_empty_look_ms_ = now;
      if (ready > 0 && (fds[2].revents & POLLIN) != 0) signals::empty_wake_pipe();
      if (ready < 0 && errno != EINTR) input_lost();
      if (ready > 0 && (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0) read_input();
      if (ready > 0 && fds[1].revents != 0 && !input_.has_code()) return kDescriptorReady;
    }
  }

  // The key at the front of the queue, after acting on the decoder's own codes there.
  int front_key() {
    while (input_.has_code()) {
      const int code = input_.front();
      if (code == kRefusedCharacter) {
        input_.pop();
        renderer_.beep();
      } else if (code == kSuspendRequest) {
        input_.pop();
        suspend();
      } else if (renderer_.too_small()) {
        // The notice hides the screen the key would act on: a form would save, a list
        // delete, unseen. The key is refused, not kept for later.
        input_.pop();
        renderer_.beep();
      } else {
        return code;
      }
    }
    return kNoKey;
  }

  void read_input() {
    char buf[512];
    const ssize_t n = read(input_fd_, buf, sizeof buf);
    if (n > 0) {
      input_.arrived(std::string_view(buf, static_cast<std::size_t>(n)), now_ms());
    } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
      input_lost();
    }
  }

  void suspend() {
    if (!signal_scope_.active) return;
    raise(SIGTSTP);  // the handler gives the terminal back and stops the process
    act_on_signals();
  }

  void act_on_signals() {
    if (!signal_scope_.active) return;
    const signals::Pending p = signals::take();
    if (p.terminate != 0) terminate(p.terminate);
    if (p.interrupt) input_.add(kCtrlBreak);
    if (p.resumed) {
      renderer_.resumed();
    } else if (p.resize) {
      renderer_.resized();
    }
  }

  // The terminal is gone (hang-up, end of input): end as on SIGHUP rather than wait
  // for keys that cannot come.
  [[noreturn]] void input_lost() { terminate(SIGHUP); }

  [[noreturn]] void terminate(int sig) {
    if (TerminationHook hook = termination_hook()) hook();
    leave();
    signals::die_by(sig);
  }

  // Installs the handlers before the renderer starts ncurses, which otherwise puts in
  // handlers of its own for the signals nobody has claimed.
  struct SignalScope {
    SignalScope(const TerminalOptions& options, const termios& shell_modes)
        : active(options.handle_signals && !signals::installed()) {
      if (active) signals::install(options.output_fd, options.output_fd, shell_modes);
    }
    bool active;
  };

  SignalScope signal_scope_;
  // The millisecond in which a look that returned at once last found nothing.
  std::int64_t last_empty_look_ms_ = -1;
  int input_fd_;
  Renderer renderer_;
  KeyInput input_;
};

void restore_at_exit() {
  if (g_active != nullptr) g_active->leave();
}

}  // namespace

std::unique_ptr<Backend> make_terminal_backend(const TerminalOptions& options) {
  const char* term = options.term ? options.term : std::getenv("TERM");
  if (term == nullptr || *term == '\0') term = "xterm";
  termios shell_modes{};
  if (tcgetattr(options.output_fd, &shell_modes) != 0) {
    std::fprintf(stderr, "zentory: the output is not a terminal\n");
    return nullptr;
  }
  const TerminalIdentity identity =
      options.identity ? *options.identity : TerminalIdentity::from_environment();
  auto backend =
      std::make_unique<TerminalBackend>(options, term, keyboard_modes(term, identity), shell_modes);
  if (!backend->ok()) {
    std::fprintf(stderr,
                 "zentory: the terminal type '%s' is unknown or cannot place the cursor;"
                 " set TERM, for example TERM=xterm-256color\n",
                 data::shown_text(term).c_str());
    return nullptr;
  }
  return backend;
}

}  // namespace zentory::terminal
