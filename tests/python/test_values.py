"""Lists, Series, the options, values that are no text, the records, and
what the package is built of."""

import io
import pathlib
import pickle
import re
import subprocess
import sys
import threading

import pandas as pd
import pytest

import precislovanie
from precislovanie import prevod, prevod_e164, prevod_outcome, prevod_reason

FUNCTIONS = [prevod, prevod_e164, prevod_outcome, prevod_reason]


def test_the_installed_package_is_tested():
    # Not the source folder python/precislovanie, which has no _core.
    assert "site-packages" in precislovanie._core.__file__


def test_version_is_the_projects(source_dir):
    cmake = (source_dir / "CMakeLists.txt").read_text(encoding="utf-8")
    assert precislovanie.__version__ == re.search(r"project\(precislovanie\s+VERSION\s+([0-9.]+)", cmake).group(1)


def test_links_nothing_beyond_the_cpp_runtime():
    listing = subprocess.run(["ldd", precislovanie._core.__file__], capture_output=True, text=True, check=True).stdout
    libraries = {line.split()[0] for line in listing.splitlines() if line.strip()}
    allowed = re.compile(r"^(linux-vdso|/lib64/ld-linux-x86-64|lib(stdc\+\+|m|gcc_s|c))\.so")
    assert [name for name in libraries if not allowed.match(name)] == []


def test_an_unchanged_value_is_the_same_object():
    values = ["0999 12345", "037 6320001", "n/a", 81420001, 0.5, b"0814 20001", None]
    for value, answer in zip(values, prevod(values)):
        assert answer is value
    assert prevod(values[0]) is values[0]


def test_lists_tuples_and_iterables_give_lists():
    values = ("0814 20001", "0905 123456")
    assert prevod(values) == ["037 6320001", "0905 123456"]
    assert prevod(iter(values)) == ["037 6320001", "0905 123456"]
    assert prevod(dict.fromkeys(values)) == ["037 6320001", "0905 123456"]
    assert prevod_outcome([]) == []


def test_a_list_longer_than_one_chunk_keeps_its_order():
    values = ["0814 %d" % (20000 + i % 20000) for i in range(200_003)]
    answers = prevod(values)
    assert len(answers) == len(values)
    assert answers[0] == "037 20000" and answers[1] == "037 6320001"
    assert answers[-1] == prevod(values[-1])
    assert prevod_e164(values)[32345] == prevod_e164(values[32345]) == "+421376332345"


def test_series_keep_index_name_and_missing_values():
    series = pd.Series(["0814 20001", None, float("nan"), pd.NA, "n/a"], index=list("abcde"), name="tel")
    converted = prevod(series)
    assert converted.index.tolist() == list("abcde") and converted.name == "tel"
    assert converted["a"] == "037 6320001" and converted["e"] == "n/a"
    assert converted["b"] is None and converted["c"] != converted["c"] and converted["d"] is pd.NA
    assert prevod_outcome(series).tolist() == ["converted", None, None, None, "unreadable"]
    assert prevod_reason(series).tolist() == [None, None, None, None, "letters"]


def test_a_float_column_with_a_missing_value():
    # pandas makes 81420001 float64 where the column has one missing value.
    series = pd.read_csv(io.StringIO("tel\n81420001\n\n0\n"), skip_blank_lines=False)["tel"]
    assert series.dtype == "float64"
    assert prevod(series, restore_zero=True).tolist()[0] == "037 6320001"
    assert prevod_outcome(series).tolist()[:2] == ["unknown", None]
    assert prevod_reason(series)[0] == "an old number without its leading 0"


@pytest.mark.parametrize(
    "options, value, expected",
    [
        ({}, "0814 20001", "037 6320001"),
        ({"e164": True}, "0814 20001", "+421376320001"),
        ({"e164": True}, "Ján 037 6320001, 0905 123456", "Ján +421376320001, +421905123456"),
        ({}, "0944 123456", "0944 123456"),
        ({"ambiguous": "old"}, "0944 123456", "053 123456"),
        ({"ambiguous": "mobile"}, "0944 123456", "0944 123456"),
        ({"ambiguous": "mobile", "e164": True}, "0944 123456", "+421944123456"),
        ({}, "81420001", "81420001"),
        ({"restore_zero": True}, "81420001", "037 6320001"),
        ({"restore_zero": True}, 81420001, "037 6320001"),
        ({"restore_zero": True}, 81420001.0, "037 6320001"),
        ({"restore_zero": True, "e164": True}, 81420001, "+421376320001"),
    ],
)
def test_options(options, value, expected):
    assert prevod(value, **options) == expected
    assert prevod([value], **options) == [expected]


