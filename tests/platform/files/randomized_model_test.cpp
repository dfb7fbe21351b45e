// Random adds, puts, deletes, gets, reads in key order, closes, reopens and rebuilds,
// mirrored in a std::map; after every step the file's own check (tree invariants, keys
// against the data file, free lists) and a reader that stays positioned across changes.
// ZENTORY_LONG_TESTS=1 runs many more steps.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "data/error_codes.h"
#include "platform/files/keyed_file.h"
#include "sim_fixture.h"

namespace zentory::files::testing {
namespace {

// Unset, empty or starting with '0' keeps the normal count; anything else multiplies it by 25, so
// 1500 steps become 37500.
int steps_for(int normal) {
  const char* long_tests = std::getenv("ZENTORY_LONG_TESTS");
  return long_tests != nullptr && *long_tests != '\0' && *long_tests != '0' ? normal * 25 : normal;
}

struct Variant {
  const char* name;
  bool long_keys;
  int steps;
  // Not a hard limit: reaching it only flips the mix from growing to shrinking, and the mix flips
  // back once fewer than 3 records are left.
  int grow_to;                // the record count the mix tends towards, before it shrinks again
  std::uint32_t cache_pages;  // small: pages leave the cache and come back
  std::uint64_t checkpoint_bytes;  // small: checkpoints inside the run
};

class RandomizedModel : public SimFileTest, public ::testing::WithParamInterface<Variant> {
 protected:
  void SetUp() override {
    long_keys_ = GetParam().long_keys;
    FileOptions options;
    options.file_system = &fs_;
    options.cache_pages = GetParam().cache_pages;
    options.checkpoint_bytes = GetParam().checkpoint_bytes;
    file_ = std::make_unique<KeyedFile>(
        long_keys_ ? long_key_declaration(kData) : item_declaration(kData), options);
    ASSERT_TRUE(file_->create().ok());
  }

  // Has to match the number of keys in the declaration chosen in SetUp, since key indexes are
  // drawn at random below it.
  std::size_t key_count() const { return long_keys_ ? 2 : 4; }

  // Needs a model that is not empty, because the remainder by its size would otherwise divide by
  // zero.
  std::int32_t random_record() {
    auto it = model_.begin();
    std::advance(it, static_cast<long>(rng_() % model_.size()));
    return it->first;
  }

  // The item number stays 0 here and the caller sets it. With long keys the other fields are
  // blanked and the name grows by 0 to 149 copies of one letter, so key lengths vary widely.
  Item fresh_item() {
    Item item = random_item(rng_, 0);
    if (long_keys_) {
      item.place.clear();
      item.code = 0;
      item.note.clear();
      item.memo.clear();
      item.name += std::string(rng_() % 150, static_cast<char>('a' + rng_() % 3));
    }
    return item;
  }

  bool number_taken(std::int16_t n) const {
    return std::any_of(model_.begin(), model_.end(),
                       [n](const auto& kv) { return kv.second.item == n; });
  }

  void step_add() {
    Item item = fresh_item();
    // Now and then an item number that exists: refused with 40, nothing changes.
    const bool repeat = !model_.empty() && rng_() % 8 == 0;
    // The repeated number may itself be 0, when the record picked has a blank one. That is no
    // duplicate, so the refusal below is expected only for a number other than 0.
    item.item = repeat ? model_[random_record()].item : static_cast<std::int16_t>(next_number_++);
    if (rng_() % 20 == 0 && !number_taken(0)) item.item = 0;  // blank: not in the item key
    store_item(*file_, item);
    const Status s = file_->add();
    if (repeat && item.item != 0) {
      EXPECT_EQ(s.code(), data::kCreatesDuplicateKey);
      return;
    }
    ASSERT_TRUE(s.ok()) << s.code() << " " << s.where();
    // A new record may take the place of a deleted one, but never that of a record still in the
    // model.
    ASSERT_EQ(model_.count(file_->pointer()), 0u);
    model_[file_->pointer()] = item;
  }

  void step_put() {
    const std::int32_t n = random_record();
    ASSERT_TRUE(file_->get(n).ok());
    ASSERT_EQ(load_item(*file_), model_[n]);
    Item item = fresh_item();
    item.item = model_[n].item;
    // An unchanged name one time in three covers a put that leaves that key's value as it was.
    if (rng_() % 3 == 0) item.name = model_[n].name;
    // Two records are needed, or the search below for another one would never end.
    const bool repeat = model_.size() > 1 && rng_() % 8 == 0;
    if (repeat) {
      std::int32_t other = random_record();
      while (other == n) other = random_record();
      item.item = model_[other].item;
    }
    store_item(*file_, item);
    const Status s = file_->put();
    // Putting back the record's own number is no duplicate. Two records can both be blank, so
    // equal numbers of 0 must go through as well.
    if (repeat && item.item != model_[n].item && item.item != 0) {
      EXPECT_EQ(s.code(), data::kCreatesDuplicateKey);
      return;
    }
    ASSERT_TRUE(s.ok()) << s.code() << " " << s.where();
    model_[n] = item;
  }

