// The SQLite binding: scalar functions over sql::RewriteValue and two
// eponymous read-only virtual tables, prevod_texts(prefix, local) and
// prevod_table. Loaded with .load or load_extension(); SQLite calls the entry
// point its file name derives (mod_precislovanie: sqlite3_modprecislovanie_init).
#include <sqlite3ext.h>

#include <array>
#include <cstddef>
#include <cstring>
#include <new>
#include <optional>
#include <string>
#include <string_view>

#include "renumbering/renumbering.h"
#include "sql/texts.h"
#include "sql/value.h"

SQLITE_EXTENSION_INIT1

namespace {

// Pure functions of their argument: usable in indexes, generated columns and
// CHECK constraints, and from schemas a user did not write.
constexpr int kPure = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;

std::string_view TextOf(sqlite3_value* value) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(value));
  if (text == nullptr) return {};
  return {text, static_cast<std::size_t>(sqlite3_value_bytes(value))};
}

void ResultText(sqlite3_context* context, std::string_view text) {
  sqlite3_result_text64(context, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
}

// A text of static storage (an outcome's word, a reason), which SQLite
// need not copy.
void ResultStaticText(sqlite3_context* context, std::string_view text) {
  sqlite3_result_text64(context, text.data(), text.size(), SQLITE_STATIC, SQLITE_UTF8);
}

// prevod()'s answer written once, into memory SQLite takes over.
void ResultRuns(sqlite3_context* context, std::string_view value, const sql::ValueAnswer& answer) {
  auto* out = static_cast<char*>(sqlite3_malloc64(answer.Size + 1));
  if (out == nullptr) {
    sqlite3_result_error_nomem(context);
    return;
  }
  char* at = out;
  for (const sql::Run& run : answer.Runs) {
    const char* from = run.OfValue ? value.data() : answer.Inserted.data();
    std::memcpy(at, from + run.Begin, run.Size);
    at += run.Size;
  }
  sqlite3_result_text64(context, out, answer.Size, sqlite3_free, SQLITE_UTF8);
}

// Text and integers are read as their text; BLOB and REAL hold no written
// number.
sql::ValueAnswer AnswerFor(sqlite3_value* value, std::string_view& text,
                           const renumbering::ReadOptions& read, sql::Wanted wanted) {
  const int type = sqlite3_value_type(value);
  if (type != SQLITE_TEXT && type != SQLITE_INTEGER) return sql::NotTextAnswer();
  text = TextOf(value);
  return sql::RewriteValue(text, {.Read = read}, wanted);
}

enum class Answer { Value, E164, Outcome, Reason };

// Of two arguments, the second says how an ambiguous number is taken; NULL
// in either gives NULL, as PostgreSQL's strict functions give.
template <Answer kAnswer>
void ValueFunction(sqlite3_context* context, int argc, sqlite3_value** argv) {
  for (int i = 0; i < argc; ++i) {
    if (sqlite3_value_type(argv[i]) == SQLITE_NULL) {
      sqlite3_result_null(context);
      return;
    }
  }
  try {
    renumbering::ReadOptions read;
    if (argc == 2) {
      const std::optional<renumbering::ReadOptions> chosen = sql::AmbiguousRead(TextOf(argv[1]));
      if (!chosen) {
        const std::string message = "prevod: " + std::string(sql::kAmbiguousWords);
        sqlite3_result_error(context, message.c_str(), -1);
        return;
      }
      read = *chosen;
    }
    std::string_view text;
    const sql::ValueAnswer answer = AnswerFor(
        argv[0], text, read, kAnswer == Answer::Value ? sql::Wanted::Value : sql::Wanted::All);
    if constexpr (kAnswer == Answer::Value) {
      // Unchanged values come back as the very value, type and bytes.
      if (answer.Changed) {
        ResultRuns(context, text, answer);
      } else {
        sqlite3_result_value(context, argv[0]);
      }
    } else if constexpr (kAnswer == Answer::E164) {
      if (answer.E164.empty()) {
        sqlite3_result_null(context);
      } else {
        ResultText(context, answer.E164);
      }
    } else if constexpr (kAnswer == Answer::Outcome) {
      ResultStaticText(context, sql::OutcomeWord(answer));
    } else {
      if (answer.Reason.empty()) {
        sqlite3_result_null(context);
      } else {
        ResultStaticText(context, answer.Reason);
      }
    }
  } catch (const std::bad_alloc&) {
    sqlite3_result_error_nomem(context);
  }
}

// A read-only eponymous table of text columns. Rows is a class with
// kColumns (the visible columns), kArguments (hidden columns that take the
// arguments of a table-valued call, all required), Filter(arguments) that
// prepares the rows, Count() and Cell(row, column) (nullopt for NULL).
template <typename Rows>
struct Table {
  struct Vtab : sqlite3_vtab {};
  struct Cursor : sqlite3_vtab_cursor {
    Rows rows;
    std::size_t row = 0;
  };

  static std::string Schema() {
    std::string schema = "CREATE TABLE x(";
    const char* separator = "";
    for (const std::string_view column : Rows::kColumns) {
      schema.append(separator).append(column).append(" TEXT");
      separator = ", ";
    }
    for (const std::string_view argument : Rows::kArguments) {
      schema.append(separator).append(argument).append(" HIDDEN");
    }
    return schema + ")";
  }

  static int Connect(sqlite3* db, void*, int, const char* const*, sqlite3_vtab** vtab,
                     char** error) {
    try {
      const int status = sqlite3_declare_vtab(db, Schema().c_str());
      if (status != SQLITE_OK) return status;
      sqlite3_vtab_config(db, SQLITE_VTAB_INNOCUOUS);
      auto* table = new Vtab{};
      *vtab = table;
      return SQLITE_OK;
    } catch (const std::bad_alloc&) {
      *error = sqlite3_mprintf("out of memory");
      return SQLITE_NOMEM;
    }
  }
  static int Disconnect(sqlite3_vtab* vtab) {
    delete static_cast<Vtab*>(vtab);
    return SQLITE_OK;
  }

  // The arguments are equality constraints on the hidden columns; idxNum has
  // one bit for each argument given, passed in column order.
  static int BestIndex(sqlite3_vtab*, sqlite3_index_info* info) {
    constexpr int kFirstArgument = static_cast<int>(Rows::kColumns.size());
    std::array<int, Rows::kArguments.size()> constraintOf{};
    constraintOf.fill(-1);
    for (int i = 0; i < info->nConstraint; ++i) {
      const auto& constraint = info->aConstraint[i];
      const int argument = constraint.iColumn - kFirstArgument;
      if (argument < 0 || constraint.op != SQLITE_INDEX_CONSTRAINT_EQ) continue;
      // An argument SQLite cannot give yet asks for another plan.
      if (!constraint.usable) return SQLITE_CONSTRAINT;
      constraintOf[static_cast<std::size_t>(argument)] = i;
    }
    int given = 0;
    int next = 1;
    for (std::size_t argument = 0; argument < constraintOf.size(); ++argument) {
      const int i = constraintOf[argument];
      if (i < 0) continue;
      given |= 1 << argument;
      info->aConstraintUsage[i].argvIndex = next++;
      info->aConstraintUsage[i].omit = 1;
    }
    info->idxNum = given;
    info->estimatedCost = 10;
    info->estimatedRows = static_cast<sqlite3_int64>(Rows::kEstimatedRows);
    return SQLITE_OK;
  }

  static int Open(sqlite3_vtab*, sqlite3_vtab_cursor** cursor) {
    try {
      *cursor = new Cursor{};
      return SQLITE_OK;
    } catch (const std::bad_alloc&) {
      return SQLITE_NOMEM;
    }
  }
  static int Close(sqlite3_vtab_cursor* cursor) {
    delete static_cast<Cursor*>(cursor);
    return SQLITE_OK;
  }

  static int Filter(sqlite3_vtab_cursor* base, int idxNum, const char*, int argc,
                    sqlite3_value** argv) {
    auto* cursor = static_cast<Cursor*>(base);
    cursor->row = 0;
    if (idxNum != (1 << Rows::kArguments.size()) - 1 ||
        argc != static_cast<int>(Rows::kArguments.size())) {
      sqlite3_free(base->pVtab->zErrMsg);
      base->pVtab->zErrMsg = sqlite3_mprintf("%s", Rows::kUsage);
      return SQLITE_ERROR;
    }
    try {
      cursor->rows.Filter(argv);
      return SQLITE_OK;
    } catch (const std::bad_alloc&) {
      return SQLITE_NOMEM;
    }
  }
  static int Next(sqlite3_vtab_cursor* base) {
    ++static_cast<Cursor*>(base)->row;
    return SQLITE_OK;
  }
  static int Eof(sqlite3_vtab_cursor* base) {
    const auto* cursor = static_cast<Cursor*>(base);
    return cursor->row >= cursor->rows.Count();
  }
  static int Column(sqlite3_vtab_cursor* base, sqlite3_context* context, int column) {
    const auto* cursor = static_cast<Cursor*>(base);
    if (column < 0 || column >= static_cast<int>(Rows::kColumns.size())) {
      sqlite3_result_null(context);  // a hidden argument column
      return SQLITE_OK;
    }
    const std::optional<std::string_view> cell =
        cursor->rows.Cell(cursor->row, static_cast<std::size_t>(column));
    if (cell) {
      ResultText(context, *cell);
    } else {
      sqlite3_result_null(context);
    }
    return SQLITE_OK;
  }
  static int Rowid(sqlite3_vtab_cursor* base, sqlite3_int64* rowid) {
    *rowid = static_cast<sqlite3_int64>(static_cast<Cursor*>(base)->row) + 1;
    return SQLITE_OK;
  }

  static constexpr sqlite3_module kModule = {
      .iVersion = 0,
      .xCreate = nullptr,  // eponymous only: no CREATE VIRTUAL TABLE
      .xConnect = Connect,
      .xBestIndex = BestIndex,
      .xDisconnect = Disconnect,
      .xDestroy = Disconnect,
      .xOpen = Open,
      .xClose = Close,
      .xFilter = Filter,
      .xNext = Next,
      .xEof = Eof,
      .xColumn = Column,
      .xRowid = Rowid,
      .xUpdate = nullptr,
      .xBegin = nullptr,
      .xSync = nullptr,
      .xCommit = nullptr,
      .xRollback = nullptr,
      .xFindFunction = nullptr,
      .xRename = nullptr,
      .xSavepoint = nullptr,
      .xRelease = nullptr,
      .xRollbackTo = nullptr,
      .xShadowName = nullptr,
  };
};

// SELECT * FROM prevod_texts('0814', '20001'): one row of the five texts, all
// NULL where an argument is NULL (as PostgreSQL's strict function gives).
struct TextsRows {
  static constexpr auto& kColumns = sql::kTextColumns;
  static constexpr std::array<std::string_view, 2> kArguments = {"prefix", "local"};
  static constexpr std::size_t kEstimatedRows = 1;
  static constexpr const char* kUsage =
      "prevod_texts(prefix, local) takes a prefix and a local number";

  bool given = false;
  renumbering::ConversionResult result;

  void Filter(sqlite3_value** argv) {
    given =
        sqlite3_value_type(argv[0]) != SQLITE_NULL && sqlite3_value_type(argv[1]) != SQLITE_NULL;
    if (given) result = renumbering::ConvertNumber(TextOf(argv[0]), TextOf(argv[1]));
  }
  std::size_t Count() const { return 1; }
  std::optional<std::string_view> Cell(std::size_t, std::size_t column) const {
    if (!given) return std::nullopt;
    return sql::TextsOf(result)[column];
  }
};

// SELECT * FROM prevod_table: the renumbering table, row by row.
struct TableRows {
  static constexpr auto& kColumns = sql::kTableColumns;
  static constexpr std::array<std::string_view, 0> kArguments = {};
  static constexpr std::size_t kEstimatedRows = renumbering::RenumberingTable.size();
  static constexpr const char* kUsage = "prevod_table takes no arguments";

  void Filter(sqlite3_value**) {}
  std::size_t Count() const { return renumbering::RenumberingTable.size(); }
  std::optional<std::string_view> Cell(std::size_t row, std::size_t column) const {
    return sql::CellsOf(renumbering::RenumberingTable[row])[column];
  }
};

struct ScalarFunction {
  const char* name;
  void (*function)(sqlite3_context*, int, sqlite3_value**);
};
constexpr std::array<ScalarFunction, 4> kFunctions = {{
    {"prevod", ValueFunction<Answer::Value>},
    {"prevod_e164", ValueFunction<Answer::E164>},
    {"prevod_outcome", ValueFunction<Answer::Outcome>},
    {"prevod_reason", ValueFunction<Answer::Reason>},
}};

}  // namespace

// The entry point SQLite looks up by name in the loaded file.
extern "C" __attribute__((visibility("default"))) int sqlite3_modprecislovanie_init(
    sqlite3* db, char** error, const sqlite3_api_routines* api);

extern "C" __attribute__((visibility("default"))) int sqlite3_modprecislovanie_init(
    sqlite3* db, char** error, const sqlite3_api_routines* api) {
  SQLITE_EXTENSION_INIT2(api);
  for (const ScalarFunction& function : kFunctions) {
    for (const int arguments : {1, 2}) {
      const int status = sqlite3_create_function_v2(db, function.name, arguments, kPure, nullptr,
                                                    function.function, nullptr, nullptr, nullptr);
      if (status != SQLITE_OK) return status;
    }
  }
  for (const auto& [name, module] : {std::pair{"prevod_texts", &Table<TextsRows>::kModule},
                                     std::pair{"prevod_table", &Table<TableRows>::kModule}}) {
    const int status = sqlite3_create_module_v2(db, name, module, nullptr, nullptr);
    if (status != SQLITE_OK) {
      *error = sqlite3_mprintf("precislovanie: cannot register %s", name);
      return status;
    }
  }
  return SQLITE_OK;
}
