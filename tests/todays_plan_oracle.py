#!/usr/bin/python3
"""Today's plan checked against libphonenumber's metadata for Slovakia
(Debian's python3-phonenumbers), which is an oracle here and nowhere else.

1. Every number of today's plan: for each length the metadata allows, every
   head of five significant digits with two fillings of the rest, kept where
   the metadata calls it valid, in five notations. Through prevod's line
   stream (the fast path takes "PREFIX LOCAL"), prevod --csv cells and the
   SQLite function: none may come out converted or unknown; one that also
   reads as an old number is ambiguous, every other is left as written.
2. Old numbers of every old prefix and local length: a converted number's
   valid_today is the metadata's word on the new number; a number that
   converts is none of today's plan as written, an ambiguous one is one.

  todays_plan_oracle.py PREVOD [SQLITE3 SQLITE_EXTENSION] WORKDIR
"""
import collections
import csv
import io
import json
import os
import random
import subprocess
import sys

import phonenumbers
from phonenumbers import PhoneNumberFormat, PhoneNumberType

TYPE_NAMES = {
    PhoneNumberType.FIXED_LINE: "fixed-line",
    PhoneNumberType.MOBILE: "mobile",
    PhoneNumberType.TOLL_FREE: "toll-free",
    PhoneNumberType.PREMIUM_RATE: "premium-rate",
    PhoneNumberType.SHARED_COST: "shared-cost",
    PhoneNumberType.VOIP: "voip",
    PhoneNumberType.UAN: "uan",
    PhoneNumberType.PAGER: "pager",
}
# What prevod calls each type's numbers when they read as no old number.
TODAY_OUTCOME = {name: "mobile" if name == "mobile" else "already-new" for name in TYPE_NAMES.values()}

failures = []


def fail(message):
    failures.append(message)
    if len(failures) <= 20:
        print("FAIL:", message)


def todays_numbers():
    """(type, significant digits) of every head, two fillings each."""
    metadata = phonenumbers.PhoneMetadata.metadata_for_region("SK")
    lengths = metadata.general_desc.possible_length
    rng = random.Random(20010701)
    seen = set()
    for length in lengths:
        for head in range(10000, 100000):
            for _ in range(2):
                digits = str(head)[:length]
                digits += "".join(rng.choice("0123456789") for _ in range(length - len(digits)))
                if digits in seen:
                    continue
                seen.add(digits)
                number = phonenumbers.PhoneNumber(country_code=421, national_number=int(digits))
                if not phonenumbers.is_valid_number(number):
                    continue
                kind = TYPE_NAMES.get(phonenumbers.number_type(number))
                if kind is None:
                    fail(f"{digits}: a type the test does not know")
                    continue
                yield kind, digits, number


def notations(digits, number):
    national = phonenumbers.format_number(number, PhoneNumberFormat.NATIONAL)
    groups = national.replace("/", " ").split(" ")
    return [
        "0" + digits,
        "+421" + digits,
        national,
        phonenumbers.format_number(number, PhoneNumberFormat.INTERNATIONAL),
        # "PREFIX LOCAL", the fast path's form.
        groups[0] + " " + "".join(groups[1:]),
    ]


def run(args, data):
    return subprocess.run(args, input=data, capture_output=True)


def only_digits(text):
    digits = "".join(c for c in text if c.isdigit())
    return "0" + digits[3:] if text.startswith("+") else digits


