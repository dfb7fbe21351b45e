#include "platform/run/termination.h"

#include <algorithm>
#include <csignal>
#include <vector>

#include "platform/run/run_state.h"
#include "platform/terminal/keys.h"

namespace zentory::run {

namespace {

volatile std::sig_atomic_t pending_signal = 0;
volatile std::sig_atomic_t signals_installed = 0;

// Longest a key wait blocks before it looks for a termination request again.
constexpr int kWakeEveryHundredths = 25;

std::vector<TerminationHandler>& handlers() {
  static std::vector<TerminationHandler> registered;
  return registered;
}

void throw_if_terminating() {
  if (pending_signal != 0) throw detail::TerminationRequest{static_cast<int>(pending_signal)};
}

extern "C" void on_signal(int signal) { request_termination(signal); }

// Forwards to the real backend. When the signal handlers are installed, long waits are
// cut into slices so that a request made while the program waits for a key is seen
// within a quarter of a second, whatever the backend does when poll() is interrupted.
class GuardedBackend final : public terminal::Backend {
 public:
  void attach(terminal::Backend& inner) { inner_ = &inner; }

  void present(const terminal::CellScreen& screen) override { inner_->present(screen); }

  int peek_key(int timeout_hundredths) override {
    throw_if_terminating();
    if (signals_installed == 0 || timeout_hundredths <= kWakeEveryHundredths) {
      const int key = inner_->peek_key(timeout_hundredths);
      throw_if_terminating();
      return key;
    }
    for (int left = timeout_hundredths; left > 0; left -= kWakeEveryHundredths) {
      const int key = inner_->peek_key(std::min(left, kWakeEveryHundredths));
      throw_if_terminating();
      if (key != terminal::kNoKey) return key;
    }
    return terminal::kNoKey;
  }

  int read_key() override {
    throw_if_terminating();
    if (signals_installed != 0) {
      while (inner_->peek_key(kWakeEveryHundredths) == terminal::kNoKey) throw_if_terminating();
      throw_if_terminating();
    }
    const int key = inner_->read_key();
    throw_if_terminating();
    return key;
  }

  void beep() override { inner_->beep(); }
  std::int32_t today() override { return inner_->today(); }
  std::int32_t time_of_day() override { return inner_->time_of_day(); }

 private:
  terminal::Backend* inner_ = nullptr;
};

}  // namespace

void on_termination(TerminationHandler handler) {
  auto& list = handlers();
  if (handler != nullptr && std::find(list.begin(), list.end(), handler) == list.end()) {
    list.push_back(handler);
  }
}

void install_termination_signals() {
  struct sigaction action {};
  action.sa_handler = on_signal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: a blocking wait returns early
  sigaction(SIGHUP, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
  signals_installed = 1;
}

void request_termination(int signal) noexcept {
  if (pending_signal != 0 && signals_installed != 0) {
    // Asked twice: the program did not reach a key wait in time. Let the signal kill it.
    std::signal(signal, SIG_DFL);
    std::raise(signal);
    return;
  }
  pending_signal = signal;
}

namespace detail {

terminal::Backend& guarded_backend(terminal::Backend& inner) {
  static GuardedBackend guarded;
  guarded.attach(inner);
  return guarded;
}

void clear_termination_request() { pending_signal = 0; }

void run_termination_handlers() {
  // Every handler gets its turn even when one before it fails; a pending signal makes
  // any key wait inside a handler end it at once rather than block on a dead terminal.
  // Indexing, not iterators: a handler may register another.
  auto& list = handlers();
  for (std::size_t i = 0; i < list.size(); ++i) {
    try {
      list[i]();
    } catch (...) {  // NOLINT: nothing may escape past the end of the run
    }
  }
}

}  // namespace detail

}  // namespace zentory::run
