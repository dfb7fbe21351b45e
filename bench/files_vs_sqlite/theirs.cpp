// SQLite's side of the benchmark: a table of the same fields and five indexes matching
// the keys (partial indexes leaving blank values out, COLLATE NOCASE), the same records,
// the same operations.

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>

#include "bench.h"
#include "inventory_data.h"

namespace zentory::bench {
namespace {

// Runs parallel to kKeyNames: scan() uses one index for both, so the order must agree. Only the
// first column is a number, and the code treats index 0 separately for that reason.
const std::vector<std::string> kColumns = {"item", "pub", "product", "whereins", "wheresto"};

// Owns one connection and ends the process on an error, so callers need no error paths. Copying is
// barred because two owners would close the same connection.
class Db {
 public:
  explicit Db(const Settings& s) {
    const std::string path = s.directory + "/zentory.sqlite";
    if (sqlite3_open(path.c_str(), &db_) != SQLITE_OK) fail("open");
  }
  // Statements must be finalized first: sqlite3_close refuses to close a connection that still has
  // some.
  ~Db() { sqlite3_close(db_); }
  Db(const Db&) = delete;
  Db& operator=(const Db&) = delete;

  void exec(const std::string& sql) {
    char* error = nullptr;
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
      std::fprintf(stderr, "sqlite: %s: %s\n", sql.c_str(), error != nullptr ? error : "");
      std::exit(1);
    }
  }
  // The caller owns the statement and finalizes it.
  sqlite3_stmt* prepare(const std::string& sql) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK)
      fail(sql.c_str());
    return statement;
  }
  // The message belongs to the latest call on this connection, so call this before making another.
  // The non-zero exit tells the parent process that the phase failed.
  void fail(const char* what) {
    std::fprintf(stderr, "sqlite: %s: %s\n", what, sqlite3_errmsg(db_));
    std::exit(1);
  }

 private:
  sqlite3* db_ = nullptr;
};

// For statements that return no rows. The reset is needed before new values can be bound; it keeps
// the old bindings.
void step_done(Db& db, sqlite3_stmt* s) {
  if (sqlite3_step(s) != SQLITE_DONE) db.fail("step");
  sqlite3_reset(s);
}