def test_ambiguous_outcomes():
    value = "0944 123456"
    assert prevod_outcome(value) == "ambiguous"
    assert prevod_reason(value) == "ambiguous: old number or mobile number of today"
    assert prevod_outcome(value, ambiguous="old") == "converted"
    assert prevod_outcome(value, ambiguous="mobile") == "mobile"
    assert prevod_e164(value, ambiguous="mobile") == "+421944123456"
    assert prevod_e164(value) is None
    for choice in ("Mobile", "", None, 1):
        with pytest.raises(ValueError):
            prevod(value, ambiguous=choice)


class Opaque:
    pass


@pytest.mark.parametrize(
    "value, outcome, reason",
    [
        (81420001, "unknown", "an old number without its leading 0"),
        (376320001, "unknown", "unknown prefix"),  # no 0 in front: no prefix
        (-81420001, "unknown", "an old number without its leading 0"),
        (421376320001, "unreadable", "too many digits"),
        (10**5000, "unreadable", "not text"),  # more digits than str() gives
        (0.5, "unreadable", "not text"),
        (float("inf"), "unreadable", "not text"),
        (1e300, "unreadable", "too many digits"),
        (True, "unreadable", "not text"),
        (b"0814 20001", "unreadable", "not text"),
        (bytearray(b"0814 20001"), "unreadable", "not text"),
        (Opaque(), "unreadable", "not text"),
        ("0814 20001\udc80", "unreadable", "not text"),
        ("\ud800 0814 20001", "unreadable", "not text"),
        ("\x00\uffff\U0010ffff", "unreadable", "letters"),
        ("", "unreadable", "empty"),
    ],
    ids=lambda value: "huge int" if isinstance(value, int) and value > 10**100 else repr(value)[:40],
)
def test_values_that_are_no_text_or_no_number(value, outcome, reason):
    assert prevod(value) is value
    assert prevod_e164(value) is None
    assert prevod_outcome(value) == outcome
    assert prevod_reason(value) == reason
    assert prevod_outcome([value, value]) == [outcome, outcome]


def test_a_list_emptied_while_it_converts():
    # An object's __index__ runs Python while the list is read: the list
    # may change under the conversion, which stops with an error, not a crash.
    values = []

    class Emptying:
        def __index__(self):
            values.clear()
            return 81420001

    values += [Emptying()] + ["0814 20001"] * 1000
    with pytest.raises(RuntimeError):
        prevod(values)
    assert values == []


def test_ints_that_convert_give_text():
    assert prevod(81420001) == 81420001
    assert prevod(81420001, restore_zero=True) == "037 6320001"
    assert prevod(81420001, restore_zero=True, e164=True) == "+421376320001"
    assert prevod_e164(81420001, restore_zero=True) == "+421376320001"
    assert prevod_e164(81420001) is None


def test_huge_and_non_ascii_strings():
    huge = "Ján " * 2_000_000 + "0814 20001"
    answer = prevod(huge)
    assert len(answer) == len(huge) + 1 and answer.endswith("Ján 037 6320001")
    assert prevod_outcome(huge) == "converted"  # words around a number are kept, not read
    assert prevod(["Ján 0814 20001"]) == ["Ján 037 6320001"]
    assert prevod("0814\u00a020001") == "037 6320001"
    assert prevod("\u2014" * 10**6) == "\u2014" * 10**6


def test_records():
    texts = precislovanie.prevod_texts("0814", "20001")
    assert texts == precislovanie.Texts(
        OldUtoLine="Staré UTO: 0814 - Zlaté Moravce",
        NewUtoLine="Nové UTO: 037 - Nitra",
        NewPrefix="037",
        NewLocalNumber="6320001",
        InfoLine="Miestne volania: Nitra, Zlaté Moravce",
    )
    table = precislovanie.table()
    assert isinstance(table, pd.DataFrame)
    assert list(table.columns) == ["OldPrefix", "OldUto", "NewPrefix", "NewUto", "LocalCalls"]
    assert len(table) == 46 and table.OldPrefix.is_unique
    assert table.set_index("OldPrefix").loc["0814", "NewPrefix"] == "037"
    with pytest.raises(TypeError):
        precislovanie.prevod_texts(814, "20001")
    with pytest.raises(UnicodeEncodeError):
        precislovanie.prevod_texts("\udc80", "20001")


