#!/usr/bin/python3
"""The Python package's speed (not a test; see docs/benchmarks.md).

python_bench.py [--values N] [--rounds R] [--phonenumbers-values M]

Run with the Python of a venv that has the package installed. N values of a
telephone column (the mix of tests/sql/numbers.awk: old numbers in every
notation, in and out of the lengthening bands, new, mobile, unknown, words,
empty), as one list, through:

- precislovanie.prevod(list), and prevod over a pandas Series of them;
- a pure-Python dictionary lookup of the 46 old prefixes, "PREFIX LOCAL"
  split at its blank, the new prefix put in front (it knows neither the
  notations nor the bands of lengthened local numbers: the least a
  conversion does);
- phonenumbers' parse and format (today's plan only: it converts nothing)
  over M of the values, per value scaled to N;
- str.upper over the list: a new str for every value, the floor of any
  conversion that gives new strings.

Best of R rounds, the three alternating, in the same run. Each round times
the call alone (its answers are freed after the clock stops) and the call
with the freeing of its answers, as a call whose answers are dropped at
once is timed, for every side alike; both are printed.
"""
import argparse
import os
import platform
import subprocess
import sys
import time

import precislovanie

HERE = os.path.dirname(os.path.abspath(__file__))


OLD = ("088 0867 0935 0936 0938 0937 07 0709 0707 0706 0708 0933 0939 0932 0931 0943 095 0818 0819 0817 0816 "
       "0968 092 0964 0963 0969 0827 0822 0825 091 0934 0862 0941 0942 0801 0703 0802 0944 0966 0965 0813 0812 "
       "0810 0811").split()
NEW = "048 054 02 031 057 055 037 035 052 042 051 046 058 034 053 036".split()
MOBILE = "0905 0903 0904 0907".split()
UNKNOWN = "0999 0800 0123 0600".split()


def lines_of(count):
    """The "PREFIX LOCAL" lines of bench/stream_bench.sh, from the same generator."""
    out = []
    seed = 20010701
    for _ in range(count):
        seed = (seed * 69069 + 1) % 4294967296
        kind = seed // 268435456
        seed = (seed * 69069 + 1) % 4294967296
        r = seed // 256
        if kind < 2:
            out.append("0814 %d" % (20000 + r % 20001))
        elif kind < 3:
            out.append("0814 %d" % (400000 + r % 100001))
        elif kind < 4:
            out.append("087 %d" % (30000 + r % 10001))
        elif kind < 5:
            out.append("087 %d" % (400000 + r % 100001))
        elif kind < 6:
            out.append("0814 %d" % (500000 + r % 400000))
        elif kind < 11:
            out.append("%s %d" % (OLD[r % 44], 100000 + r % 900000))
        elif kind < 13:
            out.append("%s %d" % (NEW[r % 16], 1000000 + r % 9000000))
        elif kind < 15:
            out.append("%s %d" % (MOBILE[r % 4], 100000 + r % 900000))
        else:
            out.append("%s %d" % (UNKNOWN[r % 4], 10000 + r % 90000))
    return out


def cells_of(count):
    awk = subprocess.run(
        ["awk", "-v", "n=%d" % count, "-f", os.path.join(HERE, "..", "tests", "sql", "numbers.awk")],
        capture_output=True,
        check=True,
    )
    return awk.stdout.decode("utf-8").split("\n")[:-1]


def dictionary_peer():
    new_prefix = {row.OldPrefix: row.NewPrefix for row in precislovanie.table().itertuples()}

    def convert(values):
        out = []
        for value in values:
            prefix, _, local = value.partition(" ")
            new = new_prefix.get(prefix)
            out.append(new + " " + local if new is not None and local else value)
        return out

    return convert


def phonenumbers_peer():
    import phonenumbers

    national = phonenumbers.PhoneNumberFormat.NATIONAL

    def convert(values):
        out = []
        for value in values:
            try:
                number = phonenumbers.parse(value, "SK")
            except phonenumbers.NumberParseException:
                out.append(value)
                continue
            out.append(phonenumbers.format_number(number, national))
        return out

    return convert


