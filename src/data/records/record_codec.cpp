/*
 * Converts inventory and site records between their in-memory structs and flat byte buffers, and
 * resets the structs to extreme or blank values. Each encode and decode pair walks its fields in
 * one fixed order through a cursor that moves by the field's width, so that order is the stored
 * layout: a change on one side must be made on the other too. The inventory notes travel in a
 * separate memo buffer, outside the record's length. Buffers belong to the caller.
 */
#include "data/records/record_codec.h"

#include <algorithm>
#include <bit>
#include <cassert>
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

  // Takes the low byte first by shifting, so the result doesn't depend on the host's byte order:
  // 0x1234 at width 2 is stored as 34 12. The width must not exceed 8, the bytes in the value.
  void unsigned_bytes(std::uint64_t value, std::size_t width) {
    for (std::size_t i = 0; i < width; ++i)
      out_[at_ + i] = static_cast<std::uint8_t>(value >> (8 * i));
    at_ += width;
  }
  void u8(std::uint8_t v) { unsigned_bytes(v, 1); }
  void i16(std::int16_t v) { unsigned_bytes(static_cast<std::uint16_t>(v), 2); }
  void i32(std::int32_t v) { unsigned_bytes(static_cast<std::uint32_t>(v), 4); }
  // Stores the bit pattern rather than a converted number, so the reader gets back exactly the
  // same double.
  void real(double v) { unsigned_bytes(std::bit_cast<std::uint64_t>(v), 8); }
  template <std::size_t N>
  void text(const data::FixedText<N>& t) {
    // Copies all N characters with no length or terminator, which keeps the next field's offset
    // independent of the content.
    std::copy_n(t.data(), N, out_.begin() + static_cast<std::ptrdiff_t>(at_));
    at_ += N;
  }
  void packed(double v, int digits, int decimals) {
    const auto size = static_cast<std::size_t>(data::packed_size(digits, decimals));
    data::encode_packed(v, digits, decimals, out_.subspan(at_, size));
    at_ += size;
  }
  std::size_t written() const { return at_; }

 private:
  std::span<std::uint8_t> out_;
  // Offset of the next field, and so also the count of bytes written.
  std::size_t at_ = 0;
};

class FieldReader {
 public:
  explicit FieldReader(std::span<const std::uint8_t> in) : in_(in) {}

  std::uint64_t unsigned_bytes(std::size_t width) {
    std::uint64_t v = 0;
    // The byte is widened before the shift; as a plain int, it could not be shifted by the 32 or
    // more bits that the upper half of an 8-byte value needs.
    for (std::size_t i = 0; i < width; ++i) v |= std::uint64_t{in_[at_ + i]} << (8 * i);
    at_ += width;
    return v;
  }
  std::uint8_t u8() { return static_cast<std::uint8_t>(unsigned_bytes(1)); }
  std::int16_t i16() {
    // Reinterprets the two bytes as signed: FE FF gives 0xFFFE, which becomes -2.
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(unsigned_bytes(2)));
  }
  std::int32_t i32() {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(unsigned_bytes(4)));
  }
  double real() { return std::bit_cast<double>(unsigned_bytes(8)); }
  template <std::size_t N>
  void text(data::FixedText<N>& t) {
    std::copy_n(in_.begin() + static_cast<std::ptrdiff_t>(at_), N, t.data());
    at_ += N;
  }
  double packed(int digits, int decimals) {
    const auto size = static_cast<std::size_t>(data::packed_size(digits, decimals));
    const double v = data::decode_packed(in_.subspan(at_, size), digits, decimals);
    at_ += size;
    return v;
  }
  std::size_t read() const { return at_; }

 private:
  std::span<const std::uint8_t> in_;
  std::size_t at_ = 0;
};

// The extreme or zero value of a number type, as a clear mode asks.
template <class T>
T cleared(ClearTo how) {
  switch (how) {
    case ClearTo::kLowest:
      // For double, min() would be the smallest positive normal value, so lowest() is needed to
      // get the most negative one. For unsigned types this equals the blank value, 0.
      return std::numeric_limits<T>::lowest();
    case ClearTo::kHighest:
      return std::numeric_limits<T>::max();
    case ClearTo::kBlank:
      break;
  }
  return T{};
}

// 00 and FF are the two ends of the range only when text is compared as unsigned bytes; as a
// signed char, FF is -1 and comes before a blank.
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

// Cost has its own extremes because the limits of double would not fit the packed field's digits.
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

}  // namespace