def test_the_functions_pickle():
    for function in FUNCTIONS + [precislovanie.prevod_texts, precislovanie.table]:
        assert pickle.loads(pickle.dumps(function)) is function
    texts = precislovanie.prevod_texts("0814", "20001")
    assert pickle.loads(pickle.dumps(texts)) == texts


def test_threads_convert_at_once():
    values = ["0814 %d" % (20000 + i % 20000) for i in range(100_000)]
    expected = prevod(values)
    answers = [None] * 4

    def run(i):
        answers[i] = prevod(values)

    threads = [threading.Thread(target=run, args=(i,)) for i in range(4)]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    assert answers == [expected] * 4


def test_the_gil_is_released_while_a_list_converts():
    # Another thread counts: with the GIL held for the whole call it could
    # not count while the list converts.
    values = ["0814 20001"] * 500_000
    counter = [0]
    running = threading.Event()
    done = threading.Event()

    def count():
        running.set()
        while not done.is_set():
            counter[0] += 1

    old = sys.getswitchinterval()
    sys.setswitchinterval(0.05)  # few handovers of the GIL but where it is released
    try:
        thread = threading.Thread(target=count)
        thread.start()
        running.wait()
        before = counter[0]
        precislovanie._core.many(values, 0, False, 0, False, None)
        after = counter[0]
        done.set()
        thread.join()
    finally:
        sys.setswitchinterval(old)
    assert after > before


def test_agrees_with_prevod_csv(prevod_program, source_dir, tmp_path):
    # The values of the SQL engines' million-row test, read by prevod --csv
    # as one column and by the package as a list.
    values_file = tmp_path / "values.txt"
    with open(values_file, "wb") as out:
        subprocess.run(["awk", "-v", "n=100000", "-f", str(source_dir / "tests/sql/numbers.awk")], stdout=out, check=True)
    expected = subprocess.run(
        [prevod_program, "--csv", str(values_file), "--column", "1", "--no-header", "--delimiter", "tab"],
        capture_output=True,
    )
    assert expected.returncode <= 1, expected.stderr
    values = values_file.read_bytes().decode("utf-8").split("\n")[:-1]
    answers = prevod(values)
    assert "\n".join(answers) + "\n" == expected.stdout.decode("utf-8")
    assert sum(a != v for a, v in zip(answers, values)) > len(values) // 3


def test_the_docstrings_examples():
    import doctest

    assert doctest.testmod(precislovanie).failed == 0


def test_the_readme_example(source_dir):
    # The Python door's "venv/bin/python -c '...'" line and the line under it.
    lines = (source_dir / "README.md").read_text(encoding="utf-8").splitlines()
    at = next(i for i, line in enumerate(lines) if line.startswith("$ venv/bin/python -c '"))
    program = lines[at][len("$ venv/bin/python -c '") : -1]
    shown = lines[at + 1]
    done = subprocess.run([sys.executable, "-c", program], capture_output=True, text=True, check=True)
    assert done.stdout.splitlines() == [shown]


def test_random_texts_answer_alike_one_by_one_and_as_a_list():
    import random

    rng = random.Random(20010701)
    alphabet = "0123456789" * 4 + " \t+()/-.:;,ajtelTEL\u00a0\u2013\u00e1\u0161\udc80\ud800\U0001f4de\x00"
    values = ["".join(rng.choice(alphabet) for _ in range(rng.randrange(0, 24))) for _ in range(20_000)]
    values += ["tel:" + value for value in values[:2000]] + ["0" + value for value in values[:2000]]
    words = {"converted", "already-new", "mobile", "unknown", "unreadable", "ambiguous", "foreign"}
    for options in ({}, {"e164": True, "ambiguous": "old"}, {"ambiguous": "mobile", "restore_zero": True}):
        answers = [function(values, **options) for function in FUNCTIONS]
        assert set(answers[2]) <= words
        for i in range(0, len(values), 97):
            assert [function(values[i], **options) for function in FUNCTIONS] == [a[i] for a in answers]
        for value, converted in zip(values, answers[0]):
            assert type(converted) is str
