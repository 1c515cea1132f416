#!/bin/sh
# scripts/test-package.sh PINFALL.deb
#
# Installs the package into a fresh root with dpkg (a root of its own, so the machine is left
# alone), then, as a player would, from a folder of its own:
#   - the package's dependencies are installed here, and its files validate (desktop entry,
#     metainfo with its launchable, icons at 48, 128 and 256 px);
#   - `pinfall shot --scene level1 --out x.png` makes a picture that is not blank;
#   - the installed program names no folder of the machine that built it;
#   - with Xvfb: the menu entry's command opens the window, the splash shows, the window has its
#     icon and the desktop file's window class;
# and purges the package: nothing may be left behind but dpkg's own records.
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

# --window WORK APP_ID COMMAND...: under a display, runs the menu entry's command and looks at
# its window. Called by the script itself through xvfb-run.
if [ "${1:-}" = "--window" ]; then
  work=$2 app_id=$3
  shift 3
  cd "$work/elsewhere"
  SDL_AUDIODRIVER=dummy "$@" >"$work/game.log" 2>&1 &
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
  exit 0
fi

deb=${1:?usage: test-package.sh PINFALL.deb}
deb=$(cd "$(dirname "$deb")" && pwd)/$(basename "$deb")
src=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/pinfall-package.XXXXXX")
trap 'rm -rf "$work"' EXIT INT TERM

# ---------------------------------------------------------------- the package itself
step "package $(dpkg-deb -f "$deb" Package) $(dpkg-deb -f "$deb" Version)"
depends=$(dpkg-deb -f "$deb" Depends)
[ -n "$depends" ] || fail "the package declares no dependencies"
echo "$depends" | tr ',' '\n' | while read -r dep; do
  [ -n "$dep" ] || continue
  name=${dep%% *}
  dpkg-query -W -f='${Status}' "$name" 2>/dev/null | grep -q "install ok installed" ||
    fail "dependency $name is not installed on this machine"
done

# ---------------------------------------------------------------- install into a fresh root
root=$work/root
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
: >"$root/var/lib/dpkg/status"
# The fresh root has none of the libraries: they are the machine's, checked above.
dpkg --root="$root" --force-depends -i "$deb" >"$work/dpkg-install.log" 2>&1 ||
  { cat "$work/dpkg-install.log" >&2; fail "dpkg -i"; }
dpkg --root="$root" -L pinfall | sort >"$work/files"
step "installed $(wc -l <"$work/files") files and folders into $root"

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
[ -f "$root/usr/share/doc/pinfall/copyright" ] || fail "no copyright file"
appstreamcli validate-tree --no-net "$root" >"$work/appstream.log" 2>&1 ||
  { cat "$work/appstream.log" >&2; fail "appstreamcli validate-tree"; }

# The command of the menu entry, with the fresh root in front of its absolute path.
exec_line=$(sed -n 's/^Exec=//p' "$desktop" | head -n1)
program=${exec_line%% *}
case "$program" in
  /*) program=$root$program ;;
  *) fail "the menu entry's command is not an absolute path: $exec_line" ;;
esac
[ -x "$program" ] || fail "the menu entry's command $program is not installed"

# ---------------------------------------------------------------- play it from elsewhere
elsewhere=$work/elsewhere
mkdir -p "$elsewhere/home"
cd "$elsewhere"
export HOME="$elsewhere/home" XDG_CONFIG_HOME="$elsewhere/home/.config" XDG_DATA_HOME="$elsewhere/home/.local/share"
unset PINFALL_SCENES PINFALL_ASSETS PINFALL_FONT

version=$("$program" --version) || fail "pinfall --version"
[ "$version" = "pinfall $(dpkg-deb -f "$deb" Version)" ] || fail "pinfall --version says '$version'"
SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "$program" shot --scene level1 --out x.png >"$work/shot.log" 2>&1 ||
  { cat "$work/shot.log" >&2; fail "pinfall shot --scene level1"; }
grep -q warning "$work/shot.log" && { cat "$work/shot.log" >&2; fail "pinfall shot warned"; }
not_blank x.png || fail "the picture of level1 is blank"
step "shot of level1 from $elsewhere: not blank"

# No folder of the building machine: neither the source tree nor the build tree.
if strings "$program" | grep -F -e "$src" -e "$(dirname "$deb")" >"$work/paths"; then
  cat "$work/paths" >&2
  fail "the program names folders of the machine that built it"
fi

# ---------------------------------------------------------------- the window under Xvfb
if command -v xvfb-run >/dev/null 2>&1 && command -v xdotool >/dev/null 2>&1 && command -v xprop >/dev/null 2>&1; then
  xvfb-run -a -s "-screen 0 720x1280x24" "$src/scripts/test-package.sh" --window "$work" "$app_id" $root$exec_line ||
    fail "the window"
else
  step "no xvfb-run, xdotool or xprop: the window is not looked at (scripts/install-deps.sh desktop)"
fi

# ---------------------------------------------------------------- remove it
cd "$work"
dpkg --root="$root" -P pinfall >"$work/dpkg-purge.log" 2>&1 || { cat "$work/dpkg-purge.log" >&2; fail "dpkg -P"; }
left=$(find "$root" -mindepth 1 ! -path "$root/var" ! -path "$root/var/lib" ! -path "$root/var/lib/dpkg" ! -path "$root/var/lib/dpkg/*")
[ -z "$left" ] || { echo "$left" >&2; fail "left behind after purge"; }
step "purged: nothing left behind"
step "ok"