// The record span must hold at least kInventoryRecordLength bytes, since the writer does not check
// the space left.
void encode(const InventoryRecord& in, std::span<std::uint8_t> record,
            std::span<std::uint8_t> memo) {
  FieldWriter w(record);
  w.i16(in.ITEM);
  w.u8(in.DELETE_IT);
  w.text(in.PUB);
  w.real(in.PUB_PHONE);
  w.i16(in.PUB_EXT);
  w.u8(in.NUM_USERS);
  w.text(in.PRODUCT);
  w.text(in.SERIAL);
  w.text(in.REG_TO);
  w.packed(in.COST, kCostDigits, kCostDecimals);
  w.i32(in.ACQUIRED);
  w.i32(in.UPGRADED);
  w.i32(in.DISPOSED);
  w.text(in.DISPOSITION);
  w.text(in.VERSION);
  w.text(in.WHEREINS);
  w.text(in.WHERESTO);
  w.text(in.WHEREDOCS);
  // Catches a changed field width in builds with assertions on, but not two fields of equal width
  // swapped.
  assert(w.written() == kInventoryRecordLength);
  // A shorter memo cuts the notes, an empty one receives nothing, and bytes beyond kMemoLength are
  // left as they were.
  std::copy_n(in.COMMENTS.data(), std::min<std::size_t>(memo.size(), kMemoLength), memo.begin());
}

void decode(std::span<const std::uint8_t> record, std::span<const std::uint8_t> memo,
            InventoryRecord& out) {
  FieldReader r(record);
  out.ITEM = r.i16();
  out.DELETE_IT = r.u8();
  r.text(out.PUB);
  out.PUB_PHONE = r.real();
  out.PUB_EXT = r.i16();
  out.NUM_USERS = r.u8();
  r.text(out.PRODUCT);
  r.text(out.SERIAL);
  r.text(out.REG_TO);
  out.COST = r.packed(kCostDigits, kCostDecimals);
  out.ACQUIRED = r.i32();
  out.UPGRADED = r.i32();
  out.DISPOSED = r.i32();
  r.text(out.DISPOSITION);
  r.text(out.VERSION);
  r.text(out.WHEREINS);
  r.text(out.WHERESTO);
  r.text(out.WHEREDOCS);
  assert(r.read() == kInventoryRecordLength);
  // A file without its memo reads as blank notes.
  out.COMMENTS.fill(' ');
  // Overwrites only the front of the blanks, so a short memo leaves no notes from the struct's
  // earlier contents.
  std::copy_n(memo.begin(), std::min<std::size_t>(memo.size(), kMemoLength), out.COMMENTS.data());
}

void encode(const SiteRecord& in, std::span<std::uint8_t> record) {
  FieldWriter w(record);
  w.text(in.COMPANY);
  w.text(in.ADDRESS_1);
  w.text(in.ADDRESS_2);
  w.text(in.CITY);
  w.text(in.STATE);
  w.text(in.ZIP);
  assert(w.written() == kSiteRecordLength);
}

// Site records are text throughout, so bytes are copied unconverted and trailing blanks stay in
// the fields.
void decode(std::span<const std::uint8_t> record, SiteRecord& out) {
  FieldReader r(record);
  r.text(out.COMPANY);
  r.text(out.ADDRESS_1);
  r.text(out.ADDRESS_2);
  r.text(out.CITY);
  r.text(out.STATE);
  r.text(out.ZIP);
  assert(r.read() == kSiteRecordLength);
}

void clear_record(InventoryRecord& record, ClearTo how) {
  const char c = cleared_char(how);
  record.ITEM = cleared<std::int16_t>(how);
  record.DELETE_IT = cleared<std::uint8_t>(how);
  record.PUB.fill(c);
  // Can take the full range of double, unlike COST, because it is stored as eight raw bytes.
  record.PUB_PHONE = cleared<double>(how);
  record.PUB_EXT = cleared<std::int16_t>(how);
  record.NUM_USERS = cleared<std::uint8_t>(how);
  record.PRODUCT.fill(c);
  record.SERIAL.fill(c);
  record.REG_TO.fill(c);
  record.COST = cleared_cost(how);
  record.ACQUIRED = cleared<std::int32_t>(how);
  record.UPGRADED = cleared<std::int32_t>(how);
  record.DISPOSED = cleared<std::int32_t>(how);
  record.DISPOSITION.fill(c);
  record.VERSION.fill(c);
  record.WHEREINS.fill(c);
  record.WHERESTO.fill(c);
  record.WHEREDOCS.fill(c);
  record.COMMENTS.fill(c);
}

void clear_record(SiteRecord& record, ClearTo how) {
  const char c = cleared_char(how);
  record.COMPANY.fill(c);
  record.ADDRESS_1.fill(c);
  record.ADDRESS_2.fill(c);
  record.CITY.fill(c);
  record.STATE.fill(c);
  record.ZIP.fill(c);
}

}  // namespace zentory::records
