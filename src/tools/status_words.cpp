/*
 * Turns the status of a failed file operation into words for the user. status_in_words picks a
 * phrase by the code, in places also by the fatal flag or the message, and failure_of puts the
 * file's name in front of it. Codes without a phrase fall through to the error table's text, with
 * the number shown.
 */
#include "tools/status_words.h"

#include "data/error_codes.h"

namespace zentory::tools {

std::string status_in_words(const files::Status& status) {
  switch (status.code()) {
    case data::kFileNotFound:
      return "is not found in this directory";
    case data::kPathNotFound:
      return "is not found: a part of its path is not a directory";
    case data::kAccessDenied:
      return "cannot be opened: access denied";
    case data::kFileIsAlreadyLocked:
      return "is in use by another ZenTory: end that one first";
    case data::kInvalidDataFile:
      // Fatal: found while reading records (a slot's checksum, a file cut inside them).
      if (status.fatal()) return "its data is damaged";
      return "is not a ZenTory data file, or its header is damaged";
    // Both declaration codes mean the same to the user: the file's layout is not the one this
    // program declares.
    case data::kInvalidRecordDeclaration:
    case data::kInvalidKeyDeclaration:
      return "was made for another record layout than this ZenTory's";
    case data::kMemoFileNotFound:
      return "cannot be read: its notes file (.MEM) is missing";
    case data::kInvalidMemoFile:
      return "cannot be read: its notes file (.MEM) is damaged or belongs to other data";
    case data::kInvalidKeyFile:
    case data::kDataFileDoesNotMatch:
      return "cannot be opened: a key file is damaged or belongs to other data "
             "(zentory --repair rebuilds the key files)";
    // This code and kFileOpenedReadOnly need not end the work: read_every_item goes on reading
    // after a reopen that returns either.
    case data::kKeyFileMustBeRebuilt:
      return "has key files that must be rebuilt";
    case data::kFileOpenedReadOnly:
      return "can only be read: there is no permission to change it";
    // The text is in the status's own message here, so the code number is left out.
    case data::kRunTimeMessage:
      // A damaged log is refused under its name alone (short enough for the stop prompt).
      if (status.message().ends_with(".LOG"))
        return "cannot be opened: " + status.message() +
               " is damaged; run zentory --repair (it keeps every change it can prove)";
      return "failed: " + status.message();
    default:
      break;
  }
  return "failed: error " + std::to_string(status.code()) + " " +
         data::error_text(status.code(), status.message());
}

// The status's own file name wins over `name`, so trouble with a companion file is not blamed on
// the data file.
std::string failure_of(const std::string& name, const files::Status& status) {
  return (status.file().empty() ? name : status.file()) + " " + status_in_words(status);
}

}  // namespace zentory::tools
