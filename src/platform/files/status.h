// What a keyed-file operation reports: a code of the error table (0 = success), and
// whether the failure is one the run-time must stop the program for ("ERROR IN OPEN").
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace zentory::files {

enum class Operation : std::uint8_t {
  kOpen,
  kCreate,
  kBuild,
  kClose,
  kSet,
  kNext,
  kPrevious,
  kSkip,
  kGet,
  kAdd,
  kPut,
  kDelete,
  kCache,
  kFlush,
  kBeginBatch,
  kCommitBatch,
};

// The heading of the fatal report: "ERROR IN OPEN", "ERROR FROM GET", ...
std::string fatal_heading(Operation op);

class [[nodiscard]] Status {
 public:
  Status() = default;
  static Status ok_status(Operation op) { return Status(op, 0, false, {}); }
  // A code the program decides on (2, 33, 40, 46, ...).
  static Status error(Operation op, int code, std::string message = {}) {
    return Status(op, code, false, std::move(message));
  }
  // A code the system gave for one file (the data file or one of its companions).
  static Status error_on(Operation op, int code, std::string file, std::string message = {}) {
    Status s(op, code, false, std::move(message));
    s.file_ = std::move(file);
    return s;
  }
  // A failure the program cannot go on from: a stored declaration that does not match,
  // damaged index nodes or memo blocks, a read or write that failed halfway.
  static Status fatal_error(Operation op, int code, std::string where, std::string message = {}) {
    Status s(op, code, true, std::move(message));
    s.where_ = std::move(where);
    return s;
  }

  bool ok() const { return code_ == 0; }
  int code() const { return code_; }
  bool fatal() const { return fatal_; }
  Operation operation() const { return op_; }
  // For code 999: the system's message in capitals (the text the error table lacks).
  const std::string& message() const { return message_; }
  // For a fatal failure: where it was found (file, and page or record).
  const std::string& where() const { return where_; }
  // For a failure the system gave: the file it was on, when known ("ZENTORY.MEM").
  const std::string& file() const { return file_; }

 private:
  Status(Operation op, int code, bool fatal, std::string message)
      : code_(static_cast<std::int16_t>(code)),
        fatal_(fatal),
        op_(op),
        message_(std::move(message)) {}

  std::int16_t code_ = 0;
  bool fatal_ = false;
  Operation op_ = Operation::kOpen;
  std::string message_;
  std::string where_;
  std::string file_;
};

}  // namespace zentory::files
