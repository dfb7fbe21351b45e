#include "platform/files/btree/entry_sorter.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <queue>

#include "platform/files/bytes.h"

namespace zentory::files::btree {

class EntrySorter::Held {
 public:
  virtual ~Held() = default;
  virtual void add(const std::uint8_t* entry) = 0;
  virtual std::size_t size() const = 0;
  virtual void sort() = 0;
  // Entry i (of the sorted order, once sorted) into `out`.
  virtual void copy_out(std::size_t i, std::uint8_t* out) const = 0;
  // Empties it and gives its memory back.
  virtual void release() = 0;
};

namespace {

constexpr std::size_t kReadBuffer = 256 * 1024;
constexpr std::size_t kMostWords = 6;

std::uint64_t big_endian_word(const std::uint8_t* p) {
  std::uint64_t v;
  std::memcpy(&v, p, 8);
  if constexpr (std::endian::native == std::endian::little) v = __builtin_bswap64(v);
  return v;
}

void store_big_endian_word(std::uint8_t* p, std::uint64_t v) {
  if constexpr (std::endian::native == std::endian::little) v = __builtin_bswap64(v);
  std::memcpy(p, &v, 8);
}

// Up to kMostWords * 8 bytes an entry: each held as words, the entry's bytes read big
// endian and the last word padded with zeros, so that comparing the words as numbers
// compares the entries as bytes. Every comparison stays in the array being sorted.
template <std::size_t Words>
class WordHeld final : public EntrySorter::Held {
 public:
  WordHeld(std::uint32_t entry_length, std::size_t capacity)
      : length_(entry_length), capacity_(capacity) {
    // The bytes before an entry's last four, word by word.
    const std::uint32_t prefix = entry_length > 4 ? entry_length - 4 : 0;
    for (std::size_t w = 0; w < Words; ++w) {
      const std::size_t kept = std::min<std::size_t>(8, prefix > 8 * w ? prefix - 8 * w : 0);
      prefix_mask_[w] = kept == 0 ? 0 : ~std::uint64_t{0} << (8 * (8 - kept));
    }
  }
  void add(const std::uint8_t* entry) override {
    // Room for a whole run at once: no copy as it grows, and pages not yet filled take
    // no memory.
    if (items_.capacity() == 0) items_.reserve(capacity_);
    if (length_ >= 4) {
      const std::uint32_t tail = load_u32_be(entry + length_ - 4);
      rising_ = rising_ && (items_.empty() || tail > last_tail_);
      last_tail_ = tail;
    }
    std::array<std::uint8_t, Words * 8> padded{};
    std::memcpy(padded.data(), entry, length_);
    Item& item = items_.emplace_back();
    for (std::size_t w = 0; w < Words; ++w) item[w] = big_endian_word(&padded[w * 8]);
  }
  std::size_t size() const override { return items_.size(); }
  void sort() override {
    if (!rising_ || length_ <= 4 || !sort_by_groups()) std::sort(items_.begin(), items_.end());
  }
  void copy_out(std::size_t i, std::uint8_t* out) const override {
    std::array<std::uint8_t, Words * 8> padded;
    for (std::size_t w = 0; w < Words; ++w) store_big_endian_word(&padded[w * 8], items_[i][w]);
    std::memcpy(out, padded.data(), length_);
  }
  void release() override {
    std::vector<Item>().swap(items_);
    rising_ = true;
  }

 private:
  using Item = std::array<std::uint64_t, Words>;

  // Entries that end in a number rising as they were added (a record number, the data
  // file read in order) and that repeat few values before it: grouped by that value,
  // the groups sorted, the entries moved to their group's place in the order they came,
  // which is their numbers' order. False, nothing moved, when there are too many values.
  bool sort_by_groups() {
    constexpr std::size_t kMostGroups = 1024;
    constexpr std::size_t kTable = 4096;  // a power of two, well above kMostGroups
    const std::size_t n = items_.size();
    std::vector<Item> values;
    std::vector<std::int32_t> table(kTable, -1);
    std::vector<std::uint32_t> place(n);  // the group, then where the entry goes
    for (std::size_t i = 0; i < n; ++i) {
      Item value;
      std::uint64_t h = 0;
      for (std::size_t w = 0; w < Words; ++w) {
        value[w] = items_[i][w] & prefix_mask_[w];
        h = (h ^ value[w]) * 0x9E3779B97F4A7C15ULL;
      }
      std::size_t at = static_cast<std::size_t>(h >> 52) & (kTable - 1);
      while (table[at] >= 0 && values[static_cast<std::size_t>(table[at])] != value)
        at = (at + 1) & (kTable - 1);
      if (table[at] < 0) {
        if (values.size() == kMostGroups) return false;
        table[at] = static_cast<std::int32_t>(values.size());
        values.push_back(value);
      }
      place[i] = static_cast<std::uint32_t>(table[at]);
    }
    std::vector<std::uint32_t> by_value(values.size());
    for (std::uint32_t g = 0; g < by_value.size(); ++g) by_value[g] = g;
    std::sort(by_value.begin(), by_value.end(),
              [&](std::uint32_t a, std::uint32_t b) { return values[a] < values[b]; });
    std::vector<std::uint32_t> start(values.size() + 1, 0);
    for (std::size_t i = 0; i < n; ++i) ++start[place[i] + 1];
    std::vector<std::uint32_t> next(values.size());
    std::uint32_t at = 0;
    for (const std::uint32_t g : by_value) {
      next[g] = at;
      at += start[g + 1];
    }
    for (std::size_t i = 0; i < n; ++i) place[i] = next[place[i]]++;
    // Each swap puts one entry where it goes.
    for (std::size_t i = 0; i < n; ++i) {
      while (place[i] != i) {
        const std::uint32_t j = place[i];
        std::swap(items_[i], items_[j]);
        std::swap(place[i], place[j]);
      }
    }
    return true;
  }

