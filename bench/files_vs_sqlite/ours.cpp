// The keyed-file manager's side of the benchmark: the inventory declaration of the
// program (at more than 32,767 records a test declaration whose unique key is a 32-bit
// number kept in the unused DISPOSITION field), records encoded by the program's codec.

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>

#include "bench.h"
#include "counting_file_system.h"
#include "inventory_data.h"
#include "platform/files/keyed_file.h"
#include "records/declarations.h"
#include "records/inventory_record.h"
#include "records/record_codec.h"

namespace zentory::bench {
namespace {

constexpr std::uint16_t kWideItemOffset = 136;  // inside DISPOSITION, which nothing uses
constexpr std::uint16_t kWhereInsOffset = records::inventory_offsets::kWhereIns;
constexpr std::size_t kProductKey = 2;

bool wide(const Settings& s) {
  return s.records > 32767;
}

files::FileDeclaration declaration(const Settings& s) {
  files::FileDeclaration d = records::inventory_declaration();
  d.name = s.directory + "/ZENTORY.DAT";
  if (wide(s)) d.keys[0] = {{kWideItemOffset, 4, files::KeyKind::kSigned32}, files::kKeyCaseFold};
  return d;
}

void must(const files::Status& status, const char* what) {
  if (status.ok()) return;
  std::fprintf(stderr, "ours: %s failed: %d %s\n", what, status.code(), status.where().c_str());
  std::exit(1);
}

void fill(files::KeyedFile& file, const Item& item, bool wide_items) {
  records::InventoryRecord r;
  r.ITEM = static_cast<std::int16_t>(wide_items ? item.number % 32768 : item.number);
  r.PUB = item.pub;
  r.PUB_PHONE = item.phone;
  r.PUB_EXT = item.ext;
  r.NUM_USERS = item.users;
  r.PRODUCT = item.product;
  r.SERIAL = item.serial;
  r.REG_TO = item.reg_to;
  r.COST = item.cost;
  r.ACQUIRED = item.acquired;
  r.UPGRADED = item.upgraded;
  r.VERSION = item.version;
  r.WHEREINS = item.whereins;
  r.WHERESTO = item.wheresto;
  r.WHEREDOCS = item.wheredocs;
  r.COMMENTS = item.memo;
  records::encode(r, file.record(), file.memo());
  if (wide_items) {
    const auto n = static_cast<std::uint32_t>(item.number);
    for (int i = 0; i < 4; ++i)
      file.record()[kWideItemOffset + i] = static_cast<std::uint8_t>(n >> (8 * i));
  }
}

files::FileOptions bulk_options() {
  files::FileOptions options;
  options.durable = false;
  return options;
}

// The least a durable add could cost: one pwrite of the bytes its log record holds (the
// record's header and kind, the slot, a memo block and both state parts, each with its
// write header), appended to a file grown ahead, and one fdatasync.
double durable_floor(const Settings& s, const files::FileDeclaration& d) {
  const std::size_t bytes = 16 + 5 + 4 * 13 + (5 + d.record_length) + 256 + 2 * 48;
  const std::string path = s.directory + "/FLOOR.LOG";
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) std::exit(1);
  const std::vector<std::uint8_t> zeros(bytes * kDurableAdds, 0);
  if (::pwrite(fd, zeros.data(), zeros.size(), 0) != static_cast<ssize_t>(zeros.size()) ||
      ::fsync(fd) != 0)
    std::exit(1);
  const std::vector<std::uint8_t> record(bytes, 0x5A);
  const std::int64_t start = now_ns();
  for (int n = 0; n < kDurableAdds; ++n) {
    if (::pwrite(fd, record.data(), bytes, static_cast<off_t>(n * bytes)) !=
            static_cast<ssize_t>(bytes) ||
        ::fdatasync(fd) != 0)
      std::exit(1);
  }
  const double seconds = seconds_since(start);
  ::close(fd);
  ::unlink(path.c_str());
  return seconds;
}

Figures load(const Settings& s) {
  Figures out;
  {
    files::KeyedFile file(declaration(s), bulk_options());
    must(file.create(), "create");
    const std::int64_t start = now_ns();
    // One batch, as SQLite's one transaction.
    must(file.begin_batch(), "begin batch");
    for (std::int64_t n = 1; n <= s.records; ++n) {
      fill(file, item_number(n), wide(s));
      must(file.add(), "add");
    }
    must(file.commit_batch(), "commit batch");
    // Everything written to the files, none of it synced: as SQLite's commit without
    // syncs. The close, which syncs, is not timed.
    must(file.flush(), "flush");
    out["bulk_add"] = seconds_since(start);
    must(file.close(), "close");
  }
  out["load_rss_mb"] = peak_rss_mb();
  if (getenv("BULK_ONLY")) return out;
  CountingFileSystem counting;
  files::FileOptions options;
  options.file_system = &counting;
  files::KeyedFile file(declaration(s), options);
  must(file.open(), "open");
  // Numbers past the inventory (wrapping at 32,767 for the 16-bit item numbers is not
  // needed: the small run has room above it only when it is smaller).
  const std::int64_t first = wide(s) ? s.records + 1 : 1;
  if (!wide(s)) {
    // Make room: the 16-bit item numbers of the full inventory are all taken.
    for (std::int64_t n = 1; n <= kDurableAdds; ++n) {
      must(file.get(static_cast<std::int32_t>(n)), "get");
      must(file.remove(), "delete");
    }
  }
  const std::uint64_t syncs_before = counting.syncs();
  const std::int64_t start = now_ns();
  for (std::int64_t n = first; n < first + kDurableAdds; ++n) {
    fill(file, item_number(n), wide(s));
    must(file.add(), "durable add");
  }
  out["durable_add"] = seconds_since(start);
  out["syncs_per_change"] = static_cast<double>(counting.syncs() - syncs_before) / kDurableAdds;
  must(file.close(), "close");
  out["durable_floor"] = durable_floor(s, file.declaration());
  return out;
}

Figures scan(const Settings& s) {
  Figures out;
  files::KeyedFile file(declaration(s));
  must(file.open(), "open");
  std::uint64_t touched = 0;
  for (std::size_t key = 0; key < kKeyNames.size(); ++key) {
    double best = 1e30;
    std::int64_t count = 0;
    for (int run = 0; run < kReadRepeats; ++run) {
      const std::int64_t start = now_ns();
      must(file.set(key), "set");
      count = 0;
      while (!file.eof()) {
        must(file.next(), "next");
        touched += file.record()[kWhereInsOffset] + file.memo()[0];
        ++count;
      }
      best = std::min(best, seconds_since(start));
    }
    out["scan_" + kKeyNames[key]] = best;
    out["scanned_" + kKeyNames[key]] = static_cast<double>(count);
  }
  out["touched"] = static_cast<double>(touched % 7);
  out["rss_mb"] = peak_rss_mb();
  return out;
}

Figures locate(const Settings& s) {
  Figures out;
  files::KeyedFile file(declaration(s));
  must(file.open(), "open");
  double best = 1e30;
  std::int64_t reads = 0;
  for (int run = 0; run < kReadRepeats; ++run) {
    std::mt19937_64 rng(1);
    reads = 0;
    const std::int64_t start = now_ns();
    for (int i = 0; i < kLocates; ++i) {
      Item probe{};
      probe.product = random_product_prefix(rng);
      fill(file, probe, wide(s));
      must(file.set_at_value(kProductKey), "set");
      for (int j = 0; j < 5 && file.next().ok(); ++j) ++reads;
    }
    best = std::min(best, seconds_since(start));
  }
  out["locate"] = best;
  out["located"] = static_cast<double>(reads);
  return out;
}

Figures put(const Settings& s) {
  Figures out;
  files::KeyedFile file(declaration(s), bulk_options());
  must(file.open(), "open");
  std::mt19937_64 rng(2);
  const std::int64_t start = now_ns();
  for (int i = 0; i < kPuts; ++i) {
    const auto n = static_cast<std::int32_t>(kDurableAdds + 1 + rng() % (s.records - kDurableAdds));
    must(file.get(n), "get");
    std::string place = random_location(rng);
    place.resize(30, ' ');
    std::memcpy(file.record().data() + kWhereInsOffset, place.data(), 30);
    must(file.put(), "put");
  }
  must(file.flush(), "flush");
  out["put_key_change"] = seconds_since(start);
  must(file.close(), "close");
  return out;
}

Figures remove(const Settings& s) {
  Figures out;
  files::KeyedFile file(declaration(s), bulk_options());
  must(file.open(), "open");
  std::mt19937_64 rng(3);
  const std::int64_t start = now_ns();
  int deleted = 0;
  for (int i = 0; i < kDeletes; ++i) {
    const auto n = static_cast<std::int32_t>(kDurableAdds + 1 + rng() % (s.records - kDurableAdds));
    if (!file.get(n).ok()) continue;  // drawn twice
    must(file.remove(), "delete");
    ++deleted;
  }
  must(file.flush(), "flush");
  out["delete"] = seconds_since(start);
  must(file.close(), "close");
  out["deleted"] = deleted;
  return out;
}

Figures rebuild(const Settings& s) {
  Figures out;
  files::KeyedFile file(declaration(s));
  const std::int64_t start = now_ns();
  must(file.build(), "build");
  out["rebuild"] = seconds_since(start);
  must(file.close(), "close");
  out["rebuild_rss_mb"] = peak_rss_mb();
  return out;
}

}  // namespace

Figures run_ours(const std::string& phase, const Settings& settings) {
  if (phase == "load") return load(settings);
  if (phase == "scan") return scan(settings);
  if (phase == "locate") return locate(settings);
  if (phase == "put") return put(settings);
  if (phase == "delete") return remove(settings);
  if (phase == "rebuild") return rebuild(settings);
  return {};
}

}  // namespace zentory::bench
