// The PostgreSQL binding: SQL-callable functions over sql::RewriteValue,
// ConvertNumber and the renumbering table (precislovanie--*.sql declares
// them).
//
// The reader reads UTF-8. A value of a UTF8 or SQL_ASCII database is read as
// it is; in any other encoding the extension writes each character in UTF-8
// for the reader itself, a character with no Unicode equivalent as U+FFFD,
// and builds the answer from the value's own bytes and the new numbers
// (ASCII in every server encoding), so no byte of any encoding raises an
// error and every byte comes back as it was. The Slovak texts of
// prevod_texts and prevod_table are written in the database's encoding, and
// an encoding that cannot hold them is a clear error naming the encodings
// that can.
//
// PostgreSQL reports errors with longjmp, which skips C++ destructors: C++
// objects with destructors live only inside Answer*() below, which never call into
// PostgreSQL except palloc_extended with MCXT_ALLOC_NO_OOM (which does not
// jump) and catch every exception; errors are raised after they return.
extern "C" {
#include <postgres.h>
// Included after postgres.h, as PostgreSQL requires.
#include <access/htup_details.h>
#include <catalog/namespace.h>
#include <fmgr.h>
#include <funcapi.h>
#include <mb/pg_wchar.h>
#include <miscadmin.h>
#include <utils/builtins.h>
#include <utils/memutils.h>
#include <utils/tuplestore.h>
}

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <optional>
#include <string_view>

#include "renumbering/renumbering.h"
#include "sql/texts.h"
#include "sql/value.h"

// Everything but PostgreSQL's entry points is hidden (the build's default).
#undef PGDLLEXPORT
#define PGDLLEXPORT __attribute__((visibility("default")))

extern "C" {
PG_MODULE_MAGIC;
PG_FUNCTION_INFO_V1(prevod);
PG_FUNCTION_INFO_V1(prevod_e164);
PG_FUNCTION_INFO_V1(prevod_outcome);
PG_FUNCTION_INFO_V1(prevod_reason);
PG_FUNCTION_INFO_V1(prevod_texts);
PG_FUNCTION_INFO_V1(prevod_table);
}

