#!/bin/sh
# The browser build's data, laid out as the page's file system sees it, in two packages: OUT/files
# (packed at /, fetched before the first frame: what the splash shows) and OUT/rest (packed at /,
# fetched while the splash shows: the hub, the levels, their sprites and sounds).
#   /scenes/*.json         the scenes as they are
#   /assets/*.png, *.ogg   sprites from the generator, sounds as Ogg Vorbis
#   /assets/fonts/*.ttf    DejaVu Sans and Sans Bold, cut to the characters the game can show
#                          (Latin, Cyrillic, general punctuation, arrows, and every character in
#                          the scenes, the catalogues and the code's texts), with their licence
#   /locale/LANG/LC_MESSAGES/pinfall.mo   the catalogues of po/, compiled by msgfmt
# and, outside the packed files, OUT/icons: the page's icons from the generator.
#
#   scripts/web-data.sh OUT ASSETGEN
set -eu
OUT=$1
ASSETGEN=$2
ROOT=$(cd "$(dirname "$0")/.." && pwd)
FILES=$OUT/files
rm -rf "$FILES"
mkdir -p "$FILES/scenes" "$FILES/assets/fonts"
cp "$ROOT"/scenes/*.json "$FILES/scenes/"
while read -r lang; do
  [ -n "$lang" ] || continue
  mkdir -p "$FILES/locale/$lang/LC_MESSAGES"
  msgfmt --check -o "$FILES/locale/$lang/LC_MESSAGES/pinfall.mo" "$ROOT/po/$lang.po"
done < "$ROOT/po/LINGUAS"

FONTS=/usr/share/fonts/truetype/dejavu
CHARS="U+0020-017F,U+0400-045F,U+2000-206F,U+20AC,U+2190-2199,U+2212"
# Every character the scenes, the catalogues and the texts of the code hold (a fifth of the fonts'
# size, where whole blocks of symbols were five times as much).
USED=$OUT/used-chars.txt
/usr/bin/python3 - "$ROOT" "$USED" <<'PY'
import glob, os, re, sys
root, out = sys.argv[1], sys.argv[2]
chars = set()
for pattern in ("scenes/*.json", "po/*.po"):
    for f in glob.glob(os.path.join(root, pattern)):
        chars |= set(open(f, encoding="utf-8").read())
for f in glob.glob(os.path.join(root, "game/**/*.cpp"), recursive=True) + glob.glob(os.path.join(root, "engine/**/*.cpp"), recursive=True):
    for lit in re.findall(r'"((?:[^"\\\n]|\\.)*)"', open(f, encoding="utf-8").read()):
        chars |= set(lit)
open(out, "w", encoding="utf-8").write("".join(sorted(c for c in chars if ord(c) >= 0x20)))
PY
for f in DejaVuSans DejaVuSans-Bold; do
  # Debian's python3, which has fontTools (another python3 may come first in PATH).
  /usr/bin/python3 -m fontTools.subset "$FONTS/$f.ttf" --unicodes="$CHARS" --text-file="$USED" \
    --output-file="$FILES/assets/fonts/$f.ttf" 2>/dev/null
done
cp "$ROOT/assets/fonts/DejaVu-LICENSE.txt" "$FILES/assets/fonts/"

# The page's own icons (manifest, tab, home screen) go beside the data, not into it.
rm -rf "$OUT/icons"
PINFALL_FONT="$FILES/assets/fonts/DejaVuSans-Bold.ttf" "$ASSETGEN" "$FILES/assets" --page-icons "$OUT/icons" >/dev/null
# Desktop icons are not for the page.
rm -rf "$FILES/assets/icons"
for wav in "$FILES"/assets/*.wav; do
  [ -e "$wav" ] || continue
  # Quality 3 (about 110 kbit/s): no audible loss on these sounds, a tenth of the size.
  oggenc -Q -q 3 -o "${wav%.wav}.ogg" "$wav"
  rm "$wav"
done
# The second package: all but the splash's scene and pictures, the fonts and the catalogues.
REST=$OUT/rest
rm -rf "$REST"
mkdir -p "$REST/scenes" "$REST/assets"
for f in "$FILES"/scenes/*.json; do
  [ "$(basename "$f")" = splash.json ] || mv "$f" "$REST/scenes/"
done
for f in "$FILES"/assets/*; do
  case $(basename "$f") in
    fonts | bg_hub.png | logo.png) ;;
    *) mv "$f" "$REST/assets/" ;;
  esac
done
# The pictures recompressed without a pixel changed (zopfli's deflate: about a fifth smaller).
if command -v zopflipng >/dev/null 2>&1; then
  ls "$FILES"/assets/*.png "$REST"/assets/*.png "$OUT"/icons/*.png |
    xargs -P "${JOBS:-4}" -I{} zopflipng -y --iterations=1 --filters=0me {} {} >/dev/null
fi
touch "$OUT/.stamp"