def check_today(prevod, sqlite3, extension, workdir):
    samples = []  # (kind, text, national digits)
    by_type = collections.Counter()
    for kind, digits, number in todays_numbers():
        by_type[kind] += 1
        for text in notations(digits, number):
            samples.append((kind, text, "0" + digits))
    print("today's numbers walked, by type:", dict(sorted(by_type.items())),
          f"({sum(by_type.values())} numbers, {len(samples)} texts)")

    # The line stream, as numbers come (the fast path for its form)...
    lines = "".join(text + "\n" for _, text, _ in samples).encode()
    plain = run([prevod], lines)
    if plain.returncode not in (0, 1):
        fail(f"prevod exited {plain.returncode}: {plain.stderr[-500:]!r}")
    # ... and as JSON (the full reader), for each line's outcome.
    answers = run([prevod, "--json"], lines).stdout.decode().splitlines()
    if len(answers) != len(samples):
        fail(f"prevod --json gave {len(answers)} lines for {len(samples)}")
        return
    outcomes = collections.Counter()
    ambiguous = 0
    for (kind, text, national), line, out in zip(samples, answers,
                                                 plain.stdout.decode().splitlines()):
        answer = json.loads(line)
        outcome = answer["outcome"]
        outcomes[(kind, outcome)] += 1
        if outcome == "ambiguous":
            ambiguous += 1
            if out != text:
                fail(f"{text!r}: ambiguous, but the stream wrote {out!r}")
            continue
        if outcome != TODAY_OUTCOME[kind]:
            fail(f"{text!r} ({kind}): {outcome} {answer.get('reason', '')}")
            continue
        if only_digits(answer["national"]) != national:
            fail(f"{text!r} ({kind}): read as {answer['national']!r}")
        if only_digits(out) != national:
            fail(f"{text!r} ({kind}): the stream wrote {out!r}")
    print("outcomes by type:", {f"{k} {o}": n for (k, o), n in sorted(outcomes.items())})

    # CSV cells: every cell comes out as it went in.
    table = io.StringIO()
    writer = csv.writer(table, delimiter=";", lineterminator="\r\n")
    writer.writerow(["Typ", "Telefón"])
    for kind, text, _ in samples:
        writer.writerow([kind, text])
    path = os.path.join(workdir, "today.csv")
    with open(path, "w", encoding="utf-8", newline="") as f:
        f.write(table.getvalue())
    cells = run([prevod, "--csv", path, "--column", "Telefón"], b"")
    if cells.returncode not in (0, 1) or cells.stdout.decode() != table.getvalue():
        fail(f"prevod --csv changed today's numbers (exit {cells.returncode})")
    reported = [l for l in cells.stderr.decode().splitlines() if not l.endswith(" ambiguous") and
                ": ambiguous:" not in l and "numbers:" not in l and "number:" not in l]
    if reported:
        fail(f"prevod --csv reported more than the ambiguous: {reported[:3]}")

    # The SQL value: unchanged, and never converted.
    if sqlite3:
        values = os.path.join(workdir, "today.txt")
        with open(values, "w", encoding="utf-8") as f:
            f.write("".join(text + "\n" for _, text, _ in samples))
        script = (f".load {extension}\n"
                  "CREATE TABLE t(v TEXT);\n"
                  f".import {values} t\n"
                  "SELECT count(*), sum(prevod(v) <> v), sum(prevod_outcome(v) = 'converted'),"
                  " sum(prevod_outcome(v) = 'ambiguous') FROM t;\n")
        sql = run([sqlite3, ":memory:"], script.encode())
        got = sql.stdout.decode().strip()
        if got != f"{len(samples)}|0|0|{ambiguous}":
            fail(f"SQL on today's numbers: {got!r}, not {len(samples)}|0|0|{ambiguous} "
                 f"{sql.stderr.decode()[:300]!r}")
        else:
            print("SQL: values|changed|converted|ambiguous =", got)


def old_prefixes(prevod):
    table = run([prevod, "--table"], b"").stdout.decode()
    return [row["OldPrefix"] for row in csv.DictReader(io.StringIO(table))]


def check_old(prevod):
    rng = random.Random(1)
    samples = []
    for prefix in old_prefixes(prevod):
        for length in range(5, 11 - len(prefix)):
            for _ in range(300):
                local = rng.choice("123456789") + "".join(
                    rng.choice("0123456789") for _ in range(length - 1))
                samples.append(prefix + local)
    answers = run([prevod, "--json"], "".join(s + "\n" for s in samples).encode())
    counts = collections.Counter()
    for digits, line in zip(samples, answers.stdout.decode().splitlines()):
        answer = json.loads(line)
        valid_as_written = phonenumbers.is_valid_number(phonenumbers.parse("+421" + digits[1:]))
        outcome = answer["outcome"]
        if outcome == "ambiguous":
            if not valid_as_written:
                fail(f"{digits}: ambiguous, but no number of today's plan")
            counts["ambiguous"] += 1
        elif outcome == "converted":
            if valid_as_written:
                fail(f"{digits}: a number of today's plan, converted to {answer['national']}")
            valid = phonenumbers.is_valid_number(phonenumbers.parse(answer["e164"]))
            if answer.get("valid_today", True) != valid:
                fail(f"{digits} -> {answer['national']}: valid_today "
                     f"{answer.get('valid_today', True)}, the metadata says {valid}")
            counts["converted valid today" if valid else "converted not valid today"] += 1
        else:
            counts[outcome] += 1
    print(f"old numbers walked: {len(samples)}:", dict(sorted(counts.items())))


def main():
    if len(sys.argv) not in (3, 5):
        sys.exit(__doc__)
    prevod = sys.argv[1]
    sqlite3, extension = (sys.argv[2], sys.argv[3]) if len(sys.argv) == 5 else (None, None)
    workdir = sys.argv[-1]
    os.makedirs(workdir, exist_ok=True)
    check_today(prevod, sqlite3, extension, workdir)
    check_old(prevod)
    if failures:
        print(f"{len(failures)} failures")
        sys.exit(1)
    print("all agree")


if __name__ == "__main__":
    main()