namespace {

// The server encodings that hold every text of prevod_texts and
// prevod_table (tests/sql/postgresql_test.sh checks the list).
constexpr const char* kEncodingsOfTheTexts =
    "UTF8, LATIN2, WIN1250, EUC_JP, EUC_JIS_2004, SQL_ASCII";

// How the database's text reaches the reader, set up once in a backend (its
// database's encoding never changes).
struct DatabaseEncoding {
  bool Known = false;
  int Id = PG_SQL_ASCII;
  bool AsIs = true;  // UTF8 or SQL_ASCII: the bytes as they are
  bool SingleByte = false;
  Oid ToUtf8 = InvalidOid;  // InvalidOid where PostgreSQL has no conversion
  Oid FromUtf8 = InvalidOid;
  // A single-byte encoding's bytes 0x80-0xFF in UTF-8.
  std::array<std::array<char, 4>, 128> High{};
  std::array<std::uint8_t, 128> HighLength{};
};
DatabaseEncoding encoding;

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD
// Room for one character's conversion: pg_do_encoding_conversion_buf takes
// as much input as fits four times over, with a terminating NUL.
constexpr int kCharacterRoom = 32;

bool IsAscii(unsigned char c) {
  return c < 0x80;
}

// One character of the database's encoding in UTF-8, into out (kCharacterRoom
// bytes): its length; U+FFFD where it has no Unicode equivalent. May raise.
std::size_t CharacterInUtf8(const char* character, int size, char* out) {
  if (encoding.ToUtf8 != InvalidOid) {
    auto* source = reinterpret_cast<unsigned char*>(const_cast<char*>(character));
    auto* target = reinterpret_cast<unsigned char*>(out);
    const int done = pg_do_encoding_conversion_buf(encoding.ToUtf8, encoding.Id, PG_UTF8, source,
                                                   size, target, kCharacterRoom, true);
    if (done == size) return std::strlen(out);
  }
  std::memcpy(out, kReplacement.data(), kReplacement.size());
  return kReplacement.size();
}

// May raise.
void KnowTheEncoding() {
  if (encoding.Known) return;
  DatabaseEncoding known;
  known.Id = GetDatabaseEncoding();
  known.AsIs = known.Id == PG_UTF8 || known.Id == PG_SQL_ASCII;
  if (!known.AsIs) {
    known.SingleByte = pg_encoding_max_length(known.Id) == 1;
    known.ToUtf8 = FindDefaultConversionProc(known.Id, PG_UTF8);
    known.FromUtf8 = FindDefaultConversionProc(PG_UTF8, known.Id);
  }
  encoding = known;
  if (encoding.SingleByte) {
    for (int byte = 0x80; byte <= 0xFF; ++byte) {
      const char character = static_cast<char>(byte);
      std::array<char, kCharacterRoom> utf8{};
      const std::size_t size = CharacterInUtf8(&character, 1, utf8.data());
      auto& high = encoding.High[static_cast<std::size_t>(byte - 0x80)];
      std::memcpy(high.data(), utf8.data(), size <= high.size() ? size : 0);
      encoding.HighLength[static_cast<std::size_t>(byte - 0x80)] =
          static_cast<std::uint8_t>(size <= high.size() ? size : 0);
    }
    // A byte whose equivalent would not fit (none does) reads as U+FFFD.
    for (std::size_t i = 0; i < encoding.High.size(); ++i) {
      if (encoding.HighLength[i] != 0) continue;
      std::memcpy(encoding.High[i].data(), kReplacement.data(), kReplacement.size());
      encoding.HighLength[i] = static_cast<std::uint8_t>(kReplacement.size());
    }
  }
  encoding.Known = true;
}

// The character of the database's text at s[at] (size bytes left): its
// length there and in UTF-8, that written into utf8 where it is not ASCII.
// May raise.
struct Step {
  std::size_t Size = 1;
  std::size_t Utf8Size = 1;
};
Step StepAt(const char* s, std::size_t at, std::size_t size, char* utf8) {
  const auto c = static_cast<unsigned char>(s[at]);
  if (IsAscii(c)) {
    utf8[0] = s[at];
    return {};
  }
  if (encoding.SingleByte) {
    const std::size_t length = encoding.HighLength[c - 0x80];
    std::memcpy(utf8, encoding.High[c - 0x80].data(), length);
    return {.Size = 1, .Utf8Size = length};
  }
  std::size_t length = static_cast<std::size_t>(pg_encoding_mblen(encoding.Id, s + at));
  if (length == 0 || length > size - at) length = 1;  // cut short: a byte of no character
  return {.Size = length, .Utf8Size = CharacterInUtf8(s + at, static_cast<int>(length), utf8)};
}

// A text of the database as the reader reads it: the same bytes, or written
// in UTF-8 (Mapped) in palloc'd memory.
struct ReaderText {
  const char* Data = nullptr;
  std::size_t Size = 0;
  bool Mapped = false;
};

// Interrupts are seen every this many bytes of a long text.
constexpr std::size_t kInterruptStride = 4 << 20;

// May raise.
ReaderText ForReader(const char* s, std::size_t size) {
  KnowTheEncoding();
  if (encoding.AsIs) return {.Data = s, .Size = size};
  std::size_t at = 0;
  while (at < size && IsAscii(static_cast<unsigned char>(s[at]))) ++at;
  if (at == size) return {.Data = s, .Size = size};

  std::size_t capacity = size + size / 2 + kCharacterRoom;
  auto* out = static_cast<char*>(palloc_extended(capacity, MCXT_ALLOC_HUGE));
  std::memcpy(out, s, at);
  std::size_t written = at;
  std::size_t nextCheck = at + kInterruptStride;
  while (at < size) {
    if (capacity - written < kCharacterRoom) {
      capacity += capacity / 2;
      out = static_cast<char*>(repalloc_huge(out, capacity));
    }
    const Step step = StepAt(s, at, size, out + written);
    at += step.Size;
    written += step.Utf8Size;
    if (at >= nextCheck) {
      CHECK_FOR_INTERRUPTS();
      nextCheck = at + kInterruptStride;
    }
  }
  return {.Data = out, .Size = written, .Mapped = true};
}

// Walks a text of the database and the reader's text of it together, to
// find where a run of the reader's text is in the database's. Runs come in
// order and begin and end at a number or at an end of the value, so at a
// character of both.
struct Walker {
  const char* S = nullptr;
  std::size_t Size = 0;
  std::size_t At = 0;        // in the database's text
  std::size_t ReaderAt = 0;  // in the reader's

