#include "platform/printer/printer.h"

#include <fcntl.h>

#include <cerrno>

#include "platform/printer/destination.h"
#include "platform/printer/patient_write.h"
#include "platform/printer/print_command.h"

namespace zentory::printer {
namespace {

constexpr std::size_t kTargetLimit = 40;
constexpr std::string_view kCutMark = "...";

// A path or command line short enough for the notice; a long path keeps its end, where
// the file's own name is.
std::string shown_target(const std::string& target) {
  const std::string shown = printable(target, target.size());
  if (shown.size() <= kTargetLimit) return shown;
  return std::string(kCutMark) + shown.substr(shown.size() - (kTargetLimit - kCutMark.size()));
}

PlainWait& plain_wait() {
  static PlainWait waiter;  // keeps nothing: one for every printer
  return waiter;
}

}  // namespace

Printer::Printer() : waiter_(&plain_wait()) {}

Printer::Printer(Waiter& waiter) : waiter_(&waiter) {}

Printer::~Printer() {
  // Unwinding (a restart, a quit): the waiter may not be able to wait any more; what
  // cannot be finished then is given up.
  try {
    close();
  } catch (...) {
    // The command, when the wait for it was cut short, has been stopped on the way out.
  }
}

void Printer::record(Failure failure) {
  // A command that stopped reading usually did so because it failed; its own account
  // (exit status, message) says more than the broken pipe it left behind.
  if (!failure_.failed() || (failure_.code == EPIPE && command_ != nullptr)) {
    failure_ = std::move(failure);
  }
}

bool Printer::open() {
  if (open_) return !failure_.failed();
  failure_ = {};
  open_ = true;
  const Destination destination = current_destination();
  target_ = shown_target(destination.target);
  return destination.kind == Destination::Kind::kCommand ? open_command(destination.target)
                                                         : open_path(destination.target);
}

bool Printer::open_path(const std::string& path) {
  // O_NONBLOCK: neither a FIFO without a reader nor a device waiting for its line may
  // hold the open; writes that have to wait do so through the waiter.
  file_ = UniqueFd(::open(path.c_str(),
                          O_WRONLY | O_APPEND | O_CREAT | O_NOCTTY | O_CLOEXEC | O_NONBLOCK, 0666));
  if (!file_.valid()) {
    const int err = errno;
    record({err, target_ + ": " + system_error_text(err)});
    return false;
  }
  return true;
}

bool Printer::open_command(const std::string& command_line) {
  if (printable(command_line, 1).empty()) {
    record({EINVAL, "no print command after '|'"});
    return false;
  }
  auto command = std::make_unique<PrintCommand>();
  if (const int err = command->start(command_line)) {
    record({err, "print command " + target_ + ": " + system_error_text(err)});
    return false;
  }
  command_ = std::move(command);
  return true;
}

int Printer::output() const {
  return command_ != nullptr ? command_->input() : file_.get();
}

void Printer::given_up() {
  if (command_ != nullptr) {
    command_->stop();
    command_.reset();
    failure_ = {ECANCELED, kCommandGivenUp};
  } else {
    file_.reset();
    failure_ = {ECANCELED, kPrintingGivenUp};
  }
}

bool Printer::write(std::string_view bytes) {
  if (!open_ || failure_.failed()) return false;
  const int err = write_all(output(), bytes, *waiter_);
  if (err == 0) return true;
  if (err == ECANCELED) {
    given_up();
  } else if (err == EPIPE && command_ != nullptr) {
    record({err, "print command stopped reading"});
  } else {
    record({err, target_ + ": " + system_error_text(err)});
  }
  return false;
}

bool Printer::close() {
  if (!open_) return !failure_.failed();
  open_ = false;
  if (command_ != nullptr) {
    // Reset first: should the wait be cut short by an exception, the command is not
    // waited for twice.
    const std::unique_ptr<PrintCommand> command = std::move(command_);
    if (Failure ended = command->finish(*waiter_); ended.failed()) {
      // Given up, the user is told so; a command that stopped reading usually did so
      // because it failed, and its own account says more than the broken pipe.
      if (ended.code == ECANCELED || failure_.code == EPIPE) {
        failure_ = std::move(ended);
      } else {
        record(std::move(ended));
      }
    }
  } else if (const int err = file_.reset(); err != 0 && err != EINTR) {
    record({err, target_ + ": " + system_error_text(err)});
  }
  return !failure_.failed();
}

}  // namespace zentory::printer
