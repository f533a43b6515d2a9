// The workbook container and scanner where the fixtures cannot reach: an
// XML edit read in pieces of every size gives the bytes of one read whole,
// and a zip written back with nothing replaced is the same zip.
#include <gtest/gtest.h>

#include <string>

#include "batch/workbook/xml_stream.h"
#include "batch/workbook/zip.h"
#include "batch/workbook/zlib_compression.h"

namespace {

using batch::workbook::XmlError;
using batch::workbook::XmlKind;
using batch::workbook::XmlStream;
using batch::workbook::XmlToken;

// Every <v> element's content replaced by "[...]", read in pieces of piece bytes.
std::string EditValues(const std::string& xml, std::size_t piece) {
  std::size_t at = 0;
  batch::StringSink out;
  XmlStream stream(
      [&](char* buffer, std::size_t size) {
        // The smallest of the room in the buffer, the piece size and what is left of the text. At
        // the end this gives 0, which tells the stream that its input is over, so piece must be at
        // least 1.
        const std::size_t n = std::min({size, piece, xml.size() - at});
        xml.copy(buffer, n, at);
        at += n;
        return n;
      },
      &out);
  XmlToken token;
  while (stream.Next(token)) {
    if (token.Kind != XmlKind::StartTag || token.Name != "v") continue;
    const std::uint64_t begin = token.Begin;
    // Keeps the bytes from the start tag on, although the Next calls below may read many more
    // pieces. The offset is copied first, because Next overwrites the token.
    stream.Hold(begin);
    // Skips to the first end tag, which is the element's own only as long as a v holds no other
    // elements.
    while (stream.Next(token) && token.Kind != XmlKind::EndTag) {
    }
    const std::string held(stream.Held(token.End));
    // The 7 is the length of "<v>" and "</v>" together: "<v>1</v>" has 8 characters and leaves 1,
    // and "<v></v>" leaves none. This works only for a start tag without attributes or spaces.
    stream.Replace(token.End, "<v>[" + held.substr(3, held.size() - 7) + "]</v>");
  }
  return out.Bytes();
}

TEST(XmlStreamTest, AnEditReadInPiecesOfAnySizeIsTheSame) {
  // A declaration, a comment, references, CDATA and an empty element stand around the values, so
  // that small pieces cut through each of them, and all of it has to come out byte for byte.
  const std::string xml =
      "<?xml version=\"1.0\"?>\n<!-- c -->\n<r a='x&gt;' b=\"&#243;\"><v>1</v> <![CDATA[<]]>"
      "<e/><v>&amp;22</v>t&#160;\n<v></v></r>\n";
  const std::string expected =
      "<?xml version=\"1.0\"?>\n<!-- c -->\n<r a='x&gt;' b=\"&#243;\"><v>[1]</v> <![CDATA[<]]>"
      "<e/><v>[&amp;22]</v>t&#160;\n<v>[]</v></r>\n";
  for (std::size_t piece = 1; piece <= xml.size(); ++piece) {
    EXPECT_EQ(EditValues(xml, piece), expected) << piece;
  }
}

TEST(XmlStreamTest, WhatIsNotWellFormedIsRefused) {
  // Errors of nesting, attributes, references and document structure, among them text outside the
  // root, a document type with an entity, an empty document and inputs that end inside a tag or a
  // quoted value.
  for (const char* bad :
       {"<a>", "<a></b>", "<a b=c/>", "<a>&nope;</a>", "<a>&#1;</a>", "<a/><b/>", "x<a/>",
        "<!DOCTYPE a [<!ENTITY e 'x'>]><a/>", "<a b='1' c/>", "<a><![CDATA[x</a>", "", "<a b='<'/>",
        "<a>&#x110000;</a>", "<a <b/>", "<a b='1' <c/>", "<a b='1>", "<a b=\"'>\"/"}) {
    XmlStream stream(std::string_view(bad), false);
    XmlToken token;
    EXPECT_THROW(
        {
          while (stream.Next(token)) {
          }
        },
        XmlError)
        << bad;
  }
}

// Each token's kind, offsets and name, one a line.
std::string Tokens(const std::string& xml, bool trusted) {
  XmlStream stream(std::string_view(xml), false);
  // Chosen before the first token, so the whole document is read in one mode.
  if (trusted) stream.TrustContent();
  std::string tokens;
  XmlToken token;
  while (stream.Next(token)) {
    // With the offsets included, two equal strings mean that the text was cut at the same places
    // and not just into the same kinds of token.
    tokens += std::to_string(static_cast<int>(token.Kind)) + " " + std::to_string(token.Begin) +
              " " + std::to_string(token.End) + " " + std::string(token.Name) + "\n";
  }
  return tokens;
}

TEST(XmlStreamTest, ATrustedReadGivesTheTokensOfACheckingOne) {
  // Each text has something that could mislead a quicker scan: a > inside a quoted value, a tab or
  // line break between attributes, or one kind of quote inside the other.
  for (const std::string xml :
       {"<?xml version=\"1.0\"?>\n<r a='x&gt;' b=\"&#243;>\"><v>1</v> <![CDATA[<]]><e/>\n</r>",
        "<x:r xmlns:x='u'><x:c r=\"B7\" t='s'><x:v>&amp;22</x:v></x:c><x:c\tr='C7'\n/></x:r>",
        "<!-- c --><r><a b='\"' c=\"'\"/>t&#160;</r>\n"}) {
    EXPECT_EQ(Tokens(xml, true), Tokens(xml, false)) << xml;
  }
}

TEST(ZipTest, ACopyOfEveryEntryIsTheSameArchive) {
  // Two stored entries, the second after a data descriptor, and a comment.
  std::string zip;
  const auto u16 = [](std::string& s, unsigned v) {
    // Low byte first, as the zip format wants it: 0x0403 is written as 03 04. u32 writes its low
    // half first for the same reason.
    s += static_cast<char>(v & 0xFF);
    s += static_cast<char>(v >> 8 & 0xFF);
  };
  const auto u32 = [&](std::string& s, std::uint32_t v) {
    u16(s, v & 0xFFFF);
    u16(s, v >> 16);
  };
  struct Entry {
    std::string Name, Data;
    bool Descriptor;
  };
  const Entry entries[] = {{"a.txt", "hello", false}, {"b/c.xml", "<x/>", true}};
  std::string central;
  for (const Entry& entry : entries) {
    const std::uint32_t crc = batch::workbook::ZlibCompression().Crc32(0, entry.Data);
    // Taken before the local header is appended, because the central directory has to point to the
    // header's first byte.
    const std::uint32_t offset = static_cast<std::uint32_t>(zip.size());
    u32(zip, 0x04034b50);
    u16(zip, 20);
    // Flag 8 says that the checksum and sizes follow the data in a descriptor; the header fields
    // for them are then written as 0.
    u16(zip, entry.Descriptor ? 8 : 0);
    u16(zip, 0);
    u32(zip, 0);
    u32(zip, entry.Descriptor ? 0 : crc);
    u32(zip, entry.Descriptor ? 0 : static_cast<std::uint32_t>(entry.Data.size()));
    u32(zip, entry.Descriptor ? 0 : static_cast<std::uint32_t>(entry.Data.size()));
    u16(zip, static_cast<unsigned>(entry.Name.size()));
    u16(zip, 0);
    zip += entry.Name + entry.Data;
    if (entry.Descriptor) {
      u32(zip, 0x08074b50);
      u32(zip, crc);
      u32(zip, static_cast<std::uint32_t>(entry.Data.size()));
      u32(zip, static_cast<std::uint32_t>(entry.Data.size()));
    }
    u32(central, 0x02014b50);
    u16(central, 20);
    u16(central, 20);
    u16(central, entry.Descriptor ? 8 : 0);
    u16(central, 0);
    u32(central, 0);
    // The central directory has the real checksum and sizes for both entries, also where the local
    // header holds zeros.
    u32(central, crc);
    u32(central, static_cast<std::uint32_t>(entry.Data.size()));
    u32(central, static_cast<std::uint32_t>(entry.Data.size()));
    u16(central, static_cast<unsigned>(entry.Name.size()));
    for (int i = 0; i < 4; ++i) u16(central, 0);
    u32(central, 0);
    u32(central, offset);
    central += entry.Name;
  }
  // Has to be read before the directory is appended, when the size of the archive so far is still
  // the directory's offset.
  const std::uint32_t centralOffset = static_cast<std::uint32_t>(zip.size());
  zip += central;
  u32(zip, 0x06054b50);
  u32(zip, 0);
  u16(zip, 2);
  u16(zip, 2);
  u32(zip, static_cast<std::uint32_t>(central.size()));
  u32(zip, centralOffset);
  // The length of the archive comment, which has to match the three characters after it.
  u16(zip, 3);
  zip += "why";

  const batch::workbook::ZipArchive archive(zip);
  ASSERT_EQ(archive.Entries().size(), 2u);
  batch::StringSink out;
  batch::workbook::ZipWriter writer(archive, out, batch::workbook::ZlibCompression());
  // Copied in the order the entries lie in the file, which need not be the directory's order.
  // Otherwise the offsets would change and the bytes could not be equal.
  for (const std::size_t index : archive.FileOrder()) writer.Copy(archive.Entries()[index]);
  writer.Finish();
  EXPECT_EQ(out.Bytes(), zip);

  // A replaced entry reads back as its new bytes, through its descriptor.
  batch::StringSink replaced;
  batch::workbook::ZipWriter again(archive, replaced, batch::workbook::ZlibCompression());
  again.Copy(archive.Entries()[0]);
  // One entry at a time: the replacement is begun, written and ended before Finish closes the
  // archive. The new text has 10 bytes where the old had 4, so the sizes have to be written anew.
  again.BeginReplace(archive.Entries()[1]).Write("<y>new</y>");
  again.EndReplace();
  again.Finish();
  const batch::workbook::ZipArchive back(replaced.Bytes());
  batch::workbook::EntryReader reader(back, back.Entries()[1], batch::workbook::ZlibCompression());
  // Room for far more than the 10 bytes expected, so an entry that comes out too long shows as a
  // difference. A read may give only a part; the loop goes on until one gives 0.
  std::string data(64, '\0');
  std::size_t got = 0;
  while (const std::size_t n = reader.Read(data.data() + got, data.size() - got)) got += n;
  EXPECT_EQ(data.substr(0, got), "<y>new</y>");
  EXPECT_EQ(back.Entries()[0].Name, "a.txt");

  // From no bytes at all up to one short of the full end record. Longer cuts, which lose only some
  // of the three comment characters, are left out.
  for (std::size_t cut = 0; cut < zip.size() - 3; ++cut) {
    EXPECT_THROW(batch::workbook::ZipArchive(std::string_view(zip).substr(0, cut)),
                 batch::workbook::ZipError)
        << cut;
  }
}

}  // namespace
