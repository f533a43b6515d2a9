"""The fast path for whole "PREFIX LOCAL" values against the full reader
alone (_core's plain=True), which it stands for: every prefix of two to four
digits at every length, the bands' edges, and many random values near the
form, for each answer and each set of options."""

import random

import pytest

from precislovanie import _core

ANSWERS = range(4)  # value, E.164, outcome, reason
OPTIONS = [
    dict(e164=False, ambiguous=0, restore_zero=False),
    dict(e164=True, ambiguous=0, restore_zero=False),
    dict(e164=False, ambiguous=1, restore_zero=True),
    dict(e164=True, ambiguous=2, restore_zero=False),
]


def every_prefix():
    for length in (1, 2, 3):
        for value in range(10**length):
            yield "0%0*d" % (length, value)


def locals_of(length):
    if length == 1:
        return ["1", "5", "9", "0"]
    return ["1" + "0" * (length - 1), "5" * length, "9" * length, "0" + "1" * (length - 1)]


def prefix_values():
    return ["%s %s" % (prefix, local) for prefix in every_prefix() for length in range(1, 10) for local in locals_of(length)]


def band_values():
    values = []
    for prefix, above, below, _ in _core.bands():
        for edge in (above, below):
            for local in range(edge - 2, edge + 3):
                values += ["%s %d" % (prefix, local), "%s  %d" % (prefix, local), "%s %d " % (prefix, local)]
                values += ["%s %d" % (other, local) for other in ("087", "0814", "02", "0905", "0944")]
    return values


def random_values(count):
    rng = random.Random(20010701)
    prefixes = list(every_prefix())
    values = []
    for _ in range(count):
        prefix = rng.choice(prefixes) if rng.random() < 0.8 else "".join(rng.choice("0123456789") for _ in range(rng.randrange(0, 6)))
        local = "".join(rng.choice("0123456789") for _ in range(rng.randrange(0, 11)))
        blank = rng.choice([" ", " ", " ", " ", "", "  ", "/", "\t", "\u00a0"])
        value = prefix + blank + local
        if rng.random() < 0.05:
            at = rng.randrange(0, len(value) + 1)
            value = value[:at] + rng.choice("x -+0\u00e1") + value[at:]
        values.append(value)
    return values


def assert_agree(values):
    for options in OPTIONS:
        for what in ANSWERS:
            args = (what, options["e164"], options["ambiguous"], options["restore_zero"], None)
            fast = _core.many(values, *args)
            plain = _core.many(values, *args, True)
            wrong = [(value, f, p) for value, f, p in zip(values, fast, plain) if f != p or type(f) is not type(p)]
            assert wrong[:5] == [], (what, options)


def test_the_plain_path_is_the_full_reader():
    # Answers the fast path gives too, so that the comparisons below compare something.
    assert _core.one("0814 20001", 0, False, 0, False, None, True) == "037 6320001"
    assert _core.one("0814 420001", 1, False, 0, False, None, True) == "+421376420001"


def test_every_prefix_at_every_length():
    values = prefix_values()
    assert len(values) == 1110 * 9 * 4
    assert_agree(values)


def test_the_bands_edges():
    bands = _core.bands()
    assert len(bands) == 4 and all(above < below for _, above, below, _ in bands)
    assert_agree(band_values())


@pytest.mark.parametrize("part", range(4))
def test_random_values_near_the_form(part):
    values = random_values(200_000)[part::4]
    assert_agree(values)


def test_one_at_a_time_agrees_with_the_list():
    values = band_values() + random_values(2000)
    for what in ANSWERS:
        assert [_core.one(value, what, True, 1, False, None) for value in values] == _core.many(values, what, True, 1, False, None)


def test_texts_not_read_in_place_agree():
    # A str subclass's text is not held in its object (nor is an int's): it
    # is taken as UTF-8, and the same values answer alike.
    class Text(str):
        pass

    values = band_values() + random_values(2000)
    for what in ANSWERS:
        expected = _core.many(values, what, False, 0, False, None)
        subclassed = [Text(value) for value in values]
        answers = _core.many(subclassed, what, False, 0, False, None)
        assert answers == expected
        if what == 0:
            assert all(a is s for a, s, v in zip(answers, subclassed, values) if a == v)
    digits = ["81420001", "8142000", "21234567", "905123456", "87420001"]
    for what in ANSWERS:
        numbers = [int(d) for d in digits]
        answers = _core.many(numbers, what, False, 0, True, None)
        expected = [_core.one(d, what, False, 0, True, None) for d in digits]
        # An int that does not change comes back as itself.
        assert [n if e == d and what == 0 else e for n, e, d in zip(numbers, expected, digits)] == answers
    assert _core.many([81420001], 0, False, 0, True, None) == ["037 6320001"]
