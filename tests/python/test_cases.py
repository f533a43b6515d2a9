"""The shared table of the SQL functions' cases, walked through the Python
functions: one value at a time, as a list and as a pandas Series."""

import pathlib

import pandas as pd
import pytest

import precislovanie

CASES = pathlib.Path(__file__).resolve().parents[1] / "sql" / "cases.tsv"


def copy_field(text):
    """A field of PostgreSQL's COPY text form: \\N is NULL, \\t a tab."""
    if text == "\\N":
        return None
    out, i = [], 0
    while i < len(text):
        if text[i] == "\\" and i + 1 < len(text):
            out.append({"t": "\t", "n": "\n", "r": "\r", "\\": "\\"}[text[i + 1]])
            i += 2
        else:
            out.append(text[i])
            i += 1
    return "".join(out)


def read_cases():
    cases = []
    for line in CASES.read_text(encoding="utf-8").split("\n"):
        if not line or line.startswith("#"):
            continue
        fields = [copy_field(field) for field in line.split("\t")]
        assert len(fields) == 5, line
        cases.append(fields)
    return cases


ALL = read_cases()
FUNCTIONS = [precislovanie.prevod, precislovanie.prevod_e164, precislovanie.prevod_outcome, precislovanie.prevod_reason]


def test_the_table_is_read():
    assert len(ALL) > 40
    assert ["\t0814 20001\t", "\t037 6320001\t", "+421376320001", "converted", None] in ALL


@pytest.mark.parametrize("value, converted, e164, outcome, reason", ALL, ids=[repr(case[0]) for case in ALL])
def test_each_value(value, converted, e164, outcome, reason):
    assert [function(value) for function in FUNCTIONS] == [converted, e164, outcome, reason]


@pytest.mark.parametrize("column", range(4), ids=[f.__name__ for f in FUNCTIONS])
def test_the_table_as_a_list_and_a_series(column):
    values = [case[0] for case in ALL]
    expected = [case[column + 1] for case in ALL]
    function = FUNCTIONS[column]
    assert function(values) == expected
    assert function(tuple(values)) == expected
    assert function(value for value in values) == expected
    index = pd.Index(range(100, 100 + len(values)))
    series = function(pd.Series(values, index=index, name="tel"))
    assert series.index.equals(index) and series.name == "tel"
    assert series.tolist() == expected
