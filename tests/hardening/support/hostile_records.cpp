/*
 * Builds records with extreme or meaningless contents, for tests of how the program reads and
 * shows them. Text fields are filled with running byte values, and the first records also take
 * numbers from a table that pairs each one with its expected display. Most records pass through
 * the program's own encoder; damage the encoder can't express is written into the raw bytes
 * afterwards.
 */
#include "support/hostile_records.h"

#include <algorithm>
#include <cstddef>
#include <limits>

#include "records/record_codec.h"

namespace zentory::hardening {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr std::int32_t kMinDay = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMaxDay = std::numeric_limits<std::int32_t>::max();

// Consecutive byte values from where record k of this field begins.
template <std::size_t N>
void fill_bytes(data::FixedText<N>& field, int k, int salt) {
  // With N = 30 and no salt, record 1 holds 30..59, and record 8 holds 240..255 followed by 0..13.
  // Twelve such records cover 360 consecutive values, more than the 256 needed. The salt makes
  // fields of one record start at different values.
  for (std::size_t i = 0; i < N; ++i) {
    field[i] = static_cast<char>(
        (static_cast<std::size_t>(k) * N + i + static_cast<std::size_t>(salt)) % 256);
  }
}

}  // namespace

const std::vector<Limits>& limits() {
  // Several rows sit on either side of an edge: item 9999 fits four places and 10000 turns to
  // asterisks, cost 999999.99 fits and 1000000.0 does not, day 109211 is the last one shown as a
  // date and 109212 is blank.
  static const std::vector<Limits> kCases = {
      {2, 1e300, 32767, 255, 9999999.99, 109212, "   2", "*************", "****", "255",
       "**********", "  /  /  "},
      {-7, kNaN, -1, 0, -9999999.99, kMinDay, "   7", "*************", "   1", "  0", "**********",
       "  /  /  "},
      {32767, -kInf, -32768, 254, 999999.99, 109211, "****", "*************", "****", "254",
       "999,999.99", "12/31/99"},
      {-32768, kInf, 9999, 1, -0.01, 4, "****", "*************", "9999", "  1", "      0.01",
       " 1/01/01"},
      {9999, 99999999999.0, 0, 200, 1000000.0, kMaxDay, "9999", "*************", "    ", "200",
       "**********", "  /  /  "},
      {10000, -2125551234.0, 1, 100, 0.0, -1, "****", "(212)555-1234", "   1", "100", "          ",
       "  /  /  "},
  };
  return kCases;
}

records::InventoryRecord hostile_record(int k) {
  records::InventoryRecord r;
  fill_bytes(r.PUB, k, 0);
  fill_bytes(r.PRODUCT, k, 101);
  fill_bytes(r.SERIAL, k, 13);
  fill_bytes(r.REG_TO, k, 57);
  fill_bytes(r.VERSION, k, 7);
  fill_bytes(r.WHEREINS, k, 211);
  fill_bytes(r.WHERESTO, k, 29);
  fill_bytes(r.WHEREDOCS, k, 163);
  fill_bytes(r.DISPOSITION, k, 3);
  fill_bytes(r.COMMENTS, k, 0);
  r.DELETE_IT = 0xFF;
  // Numbers from 100 up keep the records apart; the fields not set here keep the defaults of the
  // record type.
  r.ITEM = static_cast<std::int16_t>(100 + k);
  return r;
}

std::vector<RawRecord> hostile_inventory() {
  std::vector<RawRecord> list;
  for (int k = 0; k < kTextRecords; ++k) {
    records::InventoryRecord r = hostile_record(k);
    // The table has six rows, so records 0 to 5 take their numbers from it and 6 to 11 keep items
    // 106 to 111.
    if (k < static_cast<int>(limits().size())) {
      const Limits& l = limits()[static_cast<std::size_t>(k)];
      r.ITEM = l.item;
      r.PUB_PHONE = l.phone;
      r.PUB_EXT = l.ext;
      r.NUM_USERS = l.users;
      r.COST = l.cost;
      r.ACQUIRED = l.acquired;
      r.UPGRADED = l.acquired;
      r.DISPOSED = l.acquired;
    }
    list.push_back(raw_of(r));
  }
  // A cost whose packed digits are no digits at all, and a record of nothing but 0xFF.
  records::InventoryRecord bad_cost = hostile_record(kTextRecords);
  bad_cost.ITEM = 500;
  RawRecord raw = raw_of(bad_cost);
  // Done after encoding, because a cost given as a double would be turned into proper digits.
  // Bytes 119 to 123 hold the cost, so this offset has to follow any change of the record layout.
  std::fill_n(raw.bytes.begin() + 119, 5, std::uint8_t{0xFF});
  list.push_back(raw);
  RawRecord all_ff;
  all_ff.bytes.fill(0xFF);
  all_ff.memo.fill(0xFF);
  list.push_back(all_ff);
  return list;
}

std::array<std::uint8_t, records::kSiteRecordLength> hostile_site(int half) {
  std::array<std::uint8_t, records::kSiteRecordLength> bytes{};
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    // Half 0 starts at value 0 and half 1 at 128, and the remainder takes the count from 255 back
    // to 0.
    bytes[i] = static_cast<std::uint8_t>((i + static_cast<std::size_t>(half) * 128) % 256);
  }
  return bytes;
}

}  // namespace zentory::hardening
