// The crash trail. On SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT or an uncaught exception the
// program writes a crash log into the crash folder: the version, the scene and frame it was in,
// the reason, the last 200 log lines and a backtrace. The next start finds the logs no start has
// named yet and says where they are and how to report them.
//
// The signal handler does only what is safe in one: it reads what was noted beforehand (fixed
// buffers written by log_line() and the engine) and writes with write(2). Everything it needs
// (the folder, the version, the backtrace machinery) is made ready when the trail is installed.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace pf {

// From now on a crash leaves a log in `folder` (made if missing), naming `version`. Calling it
// again only changes the folder and the version.
void install_crash_trail(const std::string& folder, const std::string& version);

// What the engine notes for the log as it goes (cheap: a copy into a fixed buffer).
void crash_note_scene(const std::string& name);
void crash_note_frame(uint64_t frame);
// Every log line, kept in a ring of the last 200 (log_line() calls it).
void crash_note_log_line(const std::string& line);

// Where crash logs go: the installed trail's folder, else where a desktop run puts them (the data
// folder's crashes/); "" in a page (its crashes are the browser's to show) or with no HOME.
std::string crash_folder();

// The crash logs in `folder` that no start has named yet, oldest first, now counted as named.
std::vector<std::string> unnamed_crash_logs(const std::string& folder);

}  // namespace pf
