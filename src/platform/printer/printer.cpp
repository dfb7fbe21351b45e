#include "platform/printer/printer.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/printer/background_write.h"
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

// A file for a print on its way to a command, with no name anywhere: nothing can reach
// it through a link or a guessed name, and it is gone however the program ends.
UniqueFd new_spool() {
  const char* directory = std::getenv("TMPDIR");
  if (directory == nullptr || *directory == '\0') directory = "/tmp";
  const int fd = ::open(directory, O_TMPFILE | O_RDWR | O_EXCL | O_CLOEXEC, 0600);
  if (fd >= 0) return UniqueFd(fd);
  // A file system without unnamed files: one in memory.
  return UniqueFd(memfd_create("zentory-print", MFD_CLOEXEC));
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
  // cannot be finished then is given up. A print spooled for a command and never closed
  // was cut short: the command never sees it.
  background_.reset();
  spool_.reset();
  try {
    close();
  } catch (...) {
    // The command, when the wait for it was cut short, has been stopped on the way out.
  }
}

void Printer::record(Failure failure) {
  if (!failure_.failed()) failure_ = std::move(failure);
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
  write_beside(file_.get());
  return true;
}

void Printer::write_beside(int fd) {
  // A device or FIFO may keep the print waiting, which only the print itself can show
  // the user: those are written as the print goes.
  struct stat status {};
  if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode))
    background_ = std::make_unique<BackgroundWrite>(fd);
}

bool Printer::end_background() {
  if (background_ == nullptr) return true;
  const int err = background_->finish();
  background_.reset();
  if (err == 0) return true;
  record({err, target_ + ": " + system_error_text(err)});
  return false;
}

bool Printer::open_command(const std::string& command_line) {
  if (printable(command_line, 1).empty()) {
    record({EINVAL, "no print command after '|'"});
    return false;
  }
  // The command gets the print once it is whole: the listing's key check then runs at
  // the file's speed, and a print cut short by the program's end never reaches a spooler.
  spool_ = new_spool();
  if (!spool_.valid()) {
    const int err = errno;
    record({err, "print command " + target_ + ": " + system_error_text(err)});
    return false;
  }
  command_line_ = command_line;
  write_beside(spool_.get());
  return true;
}

bool Printer::start_command() {
  UniqueFd spool = std::move(spool_);
  if (lseek(spool.get(), 0, SEEK_SET) < 0) {
    const int err = errno;
    record({err, "print command " + target_ + ": " + system_error_text(err)});
    return false;
  }
  auto command = std::make_unique<PrintCommand>();
  if (const int err = command->start(command_line_, spool.get())) {
    record({err, "print command " + target_ + ": " + system_error_text(err)});
    return false;
  }
  command_ = std::move(command);
  return true;
}

int Printer::output() const {
  return spool_.valid() ? spool_.get() : file_.get();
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
  if (background_ != nullptr) {
    std::string piece(bytes);
    return write_taking(piece);
  }
  const int err = write_all(output(), bytes, *waiter_);
  if (err == 0) return true;
  if (err == ECANCELED) {
    given_up();
  } else {
    record({err, target_ + ": " + system_error_text(err)});
  }
  return false;
}

bool Printer::write_taking(std::string& bytes) {
  if (background_ == nullptr || !open_ || failure_.failed()) {
    const bool written = write(bytes);
    bytes.clear();
    return written;
  }
  if (const int err = background_->hand_over(bytes); err != 0) {
    end_background();
    return false;
  }
  return true;
}

bool Printer::close() {
  if (!open_) return !failure_.failed();
  open_ = false;
  end_background();
  if (spool_.valid()) {
    // Nothing of a print that failed on its way to the spool goes to the command.
    if (failure_.failed()) {
      spool_.reset();
      return false;
    }
    if (!start_command()) return false;
  }
  if (command_ != nullptr) {
    // Reset first: should the wait be cut short by an exception, the command is not
    // waited for twice.
    const std::unique_ptr<PrintCommand> command = std::move(command_);
    if (Failure ended = command->finish(*waiter_); ended.failed()) {
      record(std::move(ended));
    }
  } else if (const int err = file_.reset(); err != 0 && err != EINTR) {
    record({err, target_ + ": " + system_error_text(err)});
  }
  return !failure_.failed();
}

}  // namespace zentory::printer
