/*
 * Keeps a short trail of the run in fixed buffers and writes it to a crash log when the process
 * dies of a fatal signal or an uncaught exception. install_crash_trail sets the folder and the
 * handlers, and the crash_note functions fill the trail during the run. on_crash only reads it,
 * formatting on the stack and writing with write(2), because the heap may be broken by then.
 * on_terminate stores the exception's message and aborts, which leads into on_crash through
 * SIGABRT. Separately, unnamed_crash_logs lists the logs in a folder that no earlier call has
 * listed.
 */
#include "engine/core/crash.h"

#ifndef __EMSCRIPTEN__
#include <execinfo.h>
#endif
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <exception>
#include <filesystem>
#include <set>

#include "engine/core/file_read.h"
#include "engine/core/paths.h"

namespace pf {

namespace {

constexpr int kKeptLines = 200;
// Includes the closing '\0', so a log line is cut to 239 bytes.
constexpr size_t kLineRoom = 240;
constexpr size_t kPathRoom = 1024;

// All the handler reads: plain buffers, written outside it.
struct Trail {
  char folder[kPathRoom] = "";
  char version[64] = "";
  char scene[128] = "(none yet)";
  std::atomic<uint64_t> frame{0};
  // Stays empty unless on_terminate fills it, and write_log then leaves the reason out.
  char reason[512] = "";
  char lines[kKeptLines][kLineRoom] = {};
  // Counts the lines ever noted and does not wrap. The slot in `lines` is this number modulo
  // kKeptLines.
  std::atomic<uint64_t> next_line{0};
  bool installed = false;
};
Trail trail;

void copy_into(char* to, size_t room, const std::string& from) {
  // Cuts what does not fit and leaves a byte for the '\0', so room must be at least 1.
  size_t n = std::min(room - 1, from.size());
  std::memcpy(to, from.data(), n);
  to[n] = '\0';
}

// --- what the handler calls: write(2) and arithmetic only

void put(int fd, const char* s) {
  size_t n = std::strlen(s);
  while (n > 0) {
    // write may take only part of the bytes, so the rest is sent again. An error ends the loop, as
    // a dying process has nobody to tell.
    ssize_t w = write(fd, s, n);
    if (w <= 0) return;
    s += w;
    n -= size_t(w);
  }
}

// `v` in decimal, at least `width` digits.
char* digits(char* out, uint64_t v, int width = 1) {
  char tmp[24];
  int n = 0;
  do {
    // The digits come out last one first and are turned round below. The do loop writes "0" for 0,
    // and width pads, so 7 at width 2 gives "07". 24 places are enough for the 20 digits of the
    // largest uint64_t.
    tmp[n++] = char('0' + v % 10);
    v /= 10;
  } while (v > 0 || n < width);
  while (n > 0) *out++ = tmp[--n];
  *out = '\0';
  // Points at the '\0', so the next piece can be written right there.
  return out;
}

void put_number(int fd, uint64_t v) {
  char buf[24];
  digits(buf, v);
  put(fd, buf);
}

// YYYYMMDD-HHMMSS in UTC, by the civil calendar (no gmtime: it is not safe in a handler).
char* utc_stamp(char* out, time_t t) {
  int64_t secs = int64_t(t), days = secs / 86400, rem = secs % 86400;
  // Division rounds toward zero, so a time before 1970 borrows a day: -1 becomes day -1, 23:59:59.
  if (rem < 0) {
    rem += 86400;
    --days;
  }
  // Days are counted from 1 March of year 0, which puts the leap day last in its year, and are cut
  // into eras of 400 years, or 146097 days. 29 February 2000 is day 11016: z = 730484, era = 4,
  // doe = 146096, yoe = 399, doy = 365, mp = 11, d = 29, m = 2.
  int64_t z = days + 719468, era = (z >= 0 ? z : z - 146096) / 146097;
  int64_t doe = z - era * 146097, yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  int64_t y = yoe + era * 400, doy = doe - (365 * yoe + yoe / 4 - yoe / 100), mp = (5 * doy + 2) / 153;
  int64_t d = doy - (153 * mp + 2) / 5 + 1, m = mp < 10 ? mp + 3 : mp - 9;
  // January and February belong to the year that began the March before, so 1999 becomes 2000 in
  // that example.
  if (m <= 2) ++y;
  out = digits(out, uint64_t(y), 4);
  out = digits(out, uint64_t(m), 2);
  out = digits(out, uint64_t(d), 2);
  *out++ = '-';
  out = digits(out, uint64_t(rem / 3600), 2);
  out = digits(out, uint64_t(rem / 60 % 60), 2);
  return digits(out, uint64_t(rem % 60), 2);
}

const char* signal_name(int sig) {
  switch (sig) {
    case SIGSEGV: return "SIGSEGV (a bad memory access)";
    case SIGBUS: return "SIGBUS (a bad memory access)";
    case SIGFPE: return "SIGFPE (an arithmetic fault)";
    case SIGILL: return "SIGILL (an illegal instruction)";
    case SIGABRT: return "SIGABRT (the program gave up)";
    default: return "a fatal signal";
  }
}

const int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

void write_log(int fd, int sig, const char* stamp) {
  put(fd, "pinfall ");
  put(fd, trail.version);
  put(fd, " crashed: ");
  put(fd, signal_name(sig));
  put(fd, "\ntime (UTC): ");
  put(fd, stamp);
  put(fd, "\nscene: ");
  put(fd, trail.scene);
  put(fd, "\nframe: ");
  put_number(fd, trail.frame.load(std::memory_order_relaxed));
  if (trail.reason[0]) {
    put(fd, "\nreason: ");
    put(fd, trail.reason);
  }
  put(fd, "\n\nthe last log lines, oldest first:\n");
  uint64_t end = trail.next_line.load(std::memory_order_relaxed);
  // After 250 lines this runs from 50 to 249: slots 50 to 199, then 0 to 49, which is oldest
  // first.
  for (uint64_t i = end > kKeptLines ? end - kKeptLines : 0; i < end; ++i) {
    put(fd, trail.lines[i % kKeptLines]);
    put(fd, "\n");
  }
#ifndef __EMSCRIPTEN__
  put(fd, "\nbacktrace:\n");
  void* frames[64];
  int n = backtrace(frames, 64);
  // Writes straight to the descriptor, where backtrace_symbols would allocate.
  backtrace_symbols_fd(frames, n, fd);
#endif
  put(fd, "\n");
}

void on_crash(int sig, siginfo_t*, void*) {
  static volatile sig_atomic_t busy = 0;
  // A different fatal signal raised while the log is being written skips to the end and does not
  // start a second log.
  if (!busy) {
    busy = 1;
    char stamp[32];
    utc_stamp(stamp, time(nullptr));
    // The folder takes at most 1023 bytes, and the added 64 hold "/crash-", the stamp, the process
    // id and ".log".
    char path[kPathRoom + 64];
    char* p = path;
    size_t len = std::strlen(trail.folder);
    std::memcpy(p, trail.folder, len);
    p += len;
    const char* mid = "/crash-";
    std::memcpy(p, mid, std::strlen(mid));
    p += std::strlen(mid);
    std::memcpy(p, stamp, std::strlen(stamp));
    p += std::strlen(stamp);
    *p++ = '-';
    p = digits(p, uint64_t(getpid()));
    // Five bytes, so the '\0' is copied too.
    std::memcpy(p, ".log", 5);
    // O_EXCL refuses a name that already exists, so an earlier log is not overwritten. If the open
    // fails, only the line on standard error is left.
    int fd = open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) {
      write_log(fd, sig, stamp);
      close(fd);
    }
    put(2, "pinfall: crashed: ");
    put(2, signal_name(sig));
    if (fd >= 0) {
      put(2, "; the crash log is ");
      put(2, path);
    }
    put(2, "\n");
  }
  // Ended as the signal would have ended it (a core dump where those are kept).
  signal(sig, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  // The signal is blocked while its handler runs, so without this the raise would stay pending
  // until the handler returned.
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(sig);
}

// An uncaught exception: its message goes into the log, and the abort writes the log.
void on_terminate() {
  std::string what = "an uncaught exception";
  // Null when std::terminate was called with no exception in flight.
  if (std::exception_ptr e = std::current_exception()) {
    try {
      std::rethrow_exception(e);
    } catch (const std::exception& x) {
      what = std::string("uncaught exception: ") + x.what();
    } catch (...) {
      what = "an uncaught exception of an unknown type";
    }
  } else {
    what = "std::terminate called";
  }
  copy_into(trail.reason, sizeof trail.reason, what);
  std::abort();
}

}  // namespace

void install_crash_trail(const std::string& folder, const std::string& version) {
  copy_into(trail.folder, sizeof trail.folder, folder);
  copy_into(trail.version, sizeof trail.version, version);
  std::error_code ec;
  // Made now, since the handler only opens a file and cannot create its folder. A failure is
  // ignored here.
  std::filesystem::create_directories(folder, ec);
  // A later call still updates the folder and version above, but the handlers are set only once.
  if (trail.installed) return;
  trail.installed = true;
#ifndef __EMSCRIPTEN__  // a page's crash is the browser's to show
  // backtrace() loads what it unwinds with on its first call: done here, not in the handler.
  void* warm[2];
  backtrace(warm, 2);
  // A stack of its own, so that a stack overflow can still be written down.
  static char alt_stack[64 * 1024];
  stack_t ss{};
  ss.ss_sp = alt_stack;
  ss.ss_size = sizeof alt_stack;
  sigaltstack(&ss, nullptr);
  struct sigaction sa {};
  sa.sa_sigaction = on_crash;
  // SA_ONSTACK is what makes the handler use the stack set up above.
  sa.sa_flags = SA_SIGINFO | SA_ONSTACK;
  sigemptyset(&sa.sa_mask);
  for (int sig : kCrashSignals) sigaction(sig, &sa, nullptr);
  std::set_terminate(on_terminate);
#endif
}

std::string crash_folder() {
#ifdef __EMSCRIPTEN__
  return "";
#else
  if (*trail.folder) return trail.folder;
  std::string data = user_data_dir();
  return data.empty() ? "" : data + "/crashes";
#endif
}

void crash_note_scene(const std::string& name) { copy_into(trail.scene, sizeof trail.scene, name); }

void crash_note_frame(uint64_t frame) { trail.frame.store(frame, std::memory_order_relaxed); }

void crash_note_log_line(const std::string& line) {
  // The load and the later store are separate steps, so two calls must not overlap.
  uint64_t i = trail.next_line.load(std::memory_order_relaxed);
  copy_into(trail.lines[i % kKeptLines], kLineRoom, line);
  trail.next_line.store(i + 1, std::memory_order_relaxed);
}

std::vector<std::string> unnamed_crash_logs(const std::string& folder) {
  std::vector<std::string> out;
  if (folder.empty()) return out;
  const std::string list = folder + "/.named";
  std::set<std::string> named;
  {
    std::string text;
    read_file(list, text);
    for_each_line(text, [&](const std::string& l) { named.insert(l); });
  }
  std::error_code ec;
  // With the error code, a folder that cannot be opened gives an empty walk and not an exception.
  for (const auto& e : std::filesystem::directory_iterator(folder, ec)) {
    std::string n = e.path().filename().string();
    if (n.rfind("crash-", 0) == 0 && e.path().extension() == ".log" && !named.count(n)) out.push_back(n);
  }
  std::sort(out.begin(), out.end());  // the names begin with the time
  if (!out.empty()) {
    // If the list cannot be opened, the logs are still returned, and a later call will return them
    // again.
    if (std::FILE* add = std::fopen(list.c_str(), "a")) {
      for (const std::string& n : out) std::fprintf(add, "%s\n", n.c_str());
      std::fclose(add);
    }
  }
  // The folder is added only after the bare names have gone into the list, because bare names are
  // what it is compared with.
  for (std::string& n : out) n = folder + "/" + n;
  return out;
}

}  // namespace pf
