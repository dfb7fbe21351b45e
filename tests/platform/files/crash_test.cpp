// A writer killed at a random moment: a child process adds, changes and deletes records
// (memo included), telling the parent through a pipe what it is about to do and what it
// has done; the parent kills it with SIGKILL at a random point and reopens the files
// (rebuilding the keys when asked). Every acknowledged change must be there, whole; the
// one in progress either whole or not at all; and the keys must agree with the data.
// Now and then the parent leaves the files as they are, so that the next child starts on
// a crashed state and may itself be killed while recovering.
// ZENTORY_LONG_TESTS=1 runs many more rounds.

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "data/error_codes.h"
#include "platform/files/keyed_file.h"
#include "recovery.h"
#include "temp_dir.h"
#include "test_items.h"

namespace zentory::files::testing {
namespace {

struct Message {
  enum Kind : std::uint8_t { kOpened = 1, kIntent, kDone, kCommitted, kBatchBegins } kind;
  std::uint8_t change;  // PendingChange::Kind; for kOpened: 1 when the pending change is in
  std::int16_t item;
  std::int32_t record;
  std::uint64_t seed;
};

Item item_from(std::int16_t number, std::uint64_t seed) {
  std::mt19937_64 rng(seed);
  return random_item(rng, number);
}

void send(int fd, const Message& m) {
  if (::write(fd, &m, sizeof m) != static_cast<ssize_t>(sizeof m)) _exit(3);
}

// One random change, told to the parent before it starts and once it is done: an add
// when the roll (0..9) is below `add_below` or the file is empty, else a put of a random
// record when below `put_below`, else its delete.
void random_change(KeyedFile& file, int fd, std::mt19937_64& rng, std::int16_t* number,
                   unsigned add_below, unsigned put_below) {
  const unsigned roll = static_cast<unsigned>(rng() % 10);
  const std::uint64_t content = rng();
  if (file.records() == 0 || roll < add_below) {
    // Item numbers are 16-bit: long runs come round again, past the numbers in use.
    while (*number == 0 || find_item(file, *number) != 0) ++*number;
    const Item item = item_from(*number, content);
    send(fd, {Message::kIntent, PendingChange::kAdd, *number, 0, content});
    store_item(file, item);
    if (!file.add().ok()) _exit(4);
    send(fd, {Message::kDone, PendingChange::kAdd, *number, file.pointer(), content});
    ++*number;
    return;
  }
  if (!file.set(kByItem).ok() ||
      !file.skip(static_cast<std::int32_t>(rng() % file.records())).ok() || !file.next().ok())
    _exit(5);
  const Item old = load_item(file);
  const std::int32_t record = file.pointer();
  if (roll < put_below) {
    send(fd, {Message::kIntent, PendingChange::kPut, old.item, record, content});
    store_item(file, item_from(old.item, content));
    if (!file.put().ok()) _exit(6);
    send(fd, {Message::kDone, PendingChange::kPut, old.item, record, content});
  } else {
    send(fd, {Message::kIntent, PendingChange::kDelete, old.item, record, content});
    if (!file.remove().ok()) _exit(7);
    send(fd, {Message::kDone, PendingChange::kDelete, old.item, record, content});
  }
}

// The child: recover; when the last round's files were left unchecked, say whether the
// change then in progress is in them; then change records until killed.
[[noreturn]] void writer(const std::string& path, int fd, std::uint64_t seed,
                         std::int16_t next_number, const Model& model,
                         const PendingChange& pending) {
  KeyedFile file(item_declaration(path));
  if (!open_recovering(file).ok()) _exit(2);
  std::string why;
  Message opened{Message::kOpened, 0, 0, 0, 0};
  if (!holds_exactly(file, model, &why)) {
    const std::optional<Model> changed = with_change(file, model, pending);
    if (!changed || !holds_exactly(file, *changed, &why)) _exit(8);
    opened.change = 1;
    if (pending.kind == PendingChange::kAdd) opened.record = find_item(file, pending.item.item);
  }
  send(fd, opened);
  std::mt19937_64 rng(seed);
  // Adds outweigh deletes until the file holds a few hundred records.
  for (std::int16_t number = next_number;;)
    random_change(file, fd, rng, &number, file.records() < 300 ? 5u : 3u, 7u);
}

// The batch writer: recover, then one batch of changes, each acknowledged as made, then
// the commit, acknowledged too; then it waits to be killed.
[[noreturn]] void batch_writer(const std::string& path, int fd, std::uint64_t seed,
                               std::int16_t next_number) {
  KeyedFile file(item_declaration(path));
  if (!open_recovering(file).ok()) _exit(2);
  send(fd, {Message::kOpened, 0, 0, 0, 0});
  std::mt19937_64 rng(seed);
  if (!file.begin_batch().ok()) _exit(9);
  const int changes = 1 + static_cast<int>(rng() % 3000);
  std::int16_t number = next_number;
  for (int i = 0; i < changes; ++i) random_change(file, fd, rng, &number, 6u, 8u);
  if (!file.commit_batch().ok()) _exit(10);
  send(fd, {Message::kCommitted, 0, 0, 0, 0});
  if (!file.close().ok()) _exit(11);
  for (;;) ::pause();
}

// The import writer: recover, a few single adds (each acknowledged), then one batch of
// adds only, as an import makes it, acknowledged once committed; then it waits.
[[noreturn]] void import_writer(const std::string& path, int fd, std::uint64_t seed,
                                std::int16_t next_number) {
  KeyedFile file(item_declaration(path));
  if (!open_recovering(file).ok()) _exit(2);
  send(fd, {Message::kOpened, 0, 0, 0, 0});
  std::mt19937_64 rng(seed);
  std::int16_t number = next_number;
  const int singles = static_cast<int>(rng() % 4);
  for (int i = 0; i < singles; ++i) random_change(file, fd, rng, &number, 10u, 10u);
  send(fd, {Message::kBatchBegins, 0, 0, 0, 0});
  if (!file.begin_batch().ok()) _exit(9);
  const int adds = 1 + static_cast<int>(rng() % 6000);
  for (int i = 0; i < adds; ++i) random_change(file, fd, rng, &number, 10u, 10u);
  if (!file.commit_batch().ok()) _exit(10);
  send(fd, {Message::kCommitted, 0, 0, 0, 0});
  if (!file.close().ok()) _exit(11);
  for (;;) ::pause();
}

// Forks a writer that runs `body` with the writing end of a pipe; *from_child: the
// reading end.
pid_t start_writer(int* from_child, const std::function<void(int)>& body) {
  int fds[2];
  if (::pipe(fds) != 0) return -1;
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(fds[0]);
    body(fds[1]);
    _exit(1);
  }
  ::close(fds[1]);
  *from_child = fds[0];
  return child;
}

void create_empty(const std::string& path) {
  KeyedFile file(item_declaration(path));
  ASSERT_TRUE(file.create().ok());
  ASSERT_TRUE(file.close().ok());
}

bool long_tests() {
  const char* v = std::getenv("ZENTORY_LONG_TESTS");
  return v != nullptr && *v != '\0' && *v != '0';
}

// Damage to the log after a kill, one kind a round: a flipped byte at a table of
// places (in the header, the first records, the middle, the last record), the log cut
// short, or removed. Round 0 of the table leaves it alone.
std::string damage_log(const std::string& log, unsigned round) {
  std::vector<std::uint8_t> bytes;
  if (std::FILE* f = std::fopen(log.c_str(), "rb")) {
    for (int c; (c = std::fgetc(f)) != EOF;) bytes.push_back(static_cast<std::uint8_t>(c));
    std::fclose(f);
  }
  // The log's length with its zeros ahead of the records left out.
  std::size_t used = bytes.size();
  while (used > 64 && bytes[used - 1] == 0) --used;
  const std::size_t flips[] = {20, 64 + 9, 112, 496, used / 2, used > 3 ? used - 3 : 0};
  const unsigned kinds = std::size(flips) + 3;
  const unsigned kind = round % kinds;
  std::string what;
  if (kind == 0) return "log left alone";
  if (kind <= std::size(flips)) {
    const std::size_t at = flips[kind - 1];
    if (at >= used) return "log left alone (too short to flip byte " + std::to_string(at) + ")";
    bytes[at] ^= 0x40;
    what = "byte " + std::to_string(at) + " of the log flipped";
  } else if (kind == std::size(flips) + 1) {
    bytes.resize(std::min<std::size_t>(bytes.size(), 100));
    what = "log cut to 100 bytes";
  } else if (kind == std::size(flips) + 2) {
    bytes.resize(std::max<std::size_t>(64, used / 2));
    what = "log cut to half";
  } else {
    std::remove(log.c_str());
    return "log removed";
  }
  std::FILE* f = std::fopen(log.c_str(), "wb");
  if (f == nullptr) return "log not there";
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
  return what;
}

// After damage: an open either goes on, or refuses naming the log; the mending open
// (what --repair uses) then goes on. `file` is the one that opened (or failed to).
struct OpenedAfterDamage {
  std::unique_ptr<KeyedFile> plain;
  std::unique_ptr<KeyedFile> mended;
  bool refused = false;
  Status status;
  KeyedFile& file() { return mended ? *mended : *plain; }
};

OpenedAfterDamage open_after_damage(const std::string& path) {
  OpenedAfterDamage opened;
  opened.plain = std::make_unique<KeyedFile>(item_declaration(path));
  opened.status = open_recovering(*opened.plain);
  if (opened.status.code() != data::kRunTimeMessage) return opened;
  opened.refused = true;
  EXPECT_NE(opened.status.message().find(".LOG"), std::string::npos) << opened.status.message();
  FileOptions options;
  options.mend_damaged_log = true;
  opened.mended = std::make_unique<KeyedFile>(item_declaration(path), options);
  opened.status = open_recovering(*opened.mended);
  return opened;
}

TEST(CrashTest, KilledWriterLosesNoAcknowledgedChange) {
  TempDir dir(fast_temp_base());
  const std::string path = dir.file("INV.DAT");
  create_empty(path);
  std::mt19937_64 rng(12345);
  Model model;
  PendingChange pending;  // from a round whose files were not checked
  std::int16_t next_number = 1;
  const int rounds = long_tests() ? 5000 : 300;
  int refused = 0;
  int named_half_written = 0;
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::seconds(long_tests() ? 600 : 8);
  int killed_mid_change = 0;
  int round = 0;
  for (; round < rounds && std::chrono::steady_clock::now() < deadline; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    int from_child = -1;
    const std::uint64_t seed = rng();
    const pid_t child = start_writer(
        &from_child, [&](int fd) { writer(path, fd, seed, next_number, model, pending); });
    ASSERT_GE(child, 0);
    // Let it acknowledge some changes, then kill it at a random moment after that.
    const int wanted = static_cast<int>(rng() % 30);
    int done = 0;
    bool in_change = false;
    bool opened_files = false;  // the child's open (its recovery) was done
    // The child has opened the files and told whether the pending change is in them.
    auto settle = [&](const Message& m) {
      opened_files = true;
      if (m.change == 1) {
        if (pending.kind == PendingChange::kDelete)
          model.erase(pending.record);
        else
          model[pending.kind == PendingChange::kAdd ? m.record : pending.record] = pending.item;
      }
      pending = PendingChange{};
    };
    bool exited = false;
    while (done < wanted) {
      pollfd p{from_child, POLLIN, 0};
      if (::poll(&p, 1, 5000) <= 0) break;
      Message m{};
      if (::read(from_child, &m, sizeof m) != static_cast<ssize_t>(sizeof m)) {
        exited = true;
        break;
      }
      if (m.kind == Message::kOpened) {
        settle(m);
      } else if (m.kind == Message::kIntent) {
        pending = PendingChange{static_cast<PendingChange::Kind>(m.change), m.record,
                                item_from(m.item, m.seed)};
        in_change = true;
        if (m.change == PendingChange::kAdd) next_number = static_cast<std::int16_t>(m.item + 1);
      } else {
        if (m.change == PendingChange::kAdd) model[m.record] = pending.item;
        if (m.change == PendingChange::kPut) model[m.record] = pending.item;
        if (m.change == PendingChange::kDelete) model.erase(m.record);
        pending = PendingChange{};
        in_change = false;
        ++done;
      }
    }
    ::usleep(static_cast<useconds_t>(rng() % 400));
    ::kill(child, SIGKILL);
    // Messages sent before the kill still count.
    for (;;) {
      Message m{};
      if (::read(from_child, &m, sizeof m) != static_cast<ssize_t>(sizeof m)) break;
      if (m.kind == Message::kOpened) settle(m);
      if (m.kind == Message::kIntent) {
        pending = PendingChange{static_cast<PendingChange::Kind>(m.change), m.record,
                                item_from(m.item, m.seed)};
        in_change = true;
        if (m.change == PendingChange::kAdd) next_number = static_cast<std::int16_t>(m.item + 1);
      }
      if (m.kind == Message::kDone) {
        if (m.change != PendingChange::kDelete)
          model[m.record] = pending.item;
        else
          model.erase(m.record);
        pending = PendingChange{};
        in_change = false;
      }
    }
    ::close(from_child);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && !exited)
        << "the writer stopped by itself: exit " << (WIFEXITED(status) ? WEXITSTATUS(status) : -1);
    if (in_change) ++killed_mid_change;

    // Now and then the next writer recovers by itself.
    if (rng() % 4 == 0) continue;
    const std::string damage = damage_log(dir.file("INV.LOG"), static_cast<unsigned>(round));
    SCOPED_TRACE(damage);
    OpenedAfterDamage opened = open_after_damage(path);
    if (opened.refused) ++refused;
    KeyedFile& file = opened.file();
    ASSERT_TRUE(opened.status.ok()) << opened.status.code() << " " << opened.status.where();
    SCOPED_TRACE("damage " + file.log_recovery().damage + ", half written " +
                 std::to_string(file.log_recovery().half_written) + ", applied " +
                 std::to_string(file.log_recovery().applied) + ", refused " +
                 std::to_string(opened.refused) + ", in change " + std::to_string(in_change));
    // A change killed while it was being written, whose record the damage took: the
    // open names it, and what it wrote may be half there (its notes blocks, say, which
    // the notes file's free list does not count yet). The files start again from empty.
    if (file.log_recovery().half_written > 0) {
      EXPECT_TRUE(opened.refused);
      // Or one an earlier writer was killed in, whose recovery this writer had not
      // finished when it was killed in turn; or any the log held, when this writer was
      // killed inside its own open, whose replay marks them all as being written.
      EXPECT_TRUE(in_change || pending.kind != PendingChange::kNone || !opened_files)
          << "only a change being written may be named half written";
      ++named_half_written;
      ASSERT_TRUE(file.close().ok());
      create_empty(path);
      model.clear();
      pending = PendingChange{};
      continue;
    }
    // No acknowledged change is lost, whatever the damage.
    model = expect_model_or_pending(file, model, pending);
    if (::testing::Test::HasFailure()) return;
    if (round % 20 == 0) expect_file_holds(file, model);
    pending = PendingChange{};
    ASSERT_TRUE(file.close().ok());
  }
  KeyedFile file(item_declaration(path));
  ASSERT_TRUE(open_recovering(file).ok());
  model = expect_model_or_pending(file, model, pending);
  expect_file_holds(file, model);
  EXPECT_GT(killed_mid_change, round / 10) << "kills should often fall inside a change";
  std::printf(
      "%d rounds, %d killed inside a change, %d refused for a damaged log, %d named half "
      "written, %zu records\n",
      round, killed_mid_change, refused, named_half_written, model.size());
}

