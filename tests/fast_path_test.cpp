// The stream's fast path gives exactly ConvertWholeNumber's answers, which
// give exactly ConvertNumber's (whole_number_agreement_test.cpp).
#include "batch/fast_path.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>
#include <string>
#include <vector>

#include "renumbering/number_finder.h"
#include "tests/plan_samples.h"

namespace batch {
namespace {

using renumbering::WholeConversion;

// Fails on any disagreement; returns whether the fast path decided.
bool Agrees(const std::string& text) {
  WholeConversion fast;
  const bool decided = renumbering::TryFastConversion(text, fast);
  const WholeConversion full = renumbering::ConvertWholeNumber(text);
  // Declining a text is no failure, so only decided ones are compared with the full answer.
  // Callers count or require the true results to see that enough texts are decided.
  if (decided) {
    EXPECT_TRUE(fast == full) << '"' << text << '"';
    // A cell or TEL value of just this text: the finder sees one number, the
    // same, so the cell's fast path stands for it.
    renumbering::NumberFinder finder(text, renumbering::FindMode::Value);
    renumbering::FoundNumber found;
    EXPECT_TRUE(finder.Next(found)) << '"' << text << '"';
    EXPECT_EQ(found.Begin, 0u) << '"' << text << '"';
    EXPECT_EQ(found.End, text.size()) << '"' << text << '"';
    EXPECT_TRUE(found.Conversion == full) << '"' << text << '"';
    EXPECT_FALSE(finder.Next(found)) << '"' << text << '"';
  }
  // The writer straight to bytes decides the same texts and writes their forms.
  for (const bool e164 : {false, true}) {
    char out[renumbering::kMaxFastOutput];
    const renumbering::FastRewrite rewrite = renumbering::TryFastRewrite(text, e164, out);
    EXPECT_EQ(rewrite.Decided, decided) << '"' << text << '"';
    if (!rewrite.Decided) continue;
    EXPECT_EQ(rewrite.Outcome, full.Outcome) << '"' << text << '"';
    EXPECT_EQ(rewrite.NotValidToday, renumbering::NotValidToday(full)) << '"' << text << '"';
    renumbering::NumberText buffer;
    // For every other outcome no form is written, and Length has to be 0.
    const bool writes = full.Outcome == renumbering::Outcome::Converted ||
                        full.Outcome == renumbering::Outcome::AlreadyNew ||
                        full.Outcome == renumbering::Outcome::Mobile;
    const std::string_view expected = !writes ? std::string_view()
                                      : e164  ? renumbering::FormatE164(full.NewNumber, buffer)
                                              : renumbering::FormatNational(full.NewNumber, buffer);
    EXPECT_EQ(std::string_view(out, rewrite.Length), expected) << '"' << text << '"';
  }
  // A whole line: decided where the text is and converts, ending kept.
  for (const std::string ending : {"\n", "\r\n"}) {
    // Readable slack after the line, as chunks have it.
    const std::string line = text + ending + "0814 20001\n" + std::string(kFastLineSlack, 'x');
    // Room for the longest number, a two-byte line ending and the slack behind them.
    char out[renumbering::kMaxFastOutput + 2 + kFastLineSlack];
    char alone[renumbering::kMaxFastOutput];
    const FastLine fastLine = TryFastLine(line, false, out);
    const renumbering::FastRewrite rewrite = renumbering::TryFastRewrite(text, false, alone);
    // The line form is stricter than TryFastRewrite: it takes only outcomes that write a number,
    // and a text with a line break in it would end the line too early.
    const bool converts = rewrite.Decided &&
                          (rewrite.Outcome == renumbering::Outcome::Converted ||
                           rewrite.Outcome == renumbering::Outcome::AlreadyNew ||
                           rewrite.Outcome == renumbering::Outcome::Mobile) &&
                          text.find_first_of("\r\n") == std::string::npos;
    // For 0814 20001 with "\r\n" this is 10 + 2 = 12, so the second line of the buffer must not be
    // consumed. A text that the writer decides but does not convert, such as one with an unknown
    // prefix, gives 0 here.
    EXPECT_EQ(fastLine.Consumed, converts ? text.size() + ending.size() : 0) << '"' << text << '"';
    if (fastLine.Consumed == 0) continue;
    EXPECT_EQ(fastLine.Outcome, rewrite.Outcome);
    EXPECT_EQ(fastLine.NotValidToday, rewrite.NotValidToday);
    EXPECT_EQ(std::string_view(out, fastLine.Written), std::string(alone, rewrite.Length) + ending);
    // The conversion it gives the line path, warning and all, is the full
    // reader's.
    WholeConversion read;
    TryFastLine(line, false, out, &read);
    EXPECT_TRUE(read == full) << '"' << text << '"';
  }
  return decided;
}

std::vector<std::string> EveryPrefixAndNeighbours() {
  std::vector<std::string> prefixes;
  // For 0814 this adds 0814, 08140, 08149 and 081: the prefix itself, two that are a digit longer
  // and one that is a digit shorter. The prefix must not be empty, or size() - 1 would wrap round
  // and nothing would be cut off.
  const auto add = [&prefixes](std::string_view prefix) {
    prefixes.emplace_back(prefix);
    prefixes.push_back(std::string(prefix) + "0");
    prefixes.push_back(std::string(prefix) + "9");
    prefixes.emplace_back(prefix.substr(0, prefix.size() - 1));
  };
  for (const std::string& prefix : plan_samples::EveryPlanPrefix()) add(prefix);
  for (const char* prefix : {"00", "0042", "0000", "1", "12", "123", "0"})
    prefixes.emplace_back(prefix);
  // No entry may be empty, as ValueNotationsWithTheBandEdges takes substr(1) of each, which throws
  // on an empty string.
  return prefixes;
}

TEST(FastPathTest, EveryPrefixWithTheBandEdges) {
  std::vector<std::string> locals = plan_samples::BandEdgeLocalNumbers();
  // Adds local numbers of one to nine digits, some with a leading zero, and some with a blank or a
  // letter that breaks the run of digits.
  for (const char* local : {"1", "0", "01", "10", "99999", "1234567", "12345678", "123456789",
                            "20001 ", " 20001", "20 001", "2000x"}) {
    locals.emplace_back(local);
  }
  std::size_t decided = 0;
  for (const std::string& prefix : EveryPrefixAndNeighbours()) {
    for (const std::string& local : locals) {
      for (const std::string& text :
           {prefix + " " + local, prefix + "  " + local, prefix + local}) {
        decided += Agrees(text) ? 1 : 0;
      }
    }
  }
  // The form it is for: every prefix of the plan with a plain local number.
  EXPECT_TRUE(Agrees("0814 20001") && Agrees("087 499998") && Agrees("0905 123456") &&
              Agrees("02 1234567") && Agrees("0999 12345"));
  EXPECT_GT(decided, 1000u);
}

TEST(FastPathTest, RandomTexts) {
  std::mt19937_64 random(1);
  // Zeros, the digits 7 to 9 and blanks stand in it more than once, which makes random picks
  // favour them.
  constexpr std::string_view kAlphabet = "00000123456789789        +/-()x";
  std::size_t decided = 0;
  for (int i = 0; i < 1000000; ++i) {
    // Every second text is given a leading 0. length runs from 0 to 12, so an empty text can occur
    // too.
    std::string text = i % 2 == 0 ? "0" : "";
    const std::size_t length = random() % 13;
    for (std::size_t j = 0; j < length; ++j) text += kAlphabet[random() % kAlphabet.size()];
    decided += Agrees(text) ? 1 : 0;
  }
  // And numbers of the plan's shape: a prefix of 2 to 4 digits, a blank, digits.
  for (int i = 0; i < 1000000; ++i) {
    std::string text = "0";
    const std::size_t prefixDigits = 1 + random() % 3;
    for (std::size_t j = 0; j < prefixDigits; ++j) text += static_cast<char>('0' + random() % 10);
    text += ' ';
    const std::size_t localDigits = 1 + random() % 9;
    for (std::size_t j = 0; j < localDigits; ++j) text += static_cast<char>('0' + random() % 10);
    decided += Agrees(text) ? 1 : 0;
  }
  // A quarter of the two million texts drawn; with far fewer decided, the comparisons in Agrees
  // would cover too little.
  EXPECT_GT(decided, 500000u);
}

// The value reader's fast path gives ConvertWholeNumber's answer and the
// finder's, for the notations it adds and every other text alike.
bool ValueAgrees(const std::string& text) {
  WholeConversion fast;
  const bool decided = renumbering::TryFastValueConversion(text, fast);
  WholeConversion plain;
  // This path may take more texts than TryFastConversion but not fewer: whatever that one decides
  // has to be decided here too.
  if (renumbering::TryFastConversion(text, plain)) {
    EXPECT_TRUE(decided) << '"' << text << '"';
  }
  if (!decided) return false;
  const WholeConversion full = renumbering::ConvertWholeNumber(text);
  EXPECT_TRUE(fast == full) << '"' << text << '"';
  renumbering::NumberFinder finder(text, renumbering::FindMode::Value);
  renumbering::FoundNumber found;
  EXPECT_TRUE(finder.Next(found)) << '"' << text << '"';
  EXPECT_EQ(found.Begin, 0u) << '"' << text << '"';
  EXPECT_EQ(found.End, text.size()) << '"' << text << '"';
  EXPECT_TRUE(found.Conversion == full) << '"' << text << '"';
  EXPECT_FALSE(finder.Next(found)) << '"' << text << '"';
  return true;
}

TEST(FastPathTest, ValueNotationsWithTheBandEdges) {
  std::vector<std::string> locals = plan_samples::BandEdgeLocalNumbers();
  // Besides odd lengths and stray blanks, "/20001" and ")" double a separator once they are
  // joined: prefix 0814 with a slash gives 0814//20001.
  for (const char* local : {"1", "0", "01", "10", "99999", "1234567", "12345678", "123456789",
                            "20001 ", " 20001", "20 001", "2000x", "/20001", ")"}) {
    locals.emplace_back(local);
  }
  std::size_t decided = 0;
  for (const std::string& prefix : EveryPrefixAndNeighbours()) {
    for (const std::string& local : locals) {
      // Ordinary ways to write a number stand beside near misses, such as a second opening
      // bracket, 0421 or +420. substr(1) drops the prefix's leading 0, as is usual after a country
      // code: 0814 gives +421 814 20001, while another form keeps the 0 and gives +421 0814 20001.
      // No entry is assumed to be decided; ValueAgrees checks the answer when one is.
      for (const std::string& text : {prefix + "/" + local,
                                      prefix + "-" + local,
                                      "(" + prefix + ") " + local,
                                      prefix + " " + local,
                                      prefix + local,
                                      "(" + prefix + ")" + local,
                                      "(" + prefix + ")  " + local,
                                      "(" + prefix + ") /" + local,
                                      prefix + "//" + local,
                                      prefix + "/ " + local,
                                      prefix + " -" + local,
                                      "((" + prefix + ") " + local,
                                      "(" + prefix + " " + local,
                                      prefix + ") " + local,
                                      "+421 " + prefix.substr(1) + " " + local,
                                      "00421 " + prefix.substr(1) + "/" + local,
                                      "+421 " + prefix.substr(1) + "-" + local,
                                      "00421 " + prefix.substr(1) + " " + local,
                                      "+421 " + prefix + " " + local,
                                      "+421 (" + prefix.substr(1) + ") " + local,
                                      "+421  " + prefix.substr(1) + " " + local,
                                      "+421" + prefix.substr(1) + " " + local,
                                      "00421 (0) " + prefix.substr(1) + " " + local,
                                      "+420 " + prefix.substr(1) + " " + local,
                                      "0421 " + prefix.substr(1) + " " + local,
                                      "+421 " + prefix.substr(1) + local}) {
        decided += ValueAgrees(text) ? 1 : 0;
      }
    }
  }
  EXPECT_TRUE(ValueAgrees("0814/20001") && ValueAgrees("(087) 499998") &&
              ValueAgrees("0905-123456") && ValueAgrees("(02) 1234567") &&
              ValueAgrees("+421 814 20001") && ValueAgrees("00421 87/499998"));
  EXPECT_GT(decided, 6000u);
}

TEST(FastPathTest, ValueNotationsInRandomTexts) {
  std::mt19937_64 random(2);
  constexpr std::string_view kAlphabet = "00000123456789789   //--(())x.";
  for (int i = 0; i < 1000000; ++i) {
    // Four openings and none take turns, a fifth of the texts each, so that brackets and country
    // codes, which random signs rarely spell, are met often.
    std::string text = i % 5 == 0   ? "0"
                       : i % 5 == 1 ? "(0"
                       : i % 5 == 2 ? "+421 "
                       : i % 5 == 3 ? "00421 "
                                    : "";
    const std::size_t length = random() % 14;
    for (std::size_t j = 0; j < length; ++j) text += kAlphabet[random() % kAlphabet.size()];
    // The result is dropped: this loop asks for agreement only and sets no floor for how many
    // texts are decided.
    ValueAgrees(text);
  }
}

// A run of lines gives, line by line, what TryFastLine gives each: the same
// bytes, outcomes and unknown lines, stopping where it stops; and at the end
// of the bytes, the last line with no ending or a lone "\r".
TEST(FastPathTest, RunsOfLinesAgreeWithOneLineAtATime) {
  std::mt19937_64 random(3);
  const std::vector<std::string> texts = {
      "0814 20001", "0814 39998", "0814 39999", "0814 400001", "087 30001", "087 499998",
      "07 1234567", "02 1234567", "0905 123456", "0999 12345", "037 6320001", "0814 0925",
      "0814  20001", "00 1", "x", "", "0814 12345678901", "0944 123456", "0814 1", "0800 12345",
      // Today's plan: converted to a number that is none of it, decided
      // only by the local number's digits, split at another prefix.
      "0801 123456", "07 1234567", "07 161234", "0872 913430", "0412 652064", "037 1612",
      "0601 512345", "0819 609622", "07 171234", "0814 39999", "087 40000"};
  for (int round = 0; round < 20000; ++round) {
    std::string input;
    const int lines = 1 + static_cast<int>(random() % 12);
    for (int i = 0; i < lines; ++i) {
      input += texts[random() % texts.size()];
      // ending is 0 to 7. Lines before the last always get a line break, "\n" for even values and
      // "\r\n" for odd ones. The last line gets one too up to 5, a lone "\r" at 6 and nothing at
      // 7.
      const int ending = static_cast<int>(random() % 8);
      if (i + 1 < lines || ending < 6)
        input += ending % 2 == 0 ? "\n" : "\r\n";
      else if (ending == 6)
        input += "\r";
    }
    const std::size_t size = input.size();
    input += std::string(kFastLineSlack, '7');  // slack that must not count
    // bytes ends at size, before the slack. The sevens would lengthen a last number that has no
    // ending if they were read as part of it, and the result would then differ.
    const std::string_view bytes(input.data(), size);
    for (const bool e164 : {false, true}) {
      // Three places for up to twelve lines, so that the list can also run full in the middle of
      // an input.
      std::array<FastUnknown, 3> unknown;
      // Conversion can make a line longer: 0814 20001 has 10 characters and +421376320001 has 13.
      // Hence twice the input, with room for one more line and slack.
      std::vector<char> out(2 * size + kFastLineRoom + kFastLineSlack);
      const FastRun run =
          TryFastLines(bytes, e164, out.data(), out.size(), unknown.data(), unknown.size());
      // The same, one line at a time.
      std::string expected;
      std::size_t at = 0;
      std::uint64_t count = 0;
      std::size_t unknowns = 0;
      while (at < size) {
        char line[kFastLineRoom];
        renumbering::WholeConversion conversion;
        // With conversion passed, a line that does not convert can be consumed as well, and
        // conversion then says why.
        const FastLine one = TryFastLine(bytes.substr(at), e164, line, &conversion);
        // A warning that hangs on the digits stops the run.
        if (one.Consumed == 0 || one.ByDigits) break;
        const bool converts = one.Outcome == renumbering::Outcome::Converted ||
                              one.Outcome == renumbering::Outcome::AlreadyNew ||
                              one.Outcome == renumbering::Outcome::Mobile;
        // Converted to a number that is none of today's plan: listed too.
        if (!converts || one.NotValidToday) {
          // A full list ends the run before this line. at and count have not moved yet, so the
          // line stays unconsumed.
          if (unknowns == unknown.size()) break;
          ASSERT_LT(unknowns, run.Listed) << input;
          // Two kinds share the list: a number that converted but is not valid today has its
          // outcome and no failure, and a line that did not convert has the reader's verdict and
          // reason.
          EXPECT_EQ(unknown[unknowns].Listing.Verdict, converts ? one.Outcome : conversion.Outcome);
          EXPECT_EQ(unknown[unknowns].Listing.Failure,
                    converts ? renumbering::ReadFailure::None : conversion.Failure);
          EXPECT_EQ(unknown[unknowns].Line, count);
          EXPECT_EQ(unknown[unknowns].Offset, at);
          // Its text, its ending left out.
          const std::size_t textEnd = std::min(bytes.find_first_of("\r\n", at), size);
          // For a last line with no ending find_first_of gives npos, and the minimum with size
          // turns that into the end of the input.
          EXPECT_EQ(unknown[unknowns].Length, textEnd - at);
          ++unknowns;
        }
        if (!converts) {
          // Copied with its ending, as a line that did not convert stays in the output byte for
          // byte.
          expected += bytes.substr(at, one.Consumed);
        } else {
          expected.append(line, one.Written);
        }
        at += one.Consumed;
        ++count;
      }
      // at is where the single-line loop stopped, so this also checks that the run goes no further
      // and stops no sooner.
      EXPECT_EQ(run.Consumed, at) << input;
      EXPECT_EQ(run.Lines, count) << input;
      EXPECT_EQ(run.Listed, unknowns) << input;
      EXPECT_EQ(std::string_view(out.data(), run.Written), expected) << input;
    }
  }
}

}  // namespace
}  // namespace batch
