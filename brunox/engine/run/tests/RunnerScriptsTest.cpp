// Prologue and epilogue scripts, own connections, failing connects, failing statements and
// transactions.
#include <unistd.h>

#include <chrono>
#include <thread>

#include "RunnerTestSupport.h"
#include "mervis/Log.h"
#include "platform/Text.h"
#include "testsupport/TestEnv.h"

namespace runnertest {
namespace {

// Each script or load statement inserts a note into ev; the autoincrement id keeps the notes in
// the order they were written.
class Scripts : public RunnerTest {
 protected:
  void SetUp() override {
    RunnerTest::SetUp();
    Exec(L"create table ev(id integer primary key autoincrement, what varchar(20))");
  }
  std::vector<std::wstring> Notes() { return Rows(L"select what from ev order by id"); }
};

TEST_F(Scripts, AFailingScriptStatementIsReportedAndEndsTheScriptUnlessToldToGoOn) {
  // answer is what the script-error callback returns: 1 goes on with the script, 0 ends it.
  for (int answer : {0, 1}) {
    SCOPED_TRACE(answer);
    Exec(L"delete from ev");
    // Clearing the tasks keeps the second pass from also running the first pass's task.
    project_.Tasks.clear();
    Task& task = AddTask(L"scripts", L"select 1", 1, 1);
    // With the parser each script is split into separate statements, so a failure can land between
    // two inserts.
    task.UseParser = 1;
    task.SQLBefore =
        L"insert into ev(what) values ('p1');\ninsert into nosuch values (1);\n"
        L"insert into ev(what) values ('p3')";
    // The epilogue's failing statement comes first, so with answer 0 the note e2 is never written.
    task.SQLAfter = L"insert into nosuch2 values (2); insert into ev(what) values ('e2')";
    recorder_.react = [answer](const RunEventRecord& e) {
      return e.code == kRunScriptError ? answer : 0;
    };
    // The recorder keeps events from the first pass, so only events after this count belong to
    // this pass.
    const int before = recorder_.Count(kRunScriptError);
    RunProject();
    const auto errors = recorder_.Events(kRunScriptError);
    // One error from the prologue and one from the epilogue; s holds the failing statement and p
    // the database's message.
    ASSERT_EQ(before + 2, static_cast<int>(errors.size()));
    EXPECT_EQ(L"insert into nosuch values (1)", errors[before].s);
    EXPECT_NE(std::wstring::npos, errors[before].p.find(L"nosuch")) << platform::ToUtf8(errors[before].p);
    EXPECT_EQ(L"insert into nosuch2 values (2)", errors[before + 1].s);
    // The load, select 1, writes no note, so the notes show only which script statements ran.
    if (answer == 1)
      EXPECT_EQ((std::vector<std::wstring>{L"p1", L"p3", L"e2"}), Notes());
    else
      EXPECT_EQ((std::vector<std::wstring>{L"p1"}), Notes());
  }
}

// A prologue that fails leaves the data of the load unprepared: the run names the statement and
// the server's message and runs no load on that data; the epilogues still run, as after a stop.
TEST_F(Scripts, AFailingPrologueFailsTheRunAndNoLoadRuns) {
  // Two threads of three rounds would write six 'load' notes; the check below finds none.
  Task& task = AddTask(L"prepared", L"insert into ev(what) values ('load')", 2, 3);
  task.UseParser = 1;
  task.SQLBefore =
      L"insert into ev(what) values ('p1');\nselect * from nosuch;\ninsert into ev(what) values "
      L"('p3')";
  task.SQLAfter = L"insert into ev(what) values ('after')";
  // A second, sound task shows that the failed prologue keeps every task's load from running, not
  // just its own.
  AddTask(L"other", L"insert into ev(what) values ('other load')", 1, 1);
  RunProject();
  // p3 after the failing statement never runs, while the epilogue's 'after' still does.
  EXPECT_EQ((std::vector<std::wstring>{L"p1", L"after"}), Notes());
  EXPECT_EQ(0, runner_->ThreadsOfLastRun);
  ASSERT_EQ(1u, runner_->RunErrors().size());
  const std::wstring& error = runner_->RunErrors()[0];
  EXPECT_TRUE(platform::StartsWith(
      error, L"The prologue of task 'prepared' failed at the statement 'select * from nosuch': "))
      << platform::ToUtf8(error);
  // The database's own text is kept in the message after the statement.
  EXPECT_NE(std::wstring::npos, error.find(L"no such table")) << platform::ToUtf8(error);
}

// The window's dialog for a failing script statement waits for the user: that time is neither
// the task's setup time nor the load's.
TEST_F(Scripts, TheTimeAScriptErrorDialogWaitsIsNoSetupOrLoadTime) {
  Task& task = AddTask(L"asks", L"insert into ev(what) values ('load')", 1, 2);
  task.UseParser = 1;
  task.SQLBefore = L"select * from nosuch;\ninsert into ev(what) values ('p2')";
  recorder_.react = [](const RunEventRecord& e) {
    if (e.code != kRunScriptError) return 0;
    // 1200 ms is well above the 0.8 s bounds below, so counting the wait as setup or load time
    // would fail them.
    std::this_thread::sleep_for(std::chrono::milliseconds(1200));
    return 1;  // go on with the script
  };
  RunProject();
  // Going on after the failure runs p2, then the task's two rounds.
  EXPECT_EQ((std::vector<std::wstring>{L"p2", L"load", L"load"}), Notes());
  EXPECT_LT(project_.Tasks[0].SetupTime, 0.8);
  EXPECT_LT(runner_->LoadSeconds(), 0.8);
}

TEST_F(Scripts, AFailingEpilogueFailsTheRun) {
  Task& task = AddTask(L"cleaned", L"insert into ev(what) values ('load')", 1, 2);
  task.SQLAfter = L"drop table nosuch";
  RunProject();
  // The failing epilogue comes after the load, so both executions still count.
  EXPECT_EQ(2, runner_->TotalExecs);
  ASSERT_EQ(1u, runner_->RunErrors().size());
  EXPECT_TRUE(platform::StartsWith(
      runner_->RunErrors()[0],
      L"The epilogue of task 'cleaned' failed at the statement 'drop table nosuch': "))
      << platform::ToUtf8(runner_->RunErrors()[0]);
}

TEST_F(Scripts, WithoutTheParserAScriptIsOneStatement) {
  Task& task = AddTask(L"one", L"select 1", 1, 1);
  task.SQLBefore = L"insert into ev(what) values ('x;y')";
  // Without the parser the script goes out whole, so the semicolon inside the quotes reaches the
  // table as part of the value.
  task.UseParser = 0;
  RunProject();
  EXPECT_EQ((std::vector<std::wstring>{L"x;y"}), Notes());
}

TEST_F(Scripts, ATaskWithItsOwnConnection) {
  const std::wstring otherFile = folder_ + L"/other.sqlite";
  // Three threads of two rounds insert 1 six times; the epilogue's single 2 makes sum 8 and count
  // 7.
  Task& task = AddTask(L"own", L"insert into o values (1)", 3, 2);
  task.DefConnect = 0;
  task.TaskCon = SqliteInfo(otherFile);
  task.SQLBefore = L"create table o(x int)";
  task.SQLAfter = L"insert into o values (2)";
  RunProject();
  // The task's own connection is closed once its part of the run is over.
  EXPECT_EQ(nullptr, project_.Tasks[0].DB) << "closed at the end of its part of the run";
  // A separate connection reads the other file, since the runner's task connection is already
  // closed.
  CDB* other = CDB::newDB(0);
  CONN_INFO info = SqliteInfo(otherFile);
  ASSERT_EQ(0, other->OpenConnection(&info));
  ASSERT_EQ(0, other->Execute(L"select sum(x), count(*) from o"));
  ASSERT_EQ(0, other->Fetch());
  std::wstring sum, count;
  // Columns are numbered from 1.
  other->GetColumnText(1, &sum, nullptr);
  other->GetColumnText(2, &count, nullptr);
  EXPECT_EQ(L"8", sum);
  EXPECT_EQ(L"7", count);
  delete other;
  // The task's scripts and load went only to its own file, so the main database has no table o.
  EXPECT_EQ(L"0", Scalar(L"select count(*) from sqlite_master where name = 'o'"))
      << "nothing on the main connection";
}

TEST_F(Scripts, AnOwnConnectionThatFailsSkipsTheTaskAndIsARunError) {
  Task& broken = AddTask(L"broken", L"insert into ev(what) values ('broken')", 2, 1);
  broken.DefConnect = 0;
  broken.TaskCon.Kind = CONN_STRING;
  // This driver does not exist, so the task's own connection cannot be opened.
  broken.TaskCon.ConnString = L"Driver=NoSuchDriver;Database=x;";
  broken.SQLAfter = L"insert into ev(what) values ('broken after')";
  AddTask(L"fine", L"insert into ev(what) values ('fine')", 1, 2);
  RunProject();
  // Neither broken's load nor its epilogue wrote a note; fine's one thread ran its two rounds.
  EXPECT_EQ((std::vector<std::wstring>{L"fine", L"fine"}), Notes());
  EXPECT_EQ(1, runner_->ThreadsOfLastRun);
  // The failed connect goes to the run errors, not to a message for the user.
  EXPECT_TRUE(ui_.messages.empty()) << "an unattended run is not held up";
  ASSERT_EQ(1u, runner_->RunErrors().size());
  const std::wstring& error = runner_->RunErrors()[0];
  EXPECT_TRUE(platform::StartsWith(error, L"Task 'broken' could not connect to 'Driver=NoSuchDriver"))
      << platform::ToUtf8(error);
  EXPECT_NE(std::wstring::npos, error.find(L"NoSuchDriver' : file not found"))
      << "the driver manager's diagnostics: " << platform::ToUtf8(error);
}

TEST_F(Scripts, WorkersThatCannotConnectEndAndTheRunEnds) {
  // With no other rule to end the run, it can end only once every worker has given up.
  project_.DoType = kRunUntilStopped;  // only the ends of the threads can end this run
  project_.DefConnection.ConnString = L"Driver=NoSuchDriver;Database=x;";
  AddTask(L"nowhere", L"select 1", 3, 1);
  RunProject();
  EXPECT_EQ(3, runner_->ThreadsOfLastRun);
  for (int i = 0; i < 3; ++i) {
    // Each worker stays in the connecting state and is marked ended, with the connect error as its
    // failure.
    EXPECT_EQ(kWorkerConnecting, runner_->Record(i).State);
    EXPECT_TRUE(runner_->Record(i).Ended);
    EXPECT_TRUE(platform::StartsWith(runner_->Record(i).Failure(),
                                     L"Could not connect to 'Driver=NoSuchDriver;Database=x;': "))
        << platform::ToUtf8(runner_->Record(i).Failure());
  }
  EXPECT_EQ(0, recorder_.Count(kRunThreadState)) << "no callbacks from a thread that never ran";
  // The connect error is also written to the log.
  EXPECT_NE(std::wstring::npos, CLog::GetLastRows().find(L"Could not connect to 'Driver=NoSuchDriver"));
}

TEST_F(Scripts, AFailingStatementEndsTheRoundAndWithStopOnErrorTheThread) {
  for (int stopOnError : {0, 1}) {
    SCOPED_TRACE(stopOnError);
    Exec(L"delete from ev");
    project_.Tasks.clear();
    project_.StopOnError = stopOnError;
    // Each round inserts 'one', fails at the second statement and never reaches the third.
    Task& task = AddTask(L"three", L"insert into ev(what) values ('one'); insert into nosuch values (1); "
                         L"insert into ev(what) values ('three')", 2, 3);
    task.UseParser = 1;
    const int roundsBefore = recorder_.Count(kRunThreadState);
    RunProject();
    // Without StopOnError each of the two threads goes through all three rounds; with it each ends
    // after its first round, so 'one' appears 6 or 2 times.
    const int rounds = stopOnError ? 1 : 3;
    EXPECT_EQ(2 * rounds, ScalarInt(L"select count(*) from ev where what = 'one'"));
    EXPECT_EQ(0, ScalarInt(L"select count(*) from ev where what = 'three'"));
    for (int i = 0; i < 2; ++i) {
      EXPECT_EQ(kWorkerFailed, runner_->Record(i).State);
      EXPECT_EQ(0, runner_->Record(i).Execs) << "a failed round is no execution";
      EXPECT_EQ(40960.0, runner_->Record(i).MinTime) << "a failed round is not timed";
    }
    EXPECT_EQ(0, runner_->TotalExecs);
    // Every round failed, so the failed-round count is 2 × rounds while no execution is counted.
    EXPECT_EQ(2 * rounds, runner_->FailedRounds);
    const auto events = recorder_.Events(kRunThreadState);
    int reported = 0, failedEnds = 0;
    // Events from the earlier pass come before roundsBefore and are skipped.
    for (size_t i = roundsBefore; i < events.size(); ++i) {
      reported += events[i].b > 0 ? 1 : 0;
      failedEnds += events[i].b == kThreadEndedFailed ? 1 : 0;
    }
    EXPECT_EQ(0, reported) << "a failed round adds no execution to the thread's count";
    // Each of the two threads ends once as failed, whether it stopped early or ran all its rounds.
    EXPECT_EQ(2, failedEnds);
  }
}

// A stop that comes while a prologue's statement runs reaches it as it reaches a worker's: the
// statement is cancelled after the same grace, and the run names the stop as what cut it short.
TEST_F(RunnerTest, AStopDuringAPrologueCancelsItsStatement) {
  if (!testsupport::HavePostgres()) {
    // Where the PostgreSQL server is required, its absence fails the test; elsewhere the test is
    // skipped.
    if (testsupport::PostgresRequired()) FAIL() << "PostgreSQL test server missing";
    GTEST_SKIP() << "no PostgreSQL test server (./dev test starts one)";
  }
  UseMainConnection(PostgresInfo());
  Task& task = AddTask(L"sleeper", L"select 1", 1, 1);
  task.SQLBefore = L"select pg_sleep(30)";
  const auto start = std::chrono::steady_clock::now();
  // Idle events come while the prologue's statement runs; the first after one second asks for the
  // stop.
  recorder_.react = [&](const RunEventRecord& e) {
    if (e.code == kRunIdle && std::chrono::steady_clock::now() - start > std::chrono::seconds(1))
      runner_->Stop = 1;
    return 0;
  };
  const double seconds = RunProject();
  // The run lasts the second before the stop plus the cancel's grace, and much less than the 30 s
  // sleep.
  EXPECT_GE(seconds, 1.0 + RunStopRules::kCancelGraceSeconds);
  EXPECT_LT(seconds, 1.0 + RunStopRules::kCancelGraceSeconds + 3.0) << "not the 30 s it asked for";
  // No worker thread started, because the prologue never finished.
  EXPECT_EQ(0, runner_->ThreadsOfLastRun);
  ASSERT_EQ(1u, runner_->RunErrors().size());
  EXPECT_EQ(L"The prologue of task 'sleeper' was cancelled by the stop at the statement 'select "
            L"pg_sleep(30)'.",
            runner_->RunErrors()[0]);
}

// Transactions on SQLite and on the PostgreSQL server: a round whose statements all succeed is
// committed; a round with a failing statement is not.
class Transactions : public RunnerTest, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    // The parameter true picks the PostgreSQL server, whose presence is checked before the base
    // fixture starts.
    if (GetParam()) {
      if (!testsupport::HavePostgres()) {
        if (testsupport::PostgresRequired()) FAIL() << "PostgreSQL test server missing";
        GTEST_SKIP() << "no PostgreSQL test server (./dev test starts one)";
      }
    }
    RunnerTest::SetUp();
    if (GetParam()) UseMainConnection(PostgresInfo());
    // The process id in the table name keeps test processes sharing one server apart.
    table_ = L"brunox_tx_" + platform::FromInt(getpid());
    // A table left by an earlier run of this process id is dropped first; the cursor is closed
    // before the next statement.
    mainDb_->Execute(L"drop table if exists " + table_);
    mainDb_->CloseCursor();
    Exec(L"create table " + table_ + L"(x int)");
  }
  void TearDown() override {
    // The table is dropped only when a main connection exists.
    if (mainDb_) {
      mainDb_->Execute(L"drop table if exists " + table_);
      mainDb_->CloseCursor();
    }
    RunnerTest::TearDown();
  }
  std::wstring table_;
};

TEST_P(Transactions, CommittedOnlyWhenTheWholeRoundSucceeded) {
  // Two threads of three rounds, each round inserting 1 and 2, give six rows of each value.
  Task& good = AddTask(L"good", L"insert into " + table_ + L" values (1); insert into " + table_ +
                       L" values (2)", 2, 3);
  good.UseParser = 1;
  good.AsTransaction = 1;
  // Each round of bad inserts 10, then fails; as its transaction is not committed, no row of 10 or
  // above is left.
  Task& bad = AddTask(L"bad", L"insert into " + table_ + L" values (10); insert into nosuch_table "
                      L"values (1); insert into " + table_ + L" values (20)", 2, 3);
  bad.UseParser = 1;
  bad.AsTransaction = 1;
  RunProject();
  EXPECT_EQ(6, ScalarInt(L"select count(*) from " + table_ + L" where x = 1"));
  EXPECT_EQ(6, ScalarInt(L"select count(*) from " + table_ + L" where x = 2"));
  EXPECT_EQ(0, ScalarInt(L"select count(*) from " + table_ + L" where x >= 10"));
}

INSTANTIATE_TEST_SUITE_P(Backends, Transactions, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "PostgreSQL" : "SQLite"; });

}  // namespace
}  // namespace runnertest