  // May raise.
  std::size_t To(std::size_t readerOffset) {
    std::array<char, kCharacterRoom> scratch{};
    std::size_t nextCheck = At + kInterruptStride;
    while (ReaderAt < readerOffset && At < Size) {
      const Step step = StepAt(S, At, Size, scratch.data());
      At += step.Size;
      ReaderAt += step.Utf8Size;
      if (At >= nextCheck) {
        CHECK_FOR_INTERRUPTS();
        nextCheck = At + kInterruptStride;
      }
    }
    return At;
  }
};

enum class Answer { Value, E164, Outcome, Reason };

enum class Status { Text, Unchanged, Null, NoMemory, TooLong, Stopped };

// Whether a cancel, a timeout or a termination waits: the reader then stops
// and returns, and CHECK_FOR_INTERRUPTS raises outside every C++ frame.
bool InterruptWaits(void*) {
  return INTERRUPTS_PENDING_CONDITION() && INTERRUPTS_CAN_BE_PROCESSED();
}

// An answer, palloc'd in the function's memory context (freed with the row):
// a text datum, or for prevod() over a mapped text its runs, to be written
// in the database's own bytes.
struct Reply {
  Status status = Status::Null;
  text* datum = nullptr;
  sql::Run* runs = nullptr;
  std::size_t runCount = 0;
  const char* inserted = nullptr;
};

// A text datum of size bytes, or nullptr (status says why).
text* NewText(std::size_t size, Status& status) {
  if (size > MaxAllocSize - VARHDRSZ) {
    status = Status::TooLong;
    return nullptr;
  }
  auto* datum = static_cast<text*>(palloc_extended(VARHDRSZ + size, MCXT_ALLOC_NO_OOM));
  if (datum == nullptr) {
    status = Status::NoMemory;
    return nullptr;
  }
  SET_VARSIZE(datum, VARHDRSZ + size);
  status = Status::Text;
  return datum;
}

Reply TextReply(std::string_view text) {
  Reply reply;
  reply.datum = NewText(text.size(), reply.status);
  if (reply.datum != nullptr) std::memcpy(VARDATA(reply.datum), text.data(), text.size());
  return reply;
}

// prevod()'s answer: written out where the reader read the value's own
// bytes, else the runs.
Reply ValueReply(const sql::ValueAnswer& answer, std::string_view value, bool mapped) {
  Reply reply;
  if (!answer.Changed) return {.status = Status::Unchanged};
  if (!mapped) {
    reply.datum = NewText(answer.Size, reply.status);
    if (reply.datum == nullptr) return reply;
    char* out = VARDATA(reply.datum);
    for (const sql::Run& run : answer.Runs) {
      const char* from = run.OfValue ? value.data() : answer.Inserted.data();
      std::memcpy(out, from + run.Begin, run.Size);
      out += run.Size;
    }
    return reply;
  }
  auto* runs = static_cast<sql::Run*>(
      palloc_extended(sizeof(sql::Run) * answer.Runs.size(), MCXT_ALLOC_NO_OOM));
  auto* inserted =
      static_cast<char*>(palloc_extended(answer.Inserted.size() + 1, MCXT_ALLOC_NO_OOM));
  if (runs == nullptr || inserted == nullptr) return {.status = Status::NoMemory};
  std::memcpy(runs, answer.Runs.data(), sizeof(sql::Run) * answer.Runs.size());
  std::memcpy(inserted, answer.Inserted.data(), answer.Inserted.size());
  return {
      .status = Status::Text, .runs = runs, .runCount = answer.Runs.size(), .inserted = inserted};
}

Reply AnswerValue(Answer kind, ReaderText value, const renumbering::ReadOptions& read) noexcept {
  try {
    const std::string_view text(value.Data, value.Size);
    const sql::ValueAnswer answer = sql::RewriteValue(
        text, {.Read = read, .Stop = {.Asks = InterruptWaits, .Context = nullptr}},
        kind == Answer::Value ? sql::Wanted::Value : sql::Wanted::All);
    if (answer.Stopped) return {.status = Status::Stopped};
    switch (kind) {
      case Answer::Value:
        return ValueReply(answer, text, value.Mapped);
      case Answer::E164:
        return answer.E164.empty() ? Reply{} : TextReply(answer.E164);
      case Answer::Outcome:
        return TextReply(sql::OutcomeWord(answer));
      case Answer::Reason:
        return answer.Reason.empty() ? Reply{} : TextReply(answer.Reason);
    }
    return {};
  } catch (const std::bad_alloc&) {
    return {.status = Status::NoMemory};
  }
}

// The five texts in UTF-8, palloc'd; of the new local number only the lead
// digits put before the local number as typed (ASCII), which the caller
// writes after them in its own bytes.
struct Texts {
  Status status = Status::Text;
  std::array<std::string_view, sql::kTextColumns.size()> texts{};
  bool localAfter = false;  // the local number as typed follows its text
};
constexpr std::size_t kLocalNumberText = 3;
static_assert(sql::kTextColumns[kLocalNumberText] == "NewLocalNumber");

Texts AnswerTexts(std::string_view prefix, std::string_view local) noexcept {
  Texts answer;
  try {
    const renumbering::ConversionResult result = renumbering::ConvertNumber(prefix, local);
    auto fields = sql::TextsOf(result);
    // ConvertNumber writes the local number as typed after the lead digits.
    answer.localAfter = fields[kLocalNumberText].ends_with(local);
    if (answer.localAfter) fields[kLocalNumberText].remove_suffix(local.size());
    for (std::size_t i = 0; i < fields.size(); ++i) {
      auto* copy = static_cast<char*>(palloc_extended(fields[i].size() + 1, MCXT_ALLOC_NO_OOM));
      if (copy == nullptr) return {.status = Status::NoMemory};
      std::memcpy(copy, fields[i].data(), fields[i].size());
      answer.texts[i] = {copy, fields[i].size()};
    }
  } catch (const std::bad_alloc&) {
    return {.status = Status::NoMemory};
  }
  return answer;
}

void RaiseFor(Status status) {
  if (status == Status::NoMemory) {
    ereport(ERROR, (errcode(ERRCODE_OUT_OF_MEMORY), errmsg("out of memory")));
  }
  if (status == Status::TooLong) {
    ereport(ERROR, (errcode(ERRCODE_PROGRAM_LIMIT_EXCEEDED),
                    errmsg("prevod: the converted value would be too long")));
  }
}

// prevod()'s runs of the reader's text written in the value's own bytes.
text* WriteRuns(const Reply& reply, const char* value, std::size_t size) {
  Walker walker{.S = value, .Size = size};
  std::size_t total = 0;
  for (std::size_t i = 0; i < reply.runCount; ++i) {
    sql::Run& run = reply.runs[i];
    if (!run.OfValue) {
      total += run.Size;
      continue;
    }
    const std::size_t begin = walker.To(run.Begin);
    const std::size_t end = walker.To(run.Begin + run.Size);
    run.Begin = begin;
    run.Size = end - begin;
    total += run.Size;
  }
  Status status = Status::Text;
  text* datum = NewText(total, status);
  RaiseFor(status);
  char* out = VARDATA(datum);
  for (std::size_t i = 0; i < reply.runCount; ++i) {
    const sql::Run& run = reply.runs[i];
    std::memcpy(out, (run.OfValue ? value : reply.inserted) + run.Begin, run.Size);
    out += run.Size;
  }
  return datum;
}

// A text of the extension's own (UTF-8) in the database's encoding, with
// after it the bytes of after as they are (the database's own). Raises
// where the encoding cannot hold it.
Datum ServerText(std::string_view utf8, const char* function, std::string_view after = {}) {
  KnowTheEncoding();
  std::string_view server = utf8;
  bool ascii = true;
  for (const char c : utf8) ascii = ascii && IsAscii(static_cast<unsigned char>(c));
  if (!encoding.AsIs && !ascii) {
    const int room = static_cast<int>(utf8.size()) * MAX_CONVERSION_GROWTH + 1;
    auto* target = static_cast<unsigned char*>(palloc(static_cast<std::size_t>(room)));
    auto* source = reinterpret_cast<unsigned char*>(const_cast<char*>(utf8.data()));
    const int done =
        encoding.FromUtf8 == InvalidOid
            ? 0
            : pg_do_encoding_conversion_buf(encoding.FromUtf8, PG_UTF8, encoding.Id, source,
                                            static_cast<int>(utf8.size()), target, room, true);
    if (done != static_cast<int>(utf8.size())) {
      ereport(ERROR,
              (errcode(ERRCODE_UNTRANSLATABLE_CHARACTER),
               errmsg("%s: its Slovak texts cannot be written in this database's encoding %s",
                      function, GetDatabaseEncodingName()),
               errhint("The encodings that hold them: %s.", kEncodingsOfTheTexts)));
    }
    server = {reinterpret_cast<char*>(target), std::strlen(reinterpret_cast<char*>(target))};
  }
  Status status = Status::Text;
  text* datum = NewText(server.size() + after.size(), status);
  RaiseFor(status);
  std::memcpy(VARDATA(datum), server.data(), server.size());
  std::memcpy(VARDATA(datum) + server.size(), after.data(), after.size());
  return PointerGetDatum(datum);
}

// The functions of two arguments: the second says how an ambiguous number
// is taken.
renumbering::ReadOptions ReadOptionsOf(FunctionCallInfo fcinfo) {
  if (PG_NARGS() < 2) return {};
  text* word = PG_GETARG_TEXT_PP(1);
  const std::optional<renumbering::ReadOptions> read =
      sql::AmbiguousRead({VARDATA_ANY(word), VARSIZE_ANY_EXHDR(word)});
  if (!read) {
    ereport(ERROR, (errcode(ERRCODE_INVALID_PARAMETER_VALUE),
                    errmsg("prevod: %.*s", static_cast<int>(sql::kAmbiguousWords.size()),
                           sql::kAmbiguousWords.data())));
  }
  return *read;
}

Datum ValueFunction(FunctionCallInfo fcinfo, Answer kind) {
  const renumbering::ReadOptions options = ReadOptionsOf(fcinfo);
  text* value = PG_GETARG_TEXT_PP(0);
  const char* bytes = VARDATA_ANY(value);
  const std::size_t size = VARSIZE_ANY_EXHDR(value);
  const ReaderText read = ForReader(bytes, size);
  Reply reply = AnswerValue(kind, read, options);
  // An interrupt that raises no error (one PostgreSQL only takes note of)
  // leaves the value to be read again.
  while (reply.status == Status::Stopped) {
    CHECK_FOR_INTERRUPTS();
    reply = AnswerValue(kind, read, options);
  }
  RaiseFor(reply.status);
  switch (reply.status) {
    case Status::Unchanged:
      return PG_GETARG_DATUM(0);  // the value exactly as given
    case Status::Null:
      PG_RETURN_NULL();
    default:
      if (reply.datum != nullptr) return PointerGetDatum(reply.datum);
      return PointerGetDatum(WriteRuns(reply, bytes, size));
  }
}

}  // namespace

