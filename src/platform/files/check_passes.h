// The passes both checks share, check_keyed_file() on a view and KeyedFile::check() on
// the open file: the slots, the free list and the memo chains (record_check.cpp), then
// the keys (key_check.cpp).
#pragma once

#include <functional>

#include "platform/files/data_file.h"
#include "platform/files/file_check.h"
#include "platform/files/key_file.h"
#include "platform/files/memo_file.h"

namespace zentory::files {

// Reads every slot into `out` (the live records and their bytes, counted) and checks
// the slots, the free list, every live record's memo chain (`memo` null: none to
// follow) and, by `judge`, every live record's fields. False when the slots could not
// be read through.
bool check_records(const DataFile& data, const MemoFile* memo, const FieldJudge& judge,
                   CheckedFile* out);

// The file of key `key` to check, open; nullptr (the finding made) when there is none.
using KeyFileOf = std::function<KeyFile*(std::size_t key)>;

// Each key's file against the entries a rebuild from out's records would give it. A
// unique key's value held twice is the data file's problem, not the key file's.
void check_keys(const FileDeclaration& declaration, const KeyFileOf& key_file, CheckedFile* out);

}  // namespace zentory::files
