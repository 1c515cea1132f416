#!/bin/sh
# The browser build's data, laid out as the page's file system sees it: OUT/files (packed at /,
# fetched before the first frame: what the splash shows, the fonts and the catalogues) and the
# parts under OUT/parts (the hub, then each chapter: fetched while the game runs).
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
# The rest comes in parts, in the order a player needs them: the hub (its scene and what only it
# shows), then each chapter's levels with the pictures and sounds their first user needs
# (OUT/parts/NN-NAME, packed by web/make_page.py). A picture or sound goes with the first scene, in
# that order, that names it; its colour-safe twin goes with it; one that no scene names goes last.
PARTS=$OUT/parts
rm -rf "$PARTS"
/usr/bin/python3 - "$FILES" "$PARTS" <<'PY'
import glob, json, os, re, shutil, sys
files, parts = sys.argv[1], sys.argv[2]
first = {"splash"}
def strings(v, out):
    if isinstance(v, str): out.add(v)
    elif isinstance(v, list):
        for x in v: strings(x, out)
    elif isinstance(v, dict):
        for x in v.values(): strings(x, out)
def named(scene):
    out = set()
    strings(json.load(open(os.path.join(files, "scenes", scene + ".json"), encoding="utf-8")), out)
    return out
# The chapters as the hub's board shows them: Canvas/Main/PageK holds buttons LevelN.
hub = json.load(open(os.path.join(files, "scenes", "main_level.json"), encoding="utf-8"))["objects"]
pages = {}
def walk(objs, path):
    for o in objs:
        here = path + "/" + o["name"] if path else o["name"]
        m = re.fullmatch(r"Canvas/Main/Page(\d+)/Level(\d+)", here)
        if m: pages.setdefault(int(m.group(1)), []).append("level" + m.group(2))
        walk(o.get("children", []), here)
walk([o for o in hub if not o.get("parent")], "")
for o in hub:
    if o.get("parent"): walk([o], o["parent"])
scenes = sorted(os.path.basename(f)[:-5] for f in glob.glob(os.path.join(files, "scenes", "*.json")))
order = [("hub", ["main_level"])] + [("chapter%d" % k, sorted(set(pages[k]), key=lambda n: int(n[5:]))) for k in sorted(pages)]
placed = set(first) | {"main_level"} | {n for _, ls in order for n in ls}
order[-1][1].extend(n for n in scenes if n not in placed)  # scenes on no page: with the last chapter
assets = {}
for f in glob.glob(os.path.join(files, "assets", "*")):
    if os.path.isfile(f):
        assets.setdefault(os.path.splitext(os.path.basename(f))[0], []).append(f)
taken = set()
for s in first:
    taken |= named(s) & set(assets)
taken |= {a + "_safe" for a in taken}
def move(f, part):
    rel = os.path.relpath(f, files)
    os.makedirs(os.path.dirname(os.path.join(part, rel)), exist_ok=True)
    shutil.move(f, os.path.join(part, rel))
for i, (name, ls) in enumerate(order):
    part = os.path.join(parts, "%02d-%s" % (i + 1, name))
    os.makedirs(part)
    want = set()
    for s in ls:
        want |= named(s) & set(assets)
        move(os.path.join(files, "scenes", s + ".json"), part)
    want |= {a + "_safe" for a in want if a + "_safe" in assets}
    if i == len(order) - 1:
        want |= set(assets)
    for a in sorted(want - taken):
        for f in assets[a]:
            move(f, part)
    taken |= want
PY
# The pictures as small as they can be without a visible change: zopfli's deflate, which changes no
# pixel (and stores an opaque picture without its alpha channel), then pngquant's palette where it
# keeps the picture (its quality at least 85 of 100; pictures it cannot keep so, or that it would
# make larger, stay as they are: the grey icons, the panel), deflated by zopfli again. The opaque
# backdrops (colour type 2 by then) keep every colour: drawn enlarged over the whole screen, their
# smooth gradients would show a palette's dithering. About 40% fewer bytes in all.
PNGS=$(find "$FILES" "$PARTS" "$OUT/icons" -name '*.png')
zopfli() {
  command -v zopflipng >/dev/null 2>&1 || return 0
  xargs -P "${JOBS:-4}" -I{} zopflipng -y --iterations=1 --filters=0me {} {} >/dev/null
}
echo "$PNGS" | zopfli
if command -v pngquant >/dev/null 2>&1; then
  echo "$PNGS" | xargs -P "${JOBS:-4}" -I{} sh -c '
    [ "$(od -An -tu1 -j25 -N1 "$1" | tr -d " ")" = 2 ] && exit 0
    pngquant --quality=85-100 --speed 1 --strip --skip-if-larger --force --ext .png "$1" && echo "$1" || [ $? -ge 98 ]' - {} |
    zopfli
fi
touch "$OUT/.stamp"
