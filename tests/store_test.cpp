#include "engine/store/store.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <unistd.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <random>

#include "engine/core/log.h"
#include "engine/store/sqlite.h"
#include "engine/scene/value.h"
#include "tests/sqlite_check.h"
#include "tests/support.h"

namespace pf {
namespace {

namespace fs = std::filesystem;

// What a counting back end saw and holds; the test keeps it, the Store owns the back end.
struct FakeDisk {
  // Stands for what is on disk. A test seeds it before making the store, because loading happens
  // during construction, and reads it back after a flush.
  std::map<std::string, StoreValue> data;
  int loads = 0;
  int writes = 0;  // calls, failed ones included
  // Refuses writes until the test resets it, whereas fail_next runs out by itself.
  bool fail = false;
  int fail_next = 0;  // the next this many writes fail
  std::vector<std::vector<std::string>> batches;  // keys of each successful write
  // The clear_first flag of each successful write, in step with batches: clears[i] belongs to
  // batches[i].
  std::vector<bool> clears;
};

class FakeBackend : public StoreBackend {
 public:
  explicit FakeBackend(FakeDisk* d) : d_(d) {}
  StoreLoad load(std::vector<StoreEntry>& out) override {
    ++d_->loads;
    for (const auto& [k, v] : d_->data) out.push_back({k, v});
    return {};
  }
  bool write(bool clear_first, const std::vector<const StoreEntry*>& changes,
             const std::vector<std::string>& removed, std::string& problem) override {
    ++d_->writes;
    if (d_->fail || d_->fail_next > 0) {
      --d_->fail_next;
      problem = "disk full";
      return false;
    }
    if (clear_first) d_->data.clear();
    for (const auto& k : removed) d_->data.erase(k);
    std::vector<std::string> keys;
    for (const StoreEntry* e : changes) {
      d_->data[e->key] = e->value;
      keys.push_back(e->key);
    }
    d_->batches.push_back(keys);
    d_->clears.push_back(clear_first);
    return true;
  }
  std::string where() const override { return "fake disk"; }

 private:
  FakeDisk* d_;
};

// Declare the FakeDisk before the store made here: locals are destroyed in reverse order, and the
// store may still write to the disk while it is being destroyed.
std::unique_ptr<Store> fake_store(FakeDisk& d) {
  return std::make_unique<Store>(std::make_unique<FakeBackend>(&d));
}

StoreValue iv(int32_t i) { return StoreValue::of_int(i); }
StoreValue fv(float f) { return StoreValue::of_float(f); }
StoreValue sv(const std::string& s) { return StoreValue::of_string(s); }

// Goes through the public setter that matches the value's type, so a table of mixed values can be
// stored in a loop by the same path as ordinary calls.
void put(Store& st, const std::string& key, const StoreValue& v) {
  switch (v.type) {
    case StoreType::Int: st.set_int(key, v.i); break;
    case StoreType::Float: st.set_float(key, v.f); break;
    case StoreType::String: st.set_string(key, v.s); break;
  }
}

// Compares floats by representation, since == takes 0.0 and -0.0 for equal and a NaN for different
// from itself. memcpy is the defined way to read the bits; a pointer cast would break the aliasing
// rules.
uint32_t bits(float f) {
  uint32_t u;
  std::memcpy(&u, &f, sizeof u);
  return u;
}

struct TempDir : test::TempDir {
  TempDir() : test::TempDir("pinfall_store_test") {}
};

using test::read_file;

void write_bytes(const std::string& p, const std::string& bytes) {
  std::ofstream(p, std::ios::binary) << bytes;
}

// Returns void because ASSERT_* leaves the function with a bare return. A failed assertion
// therefore ends this helper and not the calling test, which goes on with whatever file is there.
void run_sql(const std::string& path, const char* sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  char* err = nullptr;
  EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &err), SQLITE_OK) << (err ? err : "");
  sqlite3_free(err);
  sqlite3_close(db);
}

// Counts lines, not occurrences: the comparison adds 0 or 1, so a line holding the part twice
// still counts once.
size_t count_containing(const std::vector<std::string>& lines, const std::string& part) {
  size_t n = 0;
  for (const auto& l : lines) n += l.find(part) != std::string::npos;
  return n;
}

// What a dump of the file at `path` holds, read by a plain connection (no run lock, no checks).
std::map<std::string, StoreValue> file_values(const std::string& path) {
  std::map<std::string, StoreValue> out;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* q = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT key, type, ival, sval FROM kv", -1, &q, nullptr) == SQLITE_OK) {
      while (sqlite3_step(q) == SQLITE_ROW) {
        const std::string key = reinterpret_cast<const char*>(sqlite3_column_text(q, 0));
        const int type = sqlite3_column_int(q, 1);
        if (type == 0) out[key] = iv(int32_t(sqlite3_column_int64(q, 2)));
        if (type == 1) {
          const uint32_t b = uint32_t(sqlite3_column_int64(q, 2));
          float f;
          std::memcpy(&f, &b, sizeof f);
          out[key] = fv(f);
        }
        if (type == 2) out[key] = sv(reinterpret_cast<const char*>(sqlite3_column_text(q, 3)));
      }
    }
    sqlite3_finalize(q);
  }
  sqlite3_close(db);
  return out;
}

// The log outlives a single test, so lines left by an earlier one are dropped first. Without that,
// checks for an exact number of warnings would depend on the order of the tests.
class StoreTest : public ::testing::Test {
 protected:
  void SetUp() override { take_log(); }
};

// ---- values in memory ----

struct TypedCase {
  const char* name;
  StoreValue value;
};

// The binary string gives its length, 4, explicitly: built from the literal alone it would stop at
// the NUL and hold just "a".
const TypedCase kTypedCases[] = {
    {"int", iv(42)},
    {"int_zero", iv(0)},
    {"int_min", iv(INT32_MIN)},
    {"int_max", iv(INT32_MAX)},
    {"float", fv(-5.25f)},
    {"float_zero", fv(0.0f)},
    {"float_tiny", fv(std::numeric_limits<float>::denorm_min())},
    {"string", sv("hello")},
    {"string_empty", sv("")},
    {"string_binary", sv(std::string("a\0b\xff", 4))},
};

TEST_F(StoreTest, TypedValuesReadBackAndOtherTypesReadEmpty) {
  for (const auto& c : kTypedCases) {
    SCOPED_TRACE(c.name);
    Store st;
    put(st, c.name, c.value);
    const StoreValue& v = c.value;
    // All three getters are asked for each value, and the two of another type must give their
    // empty result. The int 42 reads as 42, 0.0f and "", with no conversion between types.
    EXPECT_EQ(st.get_int(c.name), v.type == StoreType::Int ? v.i : 0);
    EXPECT_EQ(bits(st.get_float(c.name)), bits(v.type == StoreType::Float ? v.f : 0.0f));
    EXPECT_EQ(st.get_string(c.name), v.type == StoreType::String ? v.s : std::string());
    ASSERT_EQ(st.entries().size(), 1u);
    EXPECT_EQ(st.entries()[0].value, v);
  }
}

TEST_F(StoreTest, MissingKeysReadEmptyAndKeysAreCaseSensitive) {
  Store st;
  st.set_int("Lives", 3);
  EXPECT_EQ(st.get_int("lives"), 0);
  EXPECT_EQ(st.get_float("nothing"), 0.0f);
  const std::string& a = st.get_string("nothing");
  const std::string& b = st.get_string("Lives");  // held as int
  EXPECT_EQ(a, "");
  // The same address for a missing key and for a key of another type: get_string returns a
  // reference, and both cases refer to one shared empty string, not to something stored in the
  // entries.
  EXPECT_EQ(&a, &b);
  EXPECT_EQ(st.get_int("Lives"), 3);
  EXPECT_EQ(st.entries().size(), 1u);  // reads add nothing
}

