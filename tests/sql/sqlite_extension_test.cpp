// The SQLite extension loaded into a real SQLite through the C API, as an
// application loads it: every function over the table of cases in UTF-8 and
// UTF-16 databases, the types a value keeps, the two tables, and the uses
// that need deterministic, innocuous functions.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/sql/cases.h"

namespace {

using Row = std::vector<std::optional<std::string>>;

// Owns one in-memory SQLite database with the extension loaded into it. The constructor sets the
// encoding, then allows extensions, then loads the module, and that order matters. Query returns
// rows as UTF-8 text, Run executes scripts without results, and One reads a single value. Copying
// is disabled because two owners would close the same connection.
class Database {
 public:
  explicit Database(const char* encoding) {
    EXPECT_EQ(sqlite3_open(":memory:", &db_), SQLITE_OK);
    // Must come first: SQLite ignores a change of encoding once the database has been created.
    Run(std::string("PRAGMA encoding = '") + encoding + "'");
    // SQLite refuses to load extensions until a connection allows it.
    EXPECT_EQ(sqlite3_enable_load_extension(db_, 1), SQLITE_OK);
    char* error = nullptr;
    // The error text stays null on success, hence the check before it is printed. sqlite3_free
    // does nothing with null, so it is called either way.
    EXPECT_EQ(sqlite3_load_extension(db_, SQLITE_MODULE_PATH, nullptr, &error), SQLITE_OK)
        << (error ? error : "");
    sqlite3_free(error);
  }
  // SQLite will not close a connection that has unfinalized statements. Query finalizes its
  // statement before returning, which lets this succeed.
  ~Database() { sqlite3_close(db_); }
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  // The rows of a statement, its parameters bound as text (or NULL); the
  // error message instead where it fails.
  std::vector<Row> Query(const std::string& sql,
                         const std::vector<std::optional<std::string>>& parameters = {},
                         std::string* error = nullptr) {
    sqlite3_stmt* statement = nullptr;
    std::vector<Row> rows;
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
      Fail(error, sql);
      return rows;
    }
    for (std::size_t i = 0; i < parameters.size(); ++i) {
      // SQLite numbers parameters from 1, the vector from 0.
      const int index = static_cast<int>(i) + 1;
      if (parameters[i]) {
        // SQLITE_TRANSIENT makes SQLite copy the bytes, so the binding does not depend on the
        // caller's string. The text goes in as UTF-8 whatever the database encoding; SQLite
        // converts it where needed.
        sqlite3_bind_text64(statement, index, parameters[i]->data(), parameters[i]->size(),
                            SQLITE_TRANSIENT, SQLITE_UTF8);
      } else {
        sqlite3_bind_null(statement, index);
      }
    }
    int status;
    // Ends with SQLITE_DONE after the last row and with another status on failure. Rows read
    // before a failure stay in the result.
    while ((status = sqlite3_step(statement)) == SQLITE_ROW) {
      Row row;
      for (int column = 0; column < sqlite3_column_count(statement); ++column) {
        // Gives null for SQL NULL, which becomes an empty optional and so stays distinct from
        // empty text. The byte count must be asked for after this call, since this call may
        // convert the value to UTF-8 and change its length.
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
        if (text == nullptr) {
          row.emplace_back();
        } else {
          row.emplace_back(std::string(text, sqlite3_column_bytes(statement, column)));
        }
      }
      rows.push_back(row);
    }
    // sqlite3_errmsg speaks of the latest call on the connection, so the message is taken before
    // the statement is finalized.
    if (status != SQLITE_DONE) Fail(error, sql);
    sqlite3_finalize(statement);
    return rows;
  }
  // sqlite3_exec runs every statement in the text, while Query prepares only the first, so scripts
  // with several statements belong here.
  void Run(const std::string& sql) {
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK)
        << sql << ": " << (error ? error : "");
    sqlite3_free(error);
  }
  // An empty result can mean SQL NULL or a failure, but a failure is also recorded against the
  // test, so the two cannot be confused in the outcome.
  std::optional<std::string> One(const std::string& sql,
                                 const std::vector<std::optional<std::string>>& parameters = {}) {
    const std::vector<Row> rows = Query(sql, parameters);
    if (rows.size() != 1 || rows[0].size() != 1) {
      ADD_FAILURE() << sql << ": not one value";
      return std::nullopt;
    }
    return rows[0][0];
  }

 private:
  // Passing an error string means the caller expects the statement to fail and will check the
  // message; without one, the failure counts against the test. If the statement succeeds after
  // all, the string stays empty and the caller's search for the message fails.
  void Fail(std::string* error, const std::string& sql) {
    if (error != nullptr) {
      *error = sqlite3_errmsg(db_);
    } else {
      ADD_FAILURE() << sql << ": " << sqlite3_errmsg(db_);
    }
  }
  sqlite3* db_ = nullptr;
};

