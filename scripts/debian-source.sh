# Fetching Debian's source packages, for the scripts that build libraries from them (sourced, not
# run): web-sysroot.sh for the browser, box2d-source.sh for the native build's physics.
#
#   SRC=folder; . scripts/debian-source.sh; dir=$(fetch NAME)
#
# fetch unpacks source package NAME into $SRC/NAME-<version> once and echoes that folder; a deb-src
# entry is added next to the deb ones when the machine has none (as root only). Messages go to
# stderr through log(), which the caller defines.

have_deb_src() {
  grep -rqsE '^(deb-src|Types:.*deb-src)' /etc/apt/sources.list /etc/apt/sources.list.d/ 2>/dev/null
}
add_deb_src() {
  [ "$(id -u)" = 0 ] || { log "no deb-src entry and not root: add one and run again"; return 1; }
  log "adding deb-src entries next to the deb ones"
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -e "$f" ] || continue
    case "$f" in *pinfall-src.sources) continue ;; esac
    sed -n 's/^Types:[[:space:]]*deb[[:space:]]*$/Types: deb-src/;p' "$f"
    echo
  done > /etc/apt/sources.list.d/pinfall-src.sources
  if [ -f /etc/apt/sources.list ]; then
    sed -n 's/^deb[[:space:]]/deb-src /p' /etc/apt/sources.list > /etc/apt/sources.list.d/pinfall-src.list
  fi
  apt-get update >&2
}
fetch() {
  d=$(ls -d "$SRC/$1"-[0-9]* 2>/dev/null | grep -v '\.orig' | head -n1 || true)
  if [ -z "$d" ] || [ ! -d "$d" ]; then
    have_deb_src || add_deb_src || return 1
    log "fetching source package $1"
    (cd "$SRC" && apt-get source -q "$1" >&2) || {
      log "apt-get source $1 failed; trying after apt-get update"
      apt-get update >&2 && (cd "$SRC" && apt-get source -q "$1" >&2)
    } || return 1
    d=$(ls -d "$SRC/$1"-[0-9]* | grep -v '\.orig' | head -n1)
  fi
  echo "$d"
}
