#!/usr/bin/python3
"""Makes the workbook fixtures of this folder, once; they are committed.

contacts.{xlsx,ods,xls}: LibreOffice's own conversion of contacts.csv.
styled.xlsx: openpyxl's, with styles, a formula, a merged cell, a comment,
a data validation, a chart and two sheets holding the same text (inline
strings: openpyxl writes no shared strings); shared.xlsx: LibreOffice's
conversion of it, where the two sheets share one string.
handmade.xlsx: written here, for what neither writes: inline strings, rich
text runs, a cached formula result, character references, CDATA, ZIP64.
layout.ods: written here: spans, runs of blanks, repeated cells and rows,
covered cells, a note, office:string-value, a float.
"""
import os
import shutil
import subprocess
import sys
import tempfile
import zipfile

here = os.path.dirname(os.path.abspath(__file__))


def libreoffice():
    profile = tempfile.mkdtemp(prefix="lo-profile-")
    try:
        for kind in ("xlsx", "ods", "xls"):
            subprocess.run(
                ["soffice", "--headless", f"-env:UserInstallation=file://{profile}",
                 "--infilter=CSV:44,34,76,1", "--convert-to", kind, "--outdir", here,
                 os.path.join(here, "contacts.csv")],
                check=True, stdout=subprocess.DEVNULL)
    finally:
        shutil.rmtree(profile, ignore_errors=True)


def openpyxl_workbook():
    import openpyxl
    from openpyxl.chart import BarChart, Reference
    from openpyxl.comments import Comment
    from openpyxl.styles import Font, PatternFill
    from openpyxl.worksheet.datavalidation import DataValidation

    book = openpyxl.Workbook()
    sheet = book.active
    sheet.title = "Kontakty"
    sheet.append(["Meno", "Telefón", "Počet"])
    sheet.append(["Ján", "0814 20001", 3])
    sheet.append(["Eva", "087 400001", 5])
    sheet.append(["Ida", "0999 1", 7])
    sheet.append(["Oto", '=CONCATENATE("0814 ","20002")', 2])
    sheet["A1"].font = Font(bold=True)
    sheet["B2"].fill = PatternFill("solid", fgColor="FFFF00")
    sheet["B2"].comment = Comment("pracovný", "autor")
    sheet.merge_cells("A7:C7")
    sheet["A7"] = "Zlúčené"
    validation = DataValidation(type="whole", operator="between", formula1="0", formula2="9")
    validation.add("C2:C5")
    sheet.add_data_validation(validation)
    chart = BarChart()
    chart.add_data(Reference(sheet, min_col=3, min_row=1, max_row=5), titles_from_data=True)
    sheet.add_chart(chart, "E2")
    other = book.create_sheet("Poznámky")
    other.append(["Poznámka"])
    other.append(["0814 20001"])  # the same shared string as Kontakty!B2
    book.save(os.path.join(here, "styled.xlsx"))
    profile = tempfile.mkdtemp(prefix="lo-profile-")
    work = tempfile.mkdtemp(prefix="shared-")
    try:
        shutil.copy(os.path.join(here, "styled.xlsx"), os.path.join(work, "shared.xlsx"))
        subprocess.run(
            ["soffice", "--headless", f"-env:UserInstallation=file://{profile}",
             "--convert-to", "xlsx", "--outdir", here, os.path.join(work, "shared.xlsx")],
            check=True, stdout=subprocess.DEVNULL)
    finally:
        shutil.rmtree(profile, ignore_errors=True)
        shutil.rmtree(work, ignore_errors=True)


