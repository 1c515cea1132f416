#!/bin/sh
# Prints the folder of Box2D's source as Debian ships it (source package box2d), fetched once into
# $PINFALL_SRC_CACHE (default ~/.cache/pinfall-src). The native build compiles it into the program:
# a static Box2D is inlined and called directly, where the shared library's every call between its
# own functions goes through the dynamic linker. Same source, same floating-point code: every
# outcome is the same either way. When it cannot fetch (not root and no deb-src entry, no network),
# it says so and prints nothing, and the build links Debian's shared library instead.
set -eu
HERE=$(cd "$(dirname "$0")" && pwd)
SRC=${PINFALL_SRC_CACHE:-$HOME/.cache/pinfall-src}
log() { echo "box2d-source: $*" >&2; }
. "$HERE/debian-source.sh"

mkdir -p "$SRC" 2>/dev/null || { log "cannot make $SRC; using the shared library"; exit 0; }
if d=$(fetch box2d) && [ -f "$d/src/CMakeLists.txt" ]; then
  echo "$d"
else
  log "no source of Box2D to build; using the shared library (libbox2d-dev)"
fi
