#!/bin/sh
# Contact sheets of the levels: the first frame of every level of a chapter, side by side, with
# its number, into docs/levels-chapterN.png (N = 1, 2, 3). Needs the built game (BUILD=build) and
# ImageMagick's montage.
#
#   scripts/level-sheets.sh [OUT_DIR]
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
B="$ROOT/${BUILD:-build}/pinfall"
D="${1:-$ROOT/docs}"
T=$(mktemp -d)
trap 'rm -rf "$T"' EXIT
mkdir -p "$D"
for c in 1 2 3; do
  first=$((35 * (c - 1) + 1))
  last=$((35 * c))
  files=""
  for n in $(seq "$first" "$last"); do
    "$B" shot --memory --scene "level$n" --out "$T/level$n.png"
    files="$files $T/level$n.png"
  done
  # shellcheck disable=SC2086
  montage -label '%t' -font /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf -pointsize 22 $files -tile 7x5 -geometry 168x299+6+6 -background '#20242c' -fill '#e8e8e8' \
    -depth 8 -strip -define png:color-type=2 -define png:compression-level=9 "$D/levels-chapter$c.png"
done
echo "contact sheets in $D/levels-chapter1.png, levels-chapter2.png, levels-chapter3.png"
