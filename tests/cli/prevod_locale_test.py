#!/usr/bin/python3
"""prevod under a Slovak locale, made without root (localedef into a work
folder, LOCPATH pointing at it), beside the C locale.

prevod_locale_test.py PREVOD FILES [unittest args]
"""
import os
import pty
import re
import shutil
import subprocess
import sys
import tempfile
import time
import unittest
import zipfile

PREVOD = FILES = LOCALES = None

# Words of the English messages that stand in Slovak ones too: names of
# formats, programs and encodings, words both languages have; words of two
# letters are not told apart ("to", "by" are Slovak too).
SHARED = {"prevod", "json", "csv", "vcard", "tel", "utf", "windows", "tab", "xlsx", "xlsm",
          "ods", "orig", "excel", "calc", "man", "operand", "text", "quoted", "printable", "e164",
          "argument", "mib", "kib", "begin", "zip", "xml"}


def run(arguments, locale, stdin=b""):
    environment = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "LOCPATH": LOCALES}
    # The sanitizers' settings of a sanitized build reach prevod.
    environment.update({name: value for name, value in os.environ.items()
                        if name in ("ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS")})
    if locale:
        environment["LC_ALL"] = locale
    done = subprocess.run([PREVOD, *arguments], input=stdin, capture_output=True,
                          env=environment, check=False)
    return (done.returncode, done.stdout.decode(errors="replace"),
            done.stderr.decode(errors="replace"))


def words(text):
    """The words a person reads: no option names, no quoted input, no paths."""
    text = re.sub(r'"[^"\n]*"', " ", text)
    text = re.sub(r"(?<![\w-])--?[\w-]+", " ", text)
    text = re.sub(r"\S*/\S*", " ", text)
    return {word.lower() for word in re.findall(r"[A-Za-z]{3,}", text)}


