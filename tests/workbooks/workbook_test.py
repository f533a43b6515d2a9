#!/usr/bin/python3
"""prevod --xlsx and --ods end to end on the fixtures of this folder.

Every entry a run did not change is compared with the original by its local
header, compressed bytes, data descriptor and CRC; every changed part byte
for byte with the original with the expected edits made; openpyxl reads every
cell of each converted .xlsx; LibreOffice opens every converted workbook
(one start for all of them) and shows the new numbers.

Usage: workbook_test.py PREVOD [--libreoffice]
"""
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest
import zipfile
import zlib

PREVOD = sys.argv[1]
LIBREOFFICE = "--libreoffice" in sys.argv
HERE = os.path.dirname(os.path.abspath(__file__))
work = tempfile.mkdtemp(prefix="workbook-test-")


def read(path):
    with open(path, "rb") as file:
        return file.read()


def write(path, data):
    with open(path, "wb") as file:
        file.write(data)


def fixture(name):
    return os.path.join(HERE, name)


def run(*args, stdin=None):
    return subprocess.run([PREVOD, *args], capture_output=True, input=stdin)


def entries(path):
    """(name, raw bytes of local header + data + descriptor, CRC) in file order."""
    data = read(path)
    book = zipfile.ZipFile(path)
    infos = sorted(book.infolist(), key=lambda i: i.header_offset)
    result = []
    for info in infos:
        at = info.header_offset
        name_length, extra_length = struct.unpack("<HH", data[at + 26:at + 30])
        end = at + 30 + name_length + extra_length + info.compress_size
        if info.flag_bits & 8:
            end += 4 if data[end:end + 4] == b"PK\x07\x08" else 0
            end += 20 if extra_length and b"\x01\x00" in data[at + 30 + name_length:at + 30 + name_length + 4] else 12
        result.append((info.filename, data[at:end], info.CRC))
    return result


def part(path, name):
    with zipfile.ZipFile(path) as book:
        return book.read(name)