// Lets a batch or import writer run to a random moment, then kills it and hands every
// message it sent to `take`: now and then while it recovers, mostly somewhere in its
// changes (up to `spread_us` after its first message), and now and then just after its
// commit is acknowledged (`committed`, which `take` sets), in the close or later.
void kill_at_a_random_moment(pid_t child, int from_child, std::mt19937_64& rng,
                             unsigned spread_us, const std::function<void(const Message&)>& take,
                             const bool& committed) {
  auto read_one = [&](int timeout_ms) {
    pollfd p{from_child, POLLIN, 0};
    ASSERT_GT(::poll(&p, 1, timeout_ms), 0);
    Message m{};
    ASSERT_EQ(::read(from_child, &m, sizeof m), static_cast<ssize_t>(sizeof m));
    take(m);
  };
  const unsigned when = static_cast<unsigned>(rng() % 6);
  if (when != 0) read_one(5000);
  if (when == 1) {
    while (!committed && !::testing::Test::HasFatalFailure()) read_one(60000);
    ::usleep(static_cast<useconds_t>(rng() % 3000));
  } else if (when != 0) {
    ::usleep(static_cast<useconds_t>(rng() % spread_us));
  }
  ::kill(child, SIGKILL);
  for (;;) {
    Message m{};
    if (::read(from_child, &m, sizeof m) != static_cast<ssize_t>(sizeof m)) break;
    take(m);
  }
  ::close(from_child);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status))
      << "the writer stopped by itself: exit " << (WIFEXITED(status) ? WEXITSTATUS(status) : -1);
}