class SlovakTest(unittest.TestCase):
    def setUp(self):
        self.work = tempfile.mkdtemp(prefix="prevod-locale-")
        self.csv = os.path.join(self.work, "a.csv")
        shutil.copy(os.path.join(FILES, "spreadsheet_1250.csv"), self.csv)
        # Workbooks that fail in the zip container and in a part's XML.
        self.short_zip = os.path.join(self.work, "short.xlsx")
        with open(self.short_zip, "wb") as out:
            out.write(b"PK\x05\x06")
        self.bad_xml = os.path.join(self.work, "bad.xlsx")
        with zipfile.ZipFile(self.bad_xml, "w") as package:
            package.writestr("[Content_Types].xml", '<?xml version="1.0"?><Types xmlns='
                             '"http://schemas.openxmlformats.org/package/2006/content-types"/>')
            package.writestr("_rels/.rels", '<?xml version="1.0"?><Relationships xmlns="http://'
                             'schemas.openxmlformats.org/package/2006/relationships"><Relationship'
                             ' Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/'
                             '2006/relationships/officeDocument" Target="xl/workbook.xml"/>'
                             '</Relationships>')
            package.writestr("xl/workbook.xml", '<?xml version="1.0"?><workbook xmlns="http://'
                             'schemas.openxmlformats.org/spreadsheetml/2006/main"><sheets>'
                             '<sheet name="A" sheetId="1"')

    def tearDown(self):
        shutil.rmtree(self.work, ignore_errors=True)

    def cases(self):
        """Runs that show every kind of message: diagnostics, summaries,
        usage errors, the parser's errors, a missing file, the help."""
        lines = b"0814/20001\r\n0999 1\nabc\n0814 1\n\n"
        return [
            (["-"], lines),
            (["--text"], b"Volajte 0814 20001 alebo 0999 12345.\n"),
            (["--csv", self.csv, "--column", "Telefón"], b""),
            (["--csv", self.csv, "--column", "Fax"], b""),
            (["--input", os.path.join(self.work, "missing")], b""),
            (["0814", "1", "2"], b""),
            (["--bogus"], b""),
            (["--input"], b""),
            (["--e164", "--json", "1"], b""),
            (["--json=maybe"], b""),
            (["-o", "a", "-o", "b"], b""),
            (["--xlsx", self.short_zip, "--column", "1", "-o", "-"], b""),
            (["--xlsx", self.bad_xml, "--column", "1", "-o", "-"], b""),
            (["--help"], b""),
        ]

    def test_no_english_word_under_slovak(self):
        english, slovak = set(), set()
        for arguments, stdin in self.cases():
            with self.subTest(arguments=arguments):
                c = run(arguments, "C", stdin)
                sk = run(arguments, "sk_SK.UTF-8", stdin)
                # Exit statuses stay; what a script reads stays, but the help.
                self.assertEqual(c[0], sk[0])
                if arguments != ["--help"]:
                    self.assertEqual(c[1], sk[1])
                english |= words(c[1] + c[2] if arguments == ["--help"] else c[2])
                slovak_words = words(sk[1] + sk[2] if arguments == ["--help"] else sk[2])
                slovak |= slovak_words
                left = sorted((english & slovak_words) - SHARED)
                self.assertEqual(left, [], sk[1] + sk[2])
        self.assertGreater(len(english), 100)

    def test_c_and_english_give_the_english(self):
        for arguments, stdin in self.cases():
            with self.subTest(arguments=arguments):
                c = run(arguments, "C", stdin)
                self.assertEqual(run(arguments, "en_US.UTF-8", stdin), c)
                self.assertEqual(run(arguments, None, stdin), c)
        self.assertIn("prevod: 5 lines: 1 converted, 0 already-new, 0 mobile, 1 unknown, "
                      "2 unreadable, 1 blank\n", run(["-"], "C", b"0814/20001\r\n0999 1\nabc\n"
                                                     b"0814 1\n\n")[2])

    def test_slovak_plural_forms(self):
        for count, lines, numbers in [(1, "1 riadok", "1 číslo"), (2, "2 riadky", "2 čísla"),
                                      (4, "4 riadky", "4 čísla"), (5, "5 riadkov", "5 čísel"),
                                      (22, "22 riadkov", "22 čísel")]:
            with self.subTest(count=count):
                stdin = b"0814 20001\n" * count
                self.assertIn(f"prevod: {lines}: prevedené {count}, už nové 0",
                              run([], "sk_SK.UTF-8", stdin)[2])
                self.assertIn(f"prevod: {numbers}: prevedené {count}",
                              run(["--text"], "sk_SK.UTF-8", stdin)[2])

    def test_counts_grouped_as_the_locale_groups_them(self):
        stdin = b"0814 20001\n" * 1233 + b"0999 1\n"
        self.assertIn("prevod: 1\u202f234 riadkov: prevedené 1\u202f233, už nové 0, mobilné 0, "
                      "neznáme 1,", run([], "sk_SK.UTF-8", stdin)[2])
        self.assertIn("prevod: 1234 lines: 1233 converted, 0 already-new, 0 mobile, 1 unknown,",
                      run([], "C", stdin)[2])

    def test_slovak_messages(self):
        _, _, err = run(["-"], "sk_SK.UTF-8", b"0999 1\nabc\n")
        self.assertIn('prevod: (štandardný vstup):1: neznáma predvoľba: "0999 1"\n', err)
        self.assertIn('prevod: (štandardný vstup):2: písmená: "abc"\n', err)
        # LANGUAGE picks the messages' language where the locale is not C.
        environment = {"PATH": "/usr/bin:/bin", "LOCPATH": LOCALES, "LANG": "en_US.UTF-8",
                       "LANGUAGE": "sk"}
        done = subprocess.run([PREVOD, "0999 1"], capture_output=True, env=environment,
                              check=False)
        self.assertIn("neznáma predvoľba", done.stderr.decode())

    def test_decimal_point_of_the_locale(self):
        # The progress line, on a terminal, writes megabytes in LC_NUMERIC.
        for locale, expected in (("sk_SK.UTF-8", r"\d,\d MB"), ("C", r"\d\.\d MB")):
            with self.subTest(locale=locale):
                main, side = pty.openpty()
                environment = {"PATH": "/usr/bin:/bin", "LOCPATH": LOCALES, "LC_ALL": locale}
                process = subprocess.Popen([PREVOD], stdin=subprocess.PIPE,
                                           stdout=subprocess.DEVNULL, stderr=side,
                                           env=environment)
                os.close(side)
                process.stdin.write(b"0814 20001\n" * 20000)
                process.stdin.flush()
                time.sleep(1.6)
                process.stdin.write(b"0814 20001\n")
                process.stdin.close()
                shown = b""
                while True:
                    try:
                        piece = os.read(main, 4096)
                    except OSError:
                        break
                    if not piece:
                        break
                    shown += piece
                process.wait(timeout=30)
                os.close(main)
                self.assertRegex(shown.decode(), expected)


def main():
    global PREVOD, FILES, LOCALES
    PREVOD, FILES = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    LOCALES = tempfile.mkdtemp(prefix="prevod-locales-")
    try:
        for name in ("sk_SK", "en_US"):
            subprocess.run(["localedef", "-i", name, "-f", "UTF-8",
                            os.path.join(LOCALES, f"{name}.UTF-8")], check=True)
        program = unittest.main(argv=[sys.argv[0], *sys.argv[3:]], exit=False, verbosity=2)
        return 0 if program.result.wasSuccessful() else 1
    finally:
        shutil.rmtree(LOCALES, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