TEST_F(StoreTest, WritingAnotherTypeTakesTheNewType) {
  FakeDisk d;
  auto st = fake_store(d);
  st->set_int("a", 3);
  st->set_string("a", "x");
  EXPECT_EQ(st->get_int("a"), 0);
  EXPECT_EQ(st->get_string("a"), "x");
  st->set_float("a", 2.5f);
  EXPECT_EQ(st->get_string("a"), "");
  EXPECT_EQ(st->get_float("a"), 2.5f);
  ASSERT_TRUE(st->flush());
  EXPECT_EQ(d.data.at("a"), fv(2.5f));
  // Same number, other type: a change the back end must see.
  st->set_int("b", 1);
  ASSERT_TRUE(st->flush());
  st->set_float("b", 1.0f);
  ASSERT_TRUE(st->flush());
  EXPECT_EQ(d.data.at("b"), fv(1.0f));
  // One write for the three sets of a, which were flushed together, one for b as an int and one
  // for b as a float.
  EXPECT_EQ(d.writes, 3);
}

TEST_F(StoreTest, WritesAreVisibleAtOnceAndPendingUntilFlushed) {
  FakeDisk d;
  auto st = fake_store(d);
  EXPECT_FALSE(st->has_pending());
  st->set_string("name", "ada");
  EXPECT_EQ(st->get_string("name"), "ada");
  EXPECT_TRUE(st->has_pending());
  // A set changes memory alone; the back end hears nothing before flush().
  EXPECT_EQ(d.writes, 0);
  ASSERT_TRUE(st->flush());
  EXPECT_FALSE(st->has_pending());
  EXPECT_EQ(d.data.at("name"), sv("ada"));
}

TEST_F(StoreTest, ClearRemovesEverythingInOneWrite) {
  FakeDisk d;
  // Seeded before the store is made, so the clear below also has to remove a key that came from
  // the back end and not from a setter.
  d.data["old"] = iv(1);
  auto st = fake_store(d);
  st->set_int("a", 1);
  st->set_int("b", 2);
  ASSERT_TRUE(st->flush());
  st->clear();
  EXPECT_EQ(st->get_int("a"), 0);
  EXPECT_EQ(st->get_int("old"), 0);
  EXPECT_TRUE(st->entries().empty());
  EXPECT_EQ(st->dump_json(), "{}");
  EXPECT_TRUE(st->has_pending());
  st->set_int("c", 3);
  st->set_int("a", 1);  // same as before the clear, still written
  ASSERT_TRUE(st->flush());
  // The first flush was write one; the clear and the two sets after it travel together as write
  // two. Were the clear a call of its own, it could succeed and the sets fail, leaving the back
  // end empty.
  ASSERT_EQ(d.writes, 2);
  EXPECT_TRUE(d.clears.back());
  EXPECT_EQ(d.batches.back().size(), 2u);
  EXPECT_EQ(d.data, (std::map<std::string, StoreValue>{{"a", iv(1)}, {"c", iv(3)}}));

  // A clear with nothing set after it still reaches the back end.
  st->clear();
  ASSERT_TRUE(st->flush());
  EXPECT_EQ(d.writes, 3);
  EXPECT_TRUE(d.data.empty());
}

// Keys the store did not hold take the room kept for them (a node and its key's bytes, made when
// the store or a scene opens): more new keys than that room, keys longer than a node's room, room
// made again, a clear between. Each must read back as set and reach the back end once.
TEST_F(StoreTest, NewKeysHoldTheirValuesWhereverTheirRoomCameFrom) {
  FakeDisk d;
  d.data["loaded"] = iv(7);
  auto st = fake_store(d);
  std::map<std::string, StoreValue> want{{"loaded", iv(7)}};
  const size_t lengths[] = {0, 1, 15, 16, 63, 64, 65, 300};
  auto set_round = [&](const std::string& tag, int n) {
    for (int i = 0; i < n; ++i) {
      std::string key = tag + std::to_string(i);
      key.resize(std::max(key.size(), lengths[size_t(i) % std::size(lengths)]), 'k');
      if (i % 3 == 0) key.resize(lengths[size_t(i) % std::size(lengths)]);  // "" and short ones too
      StoreValue v = i % 2 ? sv(std::string(size_t(i) * 5, 'v')) : iv(i);
      put(*st, key, v);
      want[key] = v;
    }
  };
  set_round("a", 40);  // past the room made when it opened
  st->keep_room();
  set_round("b", 20);
  ASSERT_TRUE(st->flush());
  EXPECT_EQ(d.data, want);
  EXPECT_EQ(st->entries().size(), want.size());
  for (const auto& [k, v] : want) {
    SCOPED_TRACE(k);
    EXPECT_EQ(st->get_int(k), v.type == StoreType::Int ? v.i : 0);
    EXPECT_EQ(st->get_string(k), v.type == StoreType::String ? v.s : std::string());
  }
  // Set again: the same keys, no second entry, only the changed one written.
  put(*st, "b1", iv(99));
  want["b1"] = iv(99);
  ASSERT_TRUE(st->flush());
  EXPECT_EQ(d.batches.back().size(), 1u);
  EXPECT_EQ(st->entries().size(), want.size());

  st->clear();
  want.clear();
  set_round("c", 20);
  st->keep_room();
  set_round("d", 3);
  ASSERT_TRUE(st->flush());
  EXPECT_EQ(d.data, want);
  EXPECT_EQ(st->entries().size(), want.size());
}

TEST_F(StoreTest, DumpJsonSortsKeysAndEscapes) {
  Store st;
  EXPECT_EQ(st.dump_json(), "{}");
  st.set_int("b", 3);
  // Floats are dumped with up to nine significant digits, enough to read the same float back: 0.1f
  // appears as 0.100000001, while -5.0f below needs no more than -5.
  st.set_float("a", 0.1f);
  st.set_string("c", std::string("q\"\\\n\t\x01") + "é");
  st.set_float("d", -5.0f);
  st.set_string("e\"", "");
  EXPECT_EQ(st.dump_json(),
            "{\"a\": {\"type\": \"float\", \"value\": 0.100000001}, "
            "\"b\": {\"type\": \"int\", \"value\": 3}, "
            "\"c\": {\"type\": \"string\", \"value\": \"q\\\"\\\\\\n\\t\\u0001é\"}, "
            "\"d\": {\"type\": \"float\", \"value\": -5}, "
            "\"e\\\"\": {\"type\": \"string\", \"value\": \"\"}}");
}

TEST_F(StoreTest, DumpIsJsonWhateverBytesKeysAndStringsHold) {
  // Each text goes in as a key and as a value; the dump must parse, and a value must read as
  // `store get string` prints it (bytes that are not UTF-8 become U+FFFD).
  const std::string kTexts[] = {
      std::string("\xff"),                      // never UTF-8
      std::string("ab\xc3"),                    // cut in the middle of a sequence
      std::string("\xc0\xaf"),                  // overlong
      std::string("\xed\xa0\x80"),              // a surrogate
      std::string("\xf4\x90\x80\x80"),          // past U+10FFFF
      std::string("\x80\x80 tail"),             // continuation bytes alone
      std::string("nul\0and\x7f", 8),          // NUL and DEL
      std::string("caf\xc3\xa9 \xf0\x9f\x8e\xb1"),  // valid UTF-8 stays as it is
  };
  for (const std::string& t : kTexts) {
    SCOPED_TRACE(::testing::PrintToString(t));
    Store st;
    st.set_string(t, t);
    st.set_string("plain", t);
    const std::string dump = st.dump_json();
    // The last argument turns exceptions off, so a bad dump gives a discarded value, and the
    // assertion below can print the text that failed.
    nlohmann::json j = nlohmann::json::parse(dump, nullptr, false);
    ASSERT_FALSE(j.is_discarded()) << dump;
    // Two members show that the odd text, used as a key, stayed separate from "plain" and did not
    // break the object apart.
    ASSERT_EQ(j.size(), 2u) << dump;
    // The expected value comes from json_quote(), so the dump must replace bad bytes exactly as
    // that function does, in the value and, two lines down, in the key.
    const nlohmann::json as_get = nlohmann::json::parse(json_quote(t));
    EXPECT_EQ(j["plain"]["value"], as_get);
    EXPECT_TRUE(j.contains(as_get.get<std::string>())) << dump;
  }
}

