#!/bin/sh
# Makes the README's pictures again, into docs/: a level of each chapter in play, a win with three
# stars, the board with stars on its tiles, the hub in a small window and the More view, the
# Records view, the moment at the goal, a win panel with a record and the aiming guide.
# Usage: scripts/gallery.sh [BUILD_DIR]   (default: build)
set -e
B="${1:-build}/pinfall"
D=docs
T=$(mktemp -d)
trap 'rm -rf "$T"' EXIT

# Three stars: 600000 points banked before level 1 is won.
printf 'store set float score 600000\nstore set float Highscore 500000\n' | "$B" console --store "$T/win.db" >/dev/null
"$B" shot --store "$T/win.db" --scene level1 --frames 800 --touch 360,42@40 --out "$D/win.png"
# The same win's panel and HUD in Russian at the largest text size (the store as it was before).
printf 'store set float score 600000\nstore set float Highscore 500000\n' | "$B" console --store "$T/win150.db" >/dev/null
"$B" shot --store "$T/win150.db" --scene level1 --frames 1300 --touch 360,42@40 --setting text_size=150 --setting language=ru \
  --out "$D/win-ru-150.png"
# A tap drops the ball in paddle and drop levels; Launch (at 360,42) launches it.
"$B" shot --memory --scene level12 --frames 130 --touch 360,640@40 --out "$D/chapter1.png"
"$B" shot --memory --scene level47 --frames 110 --touch 360,640@40 --out "$D/chapter2.png"
"$B" shot --memory --scene level88 --frames 105 --touch 360,42@30 --out "$D/chapter3.png"
# Levels 1 to 22 open, 1 to 21 won with one to three stars.
{
  for n in $(seq 1 22); do echo "store set string level$n on"; done
  for n in $(seq 1 21); do echo "store set int stars$n $(( (n * 7) % 3 + 1 ))"; done
  echo "store set float score 486150"
} | "$B" console --store "$T/board.db" >/dev/null
"$B" shot --store "$T/board.db" --scene main_level --frames 8 --touch 360,820@2 --out "$D/hub_board.png"
"$B" shot --store "$T/board.db" --scene main_level --frames 3 --size 360x640 --out "$D/hub_small.png"
"$B" shot --memory --scene main_level --frames 8 --touch 125,150@2 --out "$D/hub_links.png"
# Records: level 1 won at seed 1 (Space at frame 40), then the hub's Records view.
printf 'seed 1\nload level1\nframes 40\nkey Space\nframes 1500\n' | "$B" console --store "$T/rec.db" >/dev/null
"$B" shot --store "$T/rec.db" --scene main_level --frames 8 --touch 595,150@3 --out "$D/records.png"
# The same attempt: the moment at the goal, and its win panel saying which records fell.
"$B" shot --memory --seed 1 --scene level1 --frames 345 --key Space@40 --out "$D/finale.png"
"$B" shot --memory --seed 1 --scene level1 --frames 700 --key Space@40 --out "$D/win_record.png"
# The aiming guide, as level 4 teaches it.
"$B" shot --memory --seed 1 --scene level4 --frames 45 --out "$D/guide.png"
