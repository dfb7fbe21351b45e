// The internal result of the manager's parts: success, a code the program decides on, or
// a fatal failure with the place it was found. The public operations turn it into a
// Status naming the operation.
#pragma once

#include <string>
#include <utility>

#include "platform/files/status.h"

namespace zentory::files {

class [[nodiscard]] Fault {
 public:
  Fault() = default;
  static Fault code(int code, std::string message = {}) {
    Fault f;
    f.code_ = code;
    f.message_ = std::move(message);
    return f;
  }
  static Fault fatal(int code, std::string where, std::string message = {}) {
    Fault f = Fault::code(code, std::move(message));
    f.fatal_ = true;
    f.where_ = std::move(where);
    return f;
  }
  // An operating-system error: its code of the error table, 999 with the system's text.
  static Fault from_errno(int err, const std::string& file);
  // The same, reported as fatal (a read or write that failed halfway).
  static Fault fatal_errno(int err, const std::string& where);

  bool failed() const { return code_ != 0; }
  int code() const { return code_; }
  bool is_fatal() const { return fatal_; }
  const std::string& where() const { return where_; }
  const std::string& message() const { return message_; }
  Status status(Operation op) const;

 private:
  int code_ = 0;
  bool fatal_ = false;
  std::string where_;
  std::string message_;
};

}  // namespace zentory::files