  void step_delete() {
    const std::int32_t n = random_record();
    ASSERT_TRUE(file_->get(n).ok());
    ASSERT_TRUE(file_->remove().ok());
    model_.erase(n);
    // Removing leaves no current record, so a second remove has nothing to act on.
    EXPECT_EQ(file_->remove().code(), data::kRecordNotAvailable);
  }

  void step_get() {
    // Reaches past both ends of the live numbers: with 10 records the draw is -1 to 21, so it
    // takes in -1, 0 and numbers that may be deleted or were never used.
    const std::int32_t n = static_cast<std::int32_t>(rng_() % (model_.size() * 2 + 3)) - 1;
    const Status s = file_->get(n);
    if (model_.count(n) != 0) {
      ASSERT_TRUE(s.ok());
      EXPECT_EQ(load_item(*file_), model_[n]);
    } else {
      EXPECT_EQ(s.code(), data::kRecordNotFound);
    }
  }

  // A short walk from a random place, in both directions.
  void step_walk() {
    const std::size_t key = rng_() % key_count();
    const auto expected = expected_entries(model_, key, long_keys_);
    // Blank values are left out of a key, so this can be empty although the model holds records.
    if (expected.empty()) {
      ASSERT_TRUE(file_->set(key).ok());
      EXPECT_TRUE(file_->eof());
      return;
    }
    std::size_t at = rng_() % expected.size();
    store_item(*file_, model_[expected[at].second]);
    ASSERT_TRUE(file_->set_at_pointer(key, expected[at].second).ok());
    // After set_at_pointer the first read, in either direction, returns the entry positioned on.
    // Only later reads move by one.
    bool first = true;
    for (int i = 0; i < 12; ++i) {
      const bool forward = rng_() % 2 == 0;
      if (!first) {
        // A read past the end fails and must leave the position alone. With 5 entries and at = 4,
        // next() fails, at stays 4, and a later previous() has to give entry 3.
        if (forward && at + 1 >= expected.size()) {
          EXPECT_TRUE(file_->eof());
          EXPECT_EQ(file_->next().code(), data::kRecordNotAvailable);
          continue;
        }
        if (!forward && at == 0) {
          EXPECT_TRUE(file_->bof());
          EXPECT_EQ(file_->previous().code(), data::kRecordNotAvailable);
          continue;
        }
        at = forward ? at + 1 : at - 1;
      }
      first = false;
      const Status s = forward ? file_->next() : file_->previous();
      ASSERT_TRUE(s.ok()) << s.code();
      EXPECT_EQ(file_->pointer(), expected[at].second);
    }
  }

  // The reader: a position taken before some changes and read from after them.
  void reader_take() {
    reader_key_ = rng_() % key_count();
    const auto expected = expected_entries(model_, reader_key_, long_keys_);
    if (expected.empty()) return;
    const std::size_t at = rng_() % expected.size();
    store_item(*file_, model_[expected[at].second]);
    ASSERT_TRUE(file_->set_at_pointer(reader_key_, expected[at].second).ok());
    // This read returns the entry itself, so the reader now stands on it and the next read must
    // move off it.
    ASSERT_TRUE(file_->next().ok());
    reader_on_ = expected[at];
    reader_active_ = true;
  }

  // Checks one read and then drops the reader. The expected neighbour is worked out from the saved
  // entry, which may be gone by now: on C among A, C, E, if C is deleted and B and D are added,
  // next must give D and previous B.
  void reader_check() {
    if (!reader_active_) return;
    reader_active_ = false;
    const auto expected = expected_entries(model_, reader_key_, long_keys_);
    const bool forward = rng_() % 2 == 0;
    // After the entry read: the first entry beyond it (or before it), whatever changed.
    std::int32_t want = 0;
    if (forward) {
      auto it = std::upper_bound(expected.begin(), expected.end(), reader_on_, entry_before);
      if (it != expected.end()) want = it->second;
    } else {
      auto it = std::lower_bound(expected.begin(), expected.end(), reader_on_, entry_before);
      if (it != expected.begin()) want = std::prev(it)->second;
    }
    const Status s = forward ? file_->next() : file_->previous();
    if (want == 0) {
      EXPECT_EQ(s.code(), data::kRecordNotAvailable);
    } else {
      ASSERT_TRUE(s.ok()) << s.code() << " key " << reader_key_ + 1 << " on record "
                          << reader_on_.second << (forward ? " next" : " previous") << " wants "
                          << want;
      EXPECT_EQ(file_->pointer(), want);
    }
  }