// ---- flush ----

TEST_F(StoreTest, FlushWritesOnlyWhatDiffersFromTheBackEnd) {
  FakeDisk d;
  d.data["loaded"] = iv(7);
  auto st = fake_store(d);
  // The load happened while the store was being made, before any getter ran.
  EXPECT_EQ(d.loads, 1);
  EXPECT_EQ(st->get_int("loaded"), 7);

  ASSERT_TRUE(st->flush());
  EXPECT_EQ(d.writes, 0) << "nothing changed";

  st->set_int("a", 1);
  st->set_float("score", 2.5f);
  st->set_float("score", 3.5f);
  ASSERT_TRUE(st->flush());
  ASSERT_EQ(d.writes, 1) << "one write per flush";
  // Two keys for three sets: score was set twice and travels once, with its last value, 3.5.
  EXPECT_EQ(d.batches[0].size(), 2u);
  EXPECT_FALSE(d.clears[0]);
  EXPECT_EQ(d.data.at("score"), fv(3.5f));

  ASSERT_TRUE(st->flush());
  EXPECT_EQ(d.writes, 1);

  // Set to what the back end already holds: no write.
  st->set_int("a", 1);
  st->set_int("loaded", 7);
  // Score goes from 3.5 to 9 and back. What counts is the difference from what the back end holds,
  // not that a setter was called, so the detour leaves nothing to write.
  st->set_float("score", 9.0f);
  st->set_float("score", 3.5f);
  ASSERT_TRUE(st->flush());
  EXPECT_EQ(d.writes, 1);
  EXPECT_FALSE(st->has_pending());

  st->set_int("a", 2);
  st->set_int("loaded", 7);
  ASSERT_TRUE(st->flush());
  ASSERT_EQ(d.writes, 2);
  // Setting loaded to the 7 it already had keeps it out of the batch, even though the flush had
  // something else to write.
  EXPECT_EQ(d.batches[1], std::vector<std::string>{"a"});

  // -0 and 0 are different values to keep.
  st->set_float("score", 0.0f);
  ASSERT_TRUE(st->flush());
  st->set_float("score", -0.0f);
  ASSERT_TRUE(st->flush());
  // Two writes before, one for 3.5 to 0.0 and one for 0.0 to -0.0. A comparison with == would take
  // the last two for equal and lose the sign.
  EXPECT_EQ(d.writes, 4);
  EXPECT_EQ(bits(d.data.at("score").f), bits(-0.0f));
  // A NaN is not written again and again.
  st->set_float("score", std::nanf(""));
  ASSERT_TRUE(st->flush());
  st->set_float("score", std::nanf(""));
  ASSERT_TRUE(st->flush());
  // The first NaN is the fifth write and the second adds none. Compared with ==, a NaN differs
  // from itself and would be written again at each flush.
  EXPECT_EQ(d.writes, 5);
}

TEST_F(StoreTest, DestroyingTheStoreSavesWhatIsPending) {
  FakeDisk d;
  {
    // The inner scope ends the store while d lives on, so the checks after it see what the
    // destructor wrote without any call to flush().
    auto st = fake_store(d);
    st->set_int("late", 5);
  }
  EXPECT_EQ(d.data.at("late"), iv(5));
  EXPECT_EQ(d.writes, 1);
}

TEST_F(StoreTest, FailingBackEndKeepsValuesWarnsOncePerSpellAndCatchesUp) {
  FakeDisk d;
  d.data["kept"] = sv("yes");
  auto st = fake_store(d);
  st->set_int("a", 1);
  ASSERT_TRUE(st->flush());

  d.fail = true;
  st->set_int("a", 2);
  st->set_string("b", "two");
  EXPECT_FALSE(st->flush());
  EXPECT_FALSE(st->flush());
  st->clear();
  st->set_int("c", 3);
  EXPECT_FALSE(st->flush());
  EXPECT_EQ(st->get_int("c"), 3);
  // The clear counts at once in memory, although the back end still holds a = 1 from the first
  // flush.
  EXPECT_EQ(st->get_int("a"), 0);
  EXPECT_TRUE(st->has_pending());
  auto log = take_log();
  // Three flushes failed, but a spell of failures gives one warning, at its start. The next line
  // comes when a save succeeds.
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0], "warning: progress store: could not save to fake disk: disk full; will retry");

  d.fail = false;
  ASSERT_TRUE(st->flush());
  // The clear made during the spell is not lost: kept and a, which the back end still had, are
  // gone, and so is b, which was set before the clear and never got there.
  EXPECT_EQ(d.data, (std::map<std::string, StoreValue>{{"c", iv(3)}}));
  EXPECT_TRUE(d.clears.back());
  log = take_log();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0], "progress store: saving works again");
  ASSERT_TRUE(st->flush());
  EXPECT_TRUE(take_log().empty());

  // A second spell warns again, and every value set during it arrives.
  d.fail = true;
  st->set_int("a", 10);
  EXPECT_FALSE(st->flush());
  st->set_string("b", "later");
  st->set_int("a", 11);
  EXPECT_FALSE(st->flush());
  EXPECT_EQ(count_containing(take_log(), "could not save"), 1u);
  d.fail = false;
  ASSERT_TRUE(st->flush());
  EXPECT_EQ(d.data, (std::map<std::string, StoreValue>{{"a", iv(11)}, {"b", sv("later")},
                                                       {"c", iv(3)}}));
  // The batch holds a and b. The back end already had c = 3, so it is not sent again, and a
  // arrives as 11, the later of its two values.
  EXPECT_EQ(d.batches.back().size(), 2u);
}

