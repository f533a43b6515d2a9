"""Builds precislovanie._core from python/core.cpp and the project's renumbering/
folder (the tables, the conversion and the reading of one value), nothing else.
The version is the project's, read from its CMakeLists.txt."""

import pathlib
import re

from setuptools import Extension, setup

here = pathlib.Path(__file__).resolve().parent
root = here.parent


def project_version():
    cmake = (root / "CMakeLists.txt").read_text(encoding="utf-8")
    found = re.search(r"project\(\s*precislovanie\s+VERSION\s+([0-9.]+)", cmake)
    if found is None:
        raise RuntimeError("no project version in " + str(root / "CMakeLists.txt"))
    return found.group(1)


version = project_version()
# Paths relative to this folder, as setuptools wants them.
sources = ["core.cpp"] + sorted("../renumbering/" + p.name for p in (root / "renumbering").glob("*.cpp"))

setup(
    version=version,
    packages=["precislovanie"],
    package_data={"precislovanie": ["py.typed", "*.pyi"]},
    ext_modules=[
        Extension(
            "precislovanie._core",
            sources=sources,
            include_dirs=[".."],
            define_macros=[("PRECISLOVANIE_VERSION", '"%s"' % version)],
            # -O3 as the project's Release build (after Python's own -O2, so it holds).
            extra_compile_args=["-std=c++20", "-O3", "-fvisibility=hidden", "-Wall", "-Wextra"],
            language="c++",
        )
    ],
)
