#!/usr/bin/python3
"""Writes the page's table of translations from a gettext catalogue: the
core's texts (outcomes, reasons, counts, errors) as the page shows them.
emscripten has no gettext, so the page looks its texts up in this table.

make_page_texts.py LANG.po OUTPUT.js
"""
import json
import re
import sys


ESCAPES = {"n": "\n", "t": "\t", '"': '"', "\\": "\\"}


def unquote(pieces):
    return re.sub(r"\\(.)", lambda m: ESCAPES.get(m.group(1), m.group(1)), "".join(pieces))


def read_catalogue(path):
    entries, entry, key = [], None, None
    with open(path, encoding="utf-8") as po:
        for line in po:
            line = line.rstrip("\n")
            if line.startswith("#"):
                if line.startswith("#, ") and "fuzzy" in line:
                    entry = {"fuzzy": True}
                continue
            found = re.match(r'^(msgid|msgid_plural|msgstr(?:\[\d+\])?) "(.*)"$', line)
            if found:
                key = found.group(1)
                if key == "msgid":
                    entry = {"fuzzy": bool(entry and "msgid" not in entry and entry.get("fuzzy"))}
                    entries.append(entry)
                entry.setdefault(key, []).append(found.group(2))
            elif line.startswith('"') and entry is not None and key:
                entry[key].append(line[1:-1])
            elif not line:
                entry, key = None, None
    return entries


def main():
    source, output = sys.argv[1:3]
    texts, plural = {}, None
    for entry in read_catalogue(source):
        msgid = unquote(entry["msgid"])
        if msgid == "":
            header = unquote(entry["msgstr"])
            found = re.search(r"plural=([^;\n]+)", header)
            plural = found.group(1).strip() if found else "n != 1"
            continue
        if entry.get("fuzzy"):
            continue
        if "msgid_plural" in entry:
            forms = [unquote(entry[key]) for key in sorted(k for k in entry if k.startswith("msgstr["))]
            if all(forms):
                texts[msgid] = forms
        elif unquote(entry["msgstr"]):
            texts[msgid] = unquote(entry["msgstr"])
    # The plural expression is C's, and JavaScript's alike (digits, n, ==,
    # &&, ||, ?:, %, comparisons); anything else is refused.
    if not plural or not re.fullmatch(r"[n0-9\s()=!<>&|?:%+-]+", plural):
        sys.exit(f"make_page_texts: {source}: a plural expression the page cannot take: {plural}")
    with open(output, "w", encoding="utf-8") as out:
        out.write(f"// Made by web/make_page_texts.py from {source.rsplit('/', 1)[-1]}.\n")
        out.write("'use strict';\n")
        out.write(f"const kPageTexts = {{plural: (n) => Number({plural}),\n")
        out.write(f"  texts: {json.dumps(texts, ensure_ascii=False, indent=0, sort_keys=True)}}};\n")


if __name__ == "__main__":
    main()