TEST_F(StoreTest, LastFlushOfARunTriesAgainWithinItsPatience) {
  struct Case {
    const char* name;
    int failures;  // -1: the back end never takes the changes
    bool saved;
  } cases[] = {{"first try", 0, true}, {"after three refusals", 3, true}, {"never", -1, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeDisk d;
    {
      auto st = fake_store(d);
      st->set_int("a", 1);
      st->set_string("level2", "on");
      d.fail = c.failures < 0;
      // For the case that never succeeds this is -1, which refuses nothing; the refusals come from
      // fail, set on the line above.
      d.fail_next = c.failures;
      // Room for the retries that succeed; a short wait where nothing ever will.
      EXPECT_EQ(st->flush_before_exit(c.saved ? 60000 : 50), c.saved);
      auto log = take_log();
      if (c.saved) {
        // One call for each refusal and one that succeeds: 0 refusals make 1 call, 3 make 4.
        EXPECT_EQ(d.writes, c.failures + 1);
        EXPECT_EQ(d.data, (std::map<std::string, StoreValue>{{"a", iv(1)}, {"level2", sv("on")}}));
        EXPECT_EQ(count_containing(log, "gave up"), 0u);
      } else {
        // How many tries fit into the short wait depends on timing, so just a lower bound is
        // checked.
        EXPECT_GT(d.writes, 1) << "it tried again";
        EXPECT_TRUE(d.data.empty());
        // The message counts changed keys, here a and level2. It must be the last line, as a
        // warning about the failed save may come before it.
        ASSERT_FALSE(log.empty());
        EXPECT_EQ(log.back(),
                  "warning: progress store: gave up saving to fake disk (disk full); 2 changed keys "
                  "of this run are lost");
      }
    }
  }
  // Nothing pending, or nowhere to save it: nothing to wait for.
  FakeDisk d;
  d.fail = true;
  // The back end would refuse any write, so true can come only from there being nothing to write.
  EXPECT_TRUE(fake_store(d)->flush_before_exit(60000));
  Store memory;
  memory.set_int("a", 1);
  EXPECT_TRUE(memory.flush_before_exit(60000));
}

TEST_F(StoreTest, MemoryStoreNeedsNoBackEnd) {
  auto st = open_store("");
  st->set_int("x", 1);
  EXPECT_TRUE(st->flush());
  // With no back end a flush still counts as done, so callers need no special case for a store
  // without a file.
  EXPECT_FALSE(st->has_pending());
  EXPECT_EQ(st->get_int("x"), 1);
  EXPECT_TRUE(take_log().empty());
}

TEST_F(StoreTest, KeysAndStringsPastTheLimitAreRefusedWhole) {
  // One limit serves keys and strings alike. The warning checked below gives it as 1048576 bytes,
  // so the refused texts are 1048577 bytes long, the smallest size that is too big.
  const std::string at_limit(Store::kMaxText, 'v'), past(Store::kMaxText + 1, 'v');
  const std::string long_key(Store::kMaxText + 1, 'k');
  struct Case {
    const char* name;
    // A plain function pointer, which a lambda converts to only if it captures nothing. The long
    // texts are therefore passed as arguments, and each case picks the one it needs.
    bool (*set)(Store& st, const std::string& at_limit, const std::string& past, const std::string& long_key);
    bool stored;
  } cases[] = {
      {"a string at the limit", [](Store& st, const std::string& a, const std::string&, const std::string&) {
         return st.set_string("s", a);
       }, true},
      {"a string one byte past it", [](Store& st, const std::string&, const std::string& p, const std::string&) {
         return st.set_string("s", p);
       }, false},
      {"a string under a long key", [](Store& st, const std::string&, const std::string&, const std::string& k) {
         return st.set_string(k, "on");
       }, false},
      {"an int under a long key", [](Store& st, const std::string&, const std::string&, const std::string& k) {
         return st.set_int(k, 1);
       }, false},
      {"a float under a long key", [](Store& st, const std::string&, const std::string&, const std::string& k) {
         return st.set_float(k, 1.0f);
       }, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string path = dir.file("progress.db");
    {
      auto st = open_store(path);
      st->set_string("s", "before");
      ASSERT_TRUE(st->flush());
      take_log();
      EXPECT_EQ(c.set(*st, at_limit, past, long_key), c.stored);
      auto log = take_log();
      EXPECT_EQ(count_containing(log, "warning: progress store: refused "), c.stored ? 0u : 1u);
      EXPECT_EQ(count_containing(log, "at most 1048576 bytes"), c.stored ? 0u : 1u);
      // A refused set leaves the earlier value alone; it neither cuts the new string short nor
      // removes the old one.
      EXPECT_EQ(st->get_string("s"), c.stored ? at_limit : "before");
      EXPECT_EQ(st->entries().size(), 1u) << "nothing stored half";
      EXPECT_TRUE(st->flush());
    }
    // The store above was destroyed at the end of its scope, so this one reads the file afresh and
    // shows that a refusal left nothing odd on disk either.
    auto st = open_store(path);
    EXPECT_EQ(st->get_string("s"), c.stored ? at_limit : "before");
    EXPECT_EQ(st->entries().size(), 1u);
    EXPECT_TRUE(take_log().empty());
  }
}

// ---- the SQLite file ----

TEST_F(StoreTest, FileKeepsEveryValueExactly) {
  TempDir dir;
  const std::string path = dir.file("deep/er/progress.db");  // folders are made as needed
  const std::vector<std::pair<std::string, StoreValue>> values = {
      {"i0", iv(0)},
      {"i1", iv(-1)},
      {"imin", iv(INT32_MIN)},
      {"imax", iv(INT32_MAX)},
      {"f1", fv(-5.0f)},
      {"f2", fv(0.1f)},
      {"f3", fv(2e6f)},
      {"f4", fv(-0.0f)},
      {"f5", fv(std::numeric_limits<float>::denorm_min())},
      {"f6", fv(std::numeric_limits<float>::infinity())},
      {"f7", fv(std::numeric_limits<float>::quiet_NaN())},
      {"f8", fv(3.4028235e38f)},
      {"s0", sv("")},
      {"s1", sv("héllo, \"world\"")},
      {"s2", sv(std::string("nul\0inside", 10))},
      {"s3", sv(std::string(10000, 'z'))},
      {"Key With Spaces", sv("ok")},
  };
  std::string dump;
  {
    auto st = open_store(path);
    for (const auto& [k, v] : values) put(*st, k, v);
    ASSERT_TRUE(st->flush());
    dump = st->dump_json();
  }
  {
    auto st = open_store(path);
    auto got = st->entries();
    ASSERT_EQ(got.size(), values.size());
    // Looked up by key, so the check does not depend on the order in which entries() returns what
    // the file held.
    std::map<std::string, StoreValue> by_key(values.begin(), values.end());
    for (const auto& e : got) {
      SCOPED_TRACE(e.key);
      ASSERT_TRUE(by_key.count(e.key));
      EXPECT_EQ(e.value, by_key[e.key]);
      if (e.value.type == StoreType::Float) {
        // The bits are compared as well, so that a lost sign of -0.0 or a changed NaN shows up
        // whatever the comparison of whole values makes of them.
        EXPECT_EQ(bits(e.value.f), bits(by_key[e.key].f));
      }
    }
    EXPECT_EQ(st->dump_json(), dump);
    // Changes of a later run land too: retyped, updated and cleared-then-set keys.
    st->set_string("i0", "now text");
    st->set_float("f2", 0.2f);
    ASSERT_TRUE(st->flush());
  }
  {
    auto st = open_store(path);
    EXPECT_EQ(st->get_string("i0"), "now text");
    EXPECT_EQ(st->get_float("f2"), 0.2f);
    // Still 17 entries: retyping i0 and updating f2 must replace their rows, not add new ones.
    EXPECT_EQ(st->entries().size(), values.size());
    st->clear();
    st->set_int("only", 1);
    ASSERT_TRUE(st->flush());
  }
  auto st = open_store(path);
  EXPECT_EQ(st->dump_json(), "{\"only\": {\"type\": \"int\", \"value\": 1}}");
  EXPECT_TRUE(take_log().empty());
}

TEST_F(StoreTest, CheckpointFoldsTheJournalIntoTheFile) {
  TempDir dir;
  const std::string path = dir.file("progress.db");
  auto st = open_store(path);
  st->set_int("a", 1);
  ASSERT_TRUE(st->flush());
  // A flush alone leaves the change in the journal beside the file; this makes sure there is
  // something for the checkpoint to fold in.
  ASSERT_TRUE(fs::exists(path + "-wal"));
  EXPECT_GT(fs::file_size(path + "-wal"), 0u);
  st->checkpoint();
  // The journal is emptied, not deleted: file_size() throws for a missing file, so this line needs
  // it to exist.
  EXPECT_EQ(fs::file_size(path + "-wal"), 0u);
  // The main file alone now holds the value.
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  sqlite3_stmt* q = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT ival FROM kv WHERE key = 'a'", -1, &q, nullptr),
            SQLITE_OK);
  ASSERT_EQ(sqlite3_step(q), SQLITE_ROW);
  EXPECT_EQ(sqlite3_column_int(q, 0), 1);
  sqlite3_finalize(q);
  sqlite3_close(db);
}

// The same seed gives the same bytes on each run, since the output of mt19937 is fixed by the
// standard, so a failing case can be repeated.
std::string random_bytes(size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  std::string s(n, '\0');
  for (auto& c : s) c = char(rng() & 0xff);
  return s;
}

// Runs sql on a file in WAL mode and leaves it as a process killed before any checkpoint would:
// the main file as it was, the changes waiting in PATH-wal.
void run_sql_in_journal(const std::string& path, const char* sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  char* err = nullptr;
  // With automatic checkpoints off, SQLite does not move the changes into the main file on a
  // commit, however large the journal grows.
  EXPECT_EQ(sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0;", nullptr, nullptr, &err),
            SQLITE_OK);
  EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &err), SQLITE_OK) << (err ? err : "");
  sqlite3_free(err);
  // Both files must be read while the connection is open, as closing the last one changes the main
  // file and deletes the journal.
  const std::string main = read_file(path), wal = read_file(path + "-wal");
  sqlite3_close(db);  // folds the journal in and removes it: put both back as they were
  write_bytes(path, main);
  // The -shm file is not put back: it is just an index of the journal, which SQLite rebuilds when
  // it opens the file.
  write_bytes(path + "-wal", wal);
  // Guards the case itself: with an empty journal the rows would not be waiting anywhere, and the
  // test would pass or fail for another reason.
  ASSERT_GT(wal.size(), 0u);
}