// A batch killed at a random moment (in its changes, its commit, the close after it, or
// the recovery before it), then its log damaged: the next open finds every change of
// the batch or none, and all of them once the commit was acknowledged; or, when the
// batch had overwritten records and the log cannot take them back, it refuses naming
// the log, and the mending open says the overwritten records stay.
TEST(CrashTest, KilledBatchIsWholeOrNotThere) {
  TempDir dir(fast_temp_base());
  const std::string path = dir.file("INV.DAT");
  create_empty(path);
  std::mt19937_64 rng(54321);
  Model model;
  std::int16_t next_number = 1;
  const int rounds = long_tests() ? 2000 : 60;
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::seconds(long_tests() ? 600 : 10);
  int kept = 0;
  int taken_back = 0;
  int kept_in_part = 0;
  int refused = 0;
  int overwrites_kept = 0;
  int round = 0;
  for (; round < rounds && std::chrono::steady_clock::now() < deadline; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    int from_child = -1;
    const std::uint64_t seed = rng();
    const pid_t child =
        start_writer(&from_child, [&](int fd) { batch_writer(path, fd, seed, next_number); });
    ASSERT_GE(child, 0);
    Model after = model;
    bool committed = false;
    auto take = [&](const Message& m) {
      if (m.kind == Message::kCommitted) committed = true;
      if (m.kind != Message::kDone) return;
      if (m.change == PendingChange::kDelete)
        after.erase(m.record);
      else
        after[m.record] = item_from(m.item, m.seed);
      if (m.change == PendingChange::kAdd)
        next_number = std::max<std::int16_t>(next_number, static_cast<std::int16_t>(m.item + 1));
    };
    kill_at_a_random_moment(child, from_child, rng, 60000, take, committed);
    if (::testing::Test::HasFatalFailure()) return;

    const std::string damage = damage_log(dir.file("INV.LOG"), static_cast<unsigned>(round));
    SCOPED_TRACE(damage);
    OpenedAfterDamage opened = open_after_damage(path);
    if (opened.refused) ++refused;
    KeyedFile& file = opened.file();
    ASSERT_TRUE(opened.status.ok()) << opened.status.code() << " " << opened.status.where();
    SCOPED_TRACE("damage " + file.log_recovery().damage + ", refused " +
                 std::to_string(opened.refused) + ", taken back " +
                 std::to_string(file.batch_taken_back()));
    if (file.log_recovery().batch_overwrites_kept) {
      // The program refused and said why; what the batch overwrote stays, so the files
      // hold neither state and start again from empty.
      EXPECT_TRUE(opened.refused);
      EXPECT_FALSE(committed);
      ++overwrites_kept;
      ASSERT_TRUE(file.close().ok());
      create_empty(path);
      model.clear();
      continue;
    }
    std::string why_after;
    std::string why_before;
    if (holds_exactly(file, after, &why_after)) {
      if (after != model) ++kept;
      model = after;
    } else {
      ASSERT_FALSE(committed) << "a committed batch was lost: " << why_after;
      if (!holds_exactly(file, model, &why_before)) ++kept_in_part;
      ASSERT_TRUE(holds_exactly(file, model, &why_before))
          << "neither before nor after the batch:\n"
          << why_before << "\n"
          << why_after;
      ++taken_back;
    }
    ASSERT_TRUE(file.close().ok());
  }
  EXPECT_GT(kept, 0);
  EXPECT_GT(taken_back + overwrites_kept, round / 5);
  EXPECT_GT(overwrites_kept, 0);
  EXPECT_EQ(kept_in_part, 0);
  std::printf(
      "%d rounds, %d batches kept, %d taken back, %d kept in part, %d refused for a damaged "
      "log (%d of them keeping what the batch overwrote), %zu records\n",
      round, kept, taken_back, kept_in_part, refused, overwrites_kept, model.size());
}

