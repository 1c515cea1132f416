// Writing a whole file so that it is either there, complete, or not changed at all.
#pragma once
#include <cstddef>
#include <string>

namespace pf {

// Writes `data` to a new file beside `path`, flushes it to the disk, and renames it over `path`.
// False with `error` ("cannot write PATH: why") when any step fails: then `path` is as it was
// and nothing is left beside it. A `path` that exists and is not a regular file (a device, a
// folder) is refused, never replaced.
bool write_file_atomically(const std::string& path, const void* data, size_t size, std::string* error);

}  // namespace pf
