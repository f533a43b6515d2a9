#!/bin/bash
# Fails when a text marked in the sources is missing from po/prevod.pot, or
# when a translation lacks a text, has one untranslated or fuzzy, or does not
# compile: po/check-catalogues.sh LANG...
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$here/update-pot.sh" "$work/extracted.pot" 2>/dev/null
status=0
# msgcmp DEF REF: every text of REF is in DEF.
if ! msgcmp --use-untranslated "$here/prevod.pot" "$work/extracted.pot"; then
  echo "check-catalogues: po/prevod.pot lacks texts of the sources: run po/update-pot.sh" >&2
  status=1
fi
if ! msgcmp --use-untranslated "$work/extracted.pot" "$here/prevod.pot" 2>/dev/null; then
  echo "check-catalogues: po/prevod.pot has texts the sources no longer have: run po/update-pot.sh" >&2
  status=1
fi
for language in "$@"; do
  po=$here/$language.po
  msgcmp "$po" "$work/extracted.pot" || status=1
  statistics=$(msgfmt --check --statistics -o /dev/null "$po" 2>&1) || status=1
  echo "$language: $statistics"
  if grep -Eq 'untranslated|fuzzy' <<<"$statistics"; then
    echo "check-catalogues: $language.po has untranslated or fuzzy texts" >&2
    status=1
  fi
  if msgattrib --only-obsolete "$po" | grep -q '^#~'; then
    echo "check-catalogues: $language.po keeps texts the sources no longer have" >&2
    status=1
  fi
done
exit $status
