#!/usr/bin/python3
"""prevod --xlsx against openpyxl's load and save of the same workbook, in
the same run; and a workbook of a million rows, for prevod's peak memory.

Usage: bench/workbook_bench.py [--prevod build/default/cli/prevod]
       [--rows 100000] [--big-rows 1000000]

The workbooks are made here, as LibreOffice writes them: a sheet of three
columns (a name, a number as a shared string, a count), every number its own
shared string.
"""
import argparse
import os
import resource
import subprocess
import tempfile
import time
import zipfile

HEAD = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
        '<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">'
        '<sheetData>')
NS = "http://schemas.openxmlformats.org/"


def make_workbook(path, rows):
    strings = ["Meno", "Telefón", "Počet"]
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as book:
        book.writestr("[Content_Types].xml",
                      '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
                      '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
                      '<Default Extension="xml" ContentType="application/xml"/>'
                      '<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>'
                      '<Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>'
                      '<Override PartName="/xl/sharedStrings.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml"/></Types>')
        book.writestr("_rels/.rels", f'<Relationships xmlns="{NS}package/2006/relationships">'
                      f'<Relationship Id="rId1" Type="{NS}officeDocument/2006/relationships/officeDocument" '
                      'Target="xl/workbook.xml"/></Relationships>')
        book.writestr("xl/workbook.xml", f'<workbook xmlns="{NS}spreadsheetml/2006/main" '
                      f'xmlns:r="{NS}officeDocument/2006/relationships"><sheets>'
                      '<sheet name="Kontakty" sheetId="1" r:id="rId1"/></sheets></workbook>')
        book.writestr("xl/_rels/workbook.xml.rels", f'<Relationships xmlns="{NS}package/2006/relationships">'
                      f'<Relationship Id="rId1" Type="{NS}officeDocument/2006/relationships/worksheet" '
                      'Target="worksheets/sheet1.xml"/>'
                      f'<Relationship Id="rId2" Type="{NS}officeDocument/2006/relationships/sharedStrings" '
                      'Target="sharedStrings.xml"/></Relationships>')
        with book.open("xl/worksheets/sheet1.xml", "w", force_zip64=True) as sheet:
            sheet.write(HEAD.encode())
            sheet.write(b'<row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" t="s"><v>1</v></c>'
                        b'<c r="C1" t="s"><v>2</v></c></row>')
            chunk = []
            for row in range(2, rows + 2):
                strings.append(f"0814 {20000 + row % 80000}" if row % 2 else f"087 {400000 + row % 99999}")
                chunk.append(f'<row r="{row}"><c r="A{row}" t="inlineStr"><is><t>Osoba {row}</t></is></c>'
                             f'<c r="B{row}" t="s"><v>{len(strings) - 1}</v></c>'
                             f'<c r="C{row}"><v>{row % 97}</v></c></row>')
                if len(chunk) == 10000:
                    sheet.write("".join(chunk).encode())
                    chunk = []
            sheet.write(("".join(chunk) + "</sheetData></worksheet>").encode())
        with book.open("xl/sharedStrings.xml", "w", force_zip64=True) as part:
            part.write(f'<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<sst xmlns="{NS}'
                       f'spreadsheetml/2006/main" count="{len(strings)}" uniqueCount="{len(strings)}">'.encode())
            for start in range(0, len(strings), 10000):
                part.write("".join(f"<si><t>{s}</t></si>" for s in strings[start:start + 10000]).encode())
            part.write(b"</sst>")


def prevod_run(prevod, source, out):
    """Seconds and peak memory (MB) of one run in a child of its own."""
    start = time.perf_counter()
    pid = os.fork()
    if pid == 0:
        fd = os.open(os.devnull, os.O_WRONLY)
        os.dup2(fd, 2)
        os.execv(prevod, [prevod, "--xlsx", source, "--column", "Telefón", "-o", out, "--force"])
    _, status, usage = os.wait4(pid, 0)
    seconds = time.perf_counter() - start
    if os.waitstatus_to_exitcode(status) not in (0, 1):
        raise SystemExit(f"prevod failed on {source}")
    return seconds, usage.ru_maxrss / 1024


def openpyxl_run(source, out):
    script = ("import openpyxl, sys; b = openpyxl.load_workbook(sys.argv[1]); "
              "s = b.active\nfor row in s.iter_rows(min_row=2, min_col=2, max_col=2):\n"
              "    for c in row: c.value = c.value\n"
              "b.save(sys.argv[2])")
    start = time.perf_counter()
    subprocess.run(["/usr/bin/python3", "-c", script, source, out], check=True)
    return time.perf_counter() - start


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--prevod", default="build/default/cli/prevod")
    parser.add_argument("--rows", type=int, default=100000)
    parser.add_argument("--big-rows", type=int, default=1000000)
    args = parser.parse_args()
    with tempfile.TemporaryDirectory(prefix="workbook-bench-") as work:
        source = os.path.join(work, "rows.xlsx")
        make_workbook(source, args.rows)
        out = os.path.join(work, "out.xlsx")
        prevod = min(prevod_run(args.prevod, source, out) for _ in range(3))
        peer = openpyxl_run(source, os.path.join(work, "peer.xlsx"))
        print(f"{args.rows} rows ({os.path.getsize(source) / 1e6:.1f} MB): prevod {prevod[0]:.3f} s "
              f"({prevod[1]:.0f} MB at most), openpyxl load and save {peer:.2f} s: "
              f"{peer / prevod[0]:.0f} times prevod's time")
        if args.big_rows:
            big = os.path.join(work, "big.xlsx")
            make_workbook(big, args.big_rows)
            seconds, memory = prevod_run(args.prevod, big, out)
            print(f"{args.big_rows} rows ({os.path.getsize(big) / 1e6:.1f} MB): prevod {seconds:.2f} s, "
                  f"{memory:.0f} MB at most (the package is mapped whole; the sheet streams)")


if __name__ == "__main__":
    main()
