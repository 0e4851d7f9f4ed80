/*
 * Tests the plan capture against ScriptedDb, a CDB subclass that logs every statement and cursor
 * close it gets and replays scripted rows, and then against real SQLite and PostgreSQL
 * connections. Each test calls Prepare, reads with NextRow while it returns 1, and then calls
 * Finish. It checks both the rows and the exact order of statements sent. The Oracle path sends a
 * PLAN_TABLE delete, EXPLAIN PLAN FOR and a query. The MS SQL path sends SET SHOWPLAN_ALL ON and
 * the statement, and Finish closes the cursor and switches SHOWPLAN_ALL off.
 */
#include "brunox/engine/run/PlanShowPlugin.h"

#include <map>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "kavra/CDB.h"
#include "kavra/DbmsCodes.h"
#include "platform/Text.h"
#include "testsupport/TestEnv.h"

namespace {

// A server with a plan dialect, which cannot run here: it records what it is sent and answers
// from a script.
class ScriptedDb : public CDB {
 public:
  // Only the DBMS code is set, and the plugin's choice of dialect follows it: the same statement
  // gives different sequences for DBMS_ORACLE and DBMS_MSSQL.
  explicit ScriptedDb(int dbms) : CDB(0) { DBMS = dbms; }

  // A failing statement is still recorded, so the size of sent shows the step at which Prepare
  // stopped. A success restarts the rows from the first.
  int Execute(const std::wstring& sql, HSTMT_K) override {
    sent.push_back(sql);
    auto failure = failures.find(sql);
    if (failure != failures.end()) {
      ErrorText = L"[42000] scripted failure";
      return failure->second;
    }
    nextRow_ = 0;
    return kOk;
  }
  int Fetch(HSTMT_K) override {
    // Checked before the end of the rows: with fetchFailsAt 1 and two rows, the first fetch gives
    // row 0 and the second fails.
    if (nextRow_ == fetchFailsAt) return kOdbcError;
    if (nextRow_ >= rows.size()) return kNoData;
    current_ = rows[nextRow_++];
    return kOk;
  }
  int GetColumnText(int column, std::wstring* out, int*, HSTMT_K, int) override {
    // Columns are 1-based. Every request is logged, even one out of range, so a test can check
    // which columns a dialect reads and in what order.
    columnsRead.push_back(column);
    if (column < 1 || column > static_cast<int>(current_.size())) return kBadArgument;
    *out = current_[column - 1];
    return kOk;
  }
  int CloseCursor(HSTMT_K) override {
    // Logged into sent, so its place among the statements can be checked.
    sent.push_back(L"<close cursor>");
    return kOk;
  }

  std::vector<std::wstring> sent;
  std::vector<int> columnsRead;
  std::map<std::wstring, int> failures;  // statement -> result of its Execute
  std::vector<std::vector<std::wstring>> rows;
  // The cast gives the largest size_t, which no row index reaches, so fetches fail only when a
  // test sets this.
  size_t fetchFailsAt = static_cast<size_t>(-1);

