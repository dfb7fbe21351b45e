// File error codes and their texts, and the program-wide "last error" that every
// data-file operation leaves behind (screen and report operations leave it alone).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace zentory::data {

// The codes the program itself tests or reports. Every code of the table has a text;
// these names exist only where code refers to a code by meaning.
enum ErrorCode : std::int16_t {
  kNoError = 0,
  kFileNotFound = 2,
  kPathNotFound = 3,
  kTooManyOpenFiles = 4,
  kAccessDenied = 5,
  kInvalidHandle = 6,
  kInsufficientMemory = 8,
  kInvalidData = 13,
  kDataFileDoesNotMatch = 27,
  kFileIsAlreadyLocked = 32,
  kRecordNotAvailable = 33,
  kEndOfFile = 34,
  kRecordNotFound = 35,
  kInvalidDataFile = 36,
  kFileNotOpen = 37,
  kInvalidKeyFile = 38,
  kCreatesDuplicateKey = 40,
  kInvalidKeyDeclaration = 42,
  kInvalidFilename = 45,
  kKeyFileMustBeRebuilt = 46,
  kInvalidRecordDeclaration = 47,
  kUnableToLogTransaction = 49,
  kFileAlreadyOpen = 51,
  kNoOpenScreen = 58,
  kInvalidMemoFile = 60,
  kInvalidFileExtension = 66,
  kFileOpenedReadOnly = 67,
  kMemoFileNotFound = 73,
  kRunTimeMessage = 999,  // the text is a message the run-time placed beside the code
};

// The text of a code by the lookup rules: 0 -> empty; 999 -> `message`; 1..73 -> the
// table (28 is empty); anything else -> "UNKNOWN ERROR".
std::string error_text(int code, std::string_view message = {});

// The code a failed operating-system call maps to (ENOENT -> 2, EACCES -> 5, ...), or
// 999 when the system error has no counterpart; `message` receives the system's text
// in capitals for the 999 case.
int error_code_from_errno(int err, std::string* message);

// The last error of the data-file operations: one value for the whole program.
class LastError {
 public:
  void set(int code, std::string_view message = {}) {
    code_ = code;
    message_ = message;
  }
  void clear() { set(kNoError); }
  int code() const { return code_; }
  std::string text() const { return error_text(code_, message_); }

 private:
  int code_ = kNoError;
  std::string message_;
};

}  // namespace zentory::data
