#!/bin/sh
# Installs the Debian packages Pinfall needs, only those that are missing.
#
#   scripts/install-deps.sh run        building and playing the game (make run)
#   scripts/install-deps.sh test       that, and what the tests need (make test)
#   scripts/install-deps.sh bench      that, and the LÖVE engine the frame benchmark compares against
#   scripts/install-deps.sh sanitize   clang and its sanitizer runtimes (make test-sanitize, make fuzz)
#   scripts/install-deps.sh package    what building and checking the packages needs (make package)
#   scripts/install-deps.sh desktop    what the package test needs to look at the window
#   scripts/install-deps.sh web        the browser build and its test (make web, make test-web)
#
# Several groups may be named at once. When it cannot install (not Debian, no apt-get, not root
# and no sudo, no network), it says what it would install and why, and lets the build go on: a
# machine that already has the libraries some other way builds without it, and CMake names
# whatever is really missing.
set -eu

group() {
  case "$1" in
    run) echo "build-essential cmake pkg-config libbox2d-dev libsdl2-dev libsdl2-ttf-dev \
libsdl2-image-dev libsdl2-mixer-dev nlohmann-json3-dev libsqlite3-dev fonts-dejavu-core xdg-utils \
gettext" ;;
    test) echo "$(group run) libgtest-dev libgmock-dev libbenchmark-dev locales libxml2-utils desktop-file-utils appstream xvfb" ;;
    bench) echo "$(group test) love" ;;
    sanitize) echo "$(group run) clang libclang-rt-14-dev" ;;
    package) echo "$(group run) dpkg-dev file lintian debootstrap" ;;
    desktop) echo "$(group package) appstream desktop-file-utils xvfb xauth xdotool x11-utils imagemagick libgl1-mesa-dri" ;;
    # emscripten (clang, binaryen, node), what fetching and building Debian's source packages
    # needs (dpkg-dev; tclsh for SQLite's amalgamation), oggenc, fontTools, pngquant and zopfli for
    # the data, chromium for the test. npm comes with some nodejs packages; Debian's own is
    # installed when missing.
    web) echo "$(group run) emscripten ninja-build dpkg-dev tcl vorbis-tools python3-fonttools python3-brotli zopfli pngquant chromium \
gzip python3 $(command -v npm >/dev/null 2>&1 || echo npm)" ;;
    *) echo "install-deps: unknown group '$1' (run, test, bench, sanitize, package, desktop, web)" >&2; exit 2 ;;
  esac
}

[ $# -gt 0 ] || set -- run
why="$*"
wanted=""
for g in "$@"; do
  pkgs=$(group "$g")
  for p in $pkgs; do
    case " $wanted " in *" $p "*) ;; *) wanted="$wanted $p" ;; esac
  done
done

say_cannot() {
  echo "install-deps: would install (for: $why):$missing" >&2
  echo "install-deps: cannot, because $1." >&2
  echo "install-deps: going on; the build says what is really missing. As root: apt-get install -y$missing" >&2
  exit 0
}

if ! command -v dpkg-query >/dev/null 2>&1; then
  missing="$wanted"
  say_cannot "this is not a Debian system (no dpkg-query)"
fi
missing=""
for p in $wanted; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
[ -z "$missing" ] && exit 0

command -v apt-get >/dev/null 2>&1 || say_cannot "there is no apt-get"
SUDO=""
if [ "$(id -u)" != 0 ]; then
  command -v sudo >/dev/null 2>&1 || say_cannot "this is not root and there is no sudo"
  sudo -n true 2>/dev/null || say_cannot "this is not root and sudo would ask for a password"
  SUDO=sudo
fi
echo "install-deps: installing (for: $why):$missing"
export DEBIAN_FRONTEND=noninteractive
if ! $SUDO apt-get install -y --no-install-recommends $missing; then
  $SUDO apt-get update || say_cannot "apt-get update failed (no network?)"
  $SUDO apt-get install -y --no-install-recommends $missing || say_cannot "apt-get install failed"
fi