  void reopen(bool rebuild) {
    ASSERT_TRUE(file_->close().ok());
    // The name key's header (page 0 of .K02): the tree height at offset 48.
    const auto header = fs_.bytes("INV.K02");
    // Two bytes, low one first: 03 00 is height 3. The maximum is kept because the tree can shrink
    // again before the next reopen.
    highest_tree_ = std::max<std::uint32_t>(highest_tree_, header[48] | (header[49] << 8));
    if (rebuild) {
      // The steps carry on without an open() after this, so build() has to leave the file open.
      ASSERT_TRUE(file_->build().ok());
    } else {
      ASSERT_TRUE(file_->open().ok());
    }
  }

  void check_invariants(int step) {
    std::vector<std::string> problems;
    const Status s = file_->check(&problems);
    ASSERT_TRUE(s.ok()) << "after step " << step << ": " << s.code() << " " << s.where()
                        << (problems.empty() ? "" : problems.front());
    ASSERT_EQ(file_->records(), static_cast<std::int32_t>(model_.size()));
  }

  bool long_keys_ = false;
  int next_number_ = 1;
  std::size_t reader_key_ = 0;
  // A copy of the key value and record number, so that it can still be compared after the record
  // is changed or deleted.
  ExpectedEntry reader_on_;
  bool reader_active_ = false;
  std::uint32_t highest_tree_ = 0;
};

TEST_P(RandomizedModel, EveryStepAgreesWithTheMap) {
  const Variant& v = GetParam();
  const int steps = steps_for(v.steps);
  bool growing = true;
  for (int step = 0; step < steps; ++step) {
    SCOPED_TRACE("step " + std::to_string(step));
    // Two thresholds far apart make the file swing between nearly empty and grow_to, so trees are
    // both built up and taken down.
    if (model_.size() >= static_cast<std::size_t>(v.grow_to)) growing = false;
    if (model_.size() < 3) growing = true;
    // Out of 100 rolls, growing gives 44 adds against 15 deletes, shrinking 14 adds against 40
    // deletes. An empty model turns every roll from 6 up into an add, which keeps the other steps
    // from drawing a record out of nothing.
    const unsigned roll = rng_() % 100;
    if (roll < 5) {
      reader_take();
    } else if (roll < 6) {
      reopen(rng_() % 2 == 0);
      reader_active_ = false;
    } else if (model_.empty() || roll < (growing ? 50u : 20u)) {
      step_add();
    } else if (roll < (growing ? 70u : 45u)) {
      step_put();
    } else if (roll < 85) {
      step_delete();
    } else if (roll < 92) {
      step_get();
    } else {
      step_walk();
    }
    // A failed ASSERT inside a step only returns from that step, so the loop has to look for it
    // and stop.
    if (::testing::Test::HasFatalFailure()) return;
    check_invariants(step);
    if (::testing::Test::HasFatalFailure()) return;
    // Adds, puts, deletes and gets must not disturb the reader's position, nor may the check just
    // made.
    if (roll >= 6 && roll < 92) {
      reader_check();  // the walks set positions of their own
    } else if (roll >= 92) {
      reader_active_ = false;
    }
    if (step % 250 == 0) {
      expect_file_holds(*file_, model_);
      reader_active_ = false;
    }
  }
  expect_file_holds(*file_, model_);
  // Heights are sampled only in reopen, so this also takes in the final tree before the
  // expectation below.
  reopen(false);
  expect_file_holds(*file_, model_);
  EXPECT_GE(highest_tree_, v.long_keys ? 3u : 2u) << "the mix should have grown the trees";
}

// The last two variants share keys, steps and size; small_cache differs in having 8 pages and a
// checkpoint limit of 8192 bytes, which brings page eviction and checkpoints into the same mix.
INSTANTIATE_TEST_SUITE_P(Variants, RandomizedModel,
                         ::testing::Values(Variant{"items", false, 1500, 400, 4096, 4u << 20},
                                           Variant{"long_keys", true, 1500, 250, 4096, 4u << 20},
                                           Variant{"small_cache", true, 1500, 250, 8, 8192}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zentory::files::testing
