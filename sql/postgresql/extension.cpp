// The PostgreSQL binding: SQL-callable functions over sql::RewriteValue,
// ConvertNumber and the renumbering table (precislovanie--1.0.sql declares
// them). Values are read in UTF-8 and answered in the database's encoding,
// converted by PostgreSQL's own conversions.
//
// PostgreSQL reports errors with longjmp, which skips C++ destructors: C++
// objects live only inside Answer*() below, which never call into
// PostgreSQL except palloc_extended with MCXT_ALLOC_NO_OOM (which does not
// jump) and catch every exception; errors are raised after they return.
extern "C" {
#include <postgres.h>
// Included after postgres.h, as PostgreSQL requires.
#include <access/htup_details.h>
#include <fmgr.h>
#include <funcapi.h>
#include <mb/pg_wchar.h>
#include <utils/builtins.h>
#include <utils/tuplestore.h>
}

#include <array>
#include <cstddef>
#include <cstring>
#include <new>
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

enum class Answer { Value, E164, Outcome, Reason };

enum class Status { Text, Unchanged, Null, NoMemory, TooLong };

// An answer's text, palloc'd in the function's memory context (freed with the
// row), in UTF-8.
struct Reply {
  Status status = Status::Null;
  char* data = nullptr;
  std::size_t size = 0;
};

Reply Copied(std::string_view text) {
  // A text datum's header and the terminating NUL the conversion may want.
  if (text.size() > MaxAllocSize - VARHDRSZ - 1) return {.status = Status::TooLong};
  auto* data = static_cast<char*>(palloc_extended(text.size() + 1, MCXT_ALLOC_NO_OOM));
  if (data == nullptr) return {.status = Status::NoMemory};
  std::memcpy(data, text.data(), text.size());
  data[text.size()] = '\0';
  return {.status = Status::Text, .data = data, .size = text.size()};
}

Reply AnswerValue(Answer kind, std::string_view value) noexcept {
  try {
    const sql::ValueAnswer answer = sql::RewriteValue(value);
    switch (kind) {
      case Answer::Value:
        return answer.Changed ? Copied(answer.Rewritten) : Reply{.status = Status::Unchanged};
      case Answer::E164:
        return answer.E164.empty() ? Reply{} : Copied(answer.E164);
      case Answer::Outcome:
        return Copied(sql::OutcomeWord(answer));
      case Answer::Reason:
        return answer.Reason.empty() ? Reply{} : Copied(answer.Reason);
    }
    return {};
  } catch (const std::bad_alloc&) {
    return {.status = Status::NoMemory};
  }
}

using Texts = std::array<Reply, sql::kTextColumns.size()>;

Texts AnswerTexts(std::string_view prefix, std::string_view local) noexcept {
  Texts texts{};
  try {
    const renumbering::ConversionResult result = renumbering::ConvertNumber(prefix, local);
    const auto fields = sql::TextsOf(result);
    for (std::size_t i = 0; i < fields.size(); ++i) texts[i] = Copied(fields[i]);
  } catch (const std::bad_alloc&) {
    texts[0] = {.status = Status::NoMemory};
  }
  return texts;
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

// A SQL_ASCII database says nothing of its bytes: they are read and written
// as they are (the reader takes any bytes), never refused.
bool Converts() {
  return GetDatabaseEncoding() != PG_SQL_ASCII;
}

// A text argument in UTF-8: the datum's own bytes in a UTF-8 database.
std::string_view Utf8Argument(FunctionCallInfo fcinfo, int argument) {
  text* value = PG_GETARG_TEXT_PP(argument);
  const char* bytes = VARDATA_ANY(value);
  const int size = static_cast<int>(VARSIZE_ANY_EXHDR(value));
  const char* utf8 = Converts() ? pg_server_to_any(bytes, size, PG_UTF8) : bytes;
  return {utf8, utf8 == bytes ? static_cast<std::size_t>(size) : std::strlen(utf8)};
}

// UTF-8 in the database's encoding, as a text datum.
Datum ServerText(const Reply& reply) {
  const char* server =
      Converts() ? pg_any_to_server(reply.data, static_cast<int>(reply.size), PG_UTF8) : reply.data;
  const std::size_t size = server == reply.data ? reply.size : std::strlen(server);
  return PointerGetDatum(cstring_to_text_with_len(server, static_cast<int>(size)));
}

Datum ServerText(std::string_view utf8) {
  return ServerText(
      Reply{.status = Status::Text, .data = const_cast<char*>(utf8.data()), .size = utf8.size()});
}

Datum ValueFunction(FunctionCallInfo fcinfo, Answer kind) {
  const Reply reply = AnswerValue(kind, Utf8Argument(fcinfo, 0));
  RaiseFor(reply.status);
  switch (reply.status) {
    case Status::Unchanged:
      return PG_GETARG_DATUM(0);  // the value exactly as given
    case Status::Null:
      PG_RETURN_NULL();
    default:
      return ServerText(reply);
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
  const std::string_view prefix = Utf8Argument(fcinfo, 0);
  const std::string_view local = Utf8Argument(fcinfo, 1);
  const Texts texts = AnswerTexts(prefix, local);
  std::array<Datum, sql::kTextColumns.size()> values{};
  std::array<bool, sql::kTextColumns.size()> nulls{};
  for (std::size_t i = 0; i < texts.size(); ++i) {
    RaiseFor(texts[i].status);
    values[i] = ServerText(texts[i]);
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
    for (std::size_t i = 0; i < cells.size(); ++i) values[i] = ServerText(cells[i]);
    tuplestore_putvalues(set->setResult, set->setDesc, values.data(), nulls.data());
  }
  return static_cast<Datum>(0);
}

}  // extern "C"