def upper(values):
    return list(map(str.upper, values))


def timed(function, values):
    """The call's seconds, and with the freeing of its answers."""
    start = time.perf_counter()
    answers = function(values)
    called = time.perf_counter() - start
    # A caller that keeps the answers (a new column) frees them later; one
    # that drops them at once pays for it in the call.
    del answers
    return called, time.perf_counter() - start


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--values", type=int, default=1_000_000)
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--phonenumbers-values", type=int, default=100_000)
    args = parser.parse_args()

    import pandas as pd

    dictionary = dictionary_peer()
    phonenumbers_convert = phonenumbers_peer()
    print("%s, %s, Python %s, %d cores, load %.2f at the start" % (
        time.strftime("%Y-%m-%d"), platform.machine(), platform.python_version(), os.cpu_count(),
        os.getloadavg()[0]))
    for title, values, with_dictionary in (
        ('"PREFIX LOCAL" lines (the mix of bench/stream_bench.sh)', lines_of(args.values), True),
        ("cells in every notation (the mix of tests/sql/numbers.awk)", cells_of(args.values), False),
    ):
        series = pd.Series(values)
        few = values[: args.phonenumbers_values]
        ours = precislovanie.prevod(values)
        if with_dictionary:
            # The dictionary converts what the package does, the bands aside.
            theirs = dictionary(values)
            plain = sum(a == b for a, b in zip(ours, theirs))
        phonenumbers_convert(few[:1000])
        rounds = {"list": [], "series": [], "dictionary": [], "phonenumbers": [], "upper": []}
        freed = {"list": [], "dictionary": []}
        for _ in range(args.rounds):
            for name, function, argument in (
                ("list", precislovanie.prevod, values),
                ("series", precislovanie.prevod, series),
                ("dictionary", dictionary, values),
                ("upper", upper, values),
            ):
                if name in ("dictionary", "upper") and not with_dictionary:
                    continue
                called, with_freeing = timed(function, argument)
                rounds[name].append(called)
                if name in freed:
                    freed[name].append(with_freeing)
            rounds["phonenumbers"].append(timed(phonenumbers_convert, few)[0] * len(values) / len(few))
        n = len(values)
        package = min(rounds["list"])
        print()
        print("%s, %d values, best of %d rounds" % (title, n, args.rounds))
        print("precislovanie.prevod(list)       %7.3f s  %6.0f ns/value" % (package, package / n * 1e9))
        in_series = min(rounds["series"])
        print("precislovanie.prevod(Series)     %7.3f s  %6.0f ns/value" % (in_series, in_series / n * 1e9))
        if with_dictionary:
            peer = min(rounds["dictionary"])
            print("dictionary of the 46 prefixes    %7.3f s  %6.0f ns/value  %5.1fx the package's time"
                  " (same answer for %d values)" % (peer, peer / n * 1e9, peer / package, plain))
            package_freed = min(freed["list"])
            peer_freed = min(freed["dictionary"])
            print("with the answers freed in the call:")
            print("  precislovanie.prevod(list)     %7.3f s  %6.0f ns/value" % (package_freed, package_freed / n * 1e9))
            print("  dictionary of the 46 prefixes  %7.3f s  %6.0f ns/value  %5.1fx the package's time"
                  % (peer_freed, peer_freed / n * 1e9, peer_freed / package_freed))
            floor = min(rounds["upper"])
            print("str.upper, a new str each        %7.3f s  %6.0f ns/value  %5.1fx (the floor of making strings)"
                  % (floor, floor / n * 1e9, floor / package))
        peer = min(rounds["phonenumbers"])
        print("phonenumbers parse and format    %7.3f s  %6.0f ns/value  %5.1fx (%d values, scaled)"
              % (peer, peer / n * 1e9, peer / package, len(few)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