// make() gets a path in a fresh folder and must leave a file there that the store has to turn
// down.
struct DamageCase {
  const char* name;
  void (*make)(const std::string& path);
};

// Our table exactly as the game makes it.
#define OUR_TABLE \
  "CREATE TABLE kv(key TEXT PRIMARY KEY, type INTEGER NOT NULL, ival INTEGER, fval REAL, sval TEXT);"

// The cases run from files that are no database, through foreign or slightly different schemas and
// rows with the wrong kind of value, to altered headers, waiting journals and broken pages. All
// must end alike: file kept aside, one warning, empty store. A new kind of damage needs just an
// entry here.
const DamageCase kDamageCases[] = {
    {"random bytes", [](const std::string& p) { write_bytes(p, random_bytes(8192, 7)); }},
    {"text file", [](const std::string& p) { write_bytes(p, "lives=3\nscore=10\n"); }},
    {"wrong schema",
     [](const std::string& p) { run_sql(p, "CREATE TABLE kv(a TEXT, b INTEGER);"); }},
    {"another program's database",
     [](const std::string& p) { run_sql(p, "CREATE TABLE scores(name TEXT, points INTEGER);"); }},
    {"unknown type",
     [](const std::string& p) {
       // The schema is the right one, so the row must give the file away. In these cases 0 marks
       // an int, 1 a float and 2 a string; 9 is none of them.
       run_sql(p,
               "CREATE TABLE kv(key TEXT PRIMARY KEY, type INTEGER NOT NULL, ival INTEGER, "
               "fval REAL, sval TEXT); INSERT INTO kv VALUES('x', 9, 1, NULL, NULL);");
     }},
    // The right column names, but not our table: saves would fail for ever, or lose values.
    {"other column types",
     [](const std::string& p) {
       run_sql(p, "CREATE TABLE kv(key TEXT PRIMARY KEY, type TEXT NOT NULL, ival TEXT, fval TEXT, sval BLOB);");
     }},
    {"a NOT NULL that int values break",
     [](const std::string& p) {
       // The row is a sound string entry, so the schema alone must condemn the file. An int row
       // leaves sval NULL, as the rows further down show, and this table would refuse it.
       run_sql(p,
               "CREATE TABLE kv(key TEXT PRIMARY KEY, type INTEGER NOT NULL, ival INTEGER, fval REAL, "
               "sval TEXT NOT NULL); INSERT INTO kv VALUES('level1', 2, NULL, NULL, 'on');");
     }},
    {"a CHECK constraint",
     [](const std::string& p) {
       // The constraint lets strings in and refuses types 0 and 1, so the file would look fine
       // until the first int or float is saved.
       run_sql(p,
               "CREATE TABLE kv(key TEXT PRIMARY KEY, type INTEGER NOT NULL CHECK(type = 2), ival "
               "INTEGER, fval REAL, sval TEXT);");
     }},
    {"STRICT",
     [](const std::string& p) {
       run_sql(p,
               "CREATE TABLE kv(key TEXT PRIMARY KEY, type INTEGER NOT NULL, ival INTEGER, fval REAL, "
               "sval TEXT) STRICT;");
     }},
    {"WITHOUT ROWID",
     [](const std::string& p) {
       // Names, types and order of the columns all match here; the difference lies in the table
       // options, so comparing columns is not enough.
       run_sql(p,
               "CREATE TABLE kv(key TEXT PRIMARY KEY, type INTEGER NOT NULL, ival INTEGER, fval REAL, "
               "sval TEXT) WITHOUT ROWID;");
     }},
    {"keys that ignore case",
     [](const std::string& p) {
       // The store keeps "Lives" and "lives" apart, but under this key they would collide and one
       // would replace or block the other.
       run_sql(p,
               "CREATE TABLE kv(key TEXT PRIMARY KEY COLLATE NOCASE, type INTEGER NOT NULL, ival "
               "INTEGER, fval REAL, sval TEXT);");
     }},
    {"a column more",
     [](const std::string& p) {
       run_sql(p,
               "CREATE TABLE kv(key TEXT PRIMARY KEY, type INTEGER NOT NULL, ival INTEGER, fval REAL, "
               "sval TEXT, extra INTEGER);");
     }},
    {"a trigger that deletes progress",
     [](const std::string& p) {
       // The trigger exists before the row goes in and deletes it at once, so the table ends up
       // empty. No bad row is left to find, and the schema has to be what gives it away.
       run_sql(p, OUR_TABLE "CREATE TRIGGER t AFTER INSERT ON kv BEGIN DELETE FROM kv; END;"
                            "INSERT INTO kv VALUES('x', 0, 1, NULL, NULL);");
     }},
    {"a unique index on values",
     [](const std::string& p) { run_sql(p, OUR_TABLE "CREATE UNIQUE INDEX one_each ON kv(ival);"); }},
    {"a view", [](const std::string& p) { run_sql(p, OUR_TABLE "CREATE VIEW v AS SELECT key FROM kv;"); }},
    // Rows whose columns hold other kinds of value than their type writes: nothing is coerced.
    {"text where an int belongs",
     [](const std::string& p) { run_sql(p, OUR_TABLE "INSERT INTO kv VALUES('n', 0, 'abc', NULL, NULL);"); }},
    {"a real where an int belongs",
     [](const std::string& p) { run_sql(p, OUR_TABLE "INSERT INTO kv VALUES('n', 0, 2.5, NULL, NULL);"); }},
    {"an int past 32 bits",
     [](const std::string& p) { run_sql(p, OUR_TABLE "INSERT INTO kv VALUES('n', 0, 4294967296, NULL, NULL);"); }},
    {"an int that is NULL",
     [](const std::string& p) { run_sql(p, OUR_TABLE "INSERT INTO kv VALUES('n', 0, NULL, NULL, NULL);"); }},
    {"an int with a string beside it",
     [](const std::string& p) { run_sql(p, OUR_TABLE "INSERT INTO kv VALUES('n', 0, 1, NULL, 'x');"); }},
    {"float bits out of range",
     [](const std::string& p) { run_sql(p, OUR_TABLE "INSERT INTO kv VALUES('f', 1, -1, 1.0, NULL);"); }},
    {"float bits that are text",
     [](const std::string& p) { run_sql(p, OUR_TABLE "INSERT INTO kv VALUES('f', 1, 'x', 1.0, NULL);"); }},
    {"a string that is NULL",
     [](const std::string& p) { run_sql(p, OUR_TABLE "INSERT INTO kv VALUES('s', 2, NULL, NULL, NULL);"); }},
    {"a string that is a blob",
     [](const std::string& p) { run_sql(p, OUR_TABLE "INSERT INTO kv VALUES('s', 2, NULL, NULL, x'6f6e');"); }},
    {"a NULL key",
     [](const std::string& p) { run_sql(p, OUR_TABLE "INSERT INTO kv VALUES(NULL, 0, 1, NULL, NULL);"); }},
    {"a key that is a blob",
     [](const std::string& p) { run_sql(p, OUR_TABLE "INSERT INTO kv VALUES(x'6b', 0, 1, NULL, NULL);"); }},
    {"a type that is text",
     [](const std::string& p) { run_sql(p, OUR_TABLE "INSERT INTO kv VALUES('n', 'int', 1, NULL, NULL);"); }},
    // Found by fuzzing: SQLite says "unsupported file format", a plain error, not corruption.
    {"a file format SQLite cannot read",
     [](const std::string& p) {
       run_sql(p, OUR_TABLE "INSERT INTO kv VALUES('level1', 2, NULL, NULL, 'on');");
       std::string bytes = read_file(p);
       // The number is big-endian, so these bytes make it 9, past the highest format SQLite knows,
       // 4. The length is given because the text starts with NULs.
       bytes.replace(44, 4, std::string("\0\0\0\x09", 4));  // the schema format number
       write_bytes(p, bytes);
     }},
    // Found by fuzzing: a newer write format in the header makes SQLite read the file but refuse
    // every save.
    {"a write format SQLite will only read",
     [](const std::string& p) {
       run_sql(p, OUR_TABLE "INSERT INTO kv VALUES('level1', 2, NULL, NULL, 'on');");
       std::string bytes = read_file(p);
       // Byte 18 is the write version and byte 19 the read version. Raising just the first past 2
       // keeps the file readable, so reading it successfully does not prove that saves will work.
       bytes[18] = 3;
       write_bytes(p, bytes);
     }},
    // Found by fuzzing: closing the file used to fold the journal into it before it was kept.
    {"another schema whose rows wait in the journal",
     [](const std::string& p) {
       // Table, trigger and row are all in the journal, and the main file has none of them.
       // Checking or keeping the main file alone would miss the damage and lose the rows.
       run_sql_in_journal(p, OUR_TABLE "CREATE TRIGGER t AFTER INSERT ON kv BEGIN DELETE FROM kv; END;"
                                       "INSERT INTO kv VALUES('x', 0, 1, NULL, NULL);");
     }},
    {"a bad row that waits in the journal",
     [](const std::string& p) {
       // Closing this first connection puts the sound table into the main file, so just the bad
       // row waits in the journal.
       run_sql(p, OUR_TABLE);
       run_sql_in_journal(p, "INSERT INTO kv VALUES('n', 0, 'abc', NULL, NULL);");
     }},
    // Found by fuzzing: reads fine and passes the quick check, but every write fails as malformed.
    {"index that disagrees with its table",
     [](const std::string& p) {
       write_bytes(p, read_file(std::string(PINFALL_SOURCE_DIR) + "/tests/fixtures/store_index_mismatch.db"));
       // Makes sure the fixture was really found and copied; an empty file would say nothing about
       // a mismatched index.
       ASSERT_GT(read_file(p).size(), 4096u);
     }},
    {"damaged pages",
     [](const std::string& p) {
       // 400 rows of 120 hex digits come to some 48000 bytes, so the table spreads over many pages
       // and there is plenty to damage after the first.
       run_sql(p,
               "CREATE TABLE kv(key TEXT PRIMARY KEY, type INTEGER NOT NULL, ival INTEGER, "
               "fval REAL, sval TEXT); WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 "
               "FROM n WHERE i < 400) INSERT INTO kv SELECT 'k' || i, 2, NULL, NULL, "
               "hex(randomblob(60)) FROM n;");
       // Scribble over the pages after the first (the header stays valid).
       std::string bytes = read_file(p);
       ASSERT_GT(bytes.size(), 8192u);
       // The noise is as long as what it replaces, so the file keeps its size and the damage lies
       // in the page contents, not in a missing end.
       std::string noise = random_bytes(bytes.size() - 4096, 11);
       bytes.replace(4096, noise.size(), noise);
       write_bytes(p, bytes);
     }},
};

