#include "records/record_codec.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cstring>
#include <limits>

#include "data/packed_decimal.h"

namespace zentory::records {
namespace {

constexpr int kCostSize = data::packed_size(kCostDigits, kCostDecimals);
// The largest cost the packed field holds, and its negative the smallest.
constexpr double kCostLimit = 9999999.99;

// Writes fields one after another from offset 0, each little-endian.
class FieldWriter {
 public:
  explicit FieldWriter(std::span<std::uint8_t> out) : out_(out) {}

  void field(std::uint8_t v) { unsigned_bytes(v, 1); }
  void field(std::int16_t v) { unsigned_bytes(static_cast<std::uint16_t>(v), 2); }
  void field(std::int32_t v) { unsigned_bytes(static_cast<std::uint32_t>(v), 4); }
  void field(double v) { unsigned_bytes(std::bit_cast<std::uint64_t>(v), 8); }
  template <std::size_t N>
  void field(const data::FixedText<N>& t) {
    // memcpy, not a converting copy from chars to bytes, which is done a byte at a time.
    std::memcpy(out_.data() + at_, t.data(), N);
    at_ += N;
  }
  void cost(double v) {
    const auto size = static_cast<std::size_t>(kCostSize);
    data::encode_packed(v, kCostDigits, kCostDecimals, out_.subspan(at_, size));
    at_ += size;
  }
  std::size_t written() const { return at_; }

 private:
  // Lowest byte first: an ITEM of 258 (hex 0102) is written as 02 01.
  void unsigned_bytes(std::uint64_t value, std::size_t width) {
    for (std::size_t i = 0; i < width; ++i)
      out_[at_ + i] = static_cast<std::uint8_t>(value >> (8 * i));
    at_ += width;
  }

  std::span<std::uint8_t> out_;
  std::size_t at_ = 0;
};

class FieldReader {
 public:
  explicit FieldReader(std::span<const std::uint8_t> in) : in_(in) {}

  void field(std::uint8_t& v) { v = static_cast<std::uint8_t>(unsigned_bytes(1)); }
  void field(std::int16_t& v) {
    // Narrowed to 16 unsigned bits first, then taken as signed: bytes FF FF give 65535 and so -1.
    v = static_cast<std::int16_t>(static_cast<std::uint16_t>(unsigned_bytes(2)));
  }
  void field(std::int32_t& v) {
    v = static_cast<std::int32_t>(static_cast<std::uint32_t>(unsigned_bytes(4)));
  }
  void field(double& v) { v = std::bit_cast<double>(unsigned_bytes(8)); }
  template <std::size_t N>
  void field(data::FixedText<N>& t) {
    // memcpy, not a converting copy from bytes to chars, which is done a byte at a time.
    std::memcpy(t.data(), in_.data() + at_, N);
    at_ += N;
  }
  void cost(double& v) {
    const auto size = static_cast<std::size_t>(kCostSize);
    v = data::decode_packed(in_.subspan(at_, size), kCostDigits, kCostDecimals);
    at_ += size;
  }
  std::size_t read() const { return at_; }

 private:
  std::uint64_t unsigned_bytes(std::size_t width) {
    std::uint64_t v = 0;
    // Each byte is widened to 64 bits before the shift; as an int it could not be shifted by the
    // 32 to 56 bits a double needs.
    for (std::size_t i = 0; i < width; ++i) v |= std::uint64_t{in_[at_ + i]} << (8 * i);
    at_ += width;
    return v;
  }

  std::span<const std::uint8_t> in_;
  std::size_t at_ = 0;
};

// The extreme or zero value of a number type, as a clear mode asks.
template <class T>
T cleared(ClearTo how) {
  switch (how) {
    case ClearTo::kLowest:
      // lowest(), not min(): for a double, min() is the smallest positive normal value.
      return std::numeric_limits<T>::lowest();
    case ClearTo::kHighest:
      return std::numeric_limits<T>::max();
    case ClearTo::kBlank:
      break;
  }
  return T{};
}

char cleared_char(ClearTo how) {
  switch (how) {
    case ClearTo::kLowest:
      return '\x00';
    case ClearTo::kHighest:
      return '\xFF';
    case ClearTo::kBlank:
      break;
  }
  return ' ';
}

// COST is a double but needs its own limits, since the extremes of a double do not fit the packed
// field.
double cleared_cost(ClearTo how) {
  switch (how) {
    case ClearTo::kLowest:
      return -kCostLimit;
    case ClearTo::kHighest:
      return kCostLimit;
    case ClearTo::kBlank:
      break;
  }
  return 0;
}

// Sets every field as a clear mode asks.
class FieldClearer {
 public:
  explicit FieldClearer(ClearTo how) : how_(how) {}

  template <class Number>
  void field(Number& v) {
    v = cleared<Number>(how_);
  }
  template <std::size_t N>
  void field(data::FixedText<N>& t) {
    t.fill(cleared_char(how_));
  }
  void cost(double& v) { v = cleared_cost(how_); }

