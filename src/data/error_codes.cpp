/*
 * Turns failed system calls into the program's numeric error codes, and those codes into the texts
 * a user reads. An errno value is first mapped to a table code or, lacking one, to 999 with a
 * message of its own. Looking up the text later needs that code and, for 999, the same message, so
 * the two must be kept together.
 */
#include "data/error_codes.h"

#include <array>
#include <cctype>
#include <cerrno>
#include <cstring>

namespace zentory::data {
namespace {

// Index = code. Code 28 has no text; text 52 begins with a space.
constexpr std::array<std::string_view, 74> kTexts = {
    "",
    "INVALID FUNCTION NUMBER",
    "FILE NOT FOUND",
    "PATH NOT FOUND",
    "TOO MANY OPEN FILES",
    "ACCESS DENIED",
    "INVALID HANDLE",
    "MEMORY CORRUPTED",
    "INSUFFICIENT MEMORY",
    "INVALID MEMORY BLOCK ADDRESS",
    "INVALID ENVIRONMENT",
    "INVALID FORMAT",
    "INVALID ACCESS CODE",
    "INVALID DATA",
    "UNKNOWN DOS ERROR",
    "INVALID DRIVE",
    "CAN'T DELETE CURRENT DIRECTORY",
    "NOT SAME DEVICE",
    "NO MORE FILES",
    "MODULE NOT FOUND",
    "PROCEDURE OR FUNCTION NOT FOUND",
    "SUBSCRIPT OUT OF RANGE",
    "INCORRECT NUMBER OF PARAMETERS",
    "DEFINED AS FUNCTION IN BINARY MODULE",
    "DEFINED AS PROCEDURE IN BINARY MODULE",
    "EXTERNAL PARAMETER NOT PASSED",
    "FLOATING POINT EXCEPTION ERROR",
    "DATA FILE DOES NOT MATCH PROGRAM",
    "",
    "RETURN LOCATION WOULD BE OVERLAID",
    "ENTRY NOT FOUND",
    "ENTRY NOT AVAILABLE",
    "FILE IS ALREADY LOCKED",
    "RECORD NOT AVAILABLE",
    "END OF FILE",
    "RECORD NOT FOUND",
    "INVALID DATA FILE",
    "FILE NOT OPEN",
    "INVALID KEY FILE",
    "TOO MANY KEYS",
    "CREATES DUPLICATE KEY",
    "MODULE NOT COMPILED WITH CURRENT GLOBAL DATA",
    "INVALID KEY DECLARATION",
    "RECORD IS ALREADY HELD",
    "INVALID VESPAR PROGRAM",
    "INVALID FILENAME",
    "KEY FILE MUST BE REBUILT",
    "INVALID RECORD DECLARATION",
    ".SYM FILE NOT FOUND",
    "UNABLE TO LOG TRANSACTION",
    "MISSING RETURN",
    "FILE ALREADY OPEN",
    " HAS COMPILE ERRORS",
    "INVALID VESPAR FILE",
    "NO CREATE ATTRIBUTE",
    "FILE MUST BE SHARED",
    "KEY AND FILE MISMATCH",
    "EXTERNAL PARAMETER TYPE MISMATCH",
    "NO OPEN SCREEN",
    "LOGOUT ALREADY ACTIVE",
    "INVALID MEMO FILE",
    "EXTERNAL PARAMETER EXPECTED",
    "ASK/ACCEPT IN IDLE PROCEDURE",
    "EXCLUSIVE ACCESS REQUIRED",
    "SHARING VIOLATION",
    "UNABLE TO ROLLBACK TRANSACTION",
    "INVALID FILE EXTENSION",
    "FILE OPENED READ-ONLY",
    "VIRTUAL MEMORY ERROR",
    "NORMAL END OF PROGRAM",
    "USER ABORTED BY CONTROL BREAK",
    "CRITICAL ERROR ABORT",
    "RUN TIME HALT",
    "MEMO FILE NOT FOUND",
};

}  // namespace

std::string error_text(int code, std::string_view message) {
  if (code == kNoError) return {};
  // Only this code uses `message`; for the others it is ignored, so a leftover message does no
  // harm.
  if (code == kRunTimeMessage) return std::string(message);
  // The bound follows the table's size, 74, so 73 is the last code found here. Code 28 gets
  // through and gives an empty text just as 0 does, so an empty text does not prove success; test
  // the code.
  if (code >= 1 && code < static_cast<int>(kTexts.size())) return std::string(kTexts[code]);
  return "UNKNOWN ERROR";
}

// `message` may be null, and it is written only when the result is 999. For a mapped code it keeps
// its earlier contents.
int error_code_from_errno(int err, std::string* message) {
  switch (err) {
    case 0: return kNoError;
    case ENOENT: return kFileNotFound;
    case ENOTDIR: return kPathNotFound;
    case EMFILE:
    case ENFILE: return kTooManyOpenFiles;
    case EACCES:
    case EPERM:
    // A read-only file system counts as denied access, code 5, like missing permissions.
    case EROFS: return kAccessDenied;
    case EBADF: return kInvalidHandle;
    case ENOMEM: return kInsufficientMemory;
    case ENAMETOOLONG: return kInvalidFilename;
    default: break;
  }
  // What the file manager says of a name that is a symbolic link leading nowhere.
  if (err == ENOLINK) {
    // Set apart from the general case below because the system's own wording for this value would
    // not mention a symbolic link.
    if (message != nullptr) *message = "SYMBOLIC LINK LEADS NOWHERE";
    return kRunTimeMessage;
  }
  if (message != nullptr) {
    // Copied at once, since a later strerror call may overwrite the text it returned.
    std::string text = std::strerror(err);
    // toupper is defined only for EOF and unsigned char values, so a byte above 127 needs the cast
    // where char is signed.
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    *message = text;
  }
  return kRunTimeMessage;
}

}  // namespace zentory::data