extern "C" {

PGDLLEXPORT Datum prevod(PG_FUNCTION_ARGS) {
  return ValueFunction(fcinfo, Answer::Value);
}

PGDLLEXPORT Datum prevod_e164(PG_FUNCTION_ARGS) {
  return ValueFunction(fcinfo, Answer::E164);
}

PGDLLEXPORT Datum prevod_outcome(PG_FUNCTION_ARGS) {
  return ValueFunction(fcinfo, Answer::Outcome);
}

PGDLLEXPORT Datum prevod_reason(PG_FUNCTION_ARGS) {
  return ValueFunction(fcinfo, Answer::Reason);
}

// The composite type prevod_texts, its fields named as prevod --json names
// them.
PGDLLEXPORT Datum prevod_texts(PG_FUNCTION_ARGS) {
  TupleDesc descriptor;
  if (get_call_result_type(fcinfo, nullptr, &descriptor) != TYPEFUNC_COMPOSITE ||
      descriptor->natts != static_cast<int>(sql::kTextColumns.size())) {
    ereport(ERROR, (errcode(ERRCODE_DATATYPE_MISMATCH),
                    errmsg("prevod_texts must return the type prevod_texts")));
  }
  descriptor = BlessTupleDesc(descriptor);
  text* prefixArgument = PG_GETARG_TEXT_PP(0);
  text* localArgument = PG_GETARG_TEXT_PP(1);
  const ReaderText prefix =
      ForReader(VARDATA_ANY(prefixArgument), VARSIZE_ANY_EXHDR(prefixArgument));
  const ReaderText local = ForReader(VARDATA_ANY(localArgument), VARSIZE_ANY_EXHDR(localArgument));
  const Texts texts = AnswerTexts({prefix.Data, prefix.Size}, {local.Data, local.Size});
  RaiseFor(texts.status);
  std::array<Datum, sql::kTextColumns.size()> values{};
  std::array<bool, sql::kTextColumns.size()> nulls{};
  for (std::size_t i = 0; i < texts.texts.size(); ++i) {
    // The local number as typed, in its own bytes.
    const std::string_view after =
        i == kLocalNumberText && texts.localAfter
            ? std::string_view(VARDATA_ANY(localArgument), VARSIZE_ANY_EXHDR(localArgument))
            : std::string_view();
    values[i] = ServerText(texts.texts[i], "prevod_texts", after);
  }
  HeapTuple tuple = heap_form_tuple(descriptor, values.data(), nulls.data());
  PG_RETURN_DATUM(HeapTupleGetDatum(tuple));
}

// The renumbering table as rows; the view prevod_table selects them.
PGDLLEXPORT Datum prevod_table(PG_FUNCTION_ARGS) {
  InitMaterializedSRF(fcinfo, 0);
  auto* set = reinterpret_cast<ReturnSetInfo*>(fcinfo->resultinfo);
  if (set->setDesc->natts != static_cast<int>(sql::kTableColumns.size())) {
    ereport(ERROR, (errcode(ERRCODE_DATATYPE_MISMATCH),
                    errmsg("prevod_table must return the renumbering table's five columns")));
  }
  for (const renumbering::RenumberingRow& row : renumbering::RenumberingTable) {
    std::array<Datum, sql::kTableColumns.size()> values{};
    std::array<bool, sql::kTableColumns.size()> nulls{};
    const auto cells = sql::CellsOf(row);
    for (std::size_t i = 0; i < cells.size(); ++i) values[i] = ServerText(cells[i], "prevod_table");
    tuplestore_putvalues(set->setResult, set->setDesc, values.data(), nulls.data());
  }
  return static_cast<Datum>(0);
}

}  // extern "C"