 private:
  ClearTo how_;
};

// Each record's fields in their order in the file, listed once for writing (a
// FieldWriter over a const record), reading (a FieldReader) and clearing (a
// FieldClearer). The memo is not among them.
template <class Fields, class Record>
void inventory_fields(Fields& f, Record& r) {
  // The order and widths here fix the offsets the keys rely on: ITEM takes bytes 0 and 1 and
  // DELETE_IT byte 2, so PUB starts at 3, which is kPub. A field moved, added or resized shifts
  // all that follow it, and inventory_offsets must change with it.
  f.field(r.ITEM);
  f.field(r.DELETE_IT);
  f.field(r.PUB);
  f.field(r.PUB_PHONE);
  f.field(r.PUB_EXT);
  f.field(r.NUM_USERS);
  f.field(r.PRODUCT);
  f.field(r.SERIAL);
  f.field(r.REG_TO);
  // A separate call, because field() would store this double in 8 bytes, as it does PUB_PHONE.
  // Packed, it takes 5: it starts at 119, and the dates, DISPOSITION and VERSION (12 + 76 + 6)
  // bring WHEREINS to 218.
  f.cost(r.COST);
  f.field(r.ACQUIRED);
  f.field(r.UPGRADED);
  f.field(r.DISPOSED);
  f.field(r.DISPOSITION);
  f.field(r.VERSION);
  f.field(r.WHEREINS);
  f.field(r.WHERESTO);
  f.field(r.WHEREDOCS);
}

template <class Fields, class Record>
void site_fields(Fields& f, Record& r) {
  // The widths add up to the record length: 36 + 36 + 36 + 25 + 2 + 10 = 145.
  f.field(r.COMPANY);
  f.field(r.ADDRESS_1);
  f.field(r.ADDRESS_2);
  f.field(r.CITY);
  f.field(r.STATE);
  f.field(r.ZIP);
}

}  // namespace

void encode(const InventoryRecord& in, std::span<std::uint8_t> record, std::span<std::uint8_t> memo,
            std::span<std::uint8_t> terms) {
  FieldWriter w(record);
  inventory_fields(w, in);
  assert(w.written() == kInventoryRecordLength);
  const std::size_t notes = std::min<std::size_t>(memo.size(), kMemoLength);
  if (notes > 0) std::memcpy(memo.data(), in.COMMENTS.data(), notes);
  if (!terms.empty()) encode(in.TERMS, terms);
}

void decode(std::span<const std::uint8_t> record, std::span<const std::uint8_t> memo,
            InventoryRecord& out, std::span<const std::uint8_t> terms) {
  FieldReader r(record);
  inventory_fields(r, out);
  assert(r.read() == kInventoryRecordLength);
  // A file without its memo (or a short one) reads as blank notes where it has none.
  const std::size_t stored = std::min<std::size_t>(memo.size(), kMemoLength);
  if (stored > 0) std::memcpy(out.COMMENTS.data(), memo.data(), stored);
  std::fill(out.COMMENTS.data() + stored, out.COMMENTS.data() + kMemoLength, ' ');
  decode(terms, out.TERMS);
}

void encode(const LicenceTerms& in, std::span<std::uint8_t> terms) {
  assert(terms.size() == kTermsLength);
  std::fill(terms.begin(), terms.end(), std::uint8_t{0});
  FieldWriter w(terms);
  w.field(in.EXPIRES);
  w.field(in.TERM_MONTHS);
  w.cost(in.RENEWAL_COST);
  w.field(in.SEATS_IN_USE);
  assert(w.written() <= kTermsLength);
}

void decode(std::span<const std::uint8_t> terms, LicenceTerms& out) {
  // Most items have none: every read decodes them.
  if (std::all_of(terms.begin(), terms.end(), [](std::uint8_t b) { return b == 0; })) {
    out = {};
    return;
  }
  // Through a zeroed copy: a short image reads as no terms where it ends.
  std::uint8_t bytes[kTermsLength] = {};
  if (!terms.empty())
    std::memcpy(bytes, terms.data(), std::min<std::size_t>(terms.size(), kTermsLength));
  FieldReader r(bytes);
  r.field(out.EXPIRES);
  r.field(out.TERM_MONTHS);
  r.cost(out.RENEWAL_COST);
  r.field(out.SEATS_IN_USE);
}

void encode(const SiteRecord& in, std::span<std::uint8_t> record) {
  FieldWriter w(record);
  site_fields(w, in);
  assert(w.written() == kSiteRecordLength);
}

void decode(std::span<const std::uint8_t> record, SiteRecord& out) {
  FieldReader r(record);
  site_fields(r, out);
  assert(r.read() == kSiteRecordLength);
}

void clear_record(InventoryRecord& record, ClearTo how) {
  FieldClearer clearer(how);
  inventory_fields(clearer, record);
  record.COMMENTS.fill(cleared_char(how));
  record.TERMS = {};
}

void clear_record(SiteRecord& record, ClearTo how) {
  FieldClearer clearer(how);
  site_fields(clearer, record);
}

}  // namespace zentory::records
