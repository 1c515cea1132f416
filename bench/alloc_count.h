// Every heap allocation of the process, counted: malloc, calloc, realloc and the aligned forms,
// whoever calls them (our code, the C++ library, SDL, SQLite, Box2D). C++ new reaches malloc, so
// it is counted too. Where the counter cannot be put in front of the C library (sanitizer builds,
// C libraries other than glibc), counting() is false and the count stays 0.
#pragma once

namespace bench {

bool counting();
long long allocations();

}  // namespace bench
