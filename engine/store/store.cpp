/*
 * Keeps typed progress values in a hash map and sends changes to a back end in batches. A set
 * passes fits() and then slot(), which marks the key in dirty_; flush_pending() compares marked
 * keys with the copy the back end last took and writes those that differ. A run that may not write
 * its back end is detached: its marks stay until reopen() succeeds or flush_before_exit() puts a
 * copy beside it. dirty_ holds addresses of keys inside the map, so the two must change together.
 * Nothing here locks, so threads sharing a store must take turns.
 */
#include "engine/store/store.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

#include "engine/core/log.h"
#include "engine/core/numtext.h"
#include "engine/scene/value.h"

namespace pf {

const char* store_type_name(StoreType t) {
  switch (t) {
    case StoreType::Int: return "int";
    case StoreType::Float: return "float";
    case StoreType::String: return "string";
  }
  return "?";
}

namespace {
// Copies the bit pattern without converting: 0.0f gives 0 and -0.0f gives 0x80000000, though the
// two compare equal as floats.
uint32_t float_bits(float f) {
  uint32_t u;
  std::memcpy(&u, &f, sizeof u);
  return u;
}

}  // namespace

// Floats compare by their bits: a NaN equals itself (so it is not written again every flush) and
// -0 differs from 0 (so the sign survives a save).
bool operator==(const StoreValue& a, const StoreValue& b) {
  if (a.type != b.type) return false;
  switch (a.type) {
    case StoreType::Int: return a.i == b.i;
    case StoreType::Float: return float_bits(a.f) == float_bits(b.f);
    case StoreType::String: return a.s == b.s;
  }
  return false;
}

Store::Store(std::unique_ptr<StoreBackend> backend) : backend_(std::move(backend)) {
  // Done before the back end is looked at, so a store kept only in memory has its spare nodes too.
  keep_room();
  if (!backend_) return;
  std::vector<StoreEntry> loaded;
  StoreLoad r = backend_->load(loaded);
  switch (r.kind) {
    case StoreLoad::Read:
      take_loaded(loaded);
      return;
    case StoreLoad::Kept:
      take_loaded(loaded);
      log_line("warning: progress store: " + backend_->where() + ": " + r.problem +
               "; its progress is read, but nothing of this run goes into it (it is kept beside it at the end)");
      break;
    case StoreLoad::NotRead:
      log_line("warning: progress store: could not open " + backend_->where() + ": " + r.problem +
               "; this run plays without its progress and writes nothing into it (its own is kept beside it at the end)");
      break;
  }
  detached_ = true;
  // Only an unread back end is tried again. One that was read but may not be written stays
  // detached for the whole run.
  retry_ = r.kind == StoreLoad::NotRead && r.again;
  problem_ = r.problem;
  set_notice(r.notice.empty() ? "The progress file could not be read:\nprogress made now is not saved into it" : r.notice);
}

Store::~Store() {
  // Whatever is still pending gets one more try; a failure has been (or now is) warned about.
  if (backend_) {
    // This writes to the back end or nowhere: the copy beside it is made by flush_before_exit(),
    // which has to run earlier.
    flush();
    if (!detached_) backend_->checkpoint();
  }
}

void Store::set_notice(const std::string& text) {
  if (text == notice_) return;
  notice_ = text;
  ++notices_;
}

void Store::take_loaded(std::vector<StoreEntry>& loaded) {
  ++writes_;
  values_.reserve(values_.size() + loaded.size());
  for (auto& e : loaded) {
    Slot& s = values_[e.key];
    s.value = e.value;
    // The copy into value comes first, because this move empties the entry. With both equal and
    // on_disk set, setting a key to its loaded value writes nothing.
    s.written = std::move(e.value);
    s.on_disk = true;
  }
  keep_room();
}

void Store::keep_room() {
  Values maker;
  while (room_.size() < kRoomKeys) {
    // The node is taken out of the map again at once, so the same empty key can be added on the
    // next pass.
    maker.try_emplace(std::string());
    room_.push_back(maker.extract(maker.begin()));
    room_.back().key().reserve(kRoomKeyBytes);
  }
  // The map, the list of changed keys and a flush's batch take that many more without growing
  // (a batch's keys keep their room from flush to flush).
  const size_t most = values_.size() + room_.size();
  // With 100 keys held and 16 spare nodes this reserves for 116. Rehashing moves no nodes, so the
  // key addresses in dirty_ stay good.
  values_.reserve(most);
  dirty_.reserve(most);
  batch_ptrs_.reserve(most);
  batch_.reserve(most);
  while (batch_.size() < most) {
    batch_.emplace_back();
    batch_.back().key.reserve(kRoomKeyBytes);
  }
}

// Loads again only to learn whether the back end is empty; what it reads never enters the map. An
// outcome other than "try again later" is final, as retry_ is dropped.
bool Store::reopen() {
  std::vector<StoreEntry> loaded;
  StoreLoad r = backend_->load(loaded);
  if (r.kind == StoreLoad::NotRead && r.again) {
    problem_ = r.problem;
    return false;
  }
  retry_ = false;
  if (r.kind == StoreLoad::Read && loaded.empty()) {
    // Nothing there that this run would overwrite unread: what it made goes in.
    detached_ = false;
    problem_.clear();
    set_notice("");
    ++writes_;
    log_line("progress store: opened " + backend_->where() + " at last");
    return true;
  }
  problem_ = r.kind == StoreLoad::Read ? "it holds progress this run started without" : r.problem;
  log_line("warning: progress store: " + backend_->where() + " can be read now, but " + problem_ +
           "; nothing of this run goes into it (it is kept beside it at the end)");
  return false;
}

int32_t Store::get_int(const std::string& key) const {
  auto it = values_.find(key);
  return it != values_.end() && it->second.value.type == StoreType::Int ? it->second.value.i : 0;
}

float Store::get_float(const std::string& key) const {
  auto it = values_.find(key);
  return it != values_.end() && it->second.value.type == StoreType::Float ? it->second.value.f
                                                                          : 0.0f;
}

// The reference points into the map: a later set of the key changes the text under it, and clear()
// leaves it dangling.
const std::string& Store::get_string(const std::string& key) const {
  static const std::string empty;
  auto it = values_.find(key);
  return it != values_.end() && it->second.value.type == StoreType::String ? it->second.value.s
                                                                           : empty;
}

Store::Slot& Store::slot(const std::string& key, StoreType t) {
  ++writes_;
  auto it = values_.find(key);
  if (it == values_.end()) {
    // A spare node serves a new key of up to 64 bytes. The 17th new key since keep_room() finds
    // none left and allocates its own.
    if (!room_.empty() && key.size() <= kRoomKeyBytes) {
      Values::node_type node = std::move(room_.back());
      room_.pop_back();
      node.key().assign(key);  // within the room reserved
      it = values_.insert(std::move(node)).position;
    } else {
      it = values_.try_emplace(key).first;
    }
  }
  Slot& s = it->second;
  // Empties the fields of the old type, so no stale text or number lingers behind the new one.
  if (s.value.type != t) {
    s.value.type = t;
    s.value.i = 0;
    s.value.f = 0;
    s.value.s.clear();
  }
  // Passes the map's key, not the caller's, which may be a temporary gone before the flush.
  mark(s, it->first);
  return s;
}

void Store::mark(Slot& s, const std::string& key) {
  // Setting a key three times between flushes leaves one entry in dirty_.
  if (s.dirty) return;
  s.dirty = true;
  dirty_.push_back(&key);
}

bool Store::fits(const std::string& key, const std::string* text) {
  // The limit itself is allowed: 1048576 bytes pass, 1048577 are refused.
  const bool key_fits = key.size() <= kMaxText;
  if (key_fits && (!text || text->size() <= kMaxText)) return true;
  std::string what = key_fits ? "a value of " + std::to_string(text->size()) + " bytes for key '" +
                                    key.substr(0, 40) + (key.size() > 40 ? "...'" : "'")
                              : "a key of " + std::to_string(key.size()) + " bytes";
  log_line("warning: progress store: refused " + what + "; keys and values hold at most " +
           std::to_string(kMaxText) + " bytes");
  return false;
}

bool Store::set_int(const std::string& key, int32_t v) {
  // Checked before slot(), which would already add the key or change its type.
  if (!fits(key, nullptr)) return false;
  slot(key, StoreType::Int).value.i = v;
  return true;
}

bool Store::set_float(const std::string& key, float v) {
  if (!fits(key, nullptr)) return false;
  slot(key, StoreType::Float).value.f = v;
  return true;
}

bool Store::set_string(const std::string& key, const std::string& v) {
  if (!fits(key, &v)) return false;
  slot(key, StoreType::String).value.s = v;
  return true;
}

void Store::clear() {
  ++writes_;
  values_.clear();
  // The keys these pointers name went with the map, so the list must be emptied before anything
  // follows them.
  dirty_.clear();
  cleared_ = true;
}

bool Store::flush_pending() {
  // Marks are kept while detached, so once reopen() succeeds the code below writes everything this
  // run set.
  if (detached_ && !(retry_ && reopen())) return !has_pending();
  if (!has_pending()) return true;
  if (!backend_) {
    for (const std::string* k : dirty_) values_.find(*k)->second.dirty = false;
    dirty_.clear();
    cleared_ = false;
    return true;
  }

  // Gather the keys whose value differs from what the back end holds. batch_ only ever grows, so
  // in steady state its strings keep their capacity and nothing is allocated here.
  size_t n = 0;
  for (const std::string* k : dirty_) {
    const Slot& s = values_.find(*k)->second;
    // A key saved as 3, set to 5 and back to 3 is skipped. on_disk matters for a new key set to 0:
    // it equals the default written value but has no row yet. After a clear nothing is skipped,
    // since the stored rows go too.
    if (!cleared_ && s.on_disk && s.value == s.written) continue;
    if (n == batch_.size()) batch_.emplace_back();
    batch_[n].key = *k;
    batch_[n].value = s.value;
    ++n;
  }
  // Pointers are taken only now, because growing batch_ above may move its entries.
  batch_ptrs_.clear();
  for (size_t j = 0; j < n; ++j) batch_ptrs_.push_back(&batch_[j]);

  if (n > 0 || cleared_) {
    // Keys never go away one by one (clear() goes through clear_first), so removed_ stays empty.
    std::string problem;
    if (!backend_->write(cleared_, batch_ptrs_, removed_, problem)) {
      problem_ = problem.empty() ? std::string("unknown error") : problem;
      if (!failing_) {
        failing_ = true;
        log_line("warning: progress store: could not save to " + backend_->where() + ": " + problem_ +
                 "; will retry");
        set_notice("Progress is not being saved just now:\n" + problem_);
      }
      // Marks and cleared_ are untouched here, so the next flush gathers the same changes plus any
      // newer ones.
      return false;
    }
    ++saves_;
    if (failing_) {
      failing_ = false;
      problem_.clear();
      set_notice("");
      log_line("progress store: saving works again");
    }
  }

  // Runs even when nothing was written, to unmark keys that returned to their saved value.
  for (const std::string* k : dirty_) {
    Slot& s = values_.find(*k)->second;
    if (!s.on_disk || !(s.value == s.written)) {
      s.written = s.value;
      s.on_disk = true;
    }
    s.dirty = false;
  }
  dirty_.clear();
  removed_.clear();
  cleared_ = false;
  return true;
}

bool Store::save_now(int patience_ms) {
  // The first flush happens whatever the patience; 2000 ms then allows about 100 more, blocking
  // the calling thread. A detached store does not wait.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(patience_ms);
  bool saved = flush();
  while (!saved && !detached_ && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    saved = flush();
  }
  return saved;
}

// Stricter than has_pending(): a marked key that is back at its saved value does not count.
bool Store::changed_since_saved() const {
  if (cleared_) return true;
  for (const std::string* k : dirty_) {
    const Slot& s = values_.find(*k)->second;
    if (!s.on_disk || !(s.value == s.written)) return true;
  }
  return false;
}

bool Store::keep_beside(const std::string& why) {
  std::string where, problem;
  // Hands over the whole store, loaded values included, so the copy stands on its own.
  if (backend_->save_beside(entries(), where, problem)) {
    log_line("warning: progress store: " + why + "; this run's progress is kept in " + where);
    return true;
  }
  log_line("warning: progress store: " + why + (problem.empty() ? "" : ", nor beside it (" + problem + ")") + "; " +
           std::to_string(dirty_.size()) + " changed keys" + (cleared_ ? " and a clear-all" : "") +
           " of this run are lost");
  return false;
}

bool Store::flush_before_exit(int patience_ms) {
  if (!backend_) return true;
  bool saved = save_now(patience_ms);
  if (!saved && changed_since_saved()) {
    keep_beside(detached_ ? "nothing of this run was saved to " + backend_->where() + " (" + problem_ + ")"
                          : "gave up saving to " + backend_->where() + " (" + problem_ + ")");
  }
  // Comes last so that it takes in what was just saved. The result stays false even if a copy was
  // kept beside the back end.
  checkpoint();
  return saved;
}

void Store::checkpoint() {
  if (!backend_ || detached_) return;
  backend_->checkpoint();
  ++saves_;
}

std::vector<StoreEntry> Store::entries() const {
  std::vector<StoreEntry> out;
  out.reserve(values_.size());
  for (const auto& [k, s] : values_) out.push_back({k, s.value});
  // The map has no order of its own; sorting by bytes makes dumps repeatable, with "Z" before "a".
  std::sort(out.begin(), out.end(),
            [](const StoreEntry& a, const StoreEntry& b) { return a.key < b.key; });
  return out;
}

std::string Store::dump_json() const {
  std::string out = "{";
  bool first = true;
  for (const StoreEntry& e : entries()) {
    if (!first) out += ", ";
    first = false;
    // Escaped as the console's `store get` does: bytes that are not UTF-8 become U+FFFD, so
    // the dump is always JSON.
    out += json_quote(e.key);
    out += ": {\"type\": \"";
    out += store_type_name(e.value.type);
    out += "\", \"value\": ";
    switch (e.value.type) {
      case StoreType::Int: out += std::to_string(e.value.i); break;
      case StoreType::Float: out += console_float(e.value.f); break;
      case StoreType::String: out += json_quote(e.value.s); break;
    }
    out += '}';
  }
  out += '}';
  return out;
}

std::unique_ptr<Store> open_store(const std::string& path) {
  // Without a back end a flush just drops the marks and reports success.
  if (path.empty()) return std::make_unique<Store>();
  return std::make_unique<Store>(sqlite_backend(path));
}

}  // namespace pf
