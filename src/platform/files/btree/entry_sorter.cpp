#include "platform/files/btree/entry_sorter.h"

#include <algorithm>
#include <cstring>
#include <queue>

#include "platform/files/bytes.h"

namespace zentory::files::btree {
namespace {

constexpr std::size_t kReadBuffer = 256 * 1024;

std::uint64_t prefix_of(const std::uint8_t* entry, std::uint32_t length) {
  std::uint64_t v = 0;
  for (std::uint32_t i = 0; i < 8; ++i) v = (v << 8) | (i < length ? entry[i] : 0);
  return v;
}

}  // namespace

EntrySorter::EntrySorter(FileSystem& fs, std::string scratch_path, std::uint32_t entry_length,
                         std::size_t memory_budget)
    : fs_(fs),
      scratch_path_(std::move(scratch_path)),
      entry_length_(entry_length),
      capacity_(std::max<std::size_t>(memory_budget / (entry_length + 16), 1024)) {}

EntrySorter::~EntrySorter() {
  if (scratch_) {
    scratch_.reset();
    (void)fs_.remove(scratch_path_);
  }
}

Fault EntrySorter::add(const std::uint8_t* entry) {
  if (order_.size() == capacity_) {
    if (Fault f = spill(); f.failed()) return f;
  }
  order_.push_back(static_cast<std::uint32_t>(order_.size()));
  entries_.insert(entries_.end(), entry, entry + entry_length_);
  return {};
}

void EntrySorter::sort_memory() {
  // Sort by the first eight bytes as one number, then by the rest.
  struct Item {
    std::uint64_t prefix;
    std::uint32_t index;
  };
  std::vector<Item> items(order_.size());
  for (std::size_t i = 0; i < order_.size(); ++i)
    items[i] = {prefix_of(&entries_[i * entry_length_], entry_length_),
                static_cast<std::uint32_t>(i)};
  const std::uint32_t e = entry_length_;
  const std::uint8_t* base = entries_.data();
  std::sort(items.begin(), items.end(), [e, base](const Item& a, const Item& b) {
    if (a.prefix != b.prefix) return a.prefix < b.prefix;
    return e > 8 && std::memcmp(base + a.index * std::size_t{e} + 8,
                                base + b.index * std::size_t{e} + 8, e - 8) < 0;
  });
  for (std::size_t i = 0; i < items.size(); ++i) order_[i] = items[i].index;
}

Fault EntrySorter::spill() {
  if (!scratch_) {
    if (const int e = fs_.open(scratch_path_, OpenMode::kCreateNew, &scratch_); e != 0)
      return Fault::from_errno(e, scratch_path_);
  }
  sort_memory();
  std::vector<std::uint8_t> out(order_.size() * entry_length_);
  for (std::size_t i = 0; i < order_.size(); ++i)
    std::memcpy(&out[i * entry_length_], &entries_[order_[i] * std::size_t{entry_length_}],
                entry_length_);
  if (const int e = scratch_->write_at(scratch_end_, out); e != 0)
    return Fault::from_errno(e, scratch_path_);
  runs_.push_back({scratch_end_, order_.size()});
  scratch_end_ += out.size();
  entries_.clear();
  order_.clear();
  return {};
}

Fault EntrySorter::finish(const std::function<Fault(const std::uint8_t*)>& each) {
  if (runs_.empty()) {
    sort_memory();
    for (const std::uint32_t i : order_) {
      if (Fault f = each(&entries_[i * std::size_t{entry_length_}]); f.failed()) return f;
    }
    entries_.clear();
    order_.clear();
    return {};
  }
  if (!order_.empty()) {
    if (Fault f = spill(); f.failed()) return f;
  }
  std::vector<std::uint8_t>().swap(entries_);
  std::vector<std::uint32_t>().swap(order_);

  // Merge: each run is read through its own buffer; a heap picks the least head.
  struct Reader {
    std::uint64_t next_offset;
    std::uint64_t left;  // entries not yet read into the buffer
    std::vector<std::uint8_t> buffer;
    std::size_t at = 0;
    std::size_t filled = 0;
  };
  const std::size_t per_buffer = std::max<std::size_t>(kReadBuffer / entry_length_, 1);
  std::vector<Reader> readers;
  for (const Run& run : runs_) readers.push_back({run.offset, run.count, {}, 0, 0});
  auto refill = [&](Reader& r) -> Fault {
    const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(r.left, per_buffer));
    r.buffer.resize(n * entry_length_);
    std::size_t got = 0;
    if (const int e = scratch_->read_at(r.next_offset, r.buffer, &got); e != 0)
      return Fault::from_errno(e, scratch_path_);
    if (got < r.buffer.size()) return Fault::from_errno(EIO, scratch_path_);
    r.next_offset += r.buffer.size();
    r.left -= n;
    r.at = 0;
    r.filled = n;
    return {};
  };
  const std::uint32_t e = entry_length_;
  auto head = [&](std::size_t i) { return &readers[i].buffer[readers[i].at * e]; };
  auto greater = [&](std::size_t a, std::size_t b) { return std::memcmp(head(a), head(b), e) > 0; };
  std::priority_queue<std::size_t, std::vector<std::size_t>, decltype(greater)> heap(greater);
  for (std::size_t i = 0; i < readers.size(); ++i) {
    if (Fault f = refill(readers[i]); f.failed()) return f;
    if (readers[i].filled > 0) heap.push(i);
  }
  while (!heap.empty()) {
    const std::size_t i = heap.top();
    heap.pop();
    if (Fault f = each(head(i)); f.failed()) return f;
    Reader& r = readers[i];
    if (++r.at == r.filled) {
      if (r.left == 0) continue;
      if (Fault f = refill(r); f.failed()) return f;
    }
    heap.push(i);
  }
  scratch_.reset();
  (void)fs_.remove(scratch_path_);
  return {};
}

}  // namespace zentory::files::btree
