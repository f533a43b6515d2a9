#!/bin/sh
# Extracts prevod's texts for people (marked N_ and NP_) from the sources:
# po/update-pot.sh [OUTPUT]   (default: po/prevod.pot)
# Then: msgmerge --update --no-wrap --no-fuzzy-matching po/sk.po po/prevod.pot
set -eu
cd "$(dirname "$0")/.."
out=${1:-po/prevod.pot}
find renumbering batch cli -name '*.cpp' -o -name '*.h' | grep -v '_test\.' | LC_ALL=C sort |
  xgettext --files-from=- --language=C++ --from-code=UTF-8 --keyword=N_ --keyword=NP_:1,2 \
    --add-location=file --sort-output --package-name=prevod --no-wrap \
    --copyright-holder="" --msgid-bugs-address="" --output="$out"
# No creation date: the file changes only where the texts do.
sed -i '/^"POT-Creation-Date: /d' "$out"
