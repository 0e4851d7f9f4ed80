/*
 * Tests CDB's connection handling. The ConnectionTest cases run once per backend, SQLite and
 * PostgreSQL, on the fixture's connection db_. The plain TEST cases build their own CDB through
 * newDB. The return codes checked here are 0 for success, -1 for a driver failure, -2 when not
 * connected and -3 for a missing description or argument. Cancel classification is tested without
 * a server by setting DBMS and ErrorText directly.
 */
#include <algorithm>
#include <filesystem>
#include <thread>

#include <sql.h>
#include <sqlite3.h>

#include <gtest/gtest.h>

#include "DbTestSupport.h"
#include "kavra/DbmsCodes.h"
#include "kavra/DsnInfo.h"
#include "platform/Text.h"
#include "testsupport/TestEnv.h"

namespace kavra_test {
namespace {

class ConnectionTest : public DbTest {};

TEST_P(ConnectionTest, ConnectsByConnectionStringAndKnowsTheServer) {
  EXPECT_TRUE(db_->IsConnected());
  // The backend the fixture connected to decides which DBMS code is expected.
  EXPECT_EQ(db_->DBMS, IsSqlite() ? DBMS_SQLITE : DBMS_POSTGRESQL);
  EXPECT_EQ(db_->ServerProperty(), 0);
  EXPECT_EQ(db_->QuoteOpen, L'"');
  EXPECT_EQ(db_->QuoteClose, L'"');
  // The combined text must begin with DbmsName and a space; the version follows it and is checked
  // non-empty below.
  const std::wstring nameAndVersion = DSN_Info::DBMSNameAndVer(db_.get());
  EXPECT_TRUE(platform::StartsWith(nameAndVersion, db_->DbmsName + L" "))
      << testing::PrintToString(nameAndVersion);
  EXPECT_FALSE(db_->DbmsVersion.empty());
  // DbmsName must equal the driver's own SQL_DBMS_NAME answer.
  EXPECT_EQ(db_->GetInfoText(SQL_DBMS_NAME), db_->DbmsName);
}

TEST_P(ConnectionTest, ConnectsByDsn) {
  CONN_INFO info;
  info.Kind = CONN_DSN;
  info.Dsn = IsSqlite() ? testsupport::kSqliteDsn : testsupport::kPostgresDsn;
  // Only the PostgreSQL DSN is given a user; the SQLite DSN needs none.
  if (!IsSqlite()) info.User = testsupport::PostgresUser();
  std::unique_ptr<CDB> db(CDB::newDB(0));
  ASSERT_EQ(db->OpenConnection(&info), 0) << testing::PrintToString(db->ErrorText);
  // After opening, Info compares equal to the description that was passed in.
  EXPECT_EQ(db->Info, info);
  EXPECT_EQ(db->DBMS, IsSqlite() ? DBMS_SQLITE : DBMS_POSTGRESQL);
  ASSERT_EQ(db->Execute(L"SELECT 1"), 0) << testing::PrintToString(db->ErrorText);
  EXPECT_EQ(db->Fetch(), 0);
}

TEST_P(ConnectionTest, ConnectCopiesTheDescriptionAndMayReconnectItself) {
  std::unique_ptr<CDB> other(CDB::newDB(0));
  // Connect takes its description from another, already connected CDB.
  ASSERT_EQ(other->Connect(db_.get()), 0) << testing::PrintToString(other->ErrorText);
  EXPECT_EQ(other->Info, db_->Info);
  // Reconnecting from the object itself must work even though source and target are the same Info.
  ASSERT_EQ(other->Connect(other.get()), 0) << testing::PrintToString(other->ErrorText);
  EXPECT_TRUE(other->IsConnected());
  EXPECT_EQ(other->Execute(L"SELECT 1"), 0);

  EXPECT_EQ(other->CloseConnection(), 0);
  EXPECT_FALSE(other->IsConnected());
  // Closing resets DBMS to unknown, and the name-and-version text becomes empty.
  EXPECT_EQ(other->DBMS, DBMS_UNKNOWN);
  EXPECT_EQ(DSN_Info::DBMSNameAndVer(other.get()), L"");
  EXPECT_EQ(other->CloseConnection(), 0);  // twice is harmless
}

TEST_P(ConnectionTest, ConnectionsOnManyThreadsAtOnce) {
  // Each thread has its own connection; together they exercise the shared environment.
  constexpr int kThreads = 8;
  // Each thread writes only its own slot, so no lock is needed. An empty string means success, and
  // the main thread checks every slot after all threads have joined.
  std::vector<std::wstring> results(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([this, t, &results] {
      std::unique_ptr<CDB> db(CDB::newDB(0));
      CONN_INFO info = ConnStringInfo();
      if (db->OpenConnection(&info) != 0) {
        results[t] = L"connect: " + db->ErrorText;
        return;
      }
      for (int round = 0; round < 20; ++round) {
        std::wstring value;
        int size = 0;
        // The selected value is unique per thread and round; for example, thread 3 in round 7
        // selects 307. An answer that came from another connection would therefore show up as a
        // wrong value.
        if (db->Execute(L"SELECT " + platform::FromInt(t * 100 + round)) != 0 || db->Fetch() != 0 ||
            db->GetColumnText(1, &value, &size) != 0) {
          results[t] = L"query: " + db->ErrorText;
          return;
        }
        if (value != platform::FromInt(t * 100 + round)) {
          results[t] = L"wrong value " + value;
          return;
        }
      }
    });
  }
  for (std::thread& th : threads) th.join();
  for (const std::wstring& r : results) EXPECT_EQ(r, L"");
}

TEST(SqliteConnection, FileWithNonAsciiPath) {
  // The name holds non-ASCII letters and a character outside the BMP, which is stored as a
  // surrogate pair in UTF-16.
  const std::wstring file = testsupport::NewScratchPath(L"Dätä \U0001F600.sqlite");
  std::unique_ptr<CDB> db(CDB::newDB(0));
  CONN_INFO info;
  info.Kind = CONN_STRING;
  info.ConnString = testsupport::SqliteConnString(file);
  ASSERT_EQ(db->OpenConnection(&info), 0) << testing::PrintToString(db->ErrorText);
  ASSERT_EQ(db->Execute(L"CREATE TABLE t (a INTEGER)"), 0) << testing::PrintToString(db->ErrorText);
  // The path is checked through its UTF-8 form, so the file must exist under exactly the intended
  // name.
  EXPECT_TRUE(std::filesystem::exists(platform::ToUtf8(file)));
}

// Memory statistics would make every allocation of every SQLite connection take one
// process-wide mutex. The driver shares the process's SQLite, so its allocations must go
// uncounted too.
TEST(SqliteConnection, AllocationsTakeNoProcessWideStatisticsLock) {
  std::unique_ptr<CDB> db(CDB::newDB(0));
  CONN_INFO info;
  info.Kind = CONN_STRING;
  info.ConnString = testsupport::SqliteConnString(testsupport::NewScratchPath(L"stats.sqlite"));
  ASSERT_EQ(db->OpenConnection(&info), 0) << testing::PrintToString(db->ErrorText);
  ASSERT_EQ(db->Execute(L"CREATE TABLE t (a TEXT)"), 0) << testing::PrintToString(db->ErrorText);
  // hex() of a 1000-byte random blob gives 2000 characters, so SQLite certainly allocates memory.
  ASSERT_EQ(db->Execute(L"INSERT INTO t VALUES (hex(randomblob(1000)))"), 0);
  ASSERT_EQ(db->Execute(L"SELECT a FROM t"), 0);
  EXPECT_EQ(db->Fetch(), 0);
  // With memory statistics off, SQLite keeps both counters at zero despite the allocations above.
  EXPECT_EQ(0, sqlite3_memory_used());
  EXPECT_EQ(0, sqlite3_memory_highwater(0));
}

// Runs every ConnectionTest case once with SQLite and once with PostgreSQL, named by BackendName.
INSTANTIATE_TEST_SUITE_P(Both, ConnectionTest,
                         testing::Values(Backend::kSqlite, Backend::kPostgres), BackendName);

TEST(ConnectionFailure, UnknownDriverNamesTheDriver) {
  std::unique_ptr<CDB> db(CDB::newDB(0));
  ASSERT_NE(db, nullptr);
  CONN_INFO info;
  info.Kind = CONN_STRING;
  info.ConnString = L"Driver=No Such Driver;Database=x";
  // A driver that cannot be loaded gives -1, the same code as any other driver failure.
  EXPECT_EQ(db->OpenConnection(&info), -1);
  EXPECT_FALSE(db->IsConnected());
  // The driver manager's words, naming the driver it could not load.
  EXPECT_TRUE(platform::StartsWith(db->ErrorText, L"[01000]"))
      << testing::PrintToString(db->ErrorText);
  EXPECT_NE(db->ErrorText.find(L"No Such Driver"), std::wstring::npos);
}

TEST(ConnectionFailure, UnknownDsn) {
  std::unique_ptr<CDB> db(CDB::newDB(0));
  CONN_INFO info;
  info.Kind = CONN_DSN;
  info.Dsn = L"NoSuchDsn";
  EXPECT_EQ(db->OpenConnection(&info), -1);
  // IM002 is the ODBC state for a data source that was not found.
  EXPECT_TRUE(platform::StartsWith(db->ErrorText, L"[IM002]"))
      << testing::PrintToString(db->ErrorText);
}

TEST(ConnectionFailure, PostgresOnAClosedPortGivesTheDriversMessage) {
  // Port 1 on the loopback is never a PostgreSQL server: the connect is refused at once.
  std::unique_ptr<CDB> db(CDB::newDB(0));
  CONN_INFO info;
  info.Kind = CONN_STRING;
  info.ConnString = L"Driver=PostgreSQL Unicode;Server=127.0.0.1;Port=1;Database=postgres;Uid=x;";
  EXPECT_EQ(db->OpenConnection(&info), -1);
  EXPECT_FALSE(db->IsConnected());
  // The driver's own words, behind an SQLSTATE.
  EXPECT_TRUE(platform::StartsWith(db->ErrorText, L"[")) << testing::PrintToString(db->ErrorText);
  // The text is lowercased so that "Connect", "connection" and similar words all match.
  EXPECT_NE(platform::ToLower(db->ErrorText).find(L"connect"), std::wstring::npos)
      << testing::PrintToString(db->ErrorText);
}

TEST(ConnectionFailure, AConnectionTheServerEndedIsDead) {
  REQUIRE_POSTGRES();
  std::unique_ptr<CDB> db(CDB::newDB(0));
  CONN_INFO info;
  info.Kind = CONN_STRING;
  info.ConnString = testsupport::PostgresConnString();
  ASSERT_EQ(db->OpenConnection(&info), 0) << platform::ToUtf8(db->ErrorText);
  EXPECT_FALSE(db->ConnectionDead());
  // The first failure after the loss carries no connection state of its own with this driver.
  EXPECT_FALSE(CDB::isOK(db->Execute(L"select pg_terminate_backend(pg_backend_pid())")));
  EXPECT_TRUE(db->ConnectionDead()) << platform::ToUtf8(db->ErrorText);
}

TEST(ConnectionFailure, EmptyDescriptionAndUnconnectedUse) {
  std::unique_ptr<CDB> db(CDB::newDB(0));
  CONN_INFO empty;
  // Both an empty description and a null pointer give -3.
  EXPECT_EQ(db->OpenConnection(&empty), -3);
  EXPECT_EQ(db->OpenConnection(nullptr), -3);
  EXPECT_EQ(db->Execute(L"SELECT 1"), -2);
  EXPECT_EQ(db->ErrorText, L"Not connected");
  EXPECT_EQ(db->Fetch(), -2);
  int n = 0;
  EXPECT_EQ(db->ColumnCount(&n), -2);
  HSTMT_K st = nullptr;
  EXPECT_EQ(db->AllocStatement(&st), -2);
  EXPECT_EQ(db->BeginTransaction(), -2);
  // Only failure is required here, not a particular code.
  EXPECT_FALSE(CDB::isOK(db->EndTransaction(0)));
}

// The states each driver gives a statement that a cancel ended, and only those; a later message
// of the chain counts as well as the first.
TEST(ConnectionFailure, TheDriversCancelStatesAreKnown) {
  std::unique_ptr<CDB> db(CDB::newDB(0));
  const struct {
    int dbms;
    std::wstring text;
    bool cancelled;
  } cases[] = {
      {DBMS_POSTGRESQL, L"[57014] ERROR: canceling statement due to user request", true},
      {DBMS_MSSQL, L"[HY008] Operation canceled", true},
      {DBMS_MARIADB, L"[HY018] [ma-3.1.15][10.11.19-MariaDB]Query execution was interrupted", true},
      {DBMS_MYSQL, L"[HY000] first; [70100] Query execution was interrupted", true},
      {DBMS_POSTGRESQL, L"[HY018] Server declined cancel request", false},
      {DBMS_MARIADB, L"[42000] You have an error in your SQL syntax", false},
      {DBMS_SQLITE, L"[HY000] [SQLite]interrupted (9)", true},
      {DBMS_POSTGRESQL, L"[HY000] interrupted (9)", false},
  };
  // FailedByCancel reads only DBMS and ErrorText. The same state therefore counts only for its own
  // DBMS: HY018 counts for MariaDB but not PostgreSQL, and "interrupted (9)" counts for SQLite
  // only. In the MySQL case, the cancel state 70100 is found in the second message of the chain.
  for (const auto& c : cases) {
    db->DBMS = c.dbms;
    db->ErrorText = c.text;
    EXPECT_EQ(c.cancelled, db->FailedByCancel()) << platform::ToUtf8(c.text);
  }
}

TEST(ConnectionFailure, IsOkAcceptsOnlyZero) {
  EXPECT_TRUE(CDB::isOK(0));
  // 100, the no-more-data code, is not OK either.
  EXPECT_FALSE(CDB::isOK(100));
  EXPECT_FALSE(CDB::isOK(-1));
}

TEST(Drivers, ListContainsBothTestDrivers) {
  std::unique_ptr<CDB> db(CDB::newDB(0));
  std::vector<TabName> drivers;
  // ListDrivers fills one TabName per installed driver; the lookup matches on Name only.
  ASSERT_EQ(db->ListDrivers(&drivers), 0) << testing::PrintToString(db->ErrorText);
  auto has = [&](const std::wstring& name) {
    return std::any_of(drivers.begin(), drivers.end(),
                       [&](const TabName& d) { return d.Name == name; });
  };
  EXPECT_TRUE(has(testsupport::kSqliteDriver));
  EXPECT_TRUE(has(testsupport::kPostgresDriver));
}

TEST(NewDb, KeepsTheDataSourceType) {
  // newDB's argument is stored as Info.DsType, and the new CDB starts unconnected with
  // DBMS_UNKNOWN.
  std::unique_ptr<CDB> db(CDB::newDB(2));
  ASSERT_NE(db, nullptr);
  EXPECT_EQ(db->Info.DsType, 2);
  EXPECT_FALSE(db->IsConnected());
  EXPECT_EQ(db->DBMS, DBMS_UNKNOWN);
}

}  // namespace
}  // namespace kavra_test
