#!/bin/sh
# The browser build's tools, from Debian: emscripten (clang 14, binaryen, node), CMake and Ninja,
# what the sysroot needs to fetch and build source packages (dpkg-dev, tclsh for SQLite's
# amalgamation), oggenc and fontTools for the data, and chromium for the browser test. npm comes
# with Debian's nodejs package here, or is installed when missing.
set -eu
HERE=$(cd "$(dirname "$0")" && pwd)
extra=""
command -v npm >/dev/null 2>&1 || extra="npm"
"$HERE/install-deps.sh" emscripten cmake ninja-build dpkg-dev tcl vorbis-tools python3-fonttools \
  chromium fonts-dejavu-core gzip python3 $extra
