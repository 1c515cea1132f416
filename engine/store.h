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

// Where values rest between runs. write() gets the whole batch of one flush and must apply all of
// it or none of it.
class StoreBackend {
 public:
  virtual ~StoreBackend() = default;
  // Returns false when the stored data cannot be read; `problem` says why.
  virtual bool load(std::vector<StoreEntry>& out, std::string& problem) = 0;
  // clear_first: remove every key before writing `changes`; removed: keys to delete.
  virtual bool write(bool clear_first, const std::vector<const StoreEntry*>& changes,
                     const std::vector<std::string>& removed, std::string& problem) = 0;
  // A quiet moment (quit, focus loss): fold the journal into the main file.
  virtual void checkpoint() {}
  // Where the values rest, for messages (the file path).
  virtual std::string where() const { return "the progress back end"; }
};

class Store {
 public:
  explicit Store(std::unique_ptr<StoreBackend> backend = nullptr);
  ~Store();

  int32_t get_int(const std::string& key) const;
  float get_float(const std::string& key) const;
  const std::string& get_string(const std::string& key) const;
  void set_int(const std::string& key, int32_t v);
  void set_float(const std::string& key, float v);
  void set_string(const std::string& key, const std::string& v);
  void clear();

  // Writes what changed since the last successful flush. Returns false if the back end failed;
  // the changes stay pending and are tried again at the next flush. Warns once per failure spell.
  bool flush();
  void checkpoint();
  bool has_pending() const { return cleared_ || !dirty_.empty(); }
  // How many times the back end's files changed (writes that went through, checkpoints). A
  // platform that copies the files elsewhere (a web page's IndexedDB) copies when this grows.
  uint64_t saves() const { return saves_; }

  // All keys, sorted.
  std::vector<StoreEntry> entries() const;
  // {"key": {"type": "int", "value": 3}, ...}
  std::string dump_json() const;

 private:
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

  std::unique_ptr<StoreBackend> backend_;
  std::unordered_map<std::string, Slot> values_;
  std::vector<const std::string*> dirty_;
  std::vector<StoreEntry> batch_;
  std::vector<const StoreEntry*> batch_ptrs_;
  std::vector<std::string> removed_;
  bool cleared_ = false;
  bool failing_ = false;
  uint64_t saves_ = 0;
};

// The SQLite back end: one file, WAL journal. A file that cannot be opened or read as a store is
// moved aside to PATH.damaged-N (kept), one warning line is logged, and the store starts empty.
// `vfs` names a registered SQLite VFS to go through (tests inject disk faults that way); empty
// means SQLite's default.
std::unique_ptr<StoreBackend> sqlite_backend(const std::string& path, const std::string& vfs = "");
// The default store file: the user data folder (SDL's pref path) + "progress.db".
std::string default_store_path();
// A store on the SQLite file at `path`, or one kept only in memory when `path` is empty.
std::unique_ptr<Store> open_store(const std::string& path);

}  // namespace pf
