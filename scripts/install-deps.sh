#!/bin/sh
# Installs the Debian packages Pinfall needs, but only those that are missing. Packages named as
# arguments are wanted too (make web adds the browser build's).
set -eu
PKGS="build-essential cmake pkg-config libbox2d-dev libsdl2-dev libsdl2-ttf-dev \
libsdl2-image-dev libsdl2-mixer-dev nlohmann-json3-dev libsqlite3-dev libgtest-dev \
libgmock-dev libbenchmark-dev fonts-dejavu-core xvfb xauth xdotool imagemagick libgl1-mesa-dri \
clang libclang-rt-14-dev sqlite3 locales $*"
missing=""
for p in $PKGS; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
[ -z "$missing" ] && exit 0
echo "install-deps: missing packages:$missing"
if [ "$(id -u)" != 0 ]; then
  if command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then SUDO=sudo; else
    echo "install-deps: not root and no sudo; install them with: apt-get install -y$missing" >&2
    exit 1
  fi
else SUDO=""; fi
export DEBIAN_FRONTEND=noninteractive
if ! $SUDO apt-get install -y --no-install-recommends $missing; then
  $SUDO apt-get update || { echo "install-deps: apt-get update failed (no network?)" >&2; exit 1; }
  $SUDO apt-get install -y --no-install-recommends $missing || { echo "install-deps: apt-get install failed:$missing" >&2; exit 1; }
fi
