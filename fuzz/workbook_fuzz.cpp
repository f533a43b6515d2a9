// Any bytes through the workbook rewriter: as a whole package, or as the
// sheet and shared strings of an .xlsx (or the content.xml of an .ods)
// around them. A refused package writes nothing; an accepted one comes out
// as a zip the rewriter reads again without refusing it, and as the input
// itself where nothing changed.
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "batch/workbook/workbook.h"
#include "batch/workbook/zip.h"
#include "batch/workbook/zlib_compression.h"
#include "fuzz/fuzz_target.h"
#include "fuzz/require.h"

namespace {

using batch::workbook::WorkbookKind;

// Appends the low width bytes of value, lowest byte first, as zip fields are stored: Put(zip, 20,
// 2) gives 14 00 in hex. Width must stay at 8 or less, since a shift by 64 is undefined.
void Put(std::string& out, std::uint64_t value, int width) {
  for (int i = 0; i < width; ++i) out += static_cast<char>(value >> (8 * i) & 0xFF);
}

// A zip of stored entries.
std::string StoredZip(const std::vector<std::pair<std::string, std::string>>& entries) {
  // The directory is gathered beside the entries and appended after them, because each of its
  // records needs the offset of its entry.
  std::string zip, central;
  for (const auto& [name, data] : entries) {
    const std::uint32_t crc = batch::workbook::ZlibCompression().Crc32(0, data);
    const auto size = static_cast<std::uint32_t>(data.size());
    // Taken before the header is written, so it points at the entry's first byte: 0 for the first
    // entry. In OdsAround the second gets 84: a 30-byte header, an 8-byte name and 46 bytes of
    // data.
    const auto offset = static_cast<std::uint32_t>(zip.size());
    Put(zip, 0x04034b50, 4);
    Put(zip, 20, 2);
    // Flags, method, time and date in one go; method 0 means stored, which is why both sizes below
    // are the same.
    Put(zip, 0, 8);
    Put(zip, crc, 4);
    Put(zip, size, 4);
    Put(zip, size, 4);
    Put(zip, static_cast<std::uint32_t>(name.size()), 2);
    Put(zip, 0, 2);
    zip += name + data;
    Put(central, 0x02014b50, 4);
    Put(central, 20, 2);
    Put(central, 20, 2);
    Put(central, 0, 8);
    Put(central, crc, 4);
    Put(central, size, 4);
    Put(central, size, 4);
    Put(central, static_cast<std::uint32_t>(name.size()), 2);
    Put(central, 0, 8);
    Put(central, 0, 4);
    Put(central, offset, 4);
    central += name;
  }
  // Must be read before central is appended, or it would point past the directory.
  const auto centralOffset = static_cast<std::uint32_t>(zip.size());
  zip += central;
  Put(zip, 0x06054b50, 4);
  Put(zip, 0, 4);
  Put(zip, static_cast<std::uint32_t>(entries.size()), 2);
  Put(zip, static_cast<std::uint32_t>(entries.size()), 2);
  Put(zip, static_cast<std::uint32_t>(central.size()), 4);
  Put(zip, centralOffset, 4);
  Put(zip, 0, 2);
  return zip;
}

// The sheet is reached by a chain: _rels/.rels names xl/workbook.xml, whose sheet has r:id "a",
// which the workbook's own .rels resolves to s.xml beside it. Id "a" stands in both .rels files
// without a clash, as each has its own scope.
std::string XlsxAround(std::string_view sheet, std::string_view strings) {
  const std::string relationships =
      "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
  return StoredZip({
      {"[Content_Types].xml", "<Types/>"},
      {"_rels/.rels", "<Relationships><Relationship Id=\"a\" Type=\"" + relationships +
                          "officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>"},
      {"xl/workbook.xml",
       "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
       "xmlns:r=\"r\"><sheets><sheet name=\"S\" r:id=\"a\"/></sheets></workbook>"},
      {"xl/_rels/workbook.xml.rels",
       "<Relationships><Relationship Id=\"a\" Type=\"" + relationships +
           "worksheet\" Target=\"s.xml\"/><Relationship Id=\"b\" Type=\"" + relationships +
           "sharedStrings\" Target=\"t.xml\"/></Relationships>"},
      {"xl/s.xml", std::string(sheet)},
      {"xl/t.xml", std::string(strings)},
  });
}

std::string OdsAround(std::string_view content) {
  return StoredZip({{"mimetype", "application/vnd.oasis.opendocument.spreadsheet"},
                    {"content.xml", std::string(content)}});
}

class Quiet : public batch::workbook::CellReporter {
 public:
  void Diagnose(const batch::workbook::CellDiagnostic&) override {}
};

struct Run {
  bool Refused = false;
  bool Changed = false;
  std::string Out;
};

// Only a WorkbookError counts as a refusal; another exception escapes and ends the run as a
// finding. A refused run keeps Changed false and Out empty.
Run Rewrite(std::string_view package, WorkbookKind kind,
            const batch::workbook::WorkbookOptions& options) {
  Run run;
  batch::StringSink sink;
  Quiet quiet;
  try {
    run.Changed = batch::workbook::RewriteWorkbook(package, kind, options,
                                                   batch::workbook::ZlibCompression(), sink, quiet)
                      .Changed;
  } catch (const batch::workbook::WorkbookError&) {
    run.Refused = true;
    fuzzing::Require(sink.Bytes().empty());
  }
  run.Out = sink.Bytes();
  return run;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  // The low two bits choose the package, bits 2 and 3 the options, independently: 6 gives mode 2,
  // RestoreZero on, E164 off.
  const unsigned mode = data[0] % 4;
  batch::workbook::WorkbookOptions options;
  options.Columns = {"B", "C"};
  options.Values.Read.RestoreZero = data[0] & 4;
  options.Values.E164 = data[0] & 8;
  std::string package;
  const WorkbookKind kind = mode % 2 == 0 ? WorkbookKind::Xlsx : WorkbookKind::Ods;
  if (mode < 2) {
    package = std::string(bytes);
  } else if (mode == 2) {
    // The first NUL parts sheet from shared strings; without one, all bytes are the sheet and the
    // strings are empty.
    const std::size_t split = bytes.find('\0');
    package = XlsxAround(bytes.substr(0, split),
                         split == std::string_view::npos ? "" : bytes.substr(split + 1));
  } else {
    package = OdsAround(bytes);
  }
  const Run first = Rewrite(package, kind, options);
  // Must come before the test of Changed: a refused run is also unchanged, but its empty Out need
  // not equal the package.
  if (first.Refused) return 0;
  if (!first.Changed) {
    fuzzing::Require(first.Out == package);
    return 0;
  }
  // Outside any try, so output that does not open as a zip ends the run.
  const batch::workbook::ZipArchive before(package);
  const batch::workbook::ZipArchive after(first.Out);
  fuzzing::Require(before.Entries().size() == after.Entries().size());
  fuzzing::Require(!Rewrite(first.Out, kind, options).Refused);
  return 0;
}
