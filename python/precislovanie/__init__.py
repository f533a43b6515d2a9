"""precislovanie: Slovak fixed-line telephone numbers of the numbering in force
until 1 July 2001 converted to the numbering in force from that day.

Each function reads a value exactly as ``prevod --csv`` reads a cell and gives
what the SQL function of the same name gives: a ``str`` gives its answer; a
list, a tuple or any other iterable gives a list; a pandas ``Series`` gives a
``Series`` with the same index, its missing values (``None``, ``NaN``,
``pandas.NA``) kept. The functions are plain Python: they pickle, and so they
run in worker processes (Dask, multiprocessing).

Options, as keyword arguments:

- ``e164``: write every number of the plan in E.164 (``+421376320001``);
- ``ambiguous``: a number that is an old one and one of today alike is
  ``"report"``-ed and left as written, taken as the ``"old"`` one and
  converted, or taken as today's (``"mobile"``): ``mobile``, or
  ``already-new`` where today's plan has it as another kind (shared cost,
  UAN, a fixed line);
- ``restore_zero``: a number that reads as an old one once a 0 is put in
  front (a spreadsheet dropped it: ``81420001``) gets it back.
"""

from __future__ import annotations

import sys
from collections import namedtuple
from typing import Any

from . import _core

__version__: str = _core.__version__

__all__ = [
    "prevod",
    "prevod_e164",
    "prevod_outcome",
    "prevod_reason",
    "prevod_texts",
    "table",
    "Texts",
    "TableRow",
    "__version__",
]

Texts = namedtuple("Texts", _core.TEXT_FIELDS)
Texts.__doc__ = "The window's five texts for a prefix and a local number, named as prevod --json names them."
TableRow = namedtuple("TableRow", _core.TABLE_FIELDS)
TableRow.__doc__ = "One row of the renumbering table, named as prevod --table names its columns."

# The answers and the ambiguous= choices, as _core numbers them.
_VALUE, _E164, _OUTCOME, _REASON = range(4)
_AMBIGUOUS = {"report": 0, "old": 1, "mobile": 2}

# Values a str, or anything _core reads one at a time, stands for.
_SCALARS = (str, bytes, bytearray, int, float)


def _ambiguous(choice: str) -> int:
    try:
        return _AMBIGUOUS[choice]
    except (KeyError, TypeError):
        raise ValueError("ambiguous must be 'report', 'old' or 'mobile', not %r" % (choice,)) from None


def _object_array(answers: list) -> Any:
    # A Series is made of an array of objects some times sooner than of a
    # list, which pandas copies item by item (fromiter takes objects from
    # numpy 1.23 on).
    import numpy

    try:
        return numpy.fromiter(answers, dtype=object, count=len(answers))
    except (TypeError, ValueError):
        return answers


def _answer(what: int, value: Any, e164: bool, ambiguous: str, restore_zero: bool) -> Any:
    choice = _ambiguous(ambiguous)
    pandas = sys.modules.get("pandas")
    missing = getattr(pandas, "NA", None) if pandas is not None else None
    if value is None or isinstance(value, _SCALARS):
        return _core.one(value, what, e164, choice, restore_zero, missing)
    if pandas is not None and isinstance(value, pandas.Series):
        answers = _core.many(value.tolist(), what, e164, choice, restore_zero, missing)
        return pandas.Series(_object_array(answers), index=value.index, name=value.name, dtype=object)
    if isinstance(value, (list, tuple)):
        return _core.many(value, what, e164, choice, restore_zero, missing)
    try:
        values = iter(value)
    except TypeError:
        return _core.one(value, what, e164, choice, restore_zero, missing)
    return _core.many(list(values), what, e164, choice, restore_zero, missing)


def prevod(value: Any, *, e164: bool = False, ambiguous: str = "report", restore_zero: bool = False) -> Any:
    """The value with each old number in it written in the new plan.

    A number is written in the form its writer chose (national, or
    international as ``+421 37 6320001``); every other character stays.
    Today's numbers are never converted, international stays international
    and a ``tel:`` URI stays a URI. A value that does not change comes back
    as the very object it was: a float, bytes or other object unchanged.
    An ``int`` is read as its digits; one that converts gives a ``str``.

    >>> prevod("0814 20001")
    '037 6320001'
    >>> prevod(["Ján 0814/20001", "0999 1"])
    ['Ján 037 6320001', '0999 1']
    """
    return _answer(_VALUE, value, e164, ambiguous, restore_zero)


def prevod_e164(value: Any, *, e164: bool = False, ambiguous: str = "report", restore_zero: bool = False) -> Any:
    """The number in E.164 where the value is one number of the plan (old, new or mobile), else ``None``.

    >>> prevod_e164("0814 20001")
    '+421376320001'
    """
    return _answer(_E164, value, e164, ambiguous, restore_zero)


def prevod_outcome(value: Any, *, e164: bool = False, ambiguous: str = "report", restore_zero: bool = False) -> Any:
    """What became of the value: ``converted``, ``already-new``, ``mobile``,
    ``unknown``, ``unreadable``, ``ambiguous`` or ``foreign``; ``None`` for a
    missing value.

    Of several numbers: the first that did not convert, else ``converted``
    where one did, else the first number's. A value that is no text (a
    float that is no whole number, bytes, another object) is ``unreadable``.

    >>> prevod_outcome("0905 123456")
    'mobile'
    """
    return _answer(_OUTCOME, value, e164, ambiguous, restore_zero)


def prevod_reason(value: Any, *, e164: bool = False, ambiguous: str = "report", restore_zero: bool = False) -> Any:
    """Why the value did not convert (``unknown prefix``, ``letters``,
    ``not text``, ...); ``None`` where it did, needed not, or is missing.

    >>> prevod_reason("0999 12345")
    'unknown prefix'
    """
    return _answer(_REASON, value, e164, ambiguous, restore_zero)


def prevod_texts(prefix: str, local: str) -> Texts:
    """The window's five texts for an old prefix and an old local number.

    >>> prevod_texts("0814", "20001").NewLocalNumber
    '6320001'
    """
    return Texts(*_core.texts(prefix, local))


def table() -> Any:
    """The renumbering table: a pandas DataFrame where pandas is installed,
    else a list of ``TableRow`` records."""
    rows = [TableRow(*row) for row in _core.table()]
    try:
        import pandas
    except ImportError:
        return rows
    return pandas.DataFrame(rows, columns=list(TableRow._fields))
