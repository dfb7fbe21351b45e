// After a crash, a power cut or a failed write: reopening the files (rebuilding the keys
// when open asks for it) and deciding which of the states the changes allow they hold.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/files/keyed_file.h"
#include "test_items.h"

namespace zentory::files::testing {

// open(), then build() when open reported 46. The status of the last of them.
Status open_recovering(KeyedFile& file);

// Whether the file holds exactly `model` (record count, each record by number, the
// file's own check); `why` says what differs.
// `with_history`: the history must also agree (history_agrees).
bool holds_exactly(KeyedFile& file, const Model& model, std::string* why, bool with_history = true);

// Whether the history, replayed from its first entry, gives exactly the records the file
// holds (a file that keeps none agrees): a change is never there without its entry, nor
// an entry without its change. `why` says what differs.
bool history_agrees(KeyedFile& file, std::string* why);

// The record number of the record with item number `number`, 0 when there is none.
std::int32_t find_item(KeyedFile& file, std::int16_t number);

// A change whose outcome is unknown: the one in progress when the process died, the
// power failed or a write failed.
struct PendingChange {
  enum Kind { kNone, kAdd, kPut, kDelete } kind = kNone;
  std::int32_t record = 0;  // put, delete
  Item item;                // add, put
};

// The model with the pending change applied; for an add, at the record number the file
// gives that item, if it has it.
std::optional<Model> with_change(KeyedFile& file, const Model& model, const PendingChange& change);

// Expects the file to hold `model`, or `model` with `pending` applied. Returns the one
// it holds (for the changes that follow).
Model expect_model_or_pending(KeyedFile& file, const Model& model, const PendingChange& pending);

}  // namespace zentory::files::testing
