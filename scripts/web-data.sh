#!/bin/sh
# The browser build's data, laid out as the page's file system sees it (OUT/files is packed at /):
#   /scenes/*.json         the scenes as they are
#   /assets/*.png, *.ogg   sprites from the generator, sounds as Ogg Vorbis
#   /assets/fonts/*.ttf    DejaVu Sans and Sans Bold, cut to the characters the game can show
#                          (Latin, Cyrillic, punctuation, arrows, symbols), with their licence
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
CHARS="U+0020-024F,U+0400-045F,U+2000-206F,U+20A0-20CF,U+2100-215F,U+2190-21FF,U+2200-22FF,U+25A0-25FF,U+2600-27BF"
for f in DejaVuSans DejaVuSans-Bold; do
  # Debian's python3, which has fontTools (another python3 may come first in PATH).
  /usr/bin/python3 -m fontTools.subset "$FONTS/$f.ttf" --unicodes="$CHARS" \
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
touch "$OUT/.stamp"
