/*
 * Checks that RewriteVcard converts the phone numbers in TEL properties and leaves every other
 * byte of a vCard file as it was. Rewrite runs it in memory and returns the output, the counts and
 * the diagnostics together. Most cases are repeated with the input cut into pieces of several
 * sizes, since line ends, folds and soft breaks may fall between two reads. The later tests cover
 * line numbers in reports and lines longer than kMaxPropertyBytes, which must pass through
 * unchanged.
 */
#include "batch/vcard_rewriter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/field_rewrite.h"

namespace batch {
namespace {

using renumbering::Outcome;

using Rewritten = testing_support::Rewritten<VcardResult>;

// npos stands for the input in one piece; 1 and 3 also cut inside names, line ends and multi-byte
// characters.
constexpr std::size_t kPieceSizes[] = {std::string_view::npos, 1, 3};

Rewritten Rewrite(std::string_view in, Format format = Format::National,
                  std::size_t piece = std::string_view::npos) {
  return testing_support::RewriteInMemory(RewriteVcard, in, VcardOptions{.Format = format}, piece);
}

TEST(VcardRewriterTest, CardsWithNothingToConvertComeOutByteIdentical) {
  // Several cases carry 0814 where it must not convert: in a note continued by a soft break, under
  // item1.X-ABLabel and in a sip URI. The same digits in a plain TEL value would become 037
  // 6320001.
  const std::string cases[] = {
      // 2.1 with quoted-printable soft breaks: the second line is the note's,
      // though it starts like a TEL property.
      "BEGIN:VCARD\r\nVERSION:2.1\r\nN:Nov\xE1k;J\xE1n\r\n"
      "NOTE;ENCODING=QUOTED-PRINTABLE:Star=C3=A9 =\r\nTEL:0814 20001 =\r\nkoniec\r\n"
      "TEL;HOME;VOICE:037 6320001\r\nEND:VCARD\r\n",
      // 3.0, folded lines, a photo, LF only, no newline at the end.
      "BEGIN:VCARD\nVERSION:3.0\nFN:J\xC3\xA1n\n PLUS\nPHOTO;ENCODING=b;TYPE=JPEG:MIIC\n "
      "AAAA\n\tBBBB\nitem1.TEL;TYPE=CELL:+421 905 123456\nitem1.X-ABLabel:0814 20001\n"
      "TEL:\nEND:VCARD",
      // 4.0 URIs already new, a sip URI, an empty line between cards.
      "BEGIN:VCARD\r\nVERSION:4.0\r\nTEL;VALUE=uri;TYPE=\"voice,home\":tel:+421-37-632-0001\r\n"
      "TEL;VALUE=uri:sip:0814@example.org\r\nEND:VCARD\r\n\r\nBEGIN:VCARD\r\nEND:VCARD\r\n",
      "",
      "no card at all\n\n\n",
      // A long quoted-printable line whose soft break is followed by a line
      // that starts like a TEL property.
      "NOTE;QUOTED-PRINTABLE:" + std::string(3 * kMaxPropertyBytes, 'a') +
          "=\r\nTEL:0814 20001\r\n",
      // Two lines too long to hold, one after the other, the last without
      // a line end.
      "NOTE" + std::string(kMaxPropertyBytes + 1000, 'a') + "\n" +
          std::string(kMaxPropertyBytes + 300, 'a'),
  };
  for (const std::string& in : cases) {
    for (const std::size_t piece : kPieceSizes) {
      // The input itself is the expected output, so a lost fold, a changed line end or an added
      // final newline fails as well.
      EXPECT_EQ(Rewrite(in, Format::National, piece).Out, in) << in << ", pieces of " << piece;
    }
  }
}

TEST(VcardRewriterTest, TelValuesOfEveryVersionConvert) {
  const struct {
    const char* What;
    std::string In;
    // The type is qualified because the member has the same name and would otherwise change what
    // Format means inside the struct.
    batch::Format Format;
    std::string Out;
  } cases[] = {
      {"2.1 parameters without names", "TEL;HOME;VOICE:0814 20001\r\n", Format::National,
       "TEL;HOME;VOICE:037 6320001\r\n"},
      {"3.0 group and parameters kept", "item1.TEL;TYPE=HOME,VOICE:(0814) 20001\n",
       Format::National, "item1.TEL;TYPE=HOME,VOICE:037 6320001\n"},
      {"lower case name, E.164", "tel;type=work: 0814/20001 \n", Format::E164,
       "tel;type=work: +421376320001 \n"},
      {"4.0 tel: URI stays a URI", "TEL;VALUE=uri;TYPE=\"home,voice\":tel:+421-814-20001\r\n",
       Format::National, "TEL;VALUE=uri;TYPE=\"home,voice\":tel:+421376320001\r\n"},
      {"URI parameters kept", "TEL;VALUE=uri:tel:+421-814-20001;ext=12\r\n", Format::National,
       "TEL;VALUE=uri:tel:+421376320001;ext=12\r\n"},
      {"a local URI", "TEL;VALUE=uri:tel:0814-20001;phone-context=+421\n", Format::National,
       "TEL;VALUE=uri:tel:037-6320001;phone-context=+421\n"},
      {"folded: the fold stays where it was", "TEL;TYPE=HOME:0814 2\r\n 0001\r\nNOTE:x\r\n",
       Format::National, "TEL;TYPE=HOME:037 63\r\n 20001\r\nNOTE:x\r\n"},
      {"folded in the parameters, tab", "TEL;TY\n\tPE=HOME:0814 20001\n", Format::National,
       "TEL;TY\n\tPE=HOME:037 6320001\n"},
      {"a fold past the new end is dropped", "TEL:+421 (0) 814 2000\r\n 1\r\n", Format::National,
       "TEL:+421 37 6320001\r\n"},
      {"a fold is moved to the start of the character it would cut",
       "TEL;TYPE=WORK:0814 20001, kl. 25 (sekret\u00e1ri\u00e1t riadite\u013ea, nov\u00e1\r\n"
       "  budova)\r\n",
       Format::National,
       "TEL;TYPE=WORK:037 6320001, kl. 25 (sekret\u00e1ri\u00e1t riadite\u013ea, nov\r\n"
       " \u00e1 budova)\r\n"},
      {"a fold is moved to the start of a character of three bytes",
       "TEL:0814 20001 \u2013 x\u2013\r\n y\r\n", Format::National,
       "TEL:037 6320001 \u2013 x\r\n \u2013y\r\n"},
      {"no-break spaces kept", "TEL:\u00a00814 20001\u00a0(pr\u00e1ca)\r\n", Format::National,
       "TEL:\u00a0037 6320001\u00a0(pr\u00e1ca)\r\n"},
  };
  // Folds keep their byte offset in the value: "0814 2" and "037 63" are both six bytes. The
  // offset 17 in "+421 (0) 814 2000" lies past the 15 bytes of the new value, so that fold goes.
  // Where the new number is one byte longer, the old offset can fall inside a character, and the
  // fold moves in front of it.
  for (const auto& c : cases) {
    for (const std::size_t piece : kPieceSizes) {
      EXPECT_EQ(Rewrite(c.In, c.Format, piece).Out, c.Out) << c.What << ", pieces of " << piece;
    }
  }
}

TEST(VcardRewriterTest, CountsAndReportsNameTheLineAndTheProperty) {
  const std::string in =
      "BEGIN:VCARD\r\n"
      "NOTE:a\r\n b\r\n"
      "item2.TEL;TYPE=WORK:0999 12345\r\n"  // line 4
      "TEL:0814 20001\r\n"
      "TEL;VALUE=uri:tel:+420-2-1234\r\n"                    // line 6
      "TEL;ENCODING=QUOTED-PRINTABLE:0814=20=\r\n20001\r\n"  // line 7
      "TEL:\r\n"
      "END:VCARD\r\n";
  const Rewritten run = Rewrite(in);
  EXPECT_EQ(run.Result.Counts[Outcome::Converted], 1u);
  EXPECT_EQ(run.Result.Counts[Outcome::Unknown], 1u);
  EXPECT_EQ(run.Result.Counts[Outcome::Unreadable], 1u);
  // Another country's number is counted, not reported.
  EXPECT_EQ(run.Result.Counts[Outcome::Foreign], 1u);
  EXPECT_EQ(run.Result.Counts.Blank, 1u);
  EXPECT_EQ(run.Result.Counts.Lines, 10u);
  ASSERT_EQ(run.Diagnostics.size(), 2u);
  // The report names the property with its group but without its parameters.
  EXPECT_EQ(run.Diagnostics[0], "4 item2.TEL: unknown prefix: 0999 12345");
  // The soft break loses its line end but keeps its equals sign: "0814=20=" and "20001" join to
  // "0814=20=20001". Such a value is reported and counted as unreadable, not decoded.
  EXPECT_EQ(run.Diagnostics[1], "7 TEL: quoted-printable value: 0814=20=20001");
}

TEST(VcardRewriterTest, LongLinesPassThroughWithoutBeingHeld) {
  const std::string photo = "PHOTO;ENCODING=b:" + std::string(5 * kMaxPropertyBytes, 'A');
  const std::string longTel = "TEL:" + std::string(2 * kMaxPropertyBytes, '1');
  const std::string in =
      "BEGIN:VCARD\n" + photo + "\n " + photo + "\n" + longTel + "\nTEL:0814 20001\nEND:VCARD\n";
  const Rewritten run = Rewrite(in, Format::National, 4096);
  std::string expected = in;
  // Replaces the 14 bytes of the short TEL line only; the long one holds nothing but ones and
  // cannot match the search. Everything else is expected to stay.
  expected.replace(expected.find("TEL:0814 20001"), 14, "TEL:037 6320001");
  EXPECT_EQ(run.Out, expected);
  EXPECT_EQ(run.Result.Counts[Outcome::Unreadable], 1u);
  ASSERT_EQ(run.Diagnostics.size(), 1u);
  // The 30 characters end with the second "TEL:", so how much of the long value the message quotes
  // is left open.
  EXPECT_EQ(run.Diagnostics[0].substr(0, 30), "4 TEL: property too long: TEL:");
}

// What a long line is, and so whether a soft break makes the next line its
// own, must not hang on how much of it one read brought.
TEST(VcardRewriterTest, ALongLineReadsTheSameInAnyPieces) {
  // The parameter that makes the final "=" a soft break stands beyond kMaxPropertyBytes, so a
  // reader that judges by the bytes it happens to hold could decide differently from piece to
  // piece. The decision shows in the next line: as part of the note its number stays, as a
  // property of its own it converts.
  const std::string in = "NOTE;X-" + std::string(kMaxPropertyBytes, 'a') +
                         ";QUOTED-PRINTABLE:x=\r\nTEL:0814 20001\r\nTEL:0999 1\r\n";
  const Rewritten whole = Rewrite(in);
  for (const std::size_t piece : kPieceSizes) {
    const Rewritten run = Rewrite(in, Format::National, piece);
    // Compared with the run in one piece and not with a fixed text: the test demands the same
    // reading at every size, whichever it is.
    EXPECT_EQ(run.Out, whole.Out) << "pieces of " << piece;
    EXPECT_EQ(run.Diagnostics, whole.Diagnostics) << "pieces of " << piece;
    EXPECT_EQ(run.Result.Counts.ByOutcome, whole.Result.Counts.ByOutcome) << "pieces of " << piece;
  }
}

}  // namespace
}  // namespace batch
