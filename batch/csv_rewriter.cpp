#include "batch/csv_rewriter.h"

#include <algorithm>
#include <array>
#include <exception>
#include <optional>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "batch/column_names.h"
#include "batch/fast_path.h"
#include "batch/number_columns.h"
#include "batch/pipeline.h"
#include "batch/text_encoding.h"
#include "renumbering/message_mark.h"

namespace batch {

namespace {

using renumbering::Outcome;
using renumbering::TrimBlanks;

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::size_t kChunkBytes = 1 << 16;
constexpr std::string_view kCellTooLong = N_("cell longer than 4096 bytes");
constexpr std::string_view kQuotesInCell = N_("quotes inside the cell");
constexpr std::array<char, 3> kDelimiterCandidates = {',', ';', '\t'};

// The first of two bytes from p on, or end; sixteen bytes a step where the
// processor has SSE2 (fields are short: a call of memchr costs more).
const char* FindEither(const char* p, const char* end, char first, char second) {
#if defined(__SSE2__)
  const __m128i firsts = _mm_set1_epi8(first);
  const __m128i seconds = _mm_set1_epi8(second);
  for (; end - p >= 16; p += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const int found = _mm_movemask_epi8(
        _mm_or_si128(_mm_cmpeq_epi8(bytes, firsts), _mm_cmpeq_epi8(bytes, seconds)));
    if (found != 0) return p + __builtin_ctz(static_cast<unsigned>(found));
  }
#endif
  while (p < end && *p != first && *p != second) ++p;
  return p;
}

bool IsAllDigits(std::string_view text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The delimiter seen most often outside quotes in the first line (to its
// first newline byte); comma when there is none. Ties go to the earlier of
// comma, semicolon, tab.
char DetectDelimiter(std::string_view data) {
  std::array<std::size_t, kDelimiterCandidates.size()> counts{};
  bool quoted = false;
  for (const char c : data) {
    if (c == '\n') break;
    if (c == '"') quoted = !quoted;
    if (quoted) continue;
    for (std::size_t i = 0; i < kDelimiterCandidates.size(); ++i) {
      if (c == kDelimiterCandidates[i]) ++counts[i];
    }
  }
  const auto most = std::max_element(counts.begin(), counts.end());
  return *most == 0 ? ',' : kDelimiterCandidates[most - counts.begin()];
}

// The fields of the first record, unquoted, read by the machine that
// rewrites the records.
struct FirstRecord {
  std::vector<std::string> Fields;
  std::size_t Bytes = 0;  // through its line end
  bool Complete = false;
};
FirstRecord ReadFirstRecord(std::string_view data, char delimiter, bool atEnd);
std::string Unquoted(std::string_view raw);

// Where a number column is, its name as reports give it and the name of the
// column of its original cells, written as the file writes text.
struct ColumnChoice {
  std::size_t Index = 0;
  std::string Label;
  std::optional<std::string> KeptName;
  // Named for mobiles ("Mobil", "Mobile Phone"): ambiguous numbers are today's mobiles.
  bool Mobile = false;
  // A column of labels ("Phone 1 - Type"), read and passed through, that
  // says whether the numbers of the column at slot LabelFor are mobiles.
  bool LabelOnly = false;
  std::size_t LabelFor = 0;
};

// ""Meno", "Telefón"", the first of them where there are many, with their
// count.
std::string ColumnList(const std::vector<std::string>& names) {
  constexpr std::size_t kMaxListed = 20;
  std::string list;
  for (std::size_t i = 0; i < names.size() && i < kMaxListed; ++i) {
    if (i > 0) list += ", ";
    list += "\"" + names[i] + "\"";
  }
  if (names.size() > kMaxListed) list += ", ... (" + std::to_string(names.size()) + ")";
  return list;
}

std::size_t ChooseColumn(const CsvOptions& options, const std::string& column,
                         const FirstRecord& first, const std::vector<std::string>& names) {
  if (IsAllDigits(column)) {
    const std::size_t number = column.size() > 9 ? 0 : static_cast<std::size_t>(std::stoul(column));
    if (number == 0)
      throw CsvSetupError(MessageForm{N_("column {}: columns count from 1"), {column}});
    if (options.Header && number > first.Fields.size()) {
      throw CsvSetupError(MessageForm{first.Fields.size() == 1
                                          ? N_("column {}: the header has only {} column")
                                          : N_("column {}: the header has only {} columns"),
                                      {column, std::to_string(first.Fields.size())}});
    }
    return number - 1;
  }
  if (!options.Header) {
    throw CsvSetupError(MessageForm{
        N_("--column {}: a column is named only with a header; give its number"), {column}});
  }
  const std::vector<std::size_t> found = MatchColumnName(names, column, options.FoldName);
  if (found.empty()) {
    throw CsvSetupError(MessageForm{N_("no column named \"{}\" in the header"), {column}},
                        MessageForm{N_("its columns: {}"), {ColumnList(names)}});
  }
  if (found.size() > 1) {
    throw CsvSetupError(
        MessageForm{N_("more than one column named \"{}\"; give its number"), {column}});
  }
  return found.front();
}

// The records after the first one, as many as the sample holds whole (at
// most kColumnSampleRecords), in UTF-8: where number columns are looked for.
std::vector<std::vector<std::string>> SampleRecords(std::string_view sample, char delimiter,
                                                    bool atEnd, TextEncoding encoding) {
  std::vector<std::vector<std::string>> records;
  while (!sample.empty() && records.size() < kColumnSampleRecords) {
    FirstRecord record = ReadFirstRecord(sample, delimiter, atEnd);
    if (!record.Complete || record.Bytes == 0) break;
    for (std::string& field : record.Fields) field = ToUtf8(field, encoding);
    records.push_back(std::move(record.Fields));
    sample.remove_prefix(record.Bytes);
  }
  return records;
}

// The number columns in the order of the file: those given, or else those
// found in the header and the sample after it.
std::vector<ColumnChoice> ChooseColumns(const CsvOptions& options, const FirstRecord& first,
                                        std::string_view sample, bool sampleIsAll, char delimiter,
                                        TextEncoding encoding, CsvResult& result) {
  std::vector<std::string> names;
  for (const std::string& field : first.Fields) names.push_back(ToUtf8(field, encoding));
  if (options.Header) result.Names = names;
  std::vector<std::string> columns = options.Columns;
  if (columns.empty()) {
    std::vector<std::vector<std::string>> records =
        SampleRecords(sample, delimiter, sampleIsAll, encoding);
    if (!options.Header) records.insert(records.begin(), names);
    for (const std::size_t index :
         FindNumberColumns(options.Header ? names : std::vector<std::string>{}, records)) {
      columns.push_back(std::to_string(index + 1));
    }
    if (columns.empty()) {
      throw CsvSetupError(
          MessageForm(N_("no number column found (--column names one)")),
          options.Header ? MessageForm(N_("its columns: {}"), {ColumnList(names)}) : MessageForm());
    }
    result.ColumnsFound = true;
  }
  if (!options.KeepOriginal.empty() && options.KeepOriginal.size() != columns.size()) {
    throw CsvSetupError(
        result.ColumnsFound
            ? MessageForm(columns.size() == 1
                              ? N_("--keep-original goes once with each number column ({} column "
                                   "found)")
                              : N_("--keep-original goes once with each number column ({} columns "
                                   "found)"),
                          {std::to_string(columns.size())})
            : MessageForm(N_("--keep-original goes once with each --column")));
  }
  std::vector<ColumnChoice> choices;
  for (std::size_t i = 0; i < columns.size(); ++i) {
    const std::string& column = columns[i];
    ColumnChoice choice;
    choice.Index = ChooseColumn(options, column, first, names);
    const bool named = options.Header && (result.ColumnsFound || !IsAllDigits(column));
    choice.Label = named ? std::string(TrimBlanks(names[choice.Index])) : "column " + column;
    for (const ColumnChoice& other : choices) {
      if (other.Index == choice.Index) {
        throw CsvSetupError(
            MessageForm{N_("column {} is given twice"), {std::to_string(choice.Index + 1)}});
      }
    }
    if (!options.KeepOriginal.empty()) {
      bool lossy = false;
      choice.KeptName = FromUtf8(options.KeepOriginal[i], encoding, lossy);
      if (lossy) result.LossyKeptNames.push_back(options.KeepOriginal[i]);
    }
    choices.push_back(std::move(choice));
  }
  // Mobiles by the column's name, or by its label column.
  const std::size_t numberColumns = choices.size();
  for (std::size_t i = 0; i < numberColumns; ++i) {
    if (!options.Header) break;
    choices[i].Mobile = NamesMobile(names[choices[i].Index]);
    const std::optional<std::size_t> label = LabelColumnOf(names, choices[i].Index);
    if (!label || std::any_of(choices.begin(), choices.end(),
                              [&](const ColumnChoice& other) { return other.Index == *label; })) {
      continue;
    }
    ColumnChoice labels;
    labels.Index = *label;
    labels.Label = names[*label];
    labels.LabelOnly = true;
    labels.LabelFor = choices[i].Index;  // made a slot below
    choices.push_back(std::move(labels));
  }
  std::sort(choices.begin(), choices.end(),
            [](const ColumnChoice& a, const ColumnChoice& b) { return a.Index < b.Index; });
  for (ColumnChoice& choice : choices) {
    if (choice.LabelOnly) {
      choice.LabelFor = static_cast<std::size_t>(
          std::find_if(choices.begin(), choices.end(),
                       [&](const ColumnChoice& other) { return other.Index == choice.LabelFor; }) -
          choices.begin());
      continue;
    }
    result.Columns.push_back(choice.Label);
    result.ColumnNumbers.push_back(choice.Index + 1);
  }
  if (result.ColumnsFound && options.ColumnsFound) options.ColumnsFound(result.Columns);
  return choices;
}

// The number cell split into the bytes kept around the number.
struct CellParts {
  bool Readable = false;
  std::string_view Lead, Core, Trail;
};

CellParts SplitCell(std::string_view raw) {
  CellParts parts;
  std::string_view inner = raw;
  std::size_t quote = 0;
  if (!raw.empty() && raw.front() == '"') {
    if (raw.size() < 2 || raw.back() != '"') return parts;
    inner = raw.substr(1, raw.size() - 2);
    if (inner.find('"') != std::string_view::npos) return parts;
    quote = 1;
  }
  const std::string_view core = TrimBlanks(inner);
  const std::size_t coreStart = core.empty() ? inner.size() : core.data() - inner.data();
  parts.Readable = true;
  parts.Lead = raw.substr(0, quote + coreStart);
  parts.Core = core;
  parts.Trail = raw.substr(quote + coreStart + core.size());
  return parts;
}

class CsvMachine {
 public:
  CsvMachine(Sink& sink, Reporter& reports, const CsvOptions& options, char delimiter,
             TextEncoding encoding, std::vector<ColumnChoice> columns, std::uint64_t firstLine)
      : sink_(&sink),
        reports_(&reports),
        values_{.E164 = options.Format == Format::E164,
                .Read = options.Read,
                .Mobile = false,
                .Encoding = encoding},
        delimiter_(delimiter),
        encoding_(encoding),
        columns_(std::move(columns)),
        lastTarget_(columns_.back().Index),
        slotOf_(lastTarget_ + 1, kNoSlot),
        headerRecord_(options.Header),
        line_(firstLine),
        cellLine_(firstLine) {
    labelledMobile_.assign(columns_.size(), false);
    for (std::size_t slot = 0; slot < columns_.size(); ++slot) {
      slotOf_[columns_[slot].Index] = static_cast<std::uint32_t>(slot);
      if (columns_[slot].Index < 64) firstTargets_ |= std::uint64_t{1} << columns_[slot].Index;
      // A label after its numbers: a record's number cells wait for its end.
      if (columns_[slot].LabelOnly && columns_[slot].LabelFor < slot) holdRecords_ = true;
    }
  }

  // A machine that reads the fields of one record into fields, raw (quotes
  // and all), and writes nothing that counts to sink.
  static CsvMachine RecordReader(char delimiter, Sink& sink, Reporter& reports,
                                 std::vector<std::string>& fields) {
    CsvMachine machine(sink, reports, CsvOptions{}, delimiter, TextEncoding::Utf8, {ColumnChoice{}},
                       1);
    machine.fields_ = &fields;
    machine.firstTargets_ = UINT64_MAX;
    machine.lastTarget_ = SIZE_MAX;
    machine.slotOf_.clear();
    return machine;
  }
  // A RecordReader's record ended: its bytes, through its line end.
  std::optional<std::size_t> RecordBytes() const { return recordBytes_; }

  void Feed(std::string_view data);
  void Finish();
  const CsvResult& Result() const { return result_; }
  std::uint64_t Line() const { return line_; }

  // Between two records: where a piece of the file may be handed to a copy.
  bool BetweenRecords() const { return state_ == State::FieldStart && fieldIndex_ == 0; }
  // A copy that starts at line for the records of a piece, into its own sink.
  CsvMachine ForPiece(std::uint64_t line, Sink& sink, Reporter& reports) const {
    CsvMachine copy = *this;
    copy.line_ = line;
    copy.result_ = {};
    copy.Redirect(sink, reports);
    return copy;
  }
  void Redirect(Sink& sink, Reporter& reports) {
    sink_ = &sink;
    reports_ = &reports;
  }

 private:
  enum class State { FieldStart, Unquoted, Quoted, QuoteInQuoted };
  static constexpr std::uint32_t kNoSlot = UINT32_MAX;

  // Asked at every field's start: the first 64 fields from a mask.
  bool IsTarget(std::size_t field) const {
    if (field < 64) return ((firstTargets_ >> field) & 1) != 0;
    return fields_ != nullptr || (field <= lastTarget_ && slotOf_[field] != kNoSlot);
  }
  // A number column's place in columns_; a RecordReader's cells have none.
  std::uint32_t SlotOf(std::size_t field) const { return fields_ != nullptr ? 0 : slotOf_[field]; }
  // The number column of the cell being read.
  const ColumnChoice& Column() const { return columns_[slot_]; }

  // Where the bytes go: the record held, or the sink.
  Sink& Out() { return holdRecords_ ? static_cast<Sink&>(record_) : *sink_; }
  void Pass(const char* from, const char* to) {
    if (to > from) Out().Write({from, static_cast<std::size_t>(to - from)});
  }
  void StartCell(const char* at);
  void TakeCellBytes(std::string_view bytes);
  void EndField(const char* at, bool byNewline);
  bool TryFastCell(std::string_view cell);
  void FinishCell(std::string_view cell, bool byNewline);
  void Emit(std::string_view bytes) { replacement_.append(bytes); }
  void RewriteCell(std::string_view raw, bool blankRecord);
  void WriteKeptHeader(std::string_view raw);
  void Report(Outcome outcome, std::string_view reason, std::string_view text,
              bool truncated = false);
  // The record ended before next: a held record is written.
  void EndRecord(const char* next) {
    fieldIndex_ = 0;
    state_ = State::FieldStart;
    ++result_.Counts.Lines;
    headerRecord_ = false;
    if (holdRecords_) {
      Pass(passFrom_, next);
      passFrom_ = next;
      WriteHeldRecord();
    }
    std::fill(labelledMobile_.begin(), labelledMobile_.end(), false);
  }
  // The number cell just finished waits for its record's end; its place is
  // marked where the bytes before it are in.
  void HoldCell(std::string_view raw, bool blankRecord) {
    held_.push_back(
        {.At = 0, .Raw = std::string(raw), .Blank = blankRecord, .Slot = slot_, .Line = cellLine_});
    holding_ = true;
  }
  void MarkHeldCell() {
    if (!holding_) return;
    held_.back().At = record_.Bytes().size();
    holding_ = false;
  }
  void WriteHeldRecord();
  char PreviousByte(const char* at, const char* begin) const {
    return at > begin ? at[-1] : lastByte_;
  }

  Sink* sink_;
  Reporter* reports_;
  // Where a label column stands after its numbers, each record is held until
  // its end, its number cells with it, and rewritten then.
  struct HeldCell {
    std::size_t At;  // in record_, where the cell goes
    std::string Raw;
    bool Blank;
    std::uint32_t Slot;
    std::uint64_t Line;
  };
  bool holdRecords_ = false;
  bool holding_ = false;  // the cell just finished is held, its place not marked
  StringSink record_;
  std::vector<HeldCell> held_;
  renumbering::ValueOptions values_;
  std::string rewritten_;  // a cell as it comes out
  // By slot: the record's label column said mobile.
  std::vector<bool> labelledMobile_;
  char delimiter_;
  TextEncoding encoding_;
  std::vector<ColumnChoice> columns_;  // in the order of the file
  std::size_t lastTarget_;
  // The number columns' place in columns_, by field; kNoSlot for the others.
  std::vector<std::uint32_t> slotOf_;
  std::uint64_t firstTargets_ = 0;  // the number columns among the first 64, a bit each
  std::uint32_t slot_ = 0;          // in columns_, of the cell being read
  bool headerRecord_;

  State state_ = State::FieldStart;
  std::size_t fieldIndex_ = 0;
  std::uint64_t line_;
  std::uint64_t cellLine_;
  char lastByte_ = '\n';
  // Bytes from here on are passed through as they are, unless a cell that
  // changes comes first.
  const char* passFrom_ = nullptr;
  const char* cellStart_ = nullptr;
  const char* dataEnd_ = nullptr;  // of the bytes being fed
  bool inCell_ = false;
  bool cellInChunk_ = false;  // the number cell started in this piece: no copy of it yet
  std::string replacement_;   // what the number cell becomes
  bool overflow_ = false;
  std::string cell_;
  std::string overflowHead_;
  CsvResult result_;
  // A RecordReader's: where the fields go, and where the record ended.
  std::vector<std::string>* fields_ = nullptr;
  std::optional<std::size_t> recordBytes_;
};

void CsvMachine::Feed(std::string_view data) {
  const char* const begin = data.data();
  const char* const end = begin + data.size();
  const char* p = begin;
  passFrom_ = begin;
  dataEnd_ = end;
  while (p < end) {
    switch (state_) {
      case State::FieldStart:
        if (IsTarget(fieldIndex_)) StartCell(p);
        if (*p == '"') {
          state_ = State::Quoted;
          ++p;
        } else {
          state_ = State::Unquoted;
        }
        break;
      case State::Unquoted:
        if (fieldIndex_ > lastTarget_) {
          // Past the last number column only the record's end matters, and a quoted
          // field that may hide one.
          for (;;) {
            p = FindEither(p, end, '\n', '"');
            if (p == end || *p == '\n' || PreviousByte(p, begin) == delimiter_) break;
            ++p;  // a quote inside an unquoted field is text
          }
          if (p == end) break;
          if (*p == '"') {
            state_ = State::Quoted;
          } else {
            ++line_;
            EndRecord(p + 1);
          }
          ++p;
          break;
        }
        p = FindEither(p, end, delimiter_, '\n');
        if (p == end) break;
        if (*p == '\n') {
          EndField(p, true);
          ++line_;
          EndRecord(p + 1);
          if (fields_ != nullptr) {
            recordBytes_ = static_cast<std::size_t>(p + 1 - begin);
            return;
          }
        } else {
          EndField(p, false);
          ++fieldIndex_;
          state_ = State::FieldStart;
        }
        ++p;
        break;
      case State::Quoted:
        p = FindEither(p, end, '"', '\n');
        if (p == end) break;
        if (*p == '\n') {
          ++line_;
        } else {
          state_ = State::QuoteInQuoted;
        }
        ++p;
        break;
      case State::QuoteInQuoted:
        if (*p == '"') {
          state_ = State::Quoted;
          ++p;
        } else {
          state_ = State::Unquoted;  // up to the delimiter, text after the quote is the field's
        }
        break;
    }
  }
  if (inCell_) {
    if (cellInChunk_) {
      Pass(passFrom_, cellStart_);
      passFrom_ = cellStart_;
      cellInChunk_ = false;
    }
    TakeCellBytes({passFrom_, static_cast<std::size_t>(end - passFrom_)});
  } else {
    Pass(passFrom_, end);
  }
  if (!data.empty()) lastByte_ = data.back();
}

void CsvMachine::StartCell(const char* at) {
  slot_ = SlotOf(fieldIndex_);
  cellStart_ = at;
  cellInChunk_ = true;
  inCell_ = true;
  overflow_ = false;
  cell_.clear();
  cellLine_ = line_;
}

void CsvMachine::TakeCellBytes(std::string_view bytes) {
  if (!overflow_ && (fields_ != nullptr || cell_.size() + bytes.size() <= kMaxNumberCellBytes)) {
    cell_.append(bytes);
    return;
  }
  if (!overflow_) {
    overflow_ = true;
    // The cell's start, though this may be the first of its bytes.
    overflowHead_ = cell_.substr(0, kMaxQuotedBytes);
    overflowHead_.append(bytes.substr(0, kMaxQuotedBytes - overflowHead_.size()));
  }
  // Too long for a number: written as it comes, all but a last CR that may
  // belong to the line's end.
  cell_.append(bytes);
  const bool heldCarriageReturn = !cell_.empty() && cell_.back() == '\r';
  Out().Write(std::string_view(cell_).substr(0, cell_.size() - heldCarriageReturn));
  cell_.clear();
  if (heldCarriageReturn) cell_.push_back('\r');
}

// A cell that comes out as it came stays in the bytes passed through; only a
// changed one is written on its own.
void CsvMachine::EndField(const char* at, bool byNewline) {
  if (!inCell_) return;
  replacement_.clear();
  if (cellInChunk_ &&
      (fields_ != nullptr || static_cast<std::size_t>(at - cellStart_) <= kMaxNumberCellBytes)) {
    const std::string_view cell(cellStart_, static_cast<std::size_t>(at - cellStart_));
    const bool carriageReturn = byNewline && !cell.empty() && cell.back() == '\r';
    if (TryFastCell(cell.substr(0, cell.size() - carriageReturn))) return;
    FinishCell(cell, byNewline);
    if (holding_ || !SameBytes(replacement_, cell)) {
      Pass(passFrom_, cellStart_);
      MarkHeldCell();
      Out().Write(replacement_);
      passFrom_ = at;
    }
    return;
  }
  if (cellInChunk_) {
    Pass(passFrom_, cellStart_);
    passFrom_ = cellStart_;
    cellInChunk_ = false;
  }
  TakeCellBytes({passFrom_, static_cast<std::size_t>(at - passFrom_)});
  passFrom_ = at;
  FinishCell(cell_, byNewline);
  MarkHeldCell();
  Out().Write(replacement_);
}

// The common cell, "PREFIX LOCAL" and nothing else, whose number converts
// or is new already: written, counted and warned of as RewriteCell does,
// with the line stream's fast path, which reads it in place. The others
// (unknown, ambiguous, unreadable) are for RewriteCell.
bool CsvMachine::TryFastCell(std::string_view cell) {
  // The fast path reads a few blocks of 16 bytes from the cell's start.
  constexpr std::size_t kReadable = 2 * kFastLineSlack;
  if (fields_ != nullptr || holdRecords_ || headerRecord_ || cell.size() < 4 ||
      cell.front() != '0' || !renumbering::IsDigit(cell.back()) ||
      static_cast<std::size_t>(dataEnd_ - cell.data()) < kReadable || Column().LabelOnly ||
      Column().KeptName) {
    return false;
  }
  std::array<char, kFastLineRoom> out;
  const FastLine line = TryFastLine(cell, values_.E164, out.data());
  if (line.Consumed != cell.size()) return false;
  inCell_ = false;
  ++result_.Counts[line.Outcome];
  if (line.NotValidToday) {
    ++result_.Counts.NotValidToday;
    Report(Outcome::Converted, renumbering::kReasonNotValidToday, cell);
  }
  const std::string_view written(out.data(), line.Written);
  if (!SameBytes(written, cell)) {
    Pass(passFrom_, cellStart_);
    Out().Write(written);
    passFrom_ = cell.data() + cell.size();
  }
  return true;
}

// Puts into replacement_ what the cell becomes (for a cell too long to hold,
// what follows the bytes already written).
void CsvMachine::FinishCell(std::string_view cell, bool byNewline) {
  inCell_ = false;
  std::string_view raw = cell;
  const bool carriageReturn = byNewline && !raw.empty() && raw.back() == '\r';
  if (carriageReturn) raw.remove_suffix(1);
  if (fields_ != nullptr) {
    fields_->emplace_back(raw);
    return;
  }
  if (overflow_) {
    Emit(raw);
    if (headerRecord_) {
      WriteKeptHeader(overflowHead_);
    } else if (!Column().LabelOnly) {
      ++result_.Counts[Outcome::Unreadable];
      Report(Outcome::Unreadable, kCellTooLong, overflowHead_, true);
      if (Column().KeptName) Emit(std::string_view(&delimiter_, 1));
    }
  } else if (headerRecord_) {
    Emit(raw);
    WriteKeptHeader(raw);
  } else if (Column().LabelOnly) {
    Emit(raw);
    labelledMobile_[Column().LabelFor] = renumbering::TrimBlanks(raw).size() < kMaxQuotedBytes &&
                                         NamesMobile(ToUtf8(Unquoted(raw), encoding_));
  } else if (holdRecords_) {
    HoldCell(raw, fieldIndex_ == 0 && raw.empty());
  } else {
    RewriteCell(raw, fieldIndex_ == 0 && raw.empty());
  }
  if (carriageReturn) Emit("\r");
}

void CsvMachine::RewriteCell(std::string_view raw, bool blankRecord) {
  if (blankRecord) {  // an empty line: no cell to convert or to add
    ++result_.Counts.Blank;
    return;
  }
  const CellParts parts = SplitCell(raw);
  const bool unclosed = raw.starts_with('"') && (raw.size() < 2 || !raw.ends_with('"'));
  if (unclosed) {
    Emit(raw);
    ++result_.Counts[Outcome::Unreadable];
    Report(Outcome::Unreadable, kQuotesInCell, raw);
  } else if (parts.Readable && parts.Core.empty()) {
    Emit(raw);
    ++result_.Counts.Blank;
  } else {
    // The numbers inside the quotes, or where quotes are doubled inside
    // (="0814 20001" quoted) among them: a number holds no quote.
    const std::string_view value = parts.Readable ? parts.Core : raw;
    rewritten_.clear();
    values_.Mobile = Column().Mobile || labelledMobile_[slot_];
    const bool changed = renumbering::RewriteValueNumbers(
        value, values_, rewritten_,
        [&](const renumbering::FoundNumber& found, std::string_view text) {
          const renumbering::WholeConversion& conversion = found.Conversion;
          const bool whole = found.Begin == 0 && found.End == value.size();
          // Stray quotes and no number: the quotes are what is wrong.
          if (!parts.Readable && whole && conversion.Outcome == Outcome::Unreadable &&
              conversion.Failure == renumbering::ReadFailure::Letters) {
            ++result_.Counts[Outcome::Unreadable];
            Report(Outcome::Unreadable, kQuotesInCell, raw);
            return;
          }
          result_.Counts.Add(conversion);
          if (const std::string_view reason = renumbering::ReportedReason(conversion);
              !reason.empty()) {
            Report(conversion.Outcome, reason, text);
          }
        });
    if (changed) {
      Emit(parts.Readable ? parts.Lead : std::string_view{});
      Emit(rewritten_);
      Emit(parts.Readable ? parts.Trail : std::string_view{});
    } else {
      Emit(raw);
    }
  }
  if (Column().KeptName) {
    Emit(std::string_view(&delimiter_, 1));
    Emit(raw);
  }
}

// The added column's name, quoted like the number column's name, or where
// the name needs it.
void CsvMachine::WriteKeptHeader(std::string_view raw) {
  if (!Column().KeptName) return;
  const std::string& keptName = *Column().KeptName;
  Emit(std::string_view(&delimiter_, 1));
  const bool quote =
      (!raw.empty() && raw.front() == '"') ||
      keptName.find_first_of(std::string{delimiter_, '"', '\n', '\r'}) != std::string::npos;
  if (!quote) {
    Emit(keptName);
    return;
  }
  std::string quoted = "\"";
  for (const char c : keptName) {
    quoted.push_back(c);
    if (c == '"') quoted.push_back('"');
  }
  quoted.push_back('"');
  Emit(quoted);
}

void CsvMachine::Report(Outcome outcome, std::string_view reason, std::string_view text,
                        bool truncated) {
  Diagnostic diagnostic = QuotingDiagnostic(cellLine_, outcome, reason, text, Column().Label);
  diagnostic.Truncated = diagnostic.Truncated || truncated;
  diagnostic.Encoding = encoding_;
  reports_->Diagnose(diagnostic);
}

void CsvMachine::Finish() {
  if (state_ == State::FieldStart && fieldIndex_ == 0) return;  // ended with its line end
  replacement_.clear();
  if (state_ == State::FieldStart && IsTarget(fieldIndex_)) {
    // "a,b," at the very end: the number cell is there, empty.
    slot_ = SlotOf(fieldIndex_);
    cellLine_ = line_;
    overflow_ = false;
    FinishCell({}, false);
    MarkHeldCell();
    Out().Write(replacement_);
  } else if (inCell_) {
    FinishCell(cell_, false);
    MarkHeldCell();
    Out().Write(replacement_);
  }
  ++result_.Counts.Lines;
  if (holdRecords_) WriteHeldRecord();
}

// The held record written with its number cells rewritten, in order, now
// that its labels are read.
void CsvMachine::WriteHeldRecord() {
  const std::string_view bytes = record_.Bytes();
  std::size_t from = 0;
  for (const HeldCell& cell : held_) {
    sink_->Write(bytes.substr(from, cell.At - from));
    from = cell.At;
    slot_ = cell.Slot;
    cellLine_ = cell.Line;
    replacement_.clear();
    RewriteCell(cell.Raw, cell.Blank);
    sink_->Write(replacement_);
  }
  sink_->Write(bytes.substr(from));
  record_.Clear();
  held_.clear();
}

// A field as the machine holds it, unquoted: a quote opens a quoted field
// only at its start, "" in it is one quote, and text after the closing
// quote belongs to the field.
std::string Unquoted(std::string_view raw) {
  if (!raw.starts_with('"')) return std::string(raw);
  std::string field;
  std::size_t i = 1;
  for (; i < raw.size(); ++i) {
    if (raw[i] != '"') {
      field.push_back(raw[i]);
    } else if (i + 1 < raw.size() && raw[i + 1] == '"') {
      field.push_back('"');
      ++i;
    } else {
      break;
    }
  }
  if (i < raw.size()) field.append(raw.substr(i + 1));
  return field;
}

FirstRecord ReadFirstRecord(std::string_view data, char delimiter, bool atEnd) {
  // It writes the bytes it reads and reports nothing: neither is wanted.
  class : public Sink {
    void Write(std::string_view /*bytes*/) override {}
  } discarded;
  class : public Reporter {
    void Diagnose(const Diagnostic& /*diagnostic*/) override {}
  } none;
  FirstRecord record;
  std::vector<std::string> raw;
  CsvMachine machine = CsvMachine::RecordReader(delimiter, discarded, none, raw);
  machine.Feed(data);
  if (machine.RecordBytes()) {
    record.Bytes = *machine.RecordBytes();
  } else if (atEnd) {
    machine.Finish();
    record.Bytes = data.size();
  } else {
    return record;  // more to read
  }
  record.Complete = true;
  for (const std::string& field : raw) record.Fields.push_back(Unquoted(field));
  return record;
}

// Quotes and line ends in [p, end): sixteen bytes a step where the
// processor has SSE2.
struct QuotesAndNewlines {
  std::uint64_t Quotes = 0;
  std::uint64_t Newlines = 0;
};

QuotesAndNewlines Count(const char* p, const char* end) {
  QuotesAndNewlines counts;
#if defined(__SSE2__)
  // Byte-wide tallies, summed up every 255 steps before they can wrap.
  const __m128i quote = _mm_set1_epi8('"');
  const __m128i newline = _mm_set1_epi8('\n');
  const __m128i zero = _mm_setzero_si128();
  const auto sum = [&zero](__m128i tallies) {
    const __m128i sums = _mm_sad_epu8(tallies, zero);
    return static_cast<std::uint64_t>(_mm_cvtsi128_si32(sums)) +
           static_cast<std::uint64_t>(_mm_cvtsi128_si32(_mm_srli_si128(sums, 8)));
  };
  while (end - p >= 16) {
    const char* const stop = p + std::min<std::ptrdiff_t>((end - p) / 16, 255) * 16;
    __m128i quotes = zero;
    __m128i newlines = zero;
    for (; p < stop; p += 16) {
      const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
      quotes = _mm_sub_epi8(quotes, _mm_cmpeq_epi8(bytes, quote));
      newlines = _mm_sub_epi8(newlines, _mm_cmpeq_epi8(bytes, newline));
    }
    counts.Quotes += sum(quotes);
    counts.Newlines += sum(newlines);
  }
#endif
  for (; p < end; ++p) {
    counts.Quotes += *p == '"';
    counts.Newlines += *p == '\n';
  }
  return counts;
}

// The end of the last line of data that an even number of quotes before it
// puts outside quotes (data starts between records); 0 if there is none.
// newlines: how many line ends lie before that end. The quotes are counted
// once; going back a line takes off the quotes of that line alone.
std::size_t FindPieceEnd(std::string_view data, std::uint64_t& newlines) {
  const char* const begin = data.data();
  std::size_t cut = data.size();
  while (cut > 0 && begin[cut - 1] != '\n') --cut;
  if (cut == 0) return 0;
  QuotesAndNewlines counts = Count(begin, begin + cut);
  while (counts.Quotes % 2 != 0) {
    // The line end at cut - 1 lies inside quotes: the one before it.
    std::size_t previous = cut - 1;
    while (previous > 0 && begin[previous - 1] != '\n') --previous;
    if (previous == 0) return 0;
    counts.Quotes -= Count(begin + previous, begin + cut).Quotes;
    --counts.Newlines;
    cut = previous;
  }
  newlines = counts.Newlines;
  return cut;
}

// Without a place to cut within this many bytes (a huge quoted cell), the
// rest of the file is read by one machine.
constexpr std::size_t kMaxPieceFactor = 8;

// The CSV's part. In parallel, chunks end where FindPieceEnd cuts, and
// copies of the machine as it stands after the first record rewrite them;
// each copy must end between records, which proves its cut. Where one does
// not (a stray quote in an unquoted field), or where no place to cut comes
// within kMaxPieceFactor chunks (a huge quoted cell), one machine reads the
// rest of the file in order, from that chunk on. Not in parallel, the
// machine reads every chunk in order.
class CsvFormat : public ChunkFormat {
 public:
  CsvFormat(CsvMachine& machine, bool parallel)
      : machine_(machine), parallel_(parallel), firstLine_(machine.Line()) {}

  std::size_t LastCut(std::string_view data, std::size_t /*searchedTo*/,
                      std::optional<std::uint64_t>& newlines) const override {
    if (!parallel_) return data.size();
    std::uint64_t count = 0;
    const std::size_t cut = FindPieceEnd(data, count);
    newlines = count;
    return cut;
  }
  bool Parallel() const override { return parallel_; }

  void Convert(Chunk& chunk) const override {
    if (!parallel_) return;
    // Room reserved costs no memory until written; a buffer grown by
    // copying costs fresh pages each time, on which the workers stall.
    chunk.Output.Reserve(chunk.Bytes.size() + chunk.Bytes.size() / 4 + 64);
    chunk.Diagnostics.ReserveText(chunk.Bytes.size() * 2);
    ByteBufferSink out(chunk.Output);
    CsvMachine piece = machine_.ForPiece(firstLine_ + chunk.FirstLine, out, chunk.Diagnostics);
    piece.Feed(chunk.Bytes);
    if (chunk.Last) piece.Finish();
    chunk.Counts = piece.Result().Counts;
    chunk.Proven = chunk.Last || piece.BetweenRecords();
  }

  void Write(Chunk& chunk, Sink& sink, Reporter& reporter, LineCounts& totals) override {
    // A record a failed read cut short is left out.
    if (chunk.Part == Chunk::Kind::CutShort) return;
    if (!parallel_) return machine_.Feed(chunk.Bytes);
    if (!inOrder_ && chunk.Part == Chunk::Kind::Records && chunk.Proven) {
      sink.Write(chunk.Output.View());
      chunk.Diagnostics.ReplayTo(reporter);
      totals += chunk.Counts;
      return;
    }
    if (!inOrder_)
      inOrder_.emplace(machine_.ForPiece(firstLine_ + chunk.FirstLine, sink, reporter));
    inOrder_->Feed(chunk.Bytes);
  }

  void Finish(Sink& /*sink*/, Reporter& /*reporter*/, LineCounts& totals) override {
    CsvMachine* last = parallel_ ? (inOrder_ ? &*inOrder_ : nullptr) : &machine_;
    if (last == nullptr) return;
    last->Finish();
    totals += last->Result().Counts;
  }

 private:
  CsvMachine& machine_;
  bool parallel_;
  std::uint64_t firstLine_;
  std::optional<CsvMachine> inOrder_;
};

// The delimiter of a "sep=;" line as spreadsheets write it first, or none.
std::optional<char> SepLineDelimiter(std::string_view line) {
  line = line.substr(0, line.find('\n'));
  if (line.ends_with('\r')) line.remove_suffix(1);
  if (line.size() != 5 || (line.substr(0, 4) != "sep=" && line.substr(0, 4) != "SEP=")) {
    return std::nullopt;
  }
  const char delimiter = line[4];
  if (delimiter == '"' || delimiter == '\r') return std::nullopt;
  return delimiter;
}

bool IsBlankLine(std::string_view line) {
  return line == "\n" || line == "\r\n";
}

}  // namespace

CsvResult RewriteCsv(Source& source, Sink& sink, const CsvOptions& options, Reporter& reporter) {
  std::vector<char> chunk(kChunkBytes);
  std::string start;
  bool atEnd = false;
  std::uint64_t bytesDone = 0;
  const auto readMore = [&] {
    const std::size_t got = source.Read(chunk.data(), chunk.size());
    bytesDone += got;
    if (got == 0) atEnd = true;
    start.append(chunk.data(), got);
  };
  // The line at from, whole (or to the end of input, or as much as the
  // header may hold).
  const auto lineAt = [&](std::size_t from) {
    while (start.find('\n', from) == std::string::npos && !atEnd &&
           start.size() <= from + kMaxHeaderBytes) {
      readMore();
    }
    const std::size_t newline = start.find('\n', from);
    return std::string_view(start).substr(
        from, newline == std::string::npos ? std::string::npos : newline + 1 - from);
  };

  // What comes before the header stays as it is: a byte-order mark, a
  // "sep=" line, blank lines.
  lineAt(0);
  std::size_t preamble = start.starts_with(kByteOrderMark) ? kByteOrderMark.size() : 0;
  std::uint64_t preambleLines = 0;
  std::optional<char> sepDelimiter = SepLineDelimiter(lineAt(preamble));
  if (sepDelimiter) {
    preamble += lineAt(preamble).size();
    ++preambleLines;
  }
  while (options.Header && preamble <= kMaxHeaderBytes && IsBlankLine(lineAt(preamble))) {
    preamble += lineAt(preamble).size();
    ++preambleLines;
  }
  // The delimiter comes from the header line alone, so that it does not
  // depend on how much a read brought.
  lineAt(preamble);
  const char delimiter = options.Delimiter.value_or(
      sepDelimiter.value_or(DetectDelimiter(std::string_view(start).substr(preamble))));
  // The first record, whole: the columns are found in it.
  FirstRecord first;
  for (;;) {
    first = ReadFirstRecord(std::string_view(start).substr(preamble), delimiter, atEnd);
    if (first.Complete) break;
    if (start.size() > preamble + kMaxHeaderBytes) {
      throw CsvSetupError(MessageForm(N_("the first line is longer than 1 MiB")));
    }
    readMore();
  }
  CsvResult result;
  result.Delimiter = delimiter;
  if (start.size() == preamble) {  // nothing but what comes before a header, or nothing at all
    sink.Write(start);
    result.Counts.Bytes = start.size();
    result.Counts.Lines = preambleLines;
    return result;
  }
  // The encoding is judged from the header and what follows it, a bounded
  // sample.
  std::exception_ptr failure;
  const std::size_t lookAhead = options.Columns.empty() ? kColumnSampleBytes
                                : options.Encoding      ? 0
                                                        : kEncodingSampleBytes;
  if (lookAhead > 0) {
    try {
      while (!atEnd && start.size() < preamble + first.Bytes + lookAhead) readMore();
    } catch (...) {
      failure = std::current_exception();  // thrown when the engine reads on
    }
  }
  FailingAgain rest(failure, source);
  // Exactly the sample, however much the reads brought.
  const std::size_t sampleBytes = first.Bytes + kEncodingSampleBytes;
  const std::string_view sample = std::string_view(start).substr(preamble, sampleBytes);
  result.Encoding = options.Encoding.value_or(
      JudgeEncoding(sample, atEnd && start.size() - preamble <= sampleBytes));
  const std::string_view records = std::string_view(start).substr(preamble + first.Bytes);
  std::vector<ColumnChoice> columns =
      ChooseColumns(options, first, records, atEnd && !failure, delimiter, result.Encoding, result);

  CsvMachine machine(sink, reporter, options, delimiter, result.Encoding, std::move(columns),
                     1 + preambleLines);
  const std::string_view body = std::string_view(start).substr(preamble);
  sink.Write(std::string_view(start).substr(0, preamble));
  PipelineOptions pipeline;
  pipeline.Threads = ThreadsFor(options.Threads);
  pipeline.ChunkBytes = std::max<std::size_t>(options.PieceBytes, 1);
  pipeline.MaxRecordBytes = kMaxPieceFactor * pipeline.ChunkBytes;
  pipeline.RecordsInPieces = false;
  pipeline.Formatter = reporter.FormatsOnWorkers() ? &reporter : nullptr;
  std::string_view pending = body;
  bool parallel = false;
  if (pipeline.Threads > 1) {
    machine.Feed(body.substr(0, first.Bytes));
    pending = body.substr(first.Bytes);
    parallel = machine.BetweenRecords();
  }
  pipeline.CountLines = parallel;
  CsvFormat format(machine, parallel);
  LineCounts counts = parallel ? machine.Result().Counts : LineCounts{};
  counts.Lines += preambleLines;
  counts.Bytes = bytesDone - pending.size();  // the pipeline counts the rest
  result.Counts = RunPipeline(rest, pending, sink, reporter, format, pipeline, counts);
  return result;
}

}  // namespace batch
