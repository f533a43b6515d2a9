// What the SQL functions of every engine answer, decided in sql/: the table of
// cases, agreement with prevod --csv over every prefix and band edge, the
// column names of prevod --json, and values no number has.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "batch/csv_rewriter.h"
#include "batch/json_texts.h"
#include "batch/stream.h"
#include "renumbering/value_reader.h"
#include "sql/texts.h"
#include "sql/value.h"
#include "tests/plan_samples.h"
#include "tests/sql/cases.h"

namespace {

std::optional<std::string> OrNull(std::string_view text) {
  if (text.empty()) return std::nullopt;
  return std::string(text);
}

TEST(SqlValue, AnswersTheTableOfCases) {
  for (const sql_cases::Case& c : sql_cases::Cases()) {
    SCOPED_TRACE("value \"" + c.Value + "\"");
    const sql::ValueAnswer answer = sql::RewriteValue(c.Value);
    EXPECT_EQ(answer.Changed ? sql::Rewritten(c.Value, answer) : c.Value, c.Prevod);
    EXPECT_EQ(answer.Changed, c.Prevod != c.Value);
    EXPECT_EQ(OrNull(answer.E164), c.E164);
    EXPECT_EQ(std::string(sql::OutcomeWord(answer)), c.Outcome);
    EXPECT_EQ(OrNull(answer.Reason), c.Reason);
  }
}

// prevod()'s answer alone is the value of the whole answer, under each
// reading of an ambiguous number.
TEST(SqlValue, TheValueAloneIsTheWholeAnswers) {
  std::vector<std::string> values;
  for (const sql_cases::Case& c : sql_cases::Cases()) values.push_back(c.Value);
  for (const std::string& prefix : plan_samples::EveryPlanPrefix()) {
    for (const std::string& local : plan_samples::BandEdgeLocalNumbers()) {
      values.push_back(prefix + "/" + local);
      values.push_back("Tel. " + prefix + local + ", +421 " + prefix.substr(1) + " " + local);
    }
  }
  for (const std::string_view word : {"report", "old", "mobile"}) {
    const renumbering::ValueOptions options{.Read = *sql::AmbiguousRead(word)};
    for (const std::string& value : values) {
      const sql::ValueAnswer whole = sql::RewriteValue(value, options);
      const sql::ValueAnswer alone = sql::RewriteValue(value, options, sql::Wanted::Value);
      EXPECT_EQ(alone.Changed, whole.Changed) << word << " " << value;
      EXPECT_EQ(alone.Size, whole.Size) << word << " " << value;
      EXPECT_EQ(alone.Inserted, whole.Inserted) << word << " " << value;
      EXPECT_EQ(sql::Rewritten(value, alone), sql::Rewritten(value, whole)) << word << " " << value;
    }
  }
}

// A no-break space is a blank: it stays where it was and sets a number apart
// from the words around it; "Š" (C5 A0) is a letter glued to the number.
TEST(SqlValue, ANoBreakSpaceIsABlank) {
  const struct {
    std::string Value, Prevod;
    renumbering::Outcome Outcome;
  } cases[] = {
      {"\u00a00814 20001\u00a0", "\u00a0037 6320001\u00a0", renumbering::Outcome::Converted},
      {"Tel.:\u00a00814 20001", "Tel.:\u00a0037 6320001", renumbering::Outcome::Converted},
      {"0814 20001\u00a0(pr\u00e1ca)", "037 6320001\u00a0(pr\u00e1ca)",
       renumbering::Outcome::Converted},
      {"\u0160"
       "0814 20001",
       "\u0160"
       "0814 20001",
       renumbering::Outcome::Unreadable},
  };
  for (const auto& c : cases) {
    const sql::ValueAnswer answer = sql::RewriteValue(c.Value);
    EXPECT_EQ(answer.Changed ? sql::Rewritten(c.Value, answer) : c.Value, c.Prevod);
    EXPECT_EQ(answer.Outcome, c.Outcome) << c.Value;
    EXPECT_EQ(answer.E164, c.Outcome == renumbering::Outcome::Converted ? "+421376320001" : "");
  }
}

// The cells of a one-column CSV, rewritten by prevod's CSV reader.
std::vector<std::string> CsvCells(const std::vector<std::string>& values, batch::Format format) {
  std::string csv;
  for (const std::string& value : values) csv += value + "\n";
  batch::StringSource source(csv, csv.size());
  batch::StringSink sink;
  struct : batch::Reporter {
    void Diagnose(const batch::Diagnostic&) override {}
  } quiet;
  batch::CsvOptions options;
  options.Columns = {"1"};
  options.Header = false;
  options.Delimiter = ';';
  options.Threads = 1;
  options.Format = format;
  batch::RewriteCsv(source, sink, options, quiet);
  std::vector<std::string> cells;
  std::string cell;
  for (const char c : sink.Bytes()) {
    if (c != '\n') {
      cell += c;
      continue;
    }
    cells.push_back(cell);
    cell.clear();
  }
  return cells;
}

// prevod() gives what prevod --csv writes in a cell: each number in the form
// its writer chose, national or international.
TEST(SqlValue, AgreesWithTheCsvReaderOnEveryPrefixAndBandEdge) {
  std::vector<std::string> national, international;
  for (const std::string& prefix : plan_samples::EveryPlanPrefix()) {
    for (const std::string& local : plan_samples::BandEdgeLocalNumbers()) {
      national.push_back(prefix + " " + local);
      national.push_back(" (" + prefix + ") " + local + " ");
      national.push_back(prefix + local);
      international.push_back("+421 " + prefix.substr(1) + " " + local);
      international.push_back("00421 (0) " + prefix.substr(1) + "/" + local);
    }
  }
  for (const auto& [values, format] : {std::pair{national, batch::Format::National},
                                       std::pair{international, batch::Format::National}}) {
    const std::vector<std::string> cells = CsvCells(values, format);
    ASSERT_EQ(cells.size(), values.size());
    for (std::size_t i = 0; i < values.size(); ++i) {
      const sql::ValueAnswer answer = sql::RewriteValue(values[i]);
      EXPECT_EQ(answer.Changed ? sql::Rewritten(values[i], answer) : values[i], cells[i])
          << values[i];
    }
  }
}

TEST(SqlValue, ValuesOfAnyBytesOrSizeComeBackAsGiven) {
  const std::string blanks(8 << 20, ' ');
  const std::string value = blanks + "0814 20001" + blanks;
  const sql::ValueAnswer padded = sql::RewriteValue(value);
  EXPECT_EQ(sql::Rewritten(value, padded), blanks + "037 6320001" + blanks);

  for (const std::string& value :
       {std::string(8 << 20, '7'), std::string("0814 \xff\xfe 20001"), std::string("0814\0 1", 7),
        std::string("\x1b[2J0814 20001"), std::string(8 << 20, '(')}) {
    const sql::ValueAnswer answer = sql::RewriteValue(value);
    EXPECT_FALSE(answer.Changed);
    // Unreadable, or unknown where digits in it read as a number of no plan.
    EXPECT_TRUE(renumbering::IsReported(answer.Outcome))
        << renumbering::OutcomeName(answer.Outcome);
    EXPECT_FALSE(answer.Reason.empty());
    EXPECT_TRUE(answer.E164.empty());
  }
}

// A long value asks the caller every few MB whether to stop, and stops when
// told; a short one is read whole without asking.
TEST(SqlValue, LongValuesAskWhetherToStop) {
  struct Asked {
    std::size_t Times = 0;
    std::size_t StopAt = 0;  // 0: never
  };
  const auto ask = [](void* context) {
    auto* asked = static_cast<Asked*>(context);
    return ++asked->Times == asked->StopAt;
  };
  std::string numbers;
  while (numbers.size() < 3 * renumbering::kStopPollBytes) numbers += "0814 20001, ";
  for (const std::string& value : {numbers, std::string(3 * renumbering::kStopPollBytes, ' '),
                                   std::string(3 * renumbering::kStopPollBytes, '7')}) {
    Asked asked;
    const sql::ValueAnswer whole = sql::RewriteValue(value, {.Stop = {ask, &asked}});
    EXPECT_FALSE(whole.Stopped);
    EXPECT_GE(asked.Times, 2u);
    EXPECT_LE(asked.Times, 3u);
    EXPECT_EQ(sql::Rewritten(value, whole), sql::Rewritten(value, sql::RewriteValue(value)));
    Asked stopping{.StopAt = 2};
    const sql::ValueAnswer stopped = sql::RewriteValue(value, {.Stop = {ask, &stopping}});
    EXPECT_TRUE(stopped.Stopped);
    EXPECT_EQ(stopping.Times, 2u);
    EXPECT_FALSE(stopped.Changed);
  }
  Asked asked;
  EXPECT_TRUE(sql::RewriteValue("0814 20001", {.Stop = {ask, &asked}}).Changed);
  EXPECT_EQ(asked.Times, 0u);
}

// The engines name the five texts as prevod --json does.
TEST(SqlTexts, AreNamedAsPrevodJsonNamesThem) {
  nlohmann::ordered_json object;
  batch::AddConversionTexts(object, renumbering::ConvertNumber("0814", "20001"));
  std::vector<std::string> keys;
  for (const auto& item : object.items()) keys.push_back(item.key());
  EXPECT_EQ(keys, std::vector<std::string>(sql::kTextColumns.begin(), sql::kTextColumns.end()));
  const renumbering::ConversionResult result = renumbering::ConvertNumber("0814", "20001");
  const auto texts = sql::TextsOf(result);
  for (std::size_t i = 0; i < texts.size(); ++i) {
    EXPECT_EQ(texts[i], object[std::string(sql::kTextColumns[i])].get<std::string>());
  }
}

}  // namespace
