// The progress store: typed values under case-sensitive keys. Reads come from memory; a write
// changes memory at once and marks the key; flush() writes the changed keys in one transaction
// (none when nothing changed). A key read with another type than it holds gives that type's
// empty value (0, 0.0, "").
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace pf {

enum class StoreType { Int, Float, String };
const char* store_type_name(StoreType t);

struct StoreValue {
  StoreType type = StoreType::Int;
  int32_t i = 0;
  float f = 0;
  std::string s;
  static StoreValue of_int(int32_t v) { return {StoreType::Int, v, 0, {}}; }
  static StoreValue of_float(float v) { return {StoreType::Float, 0, v, {}}; }
  static StoreValue of_string(std::string v) { return {StoreType::String, 0, 0, std::move(v)}; }
  friend bool operator==(const StoreValue& a, const StoreValue& b);
};

struct StoreEntry {
  std::string key;
  StoreValue value;
};

// What a back end found when the store read it.
struct StoreLoad {
  enum Kind {
    Read,     // its values were read, and this run saves into it
    Kept,     // its values were read, but this run must never write into it (`problem` says why)
    NotRead,  // nothing could be read: this run never writes into it
  };
  Kind kind = Read;
  std::string problem;  // why it is Kept or NotRead
  // What the player is told, one or two short lines ("" for the plain "could not be read").
  std::string notice;
  // NotRead: worth reading again later. Should it then read and hold nothing, nothing of anyone
  // else's would be overwritten, and this run saves into it after all.
  bool again = false;
};

// Where values rest between runs. write() gets the whole batch of one flush and must apply all of
// it or none of it.
class StoreBackend {
 public:
  virtual ~StoreBackend() = default;
  // Reads every stored value into `out`. Stored data found damaged is dealt with here (kept
  // aside) and loads as empty.
  virtual StoreLoad load(std::vector<StoreEntry>& out) = 0;
  // clear_first: remove every key before writing `changes`; removed: keys to delete.
  virtual bool write(bool clear_first, const std::vector<const StoreEntry*>& changes,
                     const std::vector<std::string>& removed, std::string& problem) = 0;
  // A quiet moment (quit, focus loss): fold the journal into the main file.
  virtual void checkpoint() {}
  // Where the values rest, for messages (the file path).
  virtual std::string where() const { return "the progress back end"; }
  // Keeps `all` in a new place of its own beside the back end's (never in it); `where` names it.
  // For a run whose progress could not go where it belongs.
  virtual bool save_beside(const std::vector<StoreEntry>&, std::string&, std::string&) { return false; }
};

// A value goes into the back end only from a run that read it: a run that could not read it (or
// read it but may not write it: another run holds it, a newer version made it) keeps its changes
// in memory and, at its end, beside it (save_beside). One whose back end could not be read is
// tried again at each flush, and saves into it after all if it then holds nothing.
class Store {
 public:
  // Keys and string values are at most this many bytes (1 MiB). A set that would pass it is
  // refused: it returns false, logs a warning, and the key keeps the value it had.
  static constexpr size_t kMaxText = size_t(1) << 20;

  explicit Store(std::unique_ptr<StoreBackend> backend = nullptr);
  ~Store();

  int32_t get_int(const std::string& key) const;
  float get_float(const std::string& key) const;
  const std::string& get_string(const std::string& key) const;
  bool set_int(const std::string& key, int32_t v);
  bool set_float(const std::string& key, float v);
  bool set_string(const std::string& key, const std::string& v);
  void clear();

  // Writes what changed since the last successful flush. Returns false if the back end failed
  // (or is still out of reach); the changes stay pending and are tried again at the next flush.
  // Warns once per failure spell.
  bool flush() { return (!detached_ && !has_pending()) || flush_pending(); }  // (asked every frame: inline)
  // The last flush of a run: tries again for up to `patience` while the back end refuses (another
  // process holding the file), then checkpoints. Returns false, with a warning naming what is
  // lost, when the changes could not be saved.
  bool flush_before_exit(int patience_ms = 2000);
  // A flush that tries again for up to `patience` while the back end refuses: true once every
  // change is in it (the console's answer to a write).
  bool save_now(int patience_ms = 2000);
  void checkpoint();
  bool has_pending() const { return cleared_ || !dirty_.empty(); }
  // How many times the back end's files changed (writes that went through, checkpoints). A
  // platform that copies the files elsewhere (a web page's IndexedDB) copies when this grows.
  uint64_t saves() const { return saves_; }
  // Grows with every set, clear and value taken from the back end: a caller that wrote a key and
  // sees the same count later knows the key still holds what it wrote.
  uint64_t writes() const { return writes_; }
  // True while changes go into the back end: it was read and this run may write it.
  bool opened() const { return !detached_; }
  // Why the back end last failed or is not written ("" when it works).
  const std::string& problem() const { return problem_; }
  // What the player should see about where progress goes, one or two lines; "" when all is well.
  // notices() grows each time it changes.
  const std::string& notice() const { return notice_; }
  uint64_t notices() const { return notices_; }

  // Makes room for a few keys the store does not hold yet, so that their first set allocates
  // nothing (a level's first try counted as the ball goes). Called where allocating is expected
  // anyway: when the store opens and when a scene opens.
  void keep_room();

  // All keys, sorted.
  std::vector<StoreEntry> entries() const;
  // {"key": {"type": "int", "value": 3}, ...}
  std::string dump_json() const;

 private:
  bool flush_pending();
  struct Slot {
    StoreValue value;
    StoreValue written;   // what the back end holds
    bool on_disk = false;
    bool dirty = false;
  };
  // Finds or adds the key, gives it type t and marks it changed.
  Slot& slot(const std::string& key, StoreType t);
  // `key` must be the map's own key: dirty_ keeps its address.
  void mark(Slot& s, const std::string& key);
  // Refuses (with a warning) a key or string value longer than kMaxText.
  static bool fits(const std::string& key, const std::string* text);
  // Reads the back end that could not be read before; true once this run saves into it.
  bool reopen();
  void take_loaded(std::vector<StoreEntry>& loaded);
  void set_notice(const std::string& text);
  // Something this run changed is not in the back end.
  bool changed_since_saved() const;
  // The last word of a run that could not save where it belongs: its progress goes beside it.
  bool keep_beside(const std::string& why);

  using Values = std::unordered_map<std::string, Slot>;
  static constexpr size_t kRoomKeys = 16;     // keys made between two keep_room() calls, at most
  static constexpr size_t kRoomKeyBytes = 64;  // a longer key gets a node of its own then
  std::unique_ptr<StoreBackend> backend_;
  Values values_;
  std::vector<Values::node_type> room_;  // nodes for keys to come, their keys' room reserved
  std::vector<const std::string*> dirty_;
  std::vector<StoreEntry> batch_;
  std::vector<const StoreEntry*> batch_ptrs_;
  std::vector<std::string> removed_;
  bool cleared_ = false;
  bool failing_ = false;
  uint64_t saves_ = 0;
  uint64_t writes_ = 0;
  bool detached_ = false;  // this run does not write into the back end
  bool retry_ = false;     // detached: read it again at the next flush
  std::string problem_;    // why the back end last failed
  std::string notice_;
  uint64_t notices_ = 0;
};

// The SQLite back end: one file, WAL journal, held by one run at a time (a lock file PATH.lock
// beside it; a second run reads the file and writes nothing). A file that SQLite reads and finds
// corrupt, not a database, or of another schema, or that fails its checks the same way on every
// try, is moved aside to PATH.damaged-N (kept), one warning line is logged, and the store starts
// empty. A file that cannot be opened (locked past `patience_ms` at the start, no permission, a
// folder, no file handles left) is left as it is. A file a newer version made (its user_version)
// is read where it can be and never written. What a run could not save there goes to
// PATH.unsaved-N.
// `vfs` names a registered SQLite VFS to go through (tests inject disk faults that way); empty
// means SQLite's default.
constexpr int kStorePatienceMs = 2000;
std::unique_ptr<StoreBackend> sqlite_backend(const std::string& path, const std::string& vfs = "",
                                             int patience_ms = kStorePatienceMs);
// The default store file: the user data folder (SDL's pref path) + "progress.db".
std::string default_store_path();
// A store on the SQLite file at `path`, or one kept only in memory when `path` is empty.
std::unique_ptr<Store> open_store(const std::string& path);

}  // namespace pf