# Each case: fixture, options, expected exit status, and the expected edits of
# each changed part: (old, new) replaced once each, in order.
CASES = {
    "contacts_xlsx": ("contacts.xlsx", ["--column", "Telefón", "--column", "3"], 1, {
        "xl/sharedStrings.xml": [
            (b">0814 20001<", b">037 6320001<"),
            (b"tel. 0814/20001 a 087 400001 kl. 25", b"tel. 037 6320001 a 037 7400001 kl. 25"),
            (b"+421 87 400001", b"+421 37 7400001"),
            (b"tel:+421-814-20001", b"tel:+421376320001"),
        ]}),
    "contacts_xlsx_restore_zero": ("contacts.xlsx", ["--column", "B", "--restore-zero"], 1, {
        "xl/sharedStrings.xml": [
            (b">0814 20001<", b">037 6320001<"),
            (b"+421 87 400001", b"+421 37 7400001"),
        ],
        "xl/worksheets/sheet1.xml": [
            (b'<c r="B5" s="0" t="n"><v>81420001</v></c>',
             b'<c r="B5" s="0" t="inlineStr"><is><t>037 6320001</t></is></c>'),
        ]}),
    # No --column: the columns whose header names a telephone.
    "contacts_found": ("contacts.xlsx", [], 1, {
        "xl/sharedStrings.xml": [
            (b">0814 20001<", b">037 6320001<"),
            (b"+421 87 400001", b"+421 37 7400001"),
        ]}),
    "contacts_ods": ("contacts.ods", ["--column", "Telefón", "--column", "Poznámka", "--e164"], 1, {
        "content.xml": [
            (b"<text:p>0814 20001</text:p>", b"<text:p>+421376320001</text:p>"),
            (b"tel. 0814/20001 a 087 400001 kl. 25", b"tel. +421376320001 a +421377400001 kl. 25"),
            (b"+421 87 400001", b"+421377400001"),
            (b"tel:+421-814-20001", b"tel:+421376320001"),
            (b"<text:p>0814 20001</text:p>", b"<text:p>+421376320001</text:p>"),
            (b"0917 123 456", b"+421917123456"),
        ]}),
    # A string of a number cell that another cell uses too: the number cell
    # gets a string of its own, appended; uniqueCount follows, count stays.
    "handmade_split": ("handmade.xlsx", ["--column", "B"], 1, {
        "xl/worksheets/sheet1.xml": [
            (b"syn:&#160;0814 20001", b"syn:\xc2\xa0037 6320001"),  # a no-break space is a blank
            (b"<![CDATA[087 400001]]>", b"037 7400001"),
            (b'<x:c r="B7" t="s"><x:v>1</x:v>', b'<x:c r="B7" t="s"><x:v>4</x:v>'),
        ],
        "xl/sharedStrings.xml": [
            (b'uniqueCount="4"', b'uniqueCount="5"'),
            (b"</x:sst>", b"<x:si><x:t>037 6320001</x:t></x:si></x:sst>"),
        ]}),
    # Runs: a number inside one converts, one split over two is reported; the
    # phonetic run is no part of the value.
    "handmade_runs": ("handmade.xlsx", ["--column", "B", "--column", "C", "--restore-zero"], 1, {
        "xl/worksheets/sheet1.xml": [
            (b"syn:&#160;0814 20001", b"syn:\xc2\xa0037 6320001"),
            (b'<x:c r="B4" s="1"><x:v>81420001</x:v></x:c>',
             b'<x:c r="B4" s="1" t="inlineStr"><x:is><x:t>037 6320001</x:t></x:is></x:c>'),
            (b"<![CDATA[087 400001]]>", b"037 7400001"),
            (b"<x:i/></x:rPr><x:t>0814 20001</x:t>", b"<x:i/></x:rPr><x:t>037 6320001</x:t>"),
        ],
        "xl/sharedStrings.xml": [
            (b"<x:si><x:t>0814 20001</x:t>", b"<x:si><x:t>037 6320001</x:t>"),
            (b"<x:t>087 400001</x:t><x:rPh", b"<x:t>037 7400001</x:t><x:rPh"),
        ]}),
    "styled": ("styled.xlsx", ["--column", "Telefón"], 1, {
        "xl/worksheets/sheet1.xml": [
            (b"<t>0814 20001</t>", b"<t>037 6320001</t>"),
            (b"<t>087 400001</t>", b"<t>037 7400001</t>"),
        ]}),
    # LibreOffice's shared strings: Kontakty!B2 and Poznámky!A2 share one.
    "shared": ("shared.xlsx", ["--column", "Telefón"], 1, {
        "xl/sharedStrings.xml": [
            (b"087 400001", b"037 7400001"),
            (b'uniqueCount="12"', b'uniqueCount="13"'),
            (b"</sst>", b'<si><t xml:space="preserve">037 6320001</t></si></sst>'),
        ],
        "xl/worksheets/sheet1.xml": [
            (b'<c r="B2" s="2" t="s"><v>4</v>', b'<c r="B2" s="2" t="s"><v>12</v>'),
        ]}),
    "layout": ("layout.ods", ["--column", "Telefón", "--column", "Fax", "--restore-zero"], 1, {
        "content.xml": [
            (b'T1">0814 20001<', b'T1">037 6320001<'),
            (b"<text:p>087 400001</text:p>", b"<text:p>037 7400001</text:p>"),
            # Repeated over B:D, of which D is no number column: split.
            (b'<table:table-cell table:number-columns-repeated="3" office:value-type="string">'
             b'<text:p>087 400002</text:p></table:table-cell>',
             b'<table:table-cell table:number-columns-repeated="2" office:value-type="string">'
             b'<text:p>037 7400002</text:p></table:table-cell>'
             b'<table:table-cell table:number-columns-repeated="1" office:value-type="string">'
             b'<text:p>087 400002</text:p></table:table-cell>'),
            (b'string-value="0814 20001"><text:p>0814 20001</text:p>',
             b'string-value="037 6320001"><text:p>037 6320001</text:p>'),
            (b'<table:table-cell office:value-type="float" office:value="81420001" '
             b'calcext:value-type="float"><text:p>81420001</text:p>',
             b'<table:table-cell office:value-type="string" calcext:value-type="string">'
             b'<text:p>037 6320001</text:p>'),
        ]}),
}

