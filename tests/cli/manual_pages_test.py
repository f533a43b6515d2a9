#!/usr/bin/python3
"""prevod's English manual and its Slovak translation kept in step, and both
rendered as man renders them, without a warning.

manual_pages_test.py ENGLISH.1 SLOVAK.1 SLOVAK.1.gz BUILD [unittest args]
"""
import gzip
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

ENGLISH = SLOVAK = SLOVAK_GZ = BUILD = None

# An option as roff writes it: \-o, \-\-in\-place; not the hyphen inside a
# word (utf\-8, 0814\-20001) nor a dash between blanks.
OPTION = re.compile(r"(?<![\w\\-])\\-(?:\\-)?[a-z][a-z0-9]*(?:\\-[a-z0-9]+)*")


def source(path):
    with open(path, encoding="utf-8") as page:
        return page.read()


def options(text):
    return set(OPTION.findall(text))


def macros(text, name):
    return sum(1 for line in text.splitlines() if line.split(" ")[0] == name)


def render(command, path, **settings):
    environment = dict(os.environ, LC_ALL="C.UTF-8", MANWIDTH="80", MAN_DISABLE_SECCOMP="1",
                       **settings)
    done = subprocess.run([*command, path], capture_output=True, env=environment, check=False)
    return done.returncode, done.stdout.decode("utf-8", errors="replace"), done.stderr.decode(
        "utf-8", errors="replace")


class InStep(unittest.TestCase):
    def test_every_option_of_the_english_page_is_in_the_slovak_one(self):
        english, slovak = options(source(ENGLISH)), options(source(SLOVAK))
        self.assertIn(r"\-\-in\-place", english)
        self.assertEqual(sorted(english - slovak), [])
        self.assertEqual(sorted(slovak - english), [])

    def test_same_sections_entries_and_examples(self):
        english, slovak = source(ENGLISH), source(SLOVAK)
        for name in (".SH", ".SS", ".TP", ".RS", ".nf"):
            with self.subTest(macro=name):
                self.assertEqual(macros(english, name), macros(slovak, name))
        examples = [len(re.findall(r"^\$ prevod", text, re.M)) for text in (english, slovak)]
        self.assertEqual(examples[0], examples[1])

    def test_installed_page_is_the_slovak_source(self):
        with gzip.open(SLOVAK_GZ, "rt", encoding="utf-8") as page:
            self.assertEqual(page.read(), source(SLOVAK))


class Rendered(unittest.TestCase):
    def test_groff_renders_both_without_warnings(self):
        for path in (ENGLISH, SLOVAK):
            with self.subTest(page=os.path.basename(path)):
                status, _, errors = render(["groff", "-k", "-man", "-Tutf8", "-ww", "-z"], path)
                self.assertEqual((status, errors), (0, ""))

    @unittest.skipUnless(shutil.which("man"), "man-db is not installed")
    def test_man_shows_the_slovak_page_in_slovak(self):
        status, shown, errors = render(["man", "-l"], SLOVAK_GZ)
        self.assertEqual((status, errors), (0, ""))
        for heading in ("NÁZOV", "POUŽITIE", "VOĽBY", "NÁVRATOVÁ HODNOTA", "PRÍKLADY"):
            self.assertIn("\n" + heading + "\n", shown)
        self.assertIn("neznáma predvoľba", shown)
        self.assertNotIn("\ufffd", shown)

    @unittest.skipUnless(shutil.which("man"), "man-db is not installed")
    def test_installed_pages_are_found_by_language(self):
        with tempfile.TemporaryDirectory() as prefix:
            subprocess.run(["cmake", "--install", BUILD, "--prefix", prefix],
                           capture_output=True, check=True)
            manuals = os.path.join(prefix, "share", "man")
            for language, heading in (("sk", "NÁZOV"), ("en", "NAME")):
                with self.subTest(language=language):
                    status, shown, errors = render(["man", "-L", language], "prevod",
                                                   MANPATH=manuals)
                    self.assertEqual((status, errors), (0, ""))
                    self.assertIn("\n" + heading + "\n", shown)


if __name__ == "__main__":
    ENGLISH, SLOVAK, SLOVAK_GZ, BUILD = sys.argv[1:5]
    unittest.main(argv=[sys.argv[0], *sys.argv[5:]])
