#!/bin/sh
# scripts/test-package.sh PACKAGE_BUILD_DIR
#
# The packages of PACKAGE_BUILD_DIR (pinfall, pinfall-data, pinfall-dbgsym), as a Debian user
# gets them:
#   - lintian --pedantic on every package: any error or warning fails (infos are shown);
#   - a fresh Debian root (debootstrap --variant=minbase of this machine's release, made once and
#     kept in PACKAGE_CACHE with the packages apt fetched, so that later runs fetch nothing),
#     in which apt installs pinfall and pinfall-data from their files, with every dependency;
#   - its files validate (desktop entry, metainfo, icons at 48, 128 and 256 px, the man page),
#     the fonts are fonts-dejavu-core's, and the program names no folder of the building machine;
#   - a player of that root plays: `pinfall shot --scene level1` makes a picture that is not blank;
#     with Xvfb the menu entry's command opens the window with its icon and class and the splash
#     shows; killed with SIGSEGV it leaves a crash log, and the next start names it;
#   - apt purges both: none of their files is left.
set -eu

fail() {
  echo "test-package: FAIL: $*" >&2
  exit 1
}
step() { echo "test-package: $*"; }

# A picture is blank when all its pixels are alike.
not_blank() {
  sd=$(identify -format '%[fx:standard_deviation]' "$1" 2>/dev/null) || return 1
  awk -v s="$sd" 'BEGIN { exit !(s > 0.02) }'
}

# As the root's player, in the player's home.
as_player() {
  chroot --userspec=player:player "$root" /usr/bin/env -i HOME=/home/player PATH=/usr/games:/usr/bin:/bin \
    LANG=C.UTF-8 SDL_AUDIODRIVER=dummy "$@"
}

# --window WORK ROOT APP_ID COMMAND...: under a display, runs the menu entry's command in the root
# and looks at its window; then crashes it. Called by the script itself through xvfb-run.
if [ "${1:-}" = "--window" ]; then
  work=$2 root=$3 app_id=$4
  shift 4
  # The display is reached through its abstract socket, which a chroot shares; its key is the
  # player's.
  cp "$XAUTHORITY" "$root/home/player/.Xauthority"
  chroot "$root" chown player:player /home/player/.Xauthority
  chroot --userspec=player:player "$root" /usr/bin/env -i HOME=/home/player PATH=/usr/games:/usr/bin:/bin \
    LANG=C.UTF-8 SDL_AUDIODRIVER=dummy DISPLAY="$DISPLAY" XAUTHORITY=/home/player/.Xauthority "$@" >"$work/game.log" 2>&1 &
  game_pid=$!
  trap '[ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null || true' EXIT INT TERM
  win=$(timeout 30 xdotool search --sync --onlyvisible --class "$app_id" | head -n1) && [ -n "$win" ] ||
    { cat "$work/game.log" >&2; fail "no window of class $app_id appeared"; }
  xprop -id "$win" WM_CLASS | grep -q "\"$app_id\"" || fail "the window's class is not $app_id: $(xprop -id "$win" WM_CLASS)"
  xprop -id "$win" _NET_WM_ICON | grep -q "_NET_WM_ICON(CARDINAL) = " || fail "the window has no icon"
  # The splash is drawn within a few frames; each look at the screen takes its own time.
  tries=0
  until import -window root "$work/screen.png" 2>/dev/null && not_blank "$work/screen.png"; do
    tries=$((tries + 1))
    [ $tries -lt 100 ] || fail "the window stayed blank"
  done
  kill -0 "$game_pid" 2>/dev/null || { cat "$work/game.log" >&2; fail "the game ended by itself"; }
  step "window $win of class $app_id, with its icon; the splash shows"

  # A crash: the log is in the player's data folder, and the next start names it. (The shell
  # reports the signal, "Segmentation fault", as the game ends.)
  kill -SEGV "$game_pid"
  status=0
  wait "$game_pid" || status=$?
  game_pid=""
  [ "$status" -eq $((128 + 11)) ] || { cat "$work/game.log" >&2; fail "killed with SIGSEGV, the game ended with status $status"; }
  crash=$(ls "$root/home/player/.local/share/pinfall/crashes/"crash-*.log 2>/dev/null | head -n1)
  [ -n "$crash" ] || { cat "$work/game.log" >&2; fail "no crash log in ~/.local/share/pinfall/crashes"; }
  for want in "crashed: SIGSEGV" "scene: " "frame: " "backtrace:"; do
    grep -q "$want" "$crash" || { cat "$crash" >&2; fail "the crash log does not say '$want'"; }
  done
  as_player pinfall console --memory </dev/null >/dev/null 2>"$work/next.log" || true
  grep -qF "/home/player/.local/share/pinfall/crashes/$(basename "$crash")" "$work/next.log" ||
    { cat "$work/next.log" >&2; fail "the next start does not name the crash log"; }
  step "killed with SIGSEGV: $(basename "$crash") written, and named by the next start"
  exit 0