# What LibreOffice and openpyxl must show in each converted workbook.
SHOWN = {
    "contacts_xlsx": {"contacts!B2": "037 6320001", "contacts!C2": "tel. 037 6320001 a 037 7400001 kl. 25",
                      "contacts!B6": "037 6320001", "contacts!B5": 81420001},
    "contacts_xlsx_restore_zero": {"contacts!B5": "037 6320001"},
    "contacts_found": {"contacts!B2": "037 6320001", "contacts!C2": "tel. 0814/20001 a 087 400001 kl. 25"},
    "contacts_ods": {"contacts!B2": "+421376320001", "contacts!C6": "+421917123456"},
    "handmade_split": {"Ručne!B7": "037 6320001", "Ručne!C3": "0814 20001"},
    "handmade_runs": {"Ručne!B4": "037 6320001", "Ručne!C5": "0814 20001", "Ručne!C8": "tel. 037 6320001"},
    "styled": {"Kontakty!B2": "037 6320001", "Poznámky!A2": "0814 20001"},
    "shared": {"Kontakty!B2": "037 6320001", "Poznámky!A2": "0814 20001"},
    "layout": {"Zoznam!B2": "práca: 037 6320001  (ústredňa)", "Zoznam!C4": "037 7400001",
               "Zoznam!B7": "037 6320001", "Zoznam!C2": "0814 20001", "Zoznam!D2": "0814 20001",
               "Zoznam!C5": "037 7400002", "Zoznam!D5": "087 400002"},
}


def output(case):
    return os.path.join(work, case + os.path.splitext(CASES[case][0])[1])


