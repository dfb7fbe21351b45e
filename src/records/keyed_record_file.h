// RecordFile on the keyed-file manager: the program's record struct on one side, the
// manager's byte buffer on the other. The struct is encoded into the manager's buffer
// before every operation that uses the buffer's values (add, put, positioning at a
// value) and decoded from it after every successful read; a failed read leaves the
// struct as it was. Every operation but eof, bof, pointer and records leaves its code
// in the shared last error.
#pragma once

#include <memory>

#include "data/error_codes.h"
#include "platform/files/keyed_file.h"
#include "records/files.h"

namespace zentory::records {

template <class Record>
std::unique_ptr<RecordFile<Record>> make_record_file(files::FileDeclaration declaration,
                                                     const files::FileOptions& options,
                                                     Record& buffer, data::LastError& last);

extern template std::unique_ptr<RecordFile<InventoryRecord>> make_record_file(
    files::FileDeclaration, const files::FileOptions&, InventoryRecord&, data::LastError&);
extern template std::unique_ptr<RecordFile<SiteRecord>> make_record_file(files::FileDeclaration,
                                                                         const files::FileOptions&,
                                                                         SiteRecord&,
                                                                         data::LastError&);

}  // namespace zentory::records
