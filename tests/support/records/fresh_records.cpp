// The records as the program starts: the record files closed, reaching the operating
// system's files durably, their buffers blank and no last error; ACTION and FORM_MESSAGE
// at 0 and blank.
#include "support/records/fresh_records.h"

#include "records/files.h"
#include "records/globals.h"
#include "support/fresh_state.h"

namespace zentory::testing {
namespace {

void fresh_records() {
  records::reset_files();
  records::ACTION = 0;
  records::FORM_MESSAGE = "";
}

const FreshState registered(kRecordsHeight, fresh_records);

}  // namespace

void use_files(const files::FileOptions& options) {
  records::reset_files(options);
}

files::FileOptions fast_files(files::FileSystem* fs) {
  files::FileOptions options;
  options.durable = false;
  options.file_system = fs;
  return options;
}

}  // namespace zentory::testing