TEST_F(StoreTest, DamagedFileIsKeptAsideAndTheStoreStartsEmpty) {
  for (const auto& c : kDamageCases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string path = dir.file("progress.db");
    c.make(path);
    // Both files are read before the store opens them, because afterwards the path holds the new,
    // empty database and the originals have another name.
    const std::string original = read_file(path);
    const bool journal = fs::exists(path + "-wal");
    const std::string original_journal = read_file(path + "-wal");
    take_log();
    {
      auto st = open_store(path);
      auto log = take_log();
      EXPECT_EQ(log.size(), 1u);
      if (log.size() != 1) continue;  // the next case may still tell something
      // The reason in the parentheses differs from case to case, so the text before it and the
      // text after it are checked separately.
      const std::string head = "warning: progress store " + path + " is damaged (";
      EXPECT_EQ(log[0].compare(0, head.size(), head), 0) << log[0];
      const std::string tail = "); kept it as " + path + ".damaged-1 and started empty";
      // Without this, a shorter line would make the subtraction below wrap round and substr()
      // throw.
      ASSERT_GE(log[0].size(), tail.size());
      EXPECT_EQ(log[0].substr(log[0].size() - tail.size()), tail) << log[0];
      // Compared inside EXPECT_TRUE so that a failure does not print kilobytes of binary data.
      EXPECT_TRUE(read_file(path + ".damaged-1") == original) << "kept file differs";
      // SQLite finds a journal by the name of its database plus "-wal", so the kept journal must
      // follow the new name or the kept file would lose its waiting rows.
      if (journal) {
        EXPECT_TRUE(read_file(path + ".damaged-1-wal") == original_journal) << "kept journal differs";
      }
      EXPECT_TRUE(st->entries().empty());
      st->set_int("fresh", 4);
      EXPECT_TRUE(st->flush());
    }
    // A second opening without a warning shows that the replacement is a sound file and that it
    // saved the new value.
    auto st = open_store(path);
    EXPECT_EQ(st->get_int("fresh"), 4);
    EXPECT_TRUE(take_log().empty());
  }
}

