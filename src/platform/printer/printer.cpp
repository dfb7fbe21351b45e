#include "platform/printer/printer.h"

#include <fcntl.h>

#include <cerrno>

#include "platform/printer/bounded_write.h"
#include "platform/printer/destination.h"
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

}  // namespace

Printer::Printer(Limits limits) : limits_(limits) {}

Printer::~Printer() {
  close();
}

void Printer::record(Failure failure) {
  // A command that stopped reading usually did so because it failed; its own account
  // (exit status, message) says more than the broken pipe it left behind.
  if (!failure_.failed() || (failure_.code == EPIPE && command_ != nullptr)) {
    failure_ = std::move(failure);
  }
}

bool Printer::open() {
  close();
  failure_ = {};
  const Destination destination = current_destination();
  target_ = shown_target(destination.target);
  const bool opened = destination.kind == Destination::Kind::kCommand
                          ? open_command(destination.target)
                          : open_path(destination.target);
  open_ = opened;
  return opened;
}

bool Printer::open_path(const std::string& path) {
  // O_NONBLOCK: neither a FIFO without a reader nor a device waiting for its line may
  // hold the open; writes then wait in poll() under the stall limit.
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
  if (const int err = command->start(command_line, limits_.finish)) {
    record({err, "print command " + target_ + ": " + system_error_text(err)});
    return false;
  }
  command_ = std::move(command);
  return true;
}

int Printer::output() const {
  return command_ != nullptr ? command_->input() : file_.get();
}

bool Printer::write(std::string_view bytes) {
  if (!open_ || failure_.failed()) return false;
  const int err = write_all(output(), bytes, limits_.stall);
  if (err == 0) return true;
  if (err == ETIMEDOUT) {
    record({err, "printer took no data for " + duration_text(limits_.stall)});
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
    if (Failure ended = command_->finish(); ended.failed()) record(std::move(ended));
    command_.reset();
  } else if (const int err = file_.reset(); err != 0 && err != EINTR) {
    record({err, target_ + ": " + system_error_text(err)});
  }
  return !failure_.failed();
}

}  // namespace zentory::printer
