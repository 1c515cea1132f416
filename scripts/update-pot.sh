#!/bin/sh
# Writes po/pinfall.pot, the template of every text a player reads: the scene files' and the
# game's (pinfall_gen_pot), the menu entry's and the AppStream metainfo's (xgettext, from Debian's
# gettext). Then brings each po/LANG.po up to it (msgmerge), keeping what is translated.
#
#   scripts/update-pot.sh [BUILD_DIR]     (default: build; pinfall_gen_pot must be built there)
set -eu
cd "$(dirname "$0")/.."
build=${1:-build}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
"$build/pinfall_gen_pot" . "$tmp/game.pot"
xgettext --no-wrap --from-code=UTF-8 --omit-header -o "$tmp/dist.pot" dist/pinfall.desktop.in dist/pinfall.metainfo.xml.in
msgcat --no-wrap --use-first --sort-output -o po/pinfall.pot "$tmp/game.pot" "$tmp/dist.pot"
for po in po/*.po; do
  [ -e "$po" ] || continue
  msgmerge --quiet --no-wrap --update --backup=none --no-fuzzy-matching "$po" po/pinfall.pot
done
echo "update-pot: po/pinfall.pot: $(grep -c '^msgid' po/pinfall.pot) texts"