fi

dir=${1:?usage: test-package.sh PACKAGE_BUILD_DIR}
dir=$(cd "$dir" && pwd)
src=$(cd "$(dirname "$0")/.." && pwd)
cache=${PACKAGE_CACHE:-$HOME/.cache/pinfall-package}
program_deb=$(ls "$dir"/pinfall_*.deb | head -n1)
data_deb=$(ls "$dir"/pinfall-data_*.deb | head -n1)
debs="$program_deb $data_deb $(ls "$dir"/pinfall-dbgsym_*.ddeb 2>/dev/null || true)"
[ -f "$program_deb" ] && [ -f "$data_deb" ] || fail "no pinfall and pinfall-data packages in $dir (make package)"
work=$(mktemp -d "${TMPDIR:-/tmp}/pinfall-package.XXXXXX")
root=$work/root
cleanup() {
  umount "$root/proc" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT INT TERM

# ---------------------------------------------------------------- lintian
step "lintian --pedantic:$(for d in $debs; do printf ' %s' "$(basename "$d")"; done)"
# lintian warns that it runs as root (CI does); that line is not a finding.
status=0
lintian --pedantic --display-info --fail-on error,warning $debs >"$work/lintian.log" 2>&1 || status=$?
grep -v 'running with root privileges' "$work/lintian.log" || true
[ "$status" -eq 0 ] && ! grep -q '^[EW]: ' "$work/lintian.log" || fail "lintian found errors or warnings (status $status)"

# ---------------------------------------------------------------- a fresh root
# This machine's release and mirror, so that the root matches what the packages were built on.
suite=$(. /etc/os-release && echo "${VERSION_CODENAME:-bookworm}")
mirror=$(cat /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources 2>/dev/null |
  grep -v '^[[:space:]]*#' | grep -o -E 'https?://[^ ]+/debian/?( |$)' | tr -d ' ' | head -n1)
mirror=${mirror:-http://deb.debian.org/debian}
base=$cache/$suite
if [ ! -d "$base" ]; then
  step "making the fresh root once: debootstrap --variant=minbase $suite from $mirror into $base"
  rm -rf "$base.new"
  mkdir -p "$cache"
  debootstrap --variant=minbase "$suite" "$base.new" "$mirror" >"$work/debootstrap.log" 2>&1 ||
    { tail -n 30 "$work/debootstrap.log" >&2; fail "debootstrap"; }
  mv "$base.new" "$base"
fi
start=$(date +%s)
cp -a "$base" "$root"
# apt there as here: this machine's sources and settings, and its name server.
rm -f "$root/etc/apt/sources.list"
cp -a /etc/apt/sources.list* /etc/apt/apt.conf.d "$root/etc/apt/" 2>/dev/null || true
cp /etc/resolv.conf "$root/etc/resolv.conf" 2>/dev/null || true
mount -t proc proc "$root/proc" 2>/dev/null || true
chroot "$root" useradd -m -s /bin/sh player
mkdir -p "$root/tmp/packages" "$root/var/cache/pinfall-archives/partial" "$cache/archives"
cp "$program_deb" "$data_deb" "$root/tmp/packages/"
cp "$cache/archives/"*.deb "$root/var/cache/pinfall-archives/" 2>/dev/null || true

# ---------------------------------------------------------------- apt install
apt_get() {
  DEBIAN_FRONTEND=noninteractive chroot "$root" apt-get -y -o Dir::Cache::Archives=/var/cache/pinfall-archives \
    -o APT::Keep-Downloaded-Packages=true "$@"
}
install_line="install --no-install-recommends /tmp/packages/$(basename "$program_deb") /tmp/packages/$(basename "$data_deb")"
step "apt-get $install_line (in the fresh root)"
# The package lists are fetched in each fresh root: they change with the mirror.
apt_get update >"$work/apt.log" 2>&1 || { cat "$work/apt.log" >&2; fail "apt-get update in the fresh root"; }
apt_get $install_line >>"$work/apt.log" 2>&1 || { tail -n 40 "$work/apt.log" >&2; fail "apt-get install"; }
cp -n "$root/var/cache/pinfall-archives/"*.deb "$cache/archives/" 2>/dev/null || true
[ "$(chroot "$root" dpkg-query -W -f='${Status}\n' pinfall pinfall-data | grep -c "install ok installed")" = 2 ] ||
  fail "pinfall or pinfall-data is not installed"
chroot "$root" dpkg -L pinfall pinfall-data | sort -u >"$work/files"
step "installed with every dependency in $(($(date +%s) - start)) s: $(wc -l <"$work/files") files and folders of ours"

# ---------------------------------------------------------------- the installed files
desktop=$(find "$root/usr/share/applications" -name '*.desktop' | head -n1)
[ -n "$desktop" ] || fail "no desktop file installed"
app_id=$(basename "$desktop" .desktop)
desktop-file-validate "$desktop" || fail "desktop-file-validate $desktop"
for px in 48 128 256; do
  icon=$root/usr/share/icons/hicolor/${px}x${px}/apps/$app_id.png
  [ -f "$icon" ] || fail "no ${px}px icon"
  [ "$(identify -format '%wx%h' "$icon")" = "${px}x${px}" ] || fail "the ${px}px icon is $(identify -format '%wx%h' "$icon")"
done
[ -f "$root/usr/share/man/man6/pinfall.6.gz" ] || fail "no man page"
for p in pinfall pinfall-data; do
  for f in copyright changelog.gz; do [ -f "$root/usr/share/doc/$p/$f" ] || fail "no /usr/share/doc/$p/$f"; done
done
appstreamcli validate-tree --no-net "$root" >"$work/appstream.log" 2>&1 ||
  { cat "$work/appstream.log" >&2; fail "appstreamcli validate-tree"; }
for f in DejaVuSans.ttf DejaVuSans-Bold.ttf; do
  link=$root/usr/share/games/pinfall/assets/fonts/$f
  [ -L "$link" ] || fail "assets/fonts/$f is not a link to fonts-dejavu-core's"
  owner=$(chroot "$root" dpkg -S "$(chroot "$root" readlink -f "/usr/share/games/pinfall/assets/fonts/$f")" | cut -d: -f1)
  [ "$owner" = fonts-dejavu-core ] || fail "assets/fonts/$f leads to a file of '$owner', not of fonts-dejavu-core"
done
exec_line=$(sed -n 's/^Exec=//p' "$desktop" | head -n1)
case "$exec_line" in
  /*) ;;
  *) fail "the menu entry's command is not an absolute path: $exec_line" ;;
esac
program=${exec_line%% *}
[ -x "$root$program" ] || fail "the menu entry's command $program is not installed"
# No folder of the building machine: neither the source tree nor the build tree.
if strings "$root$program" | grep -F -e "$src" -e "$dir" >"$work/paths"; then
  cat "$work/paths" >&2
  fail "the program names folders of the machine that built it"
fi

# ---------------------------------------------------------------- play it
version=$(as_player pinfall --version) || fail "pinfall --version"
[ "$version" = "pinfall $(dpkg-deb -f "$program_deb" Version)" ] || fail "pinfall --version says '$version'"
as_player sh -c 'cd && SDL_VIDEODRIVER=dummy pinfall shot --scene level1 --out x.png' >"$work/shot.log" 2>&1 ||
  { cat "$work/shot.log" >&2; fail "pinfall shot --scene level1"; }
grep -q warning "$work/shot.log" && { cat "$work/shot.log" >&2; fail "pinfall shot warned"; }
not_blank "$root/home/player/x.png" || fail "the picture of level1 is blank"
step "a player's shot of level1: not blank"

if command -v xvfb-run >/dev/null 2>&1 && command -v xdotool >/dev/null 2>&1 && command -v xprop >/dev/null 2>&1; then
  xvfb-run -a -s "-screen 0 720x1280x24" "$src/scripts/test-package.sh" --window "$work" "$root" "$app_id" $exec_line ||
    fail "the window"
else
  step "no xvfb-run, xdotool or xprop: the window is not looked at (scripts/install-deps.sh desktop)"
fi

# ---------------------------------------------------------------- purge
apt_get purge pinfall pinfall-data >"$work/purge.log" 2>&1 || { cat "$work/purge.log" >&2; fail "apt-get purge"; }
chroot "$root" dpkg-query -W pinfall pinfall-data >/dev/null 2>&1 && fail "pinfall or pinfall-data is still known to dpkg"
left=""
while read -r f; do
  [ -e "$root$f" ] || [ -L "$root$f" ] || continue
  [ -d "$root$f" ] && [ ! -L "$root$f" ] && case "$f" in /usr/share/games/pinfall* | /usr/share/doc/pinfall*) ;; *) continue ;; esac
  left="$left $f"
done <"$work/files"
[ -z "$left" ] || fail "left behind after purge:$left"
step "purged: none of their files is left"
step "ok"
