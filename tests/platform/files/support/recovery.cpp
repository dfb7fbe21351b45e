/*
 * Reopens a file after an interruption and settles which state it holds. expect_model_or_pending()
 * tries the acknowledged model first, then the one with_change() builds from the pending change,
 * and holds_exactly() judges both. The reads replace the content of the file's record buffer, so a
 * caller can't count on it afterwards.
 */
#include "recovery.h"

#include <gtest/gtest.h>

#include "data/error_codes.h"

namespace zentory::files::testing {

Status open_recovering(KeyedFile& file) {
  Status s = file.open();
  if (s.code() == data::kKeyFileMustBeRebuilt) s = file.build();
  return s;
}

bool holds_exactly(KeyedFile& file, const Model& model, std::string* why) {
  // The count comes first because the later loop visits only the model's numbers and wouldn't
  // notice an extra record. On a mismatch the model's records are still looked up, so that `why`
  // names those missing or different.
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
  std::vector<std::string> problems;
  const Status s = file.check(&problems);
  if (!s.ok()) {
    *why = "check: " + std::to_string(s.code()) + " " + s.where() +
           (problems.empty() ? "" : " " + problems.front());
    return false;
  }
  return true;
}

std::int32_t find_item(KeyedFile& file, std::int16_t number) {
  // The search value is taken from the record buffer, so the probe is stored there first. The read
  // can land on another item, hence the number is compared before the pointer is returned.
  Item probe;
  probe.item = number;
  store_item(file, probe);
  if (!file.set_at_value(kByItem).ok() || !file.next().ok()) return 0;
  return load_item(file).item == number ? file.pointer() : 0;
}

std::optional<Model> with_change(KeyedFile& file, const Model& model, const PendingChange& change) {
  Model out = model;
  switch (change.kind) {
    case PendingChange::kNone:
      return std::nullopt;
    case PendingChange::kAdd: {
      const std::int32_t at = find_item(file, change.item.item);
      // An item found under a number the model already uses is not the pending add, so there is no
      // second state to try.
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
  if (holds_exactly(file, model, &why)) return model;
  const std::optional<Model> changed = with_change(file, model, pending);
  std::string why_changed = "no change pending";
  if (changed && holds_exactly(file, *changed, &why_changed)) return *changed;
  ADD_FAILURE() << "the file holds neither the acknowledged state (" << why
                << ") nor that with the change in progress (" << why_changed << ")";
  return model;
}

}  // namespace zentory::files::testing