  std::uint32_t length_;
  std::size_t capacity_;
  Item prefix_mask_{};
  bool rising_ = true;
  std::uint32_t last_tail_ = 0;
  std::vector<Item> items_;
};

// Longer entries: sorted through an index, by their first eight bytes as one number,
// then by the rest.
class ByteHeld final : public EntrySorter::Held {
 public:
  explicit ByteHeld(std::uint32_t entry_length) : length_(entry_length) {}
  void add(const std::uint8_t* entry) override {
    order_.push_back(static_cast<std::uint32_t>(order_.size()));
    entries_.insert(entries_.end(), entry, entry + length_);
  }
  std::size_t size() const override { return order_.size(); }
  void sort() override {
    struct Item {
      std::uint64_t prefix;
      std::uint32_t index;
    };
    const std::uint32_t e = length_;
    const std::uint8_t* base = entries_.data();
    std::vector<Item> items(order_.size());
    for (std::size_t i = 0; i < order_.size(); ++i) {
      std::uint64_t v = 0;
      for (std::uint32_t b = 0; b < 8; ++b) v = (v << 8) | base[i * e + b];
      items[i] = {v, static_cast<std::uint32_t>(i)};
    }
    std::sort(items.begin(), items.end(), [e, base](const Item& a, const Item& b) {
      if (a.prefix != b.prefix) return a.prefix < b.prefix;
      return std::memcmp(base + a.index * std::size_t{e} + 8, base + b.index * std::size_t{e} + 8,
                         e - 8) < 0;
    });
    for (std::size_t i = 0; i < items.size(); ++i) order_[i] = items[i].index;
  }
  void copy_out(std::size_t i, std::uint8_t* out) const override {
    std::memcpy(out, &entries_[order_[i] * std::size_t{length_}], length_);
  }
  void release() override {
    std::vector<std::uint8_t>().swap(entries_);
    std::vector<std::uint32_t>().swap(order_);
  }

 private:
  std::uint32_t length_;
  std::vector<std::uint8_t> entries_;
  std::vector<std::uint32_t> order_;
};

template <std::size_t... Words>
std::unique_ptr<EntrySorter::Held> held_for(std::uint32_t entry_length, std::size_t capacity,
                                            std::index_sequence<Words...>) {
  std::unique_ptr<EntrySorter::Held> held;
  const std::size_t words = std::max<std::size_t>((entry_length + 7) / 8, 1);
  ((words == Words + 1 ? (held = std::make_unique<WordHeld<Words + 1>>(entry_length, capacity), 0)
                       : 0),
   ...);
  if (!held) held = std::make_unique<ByteHeld>(entry_length);
  return held;
}

}  // namespace

EntrySorter::EntrySorter(FileSystem& fs, std::string scratch_path, std::uint32_t entry_length,
                         std::size_t memory_budget)
    : fs_(fs),
      scratch_path_(std::move(scratch_path)),
      entry_length_(entry_length),
      capacity_(std::max<std::size_t>(memory_budget / (entry_length + 16), 1024)),
      held_(held_for(entry_length, capacity_, std::make_index_sequence<kMostWords>{})) {}

EntrySorter::~EntrySorter() {
  if (scratch_) {
    scratch_.reset();
    (void)fs_.remove(scratch_path_);
  }
}

Fault EntrySorter::add(const std::uint8_t* entry) {
  if (held_->size() == capacity_) {
    if (Fault f = spill(); f.failed()) return f;
  }
  held_->add(entry);
  return {};
}

Fault EntrySorter::spill() {
  if (!scratch_) {
    if (const int e = fs_.open(scratch_path_, OpenMode::kCreateNew, &scratch_); e != 0)
      return Fault::from_errno(e, scratch_path_);
  }
  held_->sort();
  const std::size_t count = held_->size();
  std::vector<std::uint8_t> out(count * entry_length_);
  for (std::size_t i = 0; i < count; ++i) held_->copy_out(i, &out[i * entry_length_]);
  if (const int e = scratch_->write_at(scratch_end_, out); e != 0)
    return Fault::from_errno(e, scratch_path_);
  runs_.push_back({scratch_end_, count});
  scratch_end_ += out.size();
  held_->release();
  return {};
}

Fault EntrySorter::finish(const std::function<Fault(const std::uint8_t*)>& each) {
  if (runs_.empty()) {
    held_->sort();
    std::vector<std::uint8_t> entry(entry_length_);
    for (std::size_t i = 0; i < held_->size(); ++i) {
      held_->copy_out(i, entry.data());
      if (Fault f = each(entry.data()); f.failed()) return f;
    }
    held_->release();
    return {};
  }
  if (held_->size() > 0) {
    if (Fault f = spill(); f.failed()) return f;
  }
  held_->release();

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