CONTENT_TYPES = """<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"><Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/><Default Extension="xml" ContentType="application/xml"/><Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/><Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/><Override PartName="/xl/sharedStrings.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml"/><Override PartName="/xl/styles.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml"/></Types>"""
RELS = """<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/></Relationships>"""
WORKBOOK = """<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<x:workbook xmlns:x="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><x:sheets><x:sheet name="Ručne" sheetId="1" r:id="rId1"/></x:sheets></x:workbook>"""
WORKBOOK_RELS = """<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/><Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="sharedStrings.xml"/><Relationship Id="rId3" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/></Relationships>"""
STYLES = """<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><fonts count="1"><font/></fonts><fills count="1"><fill><patternFill patternType="none"/></fill></fills><borders count="1"><border/></borders><cellStyleXfs count="1"><xf/></cellStyleXfs><cellXfs count="3"><xf/><xf numFmtId="49" applyNumberFormat="1"/><xf numFmtId="2" applyNumberFormat="1"/></cellXfs></styleSheet>"""
# A prefixed namespace, blanks between elements, and every cell kind.
SHEET = """<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<x:worksheet xmlns:x="http://schemas.openxmlformats.org/spreadsheetml/2006/main">
  <x:sheetData>
    <x:row r="2"><x:c r="B2" t="s"><x:v>0</x:v></x:c><x:c r="C2" t="inlineStr"><x:is><x:t>Pozn&#225;mka</x:t></x:is></x:c></x:row>
    <x:row r="3"><x:c r="B3" t="inlineStr"><x:is><x:t>Ján &amp; syn:&#160;0814 20001</x:t></x:is></x:c><x:c r="C3" t="s"><x:v>1</x:v></x:c></x:row>
    <x:row r="4"><x:c r="B4" s="1"><x:v>81420001</x:v></x:c><x:c r="C4" t="s"><x:v>2</x:v></x:c></x:row>
    <x:row r="5"><x:c r="B5" t="str"><x:f>C5</x:f><x:v>0814 20001</x:v></x:c><x:c r="C5" t="inlineStr"><x:is><x:r><x:rPr><x:b/></x:rPr><x:t xml:space="preserve">0814 </x:t></x:r><x:r><x:t>20001</x:t></x:r></x:is></x:c></x:row>
    <x:row r="6"><x:c r="B6" t="inlineStr"><x:is><x:t><![CDATA[087 400001]]></x:t></x:is></x:c><x:c r="C6" t="s"><x:v>1</x:v></x:c></x:row>
    <x:row r="7"><x:c r="B7" t="s"><x:v>1</x:v></x:c><x:c r="C7" t="s"><x:v>3</x:v></x:c></x:row>
    <x:row r="8"><x:c r="B8" s="2"/><x:c r="C8" t="inlineStr"><x:is><x:r><x:t>tel. </x:t></x:r><x:r><x:rPr><x:i/></x:rPr><x:t>0814 20001</x:t></x:r></x:is></x:c></x:row>
  </x:sheetData>
</x:worksheet>
"""
STRINGS = """<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<x:sst xmlns:x="http://schemas.openxmlformats.org/spreadsheetml/2006/main" count="6" uniqueCount="4"><x:si><x:t>Telef&#243;n</x:t></x:si><x:si><x:t>0814 20001</x:t></x:si><x:si><x:r><x:t>tel. 0814</x:t></x:r><x:r><x:rPr><x:b/></x:rPr><x:t>/20001</x:t></x:r></x:si><x:si><x:t>087 400001</x:t><x:rPh sb="0" eb="1"><x:t>0814 20001</x:t></x:rPh></x:si></x:sst>"""


def handmade():
    path = os.path.join(here, "handmade.xlsx")
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as book:
        for name, text in [("[Content_Types].xml", CONTENT_TYPES), ("_rels/.rels", RELS),
                           ("xl/workbook.xml", WORKBOOK), ("xl/_rels/workbook.xml.rels", WORKBOOK_RELS),
                           ("xl/worksheets/sheet1.xml", SHEET), ("xl/sharedStrings.xml", STRINGS),
                           ("xl/styles.xml", STYLES)]:
            # The sheet with ZIP64 fields in its headers.
            with book.open(name, "w", force_zip64=name.endswith("sheet1.xml")) as part:
                part.write(text.encode())