// The parameter is the encoding name. Each test opens its own database with it, so no table
// carries over from one test to another.
class SqliteExtension : public testing::TestWithParam<const char*> {};

TEST_P(SqliteExtension, AnswersTheTableOfCases) {
  Database db(GetParam());
  for (const sql_cases::Case& c : sql_cases::Cases()) {
    SCOPED_TRACE("value \"" + c.Value + "\"");
    // ?1 stands four times for one parameter, so a single bound value reaches all four functions.
    const std::vector<Row> rows = db.Query(
        "SELECT prevod(?1), prevod_e164(?1), prevod_outcome(?1), prevod_reason(?1)", {c.Value});
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0], (Row{c.Prevod, c.E164, c.Outcome, c.Reason}));
  }
}

// The second argument takes an ambiguous number as prevod's options do; a
// number that decides itself is the same under each.
TEST_P(SqliteExtension, TakesAmbiguousNumbersAsTheArgumentSays) {
  Database db(GetParam());
  const std::string notToday = "converted to its 2001 form, which is not a number of today's plan";
  const std::string ambiguous = "ambiguous: old number or mobile number of today";
  const struct {
    std::string Value, Word;
    Row Answers;
  } cases[] = {
      {"0944 123456", "report", {"0944 123456", std::nullopt, "ambiguous", ambiguous}},
      {"0944 123456", "old", {"053 123456", "+42153123456", "converted", notToday}},
      {"0944 123456", "mobile", {"0944 123456", "+421944123456", "mobile", std::nullopt}},
      {"+421 944 123456", "old", {"+421 53 123456", "+42153123456", "converted", notToday}},
      {"0917 123456", "old", {"0917 123456", "+421917123456", "mobile", std::nullopt}},
      {"091 5123456", "mobile", {"051 5123456", "+421515123456", "converted", std::nullopt}},
  };
  // 0944 123456 changes with the word: it is left alone, becomes 053 123456 or counts as mobile.
  // The last two cases ask for the reading that does not fit, 0917 as old and 091 as mobile, and
  // are still decided by the number.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Value + " as " + c.Word);
    EXPECT_EQ(db.Query("SELECT prevod(?1, ?2), prevod_e164(?1, ?2), prevod_outcome(?1, ?2), "
                       "prevod_reason(?1, ?2)",
                       {c.Value, c.Word}),
              std::vector<Row>{c.Answers});
  }
  // A NULL word gives NULL and does not fall back to a default reading, which would have returned
  // the number.
  EXPECT_EQ(db.One("SELECT prevod('0944 123456', NULL)"), std::nullopt);
  std::string error;
  db.Query("SELECT prevod('0944 123456', 'new')", {}, &error);
  EXPECT_NE(error.find("prevod: ambiguous must be 'old', 'mobile' or 'report'"), std::string::npos)
      << error;
}

TEST_P(SqliteExtension, NullAndValuesThatAreNotTextComeBackAsGiven) {
  Database db(GetParam());
  // Query reads each column as text, which would hide the type of a value, so typeof and hex are
  // asked for inside the SQL.
  EXPECT_EQ(db.Query("SELECT prevod(NULL), prevod_e164(NULL), prevod_outcome(NULL), "
                     "prevod_reason(NULL)"),
            (std::vector<Row>{{std::nullopt, std::nullopt, std::nullopt, std::nullopt}}));
  // Each value keeps its type and bytes.
  EXPECT_EQ(db.Query("SELECT typeof(prevod(x'30383134203230303031')), "
                     "hex(prevod(x'30383134203230303031')), prevod_reason(x'00'), "
                     "typeof(prevod(81420001)), prevod(81420001), prevod_outcome(814.2)"),
            (std::vector<Row>{{"blob", "30383134203230303031", "not text", "integer", "81420001",
                               "unreadable"}}));
  // Text not valid in the database's encoding is no number, and is kept.
  EXPECT_EQ(db.Query("SELECT prevod(v) = v, prevod_outcome(v) "
                     "FROM (SELECT CAST(x'3038313420ff3230303031' AS TEXT) AS v)"),
            (std::vector<Row>{{"1", "unreadable"}}));
  const std::string huge(16 << 20, ' ');
  // "0814 20001" has 10 characters and its new form "037 6320001" has 11, so the length is 2 *
  // 16777216 + 11 = 33554443. length counts characters of text, so the answer is the same in each
  // encoding.
  EXPECT_EQ(db.One("SELECT length(prevod(?1 || '0814 20001' || ?1))", {huge}),
            std::to_string(2 * huge.size() + 11));
}

