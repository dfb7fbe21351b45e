// The site check at the start of every working cycle: the site file exists and holds
// its record, both data files are open, and the site record is in memory.
#pragma once

namespace zentory::run {

// Makes sure SITEINFO.DAT exists and holds a record (after the notice window when it is
// missing), opens both data files for the working cycle and reads site record 1.
void CHECK_FILE();

// Writes the default site record into the open site file: the buffer as it is, then the
// default texts over it. The error of the rewrite is left for the caller to test.
void ADD_INFO();

// The notice window that tells the user a default site file is being created; sets
// ACTION to 0 when the user goes on with Enter or Ctrl-Enter.
void NOFILE_TXT();

}  // namespace zentory::run