void bind_text(sqlite3_stmt* s, int at, const std::string& text) {
  // SQLITE_TRANSIENT makes SQLite copy the text at once, which is needed because callers pass
  // temporaries such as the result of random_location().
  sqlite3_bind_text(s, at, text.c_str(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

// Shared by load() and rebuild(). Queries must repeat an index's WHERE condition, and its
// collation, for SQLite to use it.
void create_indexes(Db& db) {
  db.exec("CREATE UNIQUE INDEX by_item ON inventory(item) WHERE item <> 0");
  for (std::size_t k = 1; k < kColumns.size(); ++k)
    db.exec("CREATE INDEX by_" + kColumns[k] + " ON inventory(" + kColumns[k] +
            " COLLATE NOCASE) WHERE " + kColumns[k] + " <> ''");
}

// The numbered parameters must match the positions in insert(). The table has no INTEGER PRIMARY
// KEY, so `item` and the rowid are separate values.
const char* kInsert =
    "INSERT INTO inventory(item, delete_it, pub, pub_phone, pub_ext, num_users, product, serial,"
    " reg_to, cost, acquired, upgraded, disposed, disposition, version, whereins, wheresto,"
    " wheredocs, comments) VALUES (?1, 0, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, 0, '', ?12,"
    " ?13, ?14, ?15, ?16)";

void insert(Db& db, sqlite3_stmt* s, const Item& item) {
  sqlite3_bind_int(s, 1, item.number);
  bind_text(s, 2, item.pub);
  sqlite3_bind_double(s, 3, item.phone);
  sqlite3_bind_int(s, 4, item.ext);
  sqlite3_bind_int(s, 5, item.users);
  bind_text(s, 6, item.product);
  bind_text(s, 7, item.serial);
  bind_text(s, 8, item.reg_to);
  sqlite3_bind_double(s, 9, item.cost);
  sqlite3_bind_int(s, 10, item.acquired);
  sqlite3_bind_int(s, 11, item.upgraded);
  bind_text(s, 12, item.version);
  bind_text(s, 13, item.whereins);
  bind_text(s, 14, item.wheresto);
  bind_text(s, 15, item.wheredocs);
  // Bindings survive a reset, so null has to be bound explicitly or the previous item's memo would
  // be stored again.
  if (item.memo.empty())
    sqlite3_bind_null(s, 16);  // a blank memo stores nothing
  else
    bind_text(s, 16, item.memo);
  step_done(db, s);
}

Figures load(const Settings& s) {
  Figures out;
  {
    Db db(s);
    // Writes are handed to the operating system without waiting for the disk.
    db.exec("PRAGMA synchronous=OFF");
    db.exec(
        "CREATE TABLE inventory(item INTEGER NOT NULL, delete_it INTEGER, pub TEXT, pub_phone REAL,"
        " pub_ext INTEGER, num_users INTEGER, product TEXT, serial TEXT, reg_to TEXT, cost REAL,"
        " acquired INTEGER, upgraded INTEGER, disposed INTEGER, disposition TEXT, version TEXT,"
        " whereins TEXT, wheresto TEXT, wheredocs TEXT, comments TEXT)");
    // The indexes exist before the first row, so the timed inserts include keeping all five up to
    // date.
    create_indexes(db);
    sqlite3_stmt* statement = db.prepare(kInsert);
    const std::int64_t start = now_ns();
    db.exec("BEGIN");
    for (std::int64_t n = 1; n <= s.records; ++n) insert(db, statement, item_number(n));
    db.exec("COMMIT");
    out["bulk_add"] = seconds_since(start);
    sqlite3_finalize(statement);
  }
  Db db(s);
  // WAL mode is recorded in the database file and stays for the later phases, while `synchronous`
  // applies to this connection only. FULL syncs the log at every commit.
  db.exec("PRAGMA journal_mode=WAL");
  db.exec("PRAGMA synchronous=FULL");
  const bool wide = s.records > 32767;
  // Frees numbers 1 to 2000, which the unique index would otherwise reject when they are added
  // again. A wide run of 50,000 records adds 50,001 to 52,000 instead.
  if (!wide) db.exec("DELETE FROM inventory WHERE item <= " + std::to_string(kDurableAdds));
  sqlite3_stmt* statement = db.prepare(kInsert);
  const std::int64_t first = wide ? s.records + 1 : 1;
  const std::int64_t start = now_ns();
  // There is no BEGIN here, so each insert is a transaction of its own and is committed before the
  // next.
  for (std::int64_t n = first; n < first + kDurableAdds; ++n) insert(db, statement, item_number(n));
  out["durable_add"] = seconds_since(start);
  sqlite3_finalize(statement);
  return out;
}

// Reads every column of every row the statement gives.
std::int64_t read_rows(Db& db, sqlite3_stmt* s, std::uint64_t* touched) {
  std::int64_t rows = 0;
  int rc;
  while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
    for (int c = 0; c < sqlite3_column_count(s); ++c) {
      // Text adds its length and other types their integer value, a null counting as 0; either way
      // the column is really fetched.
      if (sqlite3_column_type(s, c) == SQLITE_TEXT)
        *touched += static_cast<std::uint64_t>(sqlite3_column_bytes(s, c));
      else
        *touched += static_cast<std::uint64_t>(sqlite3_column_int64(s, c));
    }
    ++rows;
  }
  // The loop also ends on an error, which must not pass for the end of the rows.
  if (rc != SQLITE_DONE) db.fail("scan");
  sqlite3_reset(s);
  return rows;
}

Figures scan(const Settings& s) {
  Figures out;
  Db db(s);
  std::uint64_t touched = 0;
  for (std::size_t k = 0; k < kColumns.size(); ++k) {
    const std::string& c = kColumns[k];
    // Each condition and order repeats those of the matching index, so rows can come from it
    // already sorted and without blanks.
    const std::string sql =
        k == 0 ? "SELECT * FROM inventory WHERE item <> 0 ORDER BY item"
               : "SELECT * FROM inventory WHERE " + c + " <> '' ORDER BY " + c + " COLLATE NOCASE";
    sqlite3_stmt* statement = db.prepare(sql);
    double best = 1e30;
    std::int64_t rows = 0;
    for (int run = 0; run < kReadRepeats; ++run) {
      const std::int64_t start = now_ns();
      rows = read_rows(db, statement, &touched);
      best = std::min(best, seconds_since(start));
    }
    out["scan_" + kKeyNames[k]] = best;
    out["scanned_" + kKeyNames[k]] = static_cast<double>(rows);
    sqlite3_finalize(statement);
  }
  out["touched"] = static_cast<double>(touched % 7);
  out["rss_mb"] = peak_rss_mb();
  return out;
}

Figures locate(const Settings& s) {
  Figures out;
  Db db(s);
  // Starts at the first product not below the given text and reads on, even past names with that
  // prefix, to at most five rows. The explicit NOCASE governs the comparison, as in the index.
  sqlite3_stmt* statement = db.prepare(
      "SELECT * FROM inventory WHERE product <> '' AND product >= ?1 COLLATE NOCASE"
      " ORDER BY product COLLATE NOCASE LIMIT 5");
  std::uint64_t touched = 0;
  std::int64_t rows = 0;
  double best = 1e30;
  for (int run = 0; run < kReadRepeats; ++run) {
    // Seeding again in each run makes every repeat look up the same 10,000 prefixes.
    std::mt19937_64 rng(1);
    rows = 0;
    const std::int64_t start = now_ns();
    for (int i = 0; i < kLocates; ++i) {
      bind_text(statement, 1, random_product_prefix(rng));
      rows += read_rows(db, statement, &touched);
    }
    best = std::min(best, seconds_since(start));
  }
  out["locate"] = best;
  out["located"] = static_cast<double>(rows);
  sqlite3_finalize(statement);
  return out;
}

Figures put(const Settings& s) {
  Figures out;
  Db db(s);
  db.exec("PRAGMA synchronous=OFF");
  sqlite3_stmt* statement = db.prepare("UPDATE inventory SET whereins = ?1 WHERE rowid = ?2");
  std::mt19937_64 rng(2);
  const std::int64_t start = now_ns();
  // One transaction covers all the updates, and its commit is inside the timed span.
  db.exec("BEGIN");
  for (int i = 0; i < kPuts; ++i) {
    // With 20,000 records this draws from 2001 to 20,000. Those rows went into an empty table in
    // item order, so their rowid equals their item number; the items added again later have other
    // rowids. The record count must exceed kDurableAdds.
    const auto n = static_cast<std::int64_t>(kDurableAdds + 1 + rng() % (s.records - kDurableAdds));
    bind_text(statement, 1, random_location(rng));
    sqlite3_bind_int64(statement, 2, n);
    step_done(db, statement);
  }
  db.exec("COMMIT");
  out["put_key_change"] = seconds_since(start);
  sqlite3_finalize(statement);
  return out;
}

Figures remove(const Settings& s) {
  Figures out;
  Db db(s);
  db.exec("PRAGMA synchronous=OFF");
  sqlite3_stmt* statement = db.prepare("DELETE FROM inventory WHERE rowid = ?1");
  std::mt19937_64 rng(3);
  const std::int64_t start = now_ns();
  db.exec("BEGIN");
  for (int i = 0; i < kDeletes; ++i) {
    const auto n = static_cast<std::int64_t>(kDurableAdds + 1 + rng() % (s.records - kDurableAdds));
    sqlite3_bind_int64(statement, 1, n);
    // A number drawn twice finds no row the second time, which SQLite still reports as done.
    step_done(db, statement);
  }
  db.exec("COMMIT");
  out["delete"] = seconds_since(start);
  sqlite3_finalize(statement);
  return out;
}

Figures rebuild(const Settings& s) {
  Figures out;
  Db db(s);
  const std::int64_t start = now_ns();
  // Dropping and recreating the indexes in one transaction means a failure midway leaves the old
  // ones in place.
  db.exec("BEGIN");
  for (const std::string& c : kColumns) db.exec("DROP INDEX by_" + c);
  create_indexes(db);
  db.exec("COMMIT");
  out["rebuild"] = seconds_since(start);
  return out;
}

}  // namespace

// "load" has to come first, since it creates the table the other phases open. An unknown name
// returns no figures.
Figures run_theirs(const std::string& phase, const Settings& settings) {
  if (phase == "load") return load(settings);
  if (phase == "scan") return scan(settings);
  if (phase == "locate") return locate(settings);
  if (phase == "put") return put(settings);
  if (phase == "delete") return remove(settings);
  if (phase == "rebuild") return rebuild(settings);
  return {};
}

}  // namespace zentory::bench