TEST_P(SqliteExtension, GivesTheTextsAndTheTable) {
  Database db(GetParam());
  EXPECT_EQ(db.Query("SELECT OldUtoLine, NewUtoLine, NewPrefix, NewLocalNumber, InfoLine "
                     "FROM prevod_texts('0943', '20001')"),
            (std::vector<Row>{{"Staré UTO: 0943 - Moldava nad Bodvou ",
                               "Nové UTO: 055 - Moldava nad Bodvou", "055", "20001",
                               "Miestne volania: Moldava nad Bodvou, Košice"}}));
  EXPECT_EQ(
      db.Query("SELECT NewPrefix, NewLocalNumber FROM prevod_texts(?1, ?2)", {"0814", " 20 001"}),
      (std::vector<Row>{{"037", "63 20 001"}}));
  // A NULL prefix still yields one row, with five NULL columns. Row(5) builds five empty
  // optionals.
  EXPECT_EQ(db.Query("SELECT * FROM prevod_texts(NULL, '1')"), (std::vector<Row>{Row(5)}));
  // A table-valued call per row of another table.
  db.Run("CREATE TABLE t(p, l); INSERT INTO t VALUES ('087', '30001'), ('0999', '1')");
  // The arguments come from t, so the function is evaluated for each of its rows. The unknown 0999
  // keeps its row, with the local number unchanged and the explanation in InfoLine.
  EXPECT_EQ(
      db.Query("SELECT t.p, x.NewLocalNumber, x.InfoLine FROM t, prevod_texts(t.p, t.l) x "
               "ORDER BY t.p"),
      (std::vector<Row>{
          {"087", "7330001", "Miestne volania: Nitra, Zlaté Moravce"},
          {"0999", "1", "Takato predvolba v SR neexistuje, vložte prosim spravnu predvolbu"}}));
  std::string error;
  // Without arguments there is nothing to convert, so the statement must fail with the usage text
  // and not return an empty table.
  db.Query("SELECT * FROM prevod_texts", {}, &error);
  EXPECT_NE(error.find("prevod_texts(prefix, local)"), std::string::npos) << error;

  EXPECT_EQ(db.Query("SELECT count(*), count(DISTINCT OldPrefix), count(DISTINCT NewPrefix) "
                     "FROM prevod_table"),
            (std::vector<Row>{{"46", "46", "16"}}));
  EXPECT_EQ(db.Query("SELECT OldPrefix, OldUto, NewPrefix, NewUto, LocalCalls FROM prevod_table "
                     "WHERE OldPrefix = '0709'"),
            (std::vector<Row>{{"0709", "0709 - Dunajská streda", "031", "031 - Dunakská Streda",
                               "Dunajská Streda, Galanta, Šaľa, Šamorín"}}));
}

// Deterministic and innocuous: allowed in an index, a generated column and a
// CHECK constraint, also with the schema untrusted.
TEST_P(SqliteExtension, ServesInIndexesGeneratedColumnsAndChecks) {
  Database db(GetParam());
  db.Run("PRAGMA trusted_schema = OFF");
  // 'n/a' passes the CHECK because its outcome is 'unreadable', not 'unknown'. The stored column
  // is computed on insert, so the rows already hold their new numbers when they are first read.
  db.Run(
      "CREATE TABLE kontakty(telefon TEXT CHECK (prevod_outcome(telefon) <> 'unknown'), "
      "novy TEXT GENERATED ALWAYS AS (prevod(telefon)) STORED);"
      "CREATE INDEX kontakty_e164 ON kontakty(prevod_e164(telefon));"
      "INSERT INTO kontakty(telefon) VALUES ('0814/20001'), ('02 1234567'), ('n/a')");
  EXPECT_EQ(db.Query("SELECT telefon, novy FROM kontakty WHERE prevod_e164(telefon) = "
                     "'+421376320001'"),
            (std::vector<Row>{{"0814/20001", "037 6320001"}}));
  std::string error;
  // 0999 is in no plan, so its outcome is 'unknown' and the insert is refused. The later queries
  // show that no fourth row was added.
  db.Query("INSERT INTO kontakty(telefon) VALUES ('0999 1')", {}, &error);
  EXPECT_NE(error.find("CHECK constraint failed"), std::string::npos) << error;
  // Rewrites the column that the CHECK, the stored column and the index are computed from. 037
  // 6320001 and 02 1234567 then count as already new, which gives the 2 and 1 below.
  db.Run("UPDATE kontakty SET telefon = prevod(telefon)");
  EXPECT_EQ(db.Query("SELECT telefon FROM kontakty ORDER BY rowid"),
            (std::vector<Row>{{"037 6320001"}, {"02 1234567"}, {"n/a"}}));
  EXPECT_EQ(db.Query("SELECT prevod_outcome(telefon), count(*) FROM kontakty GROUP BY 1 "
                     "ORDER BY 1"),
            (std::vector<Row>{{"already-new", "2"}, {"unreadable", "1"}}));
}

// Runs each test three times. The two UTF-16 byte orders show a function that reads or returns
// text correctly in just one of them.
INSTANTIATE_TEST_SUITE_P(Encodings, SqliteExtension,
                         testing::Values("UTF-8", "UTF-16le", "UTF-16be"));

}  // namespace
