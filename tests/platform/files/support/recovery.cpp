/*
 * Opens a file that may first need its keys rebuilt, then holds what it contains against a model
 * kept in memory by the test. The comparison goes from the record count to each record, then to a
 * replay of the history, then to the file's own check, and the first disagreement is put into
 * words for the caller. For a change cut short, the state before it and the state after it are
 * tried in turn, and the one that fits is returned. The reads go through the file's own current
 * record, so a caller's position and loaded record do not survive these calls.
 */
#include "recovery.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "data/error_codes.h"

namespace zentory::files::testing {

Status open_recovering(KeyedFile& file) {
  Status s = file.open();
  // Only this code leads to a build; another failure is returned as it came, so a test sees the
  // refusal itself.
  if (s.code() == data::kKeyFileMustBeRebuilt) s = file.build();
  return s;
}

bool holds_exactly(KeyedFile& file, const Model& model, std::string* why, bool with_history) {
  // Equal counts make the loop further down exact: once each model record is found, there is no
  // room for an extra one. On unequal counts the message lists missing and differing records, but
  // an extra one shows only in the count.
  if (file.records() != static_cast<std::int32_t>(model.size())) {
    *why = std::to_string(file.records()) + " records, expected " + std::to_string(model.size());
    for (const auto& [number, item] : model) {
      const Status s = file.get(number);
      if (!s.ok())
        *why += " missing " + std::to_string(number) + " code " + std::to_string(s.code());
      else if (!(load_item(file) == item))
        *why += " differs " + std::to_string(number);
    }
    return false;
  }
  for (const auto& [number, item] : model) {
    const Status s = file.get(number);
    if (!s.ok()) {
      *why = "record " + std::to_string(number) + ": get gives " + std::to_string(s.code());
      return false;
    }
    if (!(load_item(file) == item)) {
      *why = "record " + std::to_string(number) + " holds " + describe(load_item(file)) +
             ", expected " + describe(item);
      return false;
    }
  }
  if (with_history && !history_agrees(file, why)) return false;
  std::vector<std::string> problems;
  const Status s = file.check(&problems);
  if (!s.ok()) {
    *why = "check: " + std::to_string(s.code()) + " " + s.where() +
           (problems.empty() ? "" : " " + problems.front());
    return false;
  }
  return true;
}

bool history_agrees(KeyedFile& file, std::string* why) {
  if (!file.declaration().keeps_history) return true;
  // The state a record's latest entry left it in. Each entry that is not a delete replaces all
  // three parts together.
  struct Stored {
    std::vector<std::uint8_t> record;
    std::vector<std::uint8_t> memo;  // without trailing blanks
    std::vector<std::uint8_t> side;  // empty: none
  };
  std::map<std::uint32_t, Stored> replayed;
  // Starting at 0 makes entry 1 the only valid first entry; after that a gap or a repeat is
  // caught.
  std::uint64_t previous = 0;
  std::string wrong;
  HistoryReading reading;
  const Status s = file.read_history(
      [&](const HistoryEntry& e) {
        if (e.number != previous + 1)
          wrong = "entry " + std::to_string(e.number) + " after " + std::to_string(previous);
        previous = e.number;
        const bool held = replayed.contains(e.record_number);
        const bool adds = e.action == HistoryAction::kAdd || e.action == HistoryAction::kRestore;
        // An add or restore needs a free number, a put or delete a held one. Adding record 4 while
        // it is held gives true == true, and deleting it when absent gives false == false: both
        // are wrong.
        if (adds == held && wrong.empty())
          wrong = "entry " + std::to_string(e.number) + " does not follow from the ones before";
        if (e.action == HistoryAction::kDelete) {
          replayed.erase(e.record_number);
        } else {
          replayed[e.record_number] = {{e.new_record.begin(), e.new_record.end()},
                                       {e.new_memo.begin(), e.new_memo.end()},
                                       {e.new_side.begin(), e.new_side.end()}};
        }
        return wrong.empty();
      },
      &reading);
  if (!s.ok()) {
    *why = "history: read gives " + std::to_string(s.code()) + " " + s.where();
    return false;
  }
  if (!wrong.empty() || !reading.damaged.empty()) {
    *why = "history: " + (wrong.empty() ? reading.damaged.front() : wrong);
    return false;
  }
  // What the history began with is not in it.
  if (reading.began_after_change != 0) return true;
  if (replayed.size() != static_cast<std::size_t>(file.records())) {
    *why = "history: it leaves " + std::to_string(replayed.size()) + " records, the file has " +
           std::to_string(file.records());
    return false;
  }
  // With the sizes equal, finding each replayed number in the file proves that both hold the same
  // set.
  for (const auto& [number, stored] : replayed) {
    if (!file.get(static_cast<std::int32_t>(number)).ok()) {
      *why = "history: record " + std::to_string(number) + " is not in the file";
      return false;
    }
    std::vector<std::uint8_t> memo(file.memo().begin(), file.memo().end());
    while (!memo.empty() && memo.back() == ' ') memo.pop_back();
    std::vector<std::uint8_t> side(file.side().begin(), file.side().end());
    // A side of zeros counts as none, to match an entry that carries no side bytes.
    if (std::ranges::all_of(side, [](std::uint8_t b) { return b == 0; })) side.clear();
    if (!std::ranges::equal(stored.record, file.record()) || stored.memo != memo ||
        stored.side != side) {
      *why = "history: record " + std::to_string(number) + " differs from its last entry";
      return false;
    }
  }
  return true;
}

std::int32_t find_item(KeyedFile& file, std::int16_t number) {
  Item probe;
  probe.item = number;
  store_item(file, probe);
  if (!file.set_at_value(kByItem).ok() || !file.next().ok()) return 0;
  // The read may land on a different item when this one is absent, so the number is compared; 0
  // means not found.
  return load_item(file).item == number ? file.pointer() : 0;
}

std::optional<Model> with_change(KeyedFile& file, const Model& model, const PendingChange& change) {
  Model out = model;
  switch (change.kind) {
    case PendingChange::kNone:
      return std::nullopt;
    case PendingChange::kAdd: {
      const std::int32_t at = find_item(file, change.item.item);
      // An interrupted add has no known record number, so the file is asked for it. A number the
      // model already holds cannot be the new record's.
      if (at == 0 || model.count(at) != 0) return std::nullopt;
      out[at] = change.item;
      return out;
    }
    case PendingChange::kPut:
      out[change.record] = change.item;
      return out;
    case PendingChange::kDelete:
      out.erase(change.record);
      return out;
  }
  return std::nullopt;
}

Model expect_model_or_pending(KeyedFile& file, const Model& model, const PendingChange& pending) {
  std::string why;
  // The acknowledged state is tried first; the caller goes on from whichever model is returned.
  if (holds_exactly(file, model, &why)) return model;
  const std::optional<Model> changed = with_change(file, model, pending);
  std::string why_changed = "no change pending";
  if (changed && holds_exactly(file, *changed, &why_changed)) return *changed;
  ADD_FAILURE() << "the file holds neither the acknowledged state (" << why
                << ") nor that with the change in progress (" << why_changed << ")";
  return model;
}

}  // namespace zentory::files::testing
