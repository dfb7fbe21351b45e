// Prints the time per call of the pictures (display and read-back) and of encoding and
// decoding an inventory record: the work a listing does for every line it prints.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "data/picture.h"
#include "records/record_codec.h"

namespace {

using zentory::data::Picture;
namespace pictures = zentory::data::pictures;
namespace records = zentory::records;

// Run length and divisor at once. Several bodies derive their input from the index, so this also
// sets the range of values they see.
constexpr int kCalls = 1'000'000;

// Median of five runs of `kCalls` calls, in nanoseconds per call.
double ns_per_call(const std::function<void(int)>& body) {
  std::vector<double> runs;
  for (int run = 0; run < 5; ++run) {
    const auto start = std::chrono::steady_clock::now();
    // The call through std::function is inside the timed span, so its small fixed cost is part of
    // every figure.
    for (int i = 0; i < kCalls; ++i) body(i);
    const std::chrono::duration<double, std::nano> took = std::chrono::steady_clock::now() - start;
    runs.push_back(took.count() / kCalls);
  }
  // Once sorted, the third of five values is the median, so one or two runs slowed by other work
  // on the machine cannot set the result.
  std::sort(runs.begin(), runs.end());
  return runs[2];
}

std::size_t g_sink = 0;  // keeps the results alive

void report(const char* what, const std::function<void(int)>& body) {
  std::printf("%-36s %8.1f ns/call\n", what, ns_per_call(body));
}

}  // namespace

int main() {
  // The amounts run from 0 to 369,999.63, so the formatted numbers differ in length.
  report("money format", [](int i) { g_sink += pictures::money().format(i * 0.37).size(); });
  report("money read-back", [](int i) {
    g_sink += static_cast<std::size_t>(pictures::money().value_of(i % 2 ? "  1,234.50" : "12.5"));
  });
  // The value passed cycles through 4 to 109,211, a little over nine times in a run.
  report("short date format",
         [](int i) { g_sink += pictures::short_date_blank().format(4 + i % 109208).size(); });
  report("short date read-back", [](int) {
    g_sink += static_cast<std::size_t>(pictures::short_date().value_of(" 3/05/93", 2026));
  });
  report("long date format",
         [](int i) { g_sink += pictures::long_date().format(4 + i % 109208).size(); });
  report("telephone format",
         [](int i) { g_sink += pictures::telephone().format(2125550000.0 + i).size(); });
  report("clock format", [](int i) { g_sink += pictures::clock().format(1 + i * 8).size(); });

  records::InventoryRecord record;
  records::clear_record(record, records::ClearTo::kBlank);
  record.PRODUCT = "Writer";
  record.COST = 1234.5;
  // Both buffers are allocated once, outside the timed bodies, so encoding and decoding are
  // measured without allocating them.
  std::vector<std::uint8_t> bytes(records::kInventoryRecordLength);
  std::vector<std::uint8_t> memo(records::kMemoLength);
  report("inventory record encode", [&](int i) {
    // The index outgrows 16 bits and wraps: the last one, 999,999, is stored as 16,959.
    record.ITEM = static_cast<std::int16_t>(i);
    records::encode(record, bytes, memo);
    g_sink += bytes[0];
  });
  // Reads back the bytes left by the last encode call, so this report has to follow the encode
  // report.
  report("inventory record decode", [&](int) {
    records::decode(bytes, memo, record);
    g_sink += static_cast<std::size_t>(record.ITEM);
  });
  std::printf("(checksum %zu)\n", g_sink);
  return 0;
}
