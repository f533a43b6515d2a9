/*
 * Checks that UTF-16 files can be read as UTF-8 through Utf16Source and written back through
 * Utf16Sink without losing a byte. Utf16Le and Utf16Be build the expected bytes, while Decode and
 * Encode push data through the source and the sink in pieces of a chosen size, so that characters
 * get cut at every possible point. The tests go from the byte-order mark over known text to
 * arbitrary bytes, and end with RewriteCsv running between source and sink. A sink must be
 * finished before its bytes are compared.
 */
#include "batch/utf16.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "batch/csv_rewriter.h"
#include "tests/field_rewrite.h"

namespace batch {
namespace {

// Writes each unit low byte first, U+0160 as 60 01, and pairs no surrogates, so lone ones can be
// built as well.
std::string Utf16Le(std::u16string_view text) {
  std::string bytes;
  for (const char16_t unit : text) {
    bytes.push_back(static_cast<char>(unit & 0xFF));
    bytes.push_back(static_cast<char>(unit >> 8));
  }
  return bytes;
}

std::string Utf16Be(std::u16string_view text) {
  std::string bytes;
  for (const char16_t unit : text) {
    bytes.push_back(static_cast<char>(unit >> 8));
    bytes.push_back(static_cast<char>(unit & 0xFF));
  }
  return bytes;
}

// Bytes read through Utf16Source in reads of readSize, as UTF-8.
std::string Decode(std::string_view bytes, ByteOrder order, std::size_t readSize) {
  StringSource source(bytes, readSize);
  Utf16Source decoded(source, order);
  std::string out;
  // The buffer is as small as the reads, so at size 1 the two bytes of U+00F3 have to come out in
  // two calls.
  std::string buffer(readSize, '\0');
  // A read of 0 bytes ends the loop, so the source may return 0 only at the end, not while it
  // waits for the rest of a character.
  for (std::size_t got; (got = decoded.Read(buffer.data(), buffer.size())) > 0;) {
    out.append(buffer.data(), got);
  }
  return out;
}

// UTF-8 written through Utf16Sink in writes of writeSize.
std::string Encode(std::string_view utf8, ByteOrder order, std::size_t writeSize) {
  StringSink sink;
  Utf16Sink encoded(sink, order);
  for (std::size_t at = 0; at < utf8.size(); at += writeSize)
    encoded.Write(utf8.substr(at, writeSize));
  // Only here does the sink learn that no more bytes follow, so a sequence cut by the end of the
  // text can be settled now and not earlier.
  encoded.Finish();
  return sink.Bytes();
}

TEST(Utf16Test, ByteOrderMarksTellTheOrder) {
  EXPECT_EQ(Utf16ByteOrderMark("\xFF\xFEM\0"), ByteOrder::LittleEndian);
  EXPECT_EQ(Utf16ByteOrderMark("\xFE\xFF\0M"), ByteOrder::BigEndian);
  // EF BB BF is the mark of UTF-8 and tells no byte order; a lone FF is only half a mark.
  EXPECT_EQ(Utf16ByteOrderMark("\xEF\xBB\xBFM"), std::nullopt);
  EXPECT_EQ(Utf16ByteOrderMark("\xFF"), std::nullopt);
  EXPECT_EQ(Utf16ByteOrderMark(""), std::nullopt);
}

TEST(Utf16Test, TextReadsAsItsUtf8) {
  // The mark passes through as ordinary text, U+FEFF as EF BB BF. U+1F4DE is the surrogate pair
  // D83D DCDE in UTF-16 and becomes a single four-byte sequence.
  const std::u16string text =
      u"\uFEFFMeno\tTelef\u00F3n\r\n\u0160tef\u00E1n\t0814 20001 \U0001F4DE\r\n";
  const std::string utf8 =
      "\xEF\xBB\xBFMeno\tTelef\xC3\xB3n\r\n\xC5\xA0tef\xC3\xA1n\t0814 20001 \xF0\x9F\x93\x9E\r\n";
  for (const std::size_t readSize : {1, 2, 3, 5, 4096}) {
    EXPECT_EQ(Decode(Utf16Le(text), ByteOrder::LittleEndian, readSize), utf8) << readSize;
    EXPECT_EQ(Decode(Utf16Be(text), ByteOrder::BigEndian, readSize), utf8) << readSize;
  }
  for (const std::size_t writeSize : {1, 2, 3, 4096}) {
    EXPECT_EQ(Encode(utf8, ByteOrder::LittleEndian, writeSize), Utf16Le(text)) << writeSize;
    EXPECT_EQ(Encode(utf8, ByteOrder::BigEndian, writeSize), Utf16Be(text)) << writeSize;
  }
}

// What is no text in UTF-16 comes back all the same: unpaired surrogates
// anywhere, an odd last byte.
TEST(Utf16Test, AnyBytesComeBackExactlyAtEveryReadAndWriteSize) {
  // Explicit lengths keep the zero bytes, at which a C string would end. The remarks on surrogates
  // hold for little-endian; read as big-endian, 00 D8 is the plain character U+00D8.
  std::vector<std::string> files = {
      Utf16Le(u"a") + std::string("\x00\xD8", 2) + Utf16Le(u"b"),  // a lone high surrogate
      std::string("\x00\xDC", 2) + Utf16Le(u"x"),                  // a lone low one
      Utf16Le(u"ab") + std::string("\x00\xD8", 2),                 // a high surrogate at the end
      Utf16Le(u"abc") + "7",                                       // an odd last byte
      "\x3D\xD8\x3D\xD8\x4E\xDE",                                  // high, then a pair
      "\x4E\xDE\x3D\xD8",                                          // low, then high: no pair
      "",
      "Z",
  };
  // The fixed seed gives the same files on every run, so a failure can be repeated.
  std::mt19937 random(7);
  for (int i = 0; i < 200; ++i) {
    std::string bytes(1 + random() % 40, '\0');
    for (char& c : bytes) c = static_cast<char>(random());
    // Surrogates often, where they are hard.
    for (std::size_t at = 1; at < bytes.size(); at += 2) {
      // Odd positions are high bytes in little-endian, and D8 to DF covers high and low surrogates
      // alike.
      if (random() % 3 == 0) bytes[at] = static_cast<char>(0xD8 + random() % 8);
    }
    files.push_back(bytes);
  }
  for (const std::string& file : files) {
    for (const ByteOrder order : {ByteOrder::LittleEndian, ByteOrder::BigEndian}) {
      for (const std::size_t size : {1, 2, 3, 7, 4096}) {
        // The UTF-8 in between is not checked, as lone surrogates have no valid form there; what
        // counts is that the sink restores the file.
        const std::string utf8 = Decode(file, order, size);
        for (const std::size_t writeSize : {1, 2, 5, 4096}) {
          ASSERT_EQ(Encode(utf8, order, writeSize), file) << size << " " << writeSize;
        }
      }
    }
  }
}

TEST(Utf16Test, BytesTheSinkCannotWriteBecomeReplacementCharacters) {
  EXPECT_EQ(Encode("a\x80"
                   "b",
                   ByteOrder::LittleEndian, 10),
            Utf16Le(u"a\uFFFDb"));
  // C3 waits for a second byte that never comes, so Finish has to produce the replacement
  // character.
  EXPECT_EQ(Encode("a\xC3", ByteOrder::LittleEndian, 1), Utf16Le(u"a\uFFFD"));
}

// Excel's "Unicode text": tab-separated UTF-16LE with a byte-order mark,
// rewritten through the source and the sink at every read size.
TEST(Utf16Test, ASpreadsheetInUtf16IsRewrittenInUtf16) {
  // An unpaired surrogate in the last record.
  std::u16string before = u"\uFEFFMeno\tTelef\u00F3n\r\nJ\u00E1n\t0814 20001\r\nX\t\r\n";
  std::u16string after = u"\uFEFFMeno\tTelef\u00F3n\r\nJ\u00E1n\t037 6320001\r\nX\t\r\n";
  // The fourth unit from the end is the X. The surrogate is assigned because a literal cannot name
  // U+D800 with an escape.
  before[before.size() - 4] = after[after.size() - 4] = char16_t{0xD800};
  // Its number is already new and its byte count is odd, so it must come out unchanged, with the
  // "!" kept.
  const std::string nothing =
      Utf16Le(u"\uFEFFMeno\tTelef\u00F3n\r\nJ\u00E1n\t037 6320001\r\n") + "!";
  for (std::size_t readSize = 1; readSize <= nothing.size() + 1; ++readSize) {
    for (const auto& [in, out] :
         {std::pair{Utf16Le(before), Utf16Le(after)}, std::pair{nothing, nothing}}) {
      StringSource bytes(in, readSize);
      Utf16Source source(bytes, ByteOrder::LittleEndian);
      StringSink written;
      Utf16Sink sink(written, ByteOrder::LittleEndian);
      testing_support::CollectedDiagnostics reporter;
      CsvOptions options;
      options.Columns = {"telefón"};
      // The CSV code sees what the source has already decoded, so the encoding is UTF-8 although
      // the file is UTF-16.
      options.Encoding = TextEncoding::Utf8;
      options.FoldName = [](std::string_view name) {
        std::string lower(name);
        // Lowering the T is enough for the header "Telefón" to match the column "telefón".
        if (lower.starts_with('T')) lower[0] = 't';
        return lower;
      };
      options.Threads = 1;
      RewriteCsv(source, sink, options, reporter);
      sink.Finish();
      ASSERT_EQ(written.Bytes(), out) << "reads of " << readSize;
    }
  }
}

}  // namespace
}  // namespace batch
