// The passes both checks share, check_keyed_file() on a view and KeyedFile::check() on
// the open file (check_passes.cpp).
#pragma once

#include <functional>

#include "platform/files/btree/key_file.h"
#include "platform/files/inspect/file_check.h"
#include "platform/files/storage/data_file.h"
#include "platform/files/storage/memo_file.h"
#include "platform/files/storage/side_file.h"

namespace zentory::files::inspect {

// The file of key `key` to check, open; nullptr (the finding made) when there is none.
using KeyFileOf = std::function<btree::KeyFile*(std::size_t key)>;

// Reads every slot into `out` (the live records and their bytes, counted) and checks
// the slots, the free list, every live record's memo chain (`memo` null: none to
// follow), by `judge` every live record's fields, then each key's file (`key_file`
// empty: none) against the entries a rebuild would give it, and every live record's side
// record (`side` null: none kept). The keys are left when the slots cannot be read
// through.
void check_parts(const storage::DataFile& data, const storage::MemoFile* memo,
                 const storage::SideFile* side, const FieldJudge& judge,
                 const inspect::KeyFileOf& key_file, CheckedFile* out);

}  // namespace zentory::files::inspect