class Conversions(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.results = {}
        for case, (name, options, _, _) in CASES.items():
            kind = "--ods" if name.endswith(".ods") else "--xlsx"
            cls.results[case] = run(kind, fixture(name), *options, "-o", output(case))

    def test_status_and_messages(self):
        for case, (_, _, status, _) in CASES.items():
            with self.subTest(case):
                result = self.results[case]
                self.assertEqual(result.returncode, status, result.stderr)
                self.assertEqual(result.stdout, b"")
                self.assertIn(b" numbers: ", result.stderr)

    def test_unchanged_entries_are_copied_and_changed_parts_edited(self):
        for case, (name, _, _, edits) in CASES.items():
            with self.subTest(case):
                before, after = entries(fixture(name)), entries(output(case))
                self.assertEqual([e[0] for e in before], [e[0] for e in after])
                for (entry, raw, crc), (_, new_raw, new_crc) in zip(before, after):
                    if entry in edits:
                        expected = part(fixture(name), entry)
                        for old, new in edits[entry]:
                            self.assertIn(old, expected, entry)
                            expected = expected.replace(old, new, 1)
                        self.assertEqual(part(output(case), entry), expected, entry)
                        self.assertEqual(new_crc, zlib.crc32(expected))
                    else:
                        self.assertEqual(new_raw, raw, entry)
                        self.assertEqual(new_crc, crc, entry)
                self.assertIsNone(zipfile.ZipFile(output(case)).testzip())
                if name.endswith(".ods"):
                    first = zipfile.ZipFile(output(case)).infolist()[0]
                    self.assertEqual((first.filename, first.compress_type), ("mimetype", 0))

    def test_openpyxl_reads_every_cell(self):
        import openpyxl
        for case, (name, _, _, _) in CASES.items():
            if not name.endswith(".xlsx"):
                continue
            with self.subTest(case):
                old = openpyxl.load_workbook(fixture(name))
                new = openpyxl.load_workbook(output(case))
                self.assertEqual(old.sheetnames, new.sheetnames)
                shown = SHOWN[case]
                for sheet in old.sheetnames:
                    for row in old[sheet].iter_rows():
                        for cell in row:
                            other = new[sheet][cell.coordinate]
                            key = f"{sheet}!{cell.coordinate}"
                            if key in shown:
                                self.assertEqual(other.value, shown[key], key)
                            elif not isinstance(cell.value, str) or "0" not in cell.value:
                                self.assertEqual(other.value, cell.value, key)
                            self.assertEqual(other.style_id, cell.style_id, key)
                self.assertEqual(len(old["Kontakty"].merged_cells.ranges) if "Kontakty" in old
                                 else 0, len(new["Kontakty"].merged_cells.ranges) if "Kontakty" in new else 0)

    @unittest.skipUnless(LIBREOFFICE, "with --libreoffice")
    def test_libreoffice_opens_every_converted_workbook(self):
        profile = tempfile.mkdtemp(prefix="lo-profile-")
        csv = os.path.join(work, "csv")
        try:
            subprocess.run(
                ["soffice", "--headless", f"-env:UserInstallation=file://{profile}",
                 "--convert-to", "csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,false,false,false,-1",
                 "--outdir", csv] + [output(case) for case in CASES],
                check=True, capture_output=True, timeout=120)
        finally:
            shutil.rmtree(profile, ignore_errors=True)
        import csv as csv_module
        for case in CASES:
            with self.subTest(case):
                for key, value in SHOWN[case].items():
                    sheet, cell = key.split("!")
                    stem = os.path.splitext(os.path.basename(output(case)))[0]
                    path = os.path.join(csv, f"{stem}-{sheet}.csv")
                    with open(path, encoding="utf-8") as file:
                        rows = list(csv_module.reader(file))
                    column = ord(cell[0]) - ord("A")
                    self.assertEqual(rows[int(cell[1:]) - 1][column], str(value), key)


def bad_package(name, change, tag):
    data = bytearray(read(fixture(name)))
    change(data)
    path = os.path.join(work, tag + "-" + name)
    write(path, data)
    return path


def rebuilt(name, edit, tag):
    """The fixture with each part's bytes edited, written by zipfile."""
    path = os.path.join(work, tag + "-" + name)
    with zipfile.ZipFile(fixture(name)) as old, zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as new:
        for info in old.infolist():
            new.writestr(info.filename, edit(info.filename, old.read(info)))
    return path


def central_record(data, name):
    return next(i for i in range(len(data)) if data[i:i + 4] == b"PK\x01\x02" and
                data[i + 46:i + 46 + len(name)] == name)


class BadInput(unittest.TestCase):
    def refused(self, kind, path, message):
        out = os.path.join(work, "never-written")
        result = run(kind, path, "--column", "2", "-o", out)
        self.assertEqual(result.returncode, 2, result.stderr)
        self.assertIn(message, result.stderr)
        self.assertEqual(result.stderr.count(b"\n"), 1, result.stderr)
        self.assertFalse(os.path.exists(out))

    def test_each_bad_package_is_one_line_and_nothing_written(self):
        sheet = b"xl/worksheets/sheet1.xml"

        def huge(data):
            at = central_record(data, sheet)
            data[at + 24:at + 28] = struct.pack("<I", 3 << 30)

        def small(data):
            at = central_record(data, sheet)
            data[at + 24:at + 28] = struct.pack("<I", 100)

        cases = [
            ("--xlsx", fixture("contacts.xls"), b"save it as .xlsx"),
            ("--ods", fixture("contacts.xls"), b"save it as .xlsx"),
            ("--xlsx", bad_package("contacts.xlsx", lambda d: d.__delitem__(slice(len(d) // 2, None)), "cut"),
             b"damaged zip file"),
            ("--xlsx", bad_package("contacts.xlsx", huge, "huge"), b"zip bomb"),
            ("--xlsx", bad_package("contacts.xlsx", small, "small"), b"inflates past its stated size"),
            ("--xlsx", bad_package("contacts.xlsx", lambda d: d.__setitem__(
                slice(d.index(b"PK\x03\x04", 10) + 40, d.index(b"PK\x03\x04", 10) + 48), b"\xff" * 8), "garbled"),
             b"damaged zip file"),
            ("--xlsx", rebuilt("contacts.xlsx", lambda n, b: b.replace(
                b"http://schemas.openxmlformats.org/spreadsheetml/2006/main",
                b"http://purl.oclc.org/ooxml/spreadsheetml/main"), "strict"), b"strict Open XML"),
            ("--xlsx", rebuilt("contacts.xlsx", lambda n, b: b.replace(b"</row>", b"</rov>", 1)
                               if n.endswith("sheet1.xml") else b, "malformed"), b"not well-formed XML"),
            ("--ods", rebuilt("contacts.ods", lambda n, b: b.replace(b"&amp;", b"&amp", 1)
                              if n == "content.xml" else b, "malformed"), b"not well-formed XML"),
            ("--xlsx", fixture("contacts.ods"), b"use --ods"),
            ("--ods", fixture("contacts.xlsx"), b"use --xlsx"),
            ("--xlsx", fixture("contacts.csv"), b"contacts.csv is a CSV file, not a workbook: use --csv"),
            ("--ods", fixture("contacts.csv"), b"contacts.csv is a CSV file, not a workbook: use --csv"),
        ]
        for kind, path, message in cases:
            with self.subTest(path=os.path.basename(path), message=message):
                self.refused(kind, path, message)


class Door(unittest.TestCase):
    def copy(self, name):
        path = os.path.join(work, "door-" + name)
        shutil.copy(fixture(name), path)
        for extra in (path + ".orig",):
            if os.path.exists(extra):
                os.remove(extra)
        return path

    def test_in_place_keeps_the_original(self):
        path = self.copy("contacts.xlsx")
        result = run("--xlsx", path, "--column", "Telefón", "--in-place")
        self.assertEqual(result.returncode, 1, result.stderr)
        self.assertIn(b"the original is kept as", result.stderr)
        self.assertEqual(read(path + ".orig"), read(fixture("contacts.xlsx")))
        self.assertIn(b"037 6320001", part(path, "xl/sharedStrings.xml"))
        # Again: nothing left to convert, the file is left as it was.
        os.remove(path + ".orig")
        before = read(path)
        result = run("--xlsx", path, "--column", "Telefón", "--in-place")
        self.assertIn(b"nothing changed", result.stderr)
        self.assertEqual(read(path), before)
        self.assertFalse(os.path.exists(path + ".orig"))

    def test_standard_output_and_sheets(self):
        result = run("--xlsx", fixture("shared.xlsx"), "--column", "Poznámka", "--sheet", "Poznámky",
                     "-o", "-")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stdout[:2], b"PK")
        path = os.path.join(work, "stdout.xlsx")
        write(path, result.stdout)
        import openpyxl
        book = openpyxl.load_workbook(path)
        self.assertEqual(book["Poznámky"]["A2"].value, "037 6320001")
        self.assertEqual(book["Kontakty"]["B2"].value, "0814 20001")

    def test_usage_errors(self):
        cases = [
            (["--xlsx", fixture("contacts.xlsx"), "--column", "2"], b"-o OUT"),
            (["--xlsx", fixture("contacts.xlsx"), "--column", "2", "--keep-original", "X", "-o", "x"],
             b"--keep-original does not go with workbooks"),
            (["--xlsx", fixture("contacts.xlsx"), "--ods", fixture("contacts.ods"), "--column", "2",
              "--in-place"], b"one at a time"),
            (["--csv", fixture("contacts.csv"), "--column", "2", "--sheet", "x"],
             b"--sheet goes with --xlsx or --ods"),
            (["--xlsx", fixture("contacts.xlsx"), "--column", "Fax", "-o", os.path.join(work, "f")],
             b'no column named "Fax"'),
            (["--xlsx", fixture("shared.xlsx"), "--column", "2", "--sheet", "Iné", "-o",
              os.path.join(work, "f")], b'no sheet named "In'),
        ]
        for args, message in cases:
            with self.subTest(message=message):
                result = run(*args)
                self.assertEqual(result.returncode, 2, result.stderr)
                self.assertIn(message, result.stderr)


if __name__ == "__main__":
    try:
        unittest.main(argv=[sys.argv[0], "-v"])
    finally:
        shutil.rmtree(work, ignore_errors=True)