// A newer version's file (user_version past ours) may hold more than this version knows: it stays
// where it is, what can be read as ours is read, nothing is written into it, and the warning says
// why. A newer file that fails SQLite's own checks is damaged all the same.
TEST_F(StoreTest, FileFromANewerVersionIsReadWhereItCanBeAndNeverWritten) {
  const std::string ours =
      "CREATE TABLE kv(key TEXT PRIMARY KEY, type INTEGER NOT NULL, ival INTEGER, fval REAL, sval TEXT);"
      "INSERT INTO kv VALUES('level1', 2, NULL, NULL, 'on');"
      "INSERT INTO kv VALUES('music1on', 0, 1, NULL, NULL);";
  struct Case {
    const char* name;
    std::string sql;
    std::string dump;  // what the run reads
  } cases[] = {
      {"an extra column",
       "PRAGMA user_version=2; CREATE TABLE kv(key TEXT PRIMARY KEY, type INTEGER NOT NULL, ival INTEGER, "
       "fval REAL, sval TEXT, stamp INTEGER); INSERT INTO kv VALUES('level1', 2, NULL, NULL, 'on', 5);",
       "{\"level1\": {\"type\": \"string\", \"value\": \"on\"}}"},
      {"an extra table", "PRAGMA user_version=2;" + ours + "CREATE TABLE trophies(name TEXT);",
       "{\"level1\": {\"type\": \"string\", \"value\": \"on\"}, \"music1on\": {\"type\": \"int\", \"value\": 1}}"},
      {"an extra index", "PRAGMA user_version=7;" + ours + "CREATE INDEX by_type ON kv(type);",
       "{\"level1\": {\"type\": \"string\", \"value\": \"on\"}, \"music1on\": {\"type\": \"int\", \"value\": 1}}"},
      {"a value type of its own", "PRAGMA user_version=2;" + ours + "INSERT INTO kv VALUES('gems', 3, 4, NULL, 'x');",
       "{\"level1\": {\"type\": \"string\", \"value\": \"on\"}, \"music1on\": {\"type\": \"int\", \"value\": 1}}"},
      {"no kv table", "PRAGMA user_version=3; CREATE TABLE values2(k TEXT);", "{}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string path = dir.file("progress.db");
    run_sql(path, c.sql.c_str());
    const std::string before = read_file(path);
    take_log();
    {
      auto st = open_store(path);
      EXPECT_EQ(st->dump_json(), c.dump);
      auto log = take_log();
      ASSERT_EQ(log.size(), 1u);
      EXPECT_NE(log[0].find("it was made by a newer version of Pinfall"), std::string::npos) << log[0];
      EXPECT_NE(st->notice().find("newer"), std::string::npos) << st->notice();
      st->set_string("level2", "on");
      st->set_float("score", 10.0f);
      st->flush();
      st->checkpoint();
      st->flush_before_exit(0);
      log = take_log();
      EXPECT_EQ(count_containing(log, "kept in " + path + ".unsaved-1"), 1u) << (log.empty() ? "" : log[0]);
    }
    EXPECT_FALSE(fs::exists(path + ".damaged-1"));
    EXPECT_TRUE(read_file(path) == before) << "the newer file was written";
    EXPECT_EQ(file_values(path + ".unsaved-1")["level2"], sv("on"));
  }
  // Damaged is damaged, whatever version it claims.
  TempDir dir;
  const std::string path = dir.file("progress.db");
  run_sql(path, ("PRAGMA user_version=2;" + ours).c_str());
  std::string bytes = read_file(path);
  for (size_t i = 4096; i < bytes.size(); i += 7) bytes[i] = char(0x5a);  // the pages after the header
  write_bytes(path, bytes);
  take_log();
  auto st = open_store(path);
  EXPECT_EQ(count_containing(take_log(), "is damaged"), 1u);
  EXPECT_TRUE(fs::exists(path + ".damaged-1"));
  EXPECT_TRUE(st->opened());
}

// Files are stamped with their schema's version, those made before it was stamped included.
TEST_F(StoreTest, FilesAreStampedWithTheirVersion) {
  TempDir dir;
  const std::string path = dir.file("progress.db");
  auto version = [&] {
    sqlite3* db = nullptr;
    int v = -1;
    sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* q = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &q, nullptr) == SQLITE_OK && sqlite3_step(q) == SQLITE_ROW)
      v = sqlite3_column_int(q, 0);
    sqlite3_finalize(q);
    sqlite3_close(db);
    return v;
  };
  open_store(path)->set_int("a", 1);
  EXPECT_EQ(version(), sqlite_store::kSchemaVersion);
  run_sql(path, "PRAGMA user_version=0");
  EXPECT_EQ(open_store(path)->get_int("a"), 1) << "an unstamped file is of this version";
  EXPECT_EQ(version(), sqlite_store::kSchemaVersion);
  EXPECT_TRUE(take_log().empty());
}

TEST_F(StoreTest, EachDamagedFileGetsItsOwnNumber) {
  TempDir dir;
  const std::string path = dir.file("progress.db");
  for (int round = 1; round <= 3; ++round) {
    // Length and seed both change with the round, so no two files are alike and a copy kept under
    // the wrong number would be noticed.
    const std::string bytes = random_bytes(1000 + round, unsigned(round));
    write_bytes(path, bytes);
    std::error_code ec;
    // The store of the round before may have left these beside the path. They belong to its
    // database and must not be paired with the new bytes. The error code keeps a missing file from
    // throwing.
    fs::remove(path + "-wal", ec);
    fs::remove(path + "-shm", ec);
    auto st = open_store(path);
    // The space after the number ends it, so a search for 1 does not match 10 or 11.
    EXPECT_EQ(count_containing(take_log(), ".damaged-" + std::to_string(round) + " "), 1u);
    EXPECT_TRUE(read_file(path + ".damaged-" + std::to_string(round)) == bytes) << round;
  }
  // Round one wrote 1000 + 1 bytes; they are still there after two more files were kept.
  EXPECT_EQ(read_file(path + ".damaged-1").size(), 1001u);
}

TEST_F(StoreTest, UnusablePlaceWarnsAndKeepsProgressInMemory) {
  TempDir dir;
  // A plain file stands where the path needs a folder, so neither the folder nor the database in
  // it can be made.
  write_bytes(dir.file("plain"), "not a folder");
  const std::string path = dir.file("plain/progress.db");
  auto st = open_store(path);
  auto log = take_log();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].rfind("warning: progress store", 0), 0u) << log[0];
  EXPECT_NE(log[0].find(path), std::string::npos) << log[0];
  EXPECT_EQ(read_file(dir.file("plain")), "not a folder");
  st->set_int("a", 1);
  EXPECT_FALSE(st->flush()) << "nothing was saved; the change is still pending";
  EXPECT_EQ(st->get_int("a"), 1);
  EXPECT_TRUE(take_log().empty()) << "warned once, at the start";
  // The place becomes usable: the next flush makes the file and saves what was pending.
  fs::remove(dir.file("plain"));
  // The flush itself tries to open the place again, making the missing folder as it does so; the
  // test makes no new store.
  EXPECT_TRUE(st->flush());
  EXPECT_EQ(take_log(), std::vector<std::string>{"progress store: opened " + path + " at last"});
  st.reset();
  EXPECT_EQ(open_store(path)->get_int("a"), 1);
}

// A file that only cannot be opened for now is no damage: it stays as it is, the run goes on in
// memory, and once the file opens, its values and the changes made meanwhile come together.
struct ExclusiveHold;
// What an obstacle holds while it is in place.
struct Held {
  // The type is merely declared at this point. That is enough for the pointer, but the full
  // definition must come before any code that destroys a Held.
  std::unique_ptr<ExclusiveHold> hold;
  // The limits as they were before being lowered, for lift() to put back.
  rlimit saved{};
};
// put() and lift() work as a pair on the same path and the same Held: whatever put() stores there,
// lift() uses to undo it.
struct Obstacle {
  const char* name;
  bool root_ignores;  // the superuser reads a file whatever its mode
  void (*put)(const std::string& path, Held& held);
  void (*lift)(const std::string& path, Held& held);
};

// The lowest file descriptor not in use.
int next_free_fd() {
  // dup() returns the lowest free number, and closing it at once frees it again. Descriptor 0 must
  // be open for this to work.
  int fd = dup(0);
  close(fd);
  return fd;
}

// File handles run out after `spare` more.
void limit_handles(Held& o, int spare) {
  getrlimit(RLIMIT_NOFILE, &o.saved);
  rlimit low = o.saved;
  // The limit is one above the highest number allowed. If 5 is the next free one, spare 0 sets it
  // to 5 and nothing more opens, while spare 1 sets it to 6 and one more file gets through. The
  // hard limit stays, so the old value can be restored without privileges.
  low.rlim_cur = rlim_t(next_free_fd() + spare);
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &low), 0);
}