// An import killed at a random moment (in the single adds before it, its batch of adds,
// its commit, or after), then its log damaged: the open finds the batch whole or not at
// all, never part of it, and every change acknowledged before it; or it refuses, naming
// the log, and the mending open then finds the same.
TEST(CrashTest, KilledImportWithDamagedLogIsWholeOrNotThere) {
  TempDir dir(fast_temp_base());
  const std::string path = dir.file("INV.DAT");
  create_empty(path);
  std::mt19937_64 rng(67890);
  Model model;
  std::int16_t next_number = 1;
  const int rounds = long_tests() ? 2000 : 90;
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::seconds(long_tests() ? 600 : 10);
  int kept = 0;
  int taken_back = 0;
  int kept_in_part = 0;
  int refused = 0;
  int started_again = 0;
  int round = 0;
  for (; round < rounds && std::chrono::steady_clock::now() < deadline; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    // Item numbers are 16-bit: start again before they run out.
    if (model.size() > 12000) {
      create_empty(path);
      model.clear();
      next_number = 1;
    }
    int from_child = -1;
    const std::uint64_t seed = rng();
    const pid_t child =
        start_writer(&from_child, [&](int fd) { import_writer(path, fd, seed, next_number); });
    ASSERT_GE(child, 0);
    Model after;  // the batch's adds, once it has begun
    bool in_batch = false;
    bool committed = false;
    PendingChange pending;  // a single add told but not acknowledged
    auto take = [&](const Message& m) {
      if (m.kind == Message::kBatchBegins) {
        in_batch = true;
        after = model;
      }
      if (m.kind == Message::kCommitted) committed = true;
      if (m.kind == Message::kIntent && !in_batch)
        pending = PendingChange{PendingChange::kAdd, 0, item_from(m.item, m.seed)};
      if (m.kind != Message::kDone) return;
      (in_batch ? after : model)[m.record] = item_from(m.item, m.seed);
      if (!in_batch) pending = PendingChange{};
      next_number = std::max<std::int16_t>(next_number, static_cast<std::int16_t>(m.item + 1));
    };
    kill_at_a_random_moment(child, from_child, rng, 40000, take, committed);
    if (::testing::Test::HasFatalFailure()) return;

    const std::string damage = damage_log(dir.file("INV.LOG"), static_cast<unsigned>(round));
    SCOPED_TRACE(damage);
    OpenedAfterDamage opened = open_after_damage(path);
    if (opened.refused) ++refused;
    KeyedFile& file = opened.file();
    ASSERT_TRUE(opened.status.ok()) << opened.status.code() << " " << opened.status.where();
    SCOPED_TRACE("damage " + file.log_recovery().damage + ", half written " +
                 std::to_string(file.log_recovery().half_written) + ", refused " +
                 std::to_string(opened.refused) + ", in batch " + std::to_string(in_batch));
    if (!in_batch) {
      // Killed in a single add, whose record the damage took: the open names it, and the
      // files start again from empty (as in the test of single changes).
      if (file.log_recovery().half_written > 0) {
        EXPECT_TRUE(opened.refused);
        EXPECT_NE(pending.kind, PendingChange::kNone);
        ++started_again;
        ASSERT_TRUE(file.close().ok());
        create_empty(path);
        model.clear();
        continue;
      }
      model = expect_model_or_pending(file, model, pending);
      if (::testing::Test::HasFailure()) return;
      ASSERT_TRUE(file.close().ok());
      continue;
    }
    EXPECT_EQ(file.log_recovery().half_written, 0u) << "a batch of adds is never half written";
    std::string why_after;
    std::string why_before;
    if (holds_exactly(file, after, &why_after)) {
      if (after != model) ++kept;
      model = after;
    } else {
      ASSERT_FALSE(committed) << "a committed import was lost: " << why_after;
      if (!holds_exactly(file, model, &why_before)) {
        ++kept_in_part;
        ADD_FAILURE() << "neither before nor after the import:\n"
                      << why_before << "\n"
                      << why_after;
        return;
      }
      ++taken_back;
    }
    ASSERT_TRUE(file.close().ok());
  }
  EXPECT_GT(kept, 0);
  EXPECT_GT(taken_back, round / 5);
  EXPECT_GT(refused, 0);
  EXPECT_EQ(kept_in_part, 0);
  std::printf(
      "%d rounds, %d imports kept whole, %d taken back, %d kept in part, %d refused for a "
      "damaged log, %d started again after a half-written add, %zu records\n",
      round, kept, taken_back, kept_in_part, refused, started_again, model.size());
}

}  // namespace
}  // namespace zentory::files::testing
