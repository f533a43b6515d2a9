#!/usr/bin/env python3
"""What an UPDATE ... SET telefon = prevod(telefon) must leave, from prevod's
own answers: prevod --json, one object a line, on the same values. A converted
number as prevod writes it (E.164 where it was written with the country code),
every other value as it was. Usage: expected_from_json.py VALUES JSON > EXPECTED"""
import json
import sys

with open(sys.argv[1], encoding="utf-8", newline="\n") as values, \
        open(sys.argv[2], encoding="utf-8") as answers:
    lines = values.read().split("\n")[:-1]
    objects = [json.loads(line) if line.strip() else {} for line in answers]
if len(lines) != len(objects):
    sys.exit(f"{len(lines)} values, {len(objects)} answers")
out = sys.stdout
for value, answer in zip(lines, objects):
    if answer.get("outcome") != "converted":
        out.write(value + "\n")
    elif value.lstrip(" \t").startswith(("+", "00")):
        out.write(answer["e164"] + "\n")
    else:
        out.write(answer["national"] + "\n")
