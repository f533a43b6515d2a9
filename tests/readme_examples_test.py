#!/usr/bin/python3
"""The README's shell examples give what the README shows.

Runs every "$ COMMAND" line of the README's code blocks, in order, in one
temporary folder (where tests/ is the project's, for its fixtures), with
prevod first on PATH, and compares the standard output followed by the
standard error of each that shows what it prints with the lines shown under
it. A command shown without output only illustrates a form or makes a file;
blocks of other programs' prompts (sqlite>) are left out. The README stays
a page a newcomer reads in a few minutes: at most 250 lines, the details in
docs/ and the manual.

Usage: readme_examples_test.py README PREVOD
"""
import os
import re
import subprocess
import sys
import tempfile


def examples(readme):
    """(line number, command, expected lines) of each "$ " line."""
    found = []
    in_block = False
    block = []
    for number, line in enumerate(open(readme, encoding="utf-8"), 1):
        line = line.rstrip("\n")
        if line.startswith("```"):
            if in_block and not any(l.startswith("sqlite>") for _, l in block):
                current = None
                for at, text in block:
                    if text.startswith("$ "):
                        current = (at, text[2:], [])
                        found.append(current)
                    elif current is not None:
                        current[2].append(text)
            in_block = not in_block
            block = []
        elif in_block:
            block.append((number, line))
    return found


def main():
    readme, prevod = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    environment = dict(os.environ, PATH=os.path.dirname(prevod) + os.pathsep + os.environ["PATH"],
                       LC_ALL="C.UTF-8")
    failures = 0
    cases = examples(readme)
    checked = 0
    with tempfile.TemporaryDirectory() as folder:
        os.symlink(os.path.join(os.path.dirname(readme), "tests"), os.path.join(folder, "tests"))
        for number, command, expected in cases:
            if not re.match(r"(prevod|printf|cat|grep) ", command):
                continue
            done = subprocess.run(["bash", "-c", command], cwd=folder, env=environment,
                                  capture_output=True)
            if not expected:
                continue
            checked += 1
            got = (done.stdout + done.stderr).decode("utf-8", "replace").splitlines()
            if got != expected:
                failures += 1
                print(f"{readme}:{number}: $ {command}\n  shown: {expected}\n  gives: {got}")
    length = sum(1 for _ in open(readme, encoding="utf-8"))
    if length > 250:
        failures += 1
        print(f"{readme}: {length} lines, more than 250: the details go to docs/ or the manual")
    print(f"{checked} examples checked, {failures} failures")
    return 1 if failures or not checked else 0


if __name__ == "__main__":
    sys.exit(main())
