"""Paths the tests read, given by run.sh (and so by ctest)."""

import os
import pathlib

import pytest

SOURCE = pathlib.Path(__file__).resolve().parents[2]


@pytest.fixture(scope="session")
def source_dir() -> pathlib.Path:
    return SOURCE


@pytest.fixture(scope="session")
def prevod_program() -> str:
    program = os.environ.get("PRECISLOVANIE_PREVOD")
    if not program:
        pytest.fail("PRECISLOVANIE_PREVOD names the prevod built beside the package (run.sh sets it)")
    return program