 private:
  size_t nextRow_ = 0;
  std::vector<std::wstring> current_;
};

const std::wstring kStatement = L"select a from t where b = 1";
const std::wstring kPlanTableQuery =
    L"select OPERATION,OPTIONS,OBJECT_OWNER,OBJECT_NAME,OBJECT_TYPE from PLAN_TABLE";

std::vector<PlanRow> Capture(PlanShowPlugin& plugin) {
  std::vector<PlanRow> rows;
  PlanRow row;
  while (plugin.NextRow(&row) == 1) {
    rows.push_back(row);
    // Reset so that columns of an earlier row cannot carry into a row that fills fewer of them.
    row = PlanRow();
  }
  plugin.Finish();
  return rows;
}

PlanRow Row(std::vector<std::wstring> columns) {
  PlanRow row;
  // Only the leading columns are filled. Row({L"SELECT STATEMENT"}) equals a row whose other four
  // columns were read as empty text.
  for (size_t i = 0; i < columns.size(); ++i) row.Columns[i] = columns[i];
  return row;
}

TEST(PlanShowPlugin, PlanTableDialect) {
  ScriptedDb db(DBMS_ORACLE);
  db.rows = {{L"SELECT STATEMENT", L"", L"", L"", L""},
             {L"TABLE ACCESS", L"FULL", L"SCOTT", L"T", L"TABLE"}};
  PlanShowPlugin plugin;
  ASSERT_EQ(plugin.Prepare(&db, kStatement), PlanShowPlugin::kOk);
  EXPECT_EQ(Capture(plugin), (std::vector<PlanRow>{
                                 Row({L"SELECT STATEMENT"}),
                                 Row({L"TABLE ACCESS", L"FULL", L"SCOTT", L"T", L"TABLE"})}));
  EXPECT_EQ(db.sent, (std::vector<std::wstring>{L"delete from PLAN_TABLE",
                                                L"EXPLAIN PLAN FOR " + kStatement,
                                                kPlanTableQuery}))
      << "Finish sends nothing: the plan rows stay until the next capture";
  // Five columns are read for each of the two rows, including the empty ones.
  EXPECT_EQ(db.columnsRead, (std::vector<int>{1, 2, 3, 4, 5, 1, 2, 3, 4, 5}));
}

TEST(PlanShowPlugin, ShowplanAllDialect) {
  ScriptedDb db(DBMS_MSSQL);
  std::vector<std::wstring> result;
  for (int i = 1; i <= 13; ++i) result.push_back(platform::Format(L"c%d", i));
  db.rows = {result, result};
  db.rows[1][0] = L"second";
  PlanShowPlugin plugin;
  ASSERT_EQ(plugin.Prepare(&db, kStatement), PlanShowPlugin::kOk);
  // Of the thirteen SHOWPLAN_ALL columns, eight are kept, in this order: 1, 5, 6, 9, 10, 11, 12
  // and 13.
  const PlanRow expected = Row({L"c1", L"c5", L"c6", L"c9", L"c10", L"c11", L"c12", L"c13"});
  PlanRow second = expected;
  second.Columns[0] = L"second";
  EXPECT_EQ(Capture(plugin), (std::vector<PlanRow>{expected, second}));
  EXPECT_EQ(db.sent, (std::vector<std::wstring>{L"SET SHOWPLAN_ALL ON", kStatement,
                                                L"<close cursor>", L"SET SHOWPLAN_ALL OFF"}));
}

TEST(PlanShowPlugin, PrepareFailuresStopAtTheFailingStep) {
  struct Case {
    int dbms;
    std::wstring failing;
    int result;
    size_t statementsSent;
  };
  // The failing step is the last statement sent. For example, a failing plan-table query on Oracle
  // leaves three statements sent.
  const Case cases[] = {
      {DBMS_ORACLE, L"delete from PLAN_TABLE", PlanShowPlugin::kSetupFailed, 1},
      {DBMS_ORACLE, L"EXPLAIN PLAN FOR " + kStatement, PlanShowPlugin::kStatementFailed, 2},
      {DBMS_ORACLE, kPlanTableQuery, PlanShowPlugin::kPlanQueryFailed, 3},
      {DBMS_MSSQL, L"SET SHOWPLAN_ALL ON", PlanShowPlugin::kSetupFailed, 1},
      {DBMS_MSSQL, kStatement, PlanShowPlugin::kStatementFailed, 2},
  };
  for (const Case& c : cases) {
    ScriptedDb db(c.dbms);
    db.failures[c.failing] = CDB::kOdbcError;
    PlanShowPlugin plugin;
    EXPECT_EQ(plugin.Prepare(&db, kStatement), c.result) << platform::ToUtf8(c.failing);
    EXPECT_EQ(db.sent.size(), c.statementsSent) << platform::ToUtf8(c.failing);
  }

  // SHOWPLAN_ALL stays on after a rejected statement until Finish switches it off.
  ScriptedDb db(DBMS_MSSQL);
  db.failures[kStatement] = CDB::kOdbcError;
  PlanShowPlugin plugin;
  EXPECT_EQ(plugin.Prepare(&db, kStatement), PlanShowPlugin::kStatementFailed);
  plugin.Finish();
  EXPECT_EQ(db.sent.back(), L"SET SHOWPLAN_ALL OFF");
}

TEST(PlanShowPlugin, EmptyPlanAndFailingFetchEndTheRows) {
  ScriptedDb empty(DBMS_ORACLE);
  PlanShowPlugin plugin;
  ASSERT_EQ(plugin.Prepare(&empty, kStatement), PlanShowPlugin::kOk);
  PlanRow row;
  EXPECT_EQ(plugin.NextRow(&row), 0);
  EXPECT_EQ(row, PlanRow());

  ScriptedDb failing(DBMS_MSSQL);
  failing.rows = {std::vector<std::wstring>(13, L"x"), std::vector<std::wstring>(13, L"y")};
  failing.fetchFailsAt = 1;
  // The same plugin is prepared a second time. With fetchFailsAt 1 only the first of the two rows
  // is returned, and the failed fetch ends the rows without an error.
  ASSERT_EQ(plugin.Prepare(&failing, kStatement), PlanShowPlugin::kOk);
  EXPECT_EQ(Capture(plugin).size(), 1u);
}

TEST(PlanShowPlugin, OtherScriptedServersAreUnsupported) {
  for (int dbms : {DBMS_UNKNOWN, DBMS_ACCESS, DBMS_SQLITE, DBMS_POSTGRESQL, DBMS_OTHER}) {
    ScriptedDb db(dbms);
    db.rows = {{L"would be", L"a row"}};
    PlanShowPlugin plugin;
    // Nothing reaches the server, even when NextRow and Finish are called after the refusal. A
    // null connection is refused the same way.
    EXPECT_EQ(plugin.Prepare(&db, kStatement), PlanShowPlugin::kUnsupported) << dbms;
    PlanRow row;
    plugin.NextRow(&row);
    plugin.Finish();
    EXPECT_TRUE(db.sent.empty()) << dbms;
    EXPECT_TRUE(db.columnsRead.empty()) << dbms;
  }
  PlanShowPlugin plugin;
  EXPECT_EQ(plugin.Prepare(nullptr, kStatement), PlanShowPlugin::kUnsupported);
  PlanRow row;
  EXPECT_EQ(plugin.NextRow(&row), 0);
  plugin.Finish();
}

// What a capture that gave no plan says, for the report and the plan page.
TEST(PlanShowPlugin, FailureTextsNameTheServerOrTheFailingStep) {
  // For a refused server the text names DbmsName. For a rejected statement it carries the driver's
  // ErrorText. For kOk it is empty.
  ScriptedDb mariadb(DBMS_MARIADB);
  mariadb.DbmsName = L"MariaDB";
  mariadb.DbmsVersion = L"10.11.000019";
  PlanShowPlugin plugin;
  const int result = plugin.Prepare(&mariadb, kStatement);
  EXPECT_EQ(L"Execution plans are not captured for this server (MariaDB): plans are "
            L"captured on MS SQL Server and Oracle only.",
            PlanShowPlugin::FailureText(result, &mariadb));
  EXPECT_FALSE(PlanShowPlugin::Captures(DBMS_MARIADB));
  EXPECT_FALSE(PlanShowPlugin::Captures(DBMS_MYSQL));
  EXPECT_TRUE(PlanShowPlugin::Captures(DBMS_MSSQL));
  EXPECT_NE(std::wstring::npos,
            PlanShowPlugin::FailureText(PlanShowPlugin::kUnsupported, nullptr)
                .find(L"not captured for this server"));

  ScriptedDb rejecting(DBMS_MSSQL);
  rejecting.failures[kStatement] = CDB::kOdbcError;
  const int rejected = plugin.Prepare(&rejecting, kStatement);
  plugin.Finish();
  const std::wstring text = PlanShowPlugin::FailureText(rejected, &rejecting);
  EXPECT_NE(std::wstring::npos, text.find(L"did not explain the statement"))
      << platform::ToUtf8(text);
  EXPECT_NE(std::wstring::npos, text.find(L"[42000] scripted failure")) << platform::ToUtf8(text);
  EXPECT_EQ(L"", PlanShowPlugin::FailureText(PlanShowPlugin::kOk, &rejecting));
}

// On a real server without a plan dialect the capture sends nothing: a cursor opened before it
// still gives its row, and the statement was not run.
void ExpectNothingSent(CDB* db) {
  // A cursor is left open before Prepare. If anything had been sent on the connection, that
  // pending row would be lost, and the CREATE would have made plan_probe, which the last select
  // expects not to exist.
  ASSERT_EQ(db->Execute(L"select 41 + 1"), 0) << platform::ToUtf8(db->ErrorText);
  PlanShowPlugin plugin;
  EXPECT_EQ(plugin.Prepare(db, L"create temporary table plan_probe (a int)"),
            PlanShowPlugin::kUnsupported);
  plugin.Finish();
  ASSERT_EQ(db->Fetch(), 0) << platform::ToUtf8(db->ErrorText);
  std::wstring value;
  db->GetColumnText(1, &value, nullptr);
  EXPECT_EQ(value, L"42");
  db->CloseCursor();
  EXPECT_NE(db->Execute(L"select a from plan_probe"), 0);
}

std::unique_ptr<CDB> Connect(const std::wstring& connString) {
  CONN_INFO info;
  info.Kind = CONN_STRING;
  info.ConnString = connString;
  std::unique_ptr<CDB> db(CDB::newDB(0));
  // A nonzero result is a failed open. It is reported and the connection is dropped, so each
  // caller's ASSERT_NE stops its test.
  if (db && db->OpenConnection(&info) != 0) {
    ADD_FAILURE() << platform::ToUtf8(db->ErrorText);
    return nullptr;
  }
  return db;
}

TEST(PlanShowPlugin, SqliteHasNoPlanDialect) {
  // SQLite uses a new scratch file, so the check runs without a server.
  std::unique_ptr<CDB> db =
      Connect(testsupport::SqliteConnString(testsupport::NewScratchPath(L"plan.db")));
  ASSERT_NE(db, nullptr);
  EXPECT_EQ(db->DBMS, DBMS_SQLITE);
  ExpectNothingSent(db.get());
}

TEST(PlanShowPlugin, PostgresHasNoPlanDialect) {
  REQUIRE_POSTGRES();
  std::unique_ptr<CDB> db = Connect(testsupport::PostgresConnString());
  ASSERT_NE(db, nullptr);
  EXPECT_EQ(db->DBMS, DBMS_POSTGRESQL);
  ExpectNothingSent(db.get());
}

}  // namespace