// Another connection holding the file exclusively, as a process in a long write would.
struct ExclusiveHold : test::HeldTransaction {
  // In WAL mode BEGIN EXCLUSIVE alone still lets others read; the exclusive locking mode shuts
  // them out too, so the store cannot even load. The hold lasts until release() or destruction.
  explicit ExclusiveHold(const std::string& path)
      : HeldTransaction(path, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE;") {}
};

const Obstacle kObstacles[] = {
    {"a folder in its place", false,
     [](const std::string& p, Held&) {
       fs::rename(p, p + ".moved");
       fs::create_directory(p);
       write_bytes(p + "/inside", "mine");
     },
     [](const std::string& p, Held&) {
       // The folder has to go first, since a rename cannot replace a folder with a file.
       fs::remove_all(p);
       fs::rename(p + ".moved", p);
     }},
    {"no permission", true, [](const std::string& p, Held&) { fs::permissions(p, fs::perms::none); },
     [](const std::string& p, Held&) {
       fs::permissions(p, fs::perms::owner_read | fs::perms::owner_write);
     }},
    {"no file handle for the file", false, [](const std::string&, Held& o) { limit_handles(o, 0); },
     [](const std::string&, Held& o) { setrlimit(RLIMIT_NOFILE, &o.saved); }},
    {"no file handle for the journal", false,
     [](const std::string&, Held& o) { limit_handles(o, 1); },
     [](const std::string&, Held& o) { setrlimit(RLIMIT_NOFILE, &o.saved); }},
    {"another process holds it exclusively", false,
     [](const std::string& p, Held& o) { o.hold = std::make_unique<ExclusiveHold>(p); },
     [](const std::string&, Held& o) { o.hold.reset(); }},
};

// A run that could not read its file never writes into it, whatever happens later: the scores it
// banks were made from nothing, and would overwrite the file's. Its own progress is kept beside
// the file at its end, named in a warning, and the player is told in the window.
TEST_F(StoreTest, FileThatCannotBeReadIsNeverWrittenAndTheRunsProgressIsKeptBesideIt) {
  for (const Obstacle& c : kObstacles) {
    SCOPED_TRACE(c.name);
    if (c.root_ignores && geteuid() == 0) {
      std::printf("note: '%s' is not tried: running as root\n", c.name);
      continue;
    }
    TempDir dir;
    const std::string path = dir.file("progress.db");
    {
      auto st = open_store(path);
      st->set_string("level1", "on");
      st->set_string("level2", "on");
      st->set_float("score", 500000.0f);
      st->set_float("Highscore", 900000.0f);
    }
    const std::string before = read_file(path);
    take_log();

    // Lifted at the latest when the case ends, so that a failing case leaves no handle limit
    // or lock behind for the next.
    struct Lift {
      const Obstacle& c;
      const std::string& path;
      Held held;
      bool done = false;
      void operator()() {
        if (!done) c.lift(path, held);
        done = true;
      }
      ~Lift() { (*this)(); }
    } lift{c, path, {}};
    c.put(path, lift.held);
    auto st = std::make_unique<Store>(sqlite_backend(path, "", 0));
    auto log = take_log();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].rfind("warning: progress store: could not open " + path + ": ", 0), 0u) << log[0];
    EXPECT_FALSE(st->opened());
    EXPECT_NE(st->notice(), "") << "the player is told";
    EXPECT_EQ(st->get_float("score"), 0.0f) << "nothing was read";
    // Play goes on in memory: the board marks level 1, a level banks a score, a level opens.
    st->set_string("level1", "on");
    st->set_float("score", 50.0f);
    st->set_float("Highscore", 50.0f);
    st->set_string("level3", "on");
    EXPECT_FALSE(st->flush());
    EXPECT_TRUE(take_log().empty()) << "one warning for the whole spell";
    lift();
    // The file can be read now, but it holds progress this run never saw: still not written.
    EXPECT_FALSE(st->flush());
    EXPECT_FALSE(st->flush());
    log = take_log();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_NE(log[0].find(path + " can be read now, but it holds progress this run started without"),
              std::string::npos)
        << log[0];
    EXPECT_FALSE(st->flush_before_exit(0));
    log = take_log();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_NE(log[0].find("this run's progress is kept in " + path + ".unsaved-1"), std::string::npos) << log[0];
    st.reset();
    EXPECT_FALSE(fs::exists(path + ".damaged-1")) << "a sound file was taken for damaged";
    EXPECT_TRUE(read_file(path) == before) << "the file was changed";
    EXPECT_EQ(file_values(path), (std::map<std::string, StoreValue>{{"Highscore", fv(900000.0f)},
                                                                  {"level1", sv("on")},
                                                                  {"level2", sv("on")},
                                                                  {"score", fv(500000.0f)}}));
    EXPECT_EQ(file_values(path + ".unsaved-1"),
              (std::map<std::string, StoreValue>{
                  {"Highscore", fv(50.0f)}, {"level1", sv("on")}, {"level3", sv("on")}, {"score", fv(50.0f)}}));
    EXPECT_EQ(open_store(path)->get_float("Highscore"), 900000.0f);
  }
}

// A file that was not there (or whose place could not hold one) holds nothing this run would
// overwrite: once it can be made, the run's progress goes in.
TEST_F(StoreTest, FileThatWasNotThereIsMadeOnceItsPlaceTakesIt) {
  TempDir dir;
  write_bytes(dir.file("plain"), "not a folder");
  const std::string path = dir.file("plain/progress.db");
  auto st = open_store(path);
  st->set_int("a", 1);
  st->clear();
  st->set_string("level1", "on");
  EXPECT_FALSE(st->flush());
  take_log();
  fs::remove(dir.file("plain"));
  EXPECT_TRUE(st->flush());
  EXPECT_EQ(st->notice(), "");
  st.reset();
  EXPECT_EQ(open_store(path)->dump_json(), "{\"level1\": {\"type\": \"string\", \"value\": \"on\"}}");
}

TEST_F(StoreTest, LockedFileWarnsKeepsValuesAndCatchesUp) {
  TempDir dir;
  const std::string path = dir.file("progress.db");
  auto st = open_store(path);
  st->set_int("a", 1);
  ASSERT_TRUE(st->flush());

  // Another connection holds the write lock: our transaction cannot start.
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
  // Takes the write lock without changing anything, so the COMMIT below merely lets go of it.
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  st->set_int("a", 2);
  st->set_string("b", "x");
  EXPECT_FALSE(st->flush());
  EXPECT_FALSE(st->flush());
  EXPECT_EQ(st->get_int("a"), 2);
  auto log = take_log();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0], "warning: progress store: could not save to " + path +
                        ": database is locked; will retry");
  ASSERT_EQ(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(other);

  ASSERT_TRUE(st->flush());
  EXPECT_EQ(take_log(), std::vector<std::string>{"progress store: saving works again"});
  st.reset();
  auto again = open_store(path);
  EXPECT_EQ(again->get_int("a"), 2);
  EXPECT_EQ(again->get_string("b"), "x");
}

// SQLite's kept blocks: a block freed is the one the next request of its class gets (that is what
// keeps saves off malloc), and every block holds what was asked for, across growing and past the
// largest class.
TEST(SqliteKeptMemory, BlocksComeBackAndHoldWhatWasAsked) {
  // The function table is called directly, so no database is needed to try the allocator.
  const sqlite3_mem_methods& m = sqlite_store::kept_memory();
  struct Case {
    int size;    // asked for
    int grown;   // then grown to
  } cases[] = {{1, 16}, {17, 24}, {100, 5000}, {4096 + 120, 70000}, {70000, 200000}, {200000, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    void* p = m.xMalloc(c.size);
    ASSERT_TRUE(p);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 16, 0u);
    EXPECT_GE(m.xSize(p), c.size);
    // The size promised beforehand and the size of the block must agree, or SQLite would reckon
    // with space that is not there or leave some unused.
    EXPECT_EQ(m.xRoundup(c.size), m.xSize(p)) << "SQLite is told what it gets";
    // Fills just the bytes asked for, as a mark to look for after the block has been resized.
    std::memset(p, 0x5a, size_t(c.size));
    void* q = m.xRealloc(p, c.grown);
    ASSERT_TRUE(q);
    EXPECT_GE(m.xSize(q), c.grown);
    // Resizing must keep the smaller of the two sizes: 100 bytes for 100 to 5000, but 3 for 200000
    // to 3. Counting the matches gives one check per case in place of one per byte.
    int kept = std::min(c.size, c.grown), same = 0;
    for (int i = 0; i < kept; ++i) same += static_cast<unsigned char*>(q)[i] == 0x5a;
    EXPECT_EQ(same, kept);
    m.xFree(q);
    void* again = m.xMalloc(c.grown);
    // Reuse is expected up to 65536 bytes; the cases grown to 70000 and 200000 just have to work,
    // wherever their blocks come from.
    if (c.grown <= 65536) {
      EXPECT_EQ(again, q) << "the freed block is taken again";
    }
    m.xFree(again);
  }
  // Freeing null must do nothing, as with free().
  m.xFree(nullptr);
}

}  // namespace
}  // namespace pf