ODS_CONTENT = """<?xml version="1.0" encoding="UTF-8"?>
<office:document-content xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" xmlns:dc="http://purl.org/dc/elements/1.1/" xmlns:calcext="urn:org:documentfoundation:names:experimental:calc:xmlns:calcext:1.0" office:version="1.3"><office:body><office:spreadsheet>
<table:table table:name="Zoznam"><table:table-column table:number-columns-repeated="4"/>
<table:table-row><table:table-cell office:value-type="string"><text:p>Meno</text:p></table:table-cell><table:table-cell office:value-type="string"><text:p>Telefón</text:p></table:table-cell><table:table-cell office:value-type="string"><text:p>Fax</text:p></table:table-cell><table:table-cell office:value-type="string"><text:p>Iné</text:p></table:table-cell></table:table-row>
<table:table-row><table:table-cell office:value-type="string"><text:p>Ján</text:p></table:table-cell><table:table-cell office:value-type="string"><text:p>práca: <text:span text:style-name="T1">0814 20001</text:span><text:s text:c="2"/>(ústredňa)</text:p></table:table-cell><table:table-cell office:value-type="string"><text:p>0814<text:s/>20001</text:p></table:table-cell><table:table-cell office:value-type="string"><text:p>0814 20001</text:p><office:annotation><dc:creator>x</dc:creator><text:p>0814 20001</text:p></office:annotation></table:table-cell></table:table-row>
<table:table-row table:number-rows-repeated="2"><table:table-cell office:value-type="string"><text:p>Eva</text:p></table:table-cell><table:table-cell table:number-columns-repeated="2" office:value-type="string"><text:p>087 400001</text:p></table:table-cell><table:table-cell/></table:table-row>
<table:table-row><table:table-cell office:value-type="string"><text:p>Ida</text:p></table:table-cell><table:table-cell table:number-columns-repeated="3" office:value-type="string"><text:p>087 400002</text:p></table:table-cell></table:table-row>
<table:table-row><table:table-cell office:value-type="string"><text:p>Oto</text:p></table:table-cell><table:table-cell table:number-columns-spanned="2" office:value-type="string" office:string-value="0814 20001"><text:p>0814 20001</text:p></table:table-cell><table:covered-table-cell/><table:table-cell/></table:table-row>
<table:table-row><table:table-cell office:value-type="string"><text:p>Ula</text:p></table:table-cell><table:table-cell office:value-type="float" office:value="81420001" calcext:value-type="float"><text:p>81420001</text:p></table:table-cell><table:table-cell table:formula="of:=[.B2]" office:value-type="string" office:string-value="0814 20001"><text:p>0814 20001</text:p></table:table-cell></table:table-row>
<table:table-row table:number-rows-repeated="1000"><table:table-cell table:number-columns-repeated="4"/></table:table-row>
</table:table></office:spreadsheet></office:body></office:document-content>
"""
ODS_MANIFEST = """<?xml version="1.0" encoding="UTF-8"?>
<manifest:manifest xmlns:manifest="urn:oasis:names:tc:opendocument:xmlns:manifest:1.0" manifest:version="1.3"><manifest:file-entry manifest:full-path="/" manifest:media-type="application/vnd.oasis.opendocument.spreadsheet"/><manifest:file-entry manifest:full-path="content.xml" manifest:media-type="text/xml"/></manifest:manifest>"""


def layout():
    with zipfile.ZipFile(os.path.join(here, "layout.ods"), "w") as book:
        book.writestr("mimetype", "application/vnd.oasis.opendocument.spreadsheet",
                      compress_type=zipfile.ZIP_STORED)
        book.writestr("content.xml", ODS_CONTENT, compress_type=zipfile.ZIP_DEFLATED)
        book.writestr("META-INF/manifest.xml", ODS_MANIFEST, compress_type=zipfile.ZIP_DEFLATED)


if __name__ == "__main__":
    if len(sys.argv) < 2 or "libreoffice" in sys.argv:
        libreoffice()
    if len(sys.argv) < 2 or "openpyxl" in sys.argv:
        openpyxl_workbook()
    if len(sys.argv) < 2 or "handmade" in sys.argv:
        handmade()
        layout()
