// The statistics ring and the counter samples. The ring arithmetic is driven directly with
// prepared records, where the timing of a real run would make the counts vary.
#include "RunnerTestSupport.h"
#include "mervis/Log.h"
#include "platform/Text.h"

namespace runnertest {
namespace {

class Statistics : public ::testing::Test {
 protected:
  void SetUp() override {
    project_.Callback = recorder_.Callback();
    project_.StatPeriod = 5;
    runner_->RunProject = &project_;
    runner_->StatPeriod = 5;
  }
  void TearDown() override { runner_->ThreadsStarted = 0; }
  // Threads of the step with their task index and executions so far.
  void Threads(const std::vector<std::pair<int, int>>& taskAndExecs) {
    for (size_t i = 0; i < taskAndExecs.size(); ++i) {
      ThreadInfo& record = runner_->Record(static_cast<int>(i));
      record.Reset();
      record.TaskIndex = taskAndExecs[i].first;
      record.Execs = taskAndExecs[i].second;
    }
    runner_->ThreadsStarted = static_cast<int>(taskAndExecs.size());
    runner_->ThreadsOfStep = static_cast<int>(taskAndExecs.size());
  }
  void Tasks(int active, int inactive) {
    project_.Tasks.assign(active + inactive, Task());
    for (int i = active; i < active + inactive; ++i) project_.Tasks[i].isActive = 0;
  }
  std::vector<int> Latest() {
    std::vector<int> values;
    for (int s = 0; s < BrunoxRunner::kStatSeries; ++s) values.push_back(runner_->GetStatValue(s, -1));
    return values;
  }
  Project project_;
  EventRecorder recorder_;
  std::unique_ptr<BrunoxRunner> runner_ = std::make_unique<BrunoxRunner>();
};

TEST_F(Statistics, ExecutionsPerSecondOfTheFirstThreads) {
  Threads({{0, 50}, {0, 10}, {1, 4}, {1, 0}, {2, 100}, {2, 500}});
  runner_->Elapsed = 5;
  runner_->UpdateStat();
  EXPECT_EQ((std::vector<int>{10, 2, 0, 0, 20}), Latest()) << "50 executions in 5 s show 10";
  EXPECT_EQ(0, runner_->Tick);
  EXPECT_EQ(5, runner_->LastStat);
  ASSERT_EQ(1, recorder_.Count(kRunStatisticsReady));
  EXPECT_EQ(5, recorder_.Events(kRunStatisticsReady)[0].a);

  // The ring holds what each period added.
  runner_->Record(0).Execs = 100;
  runner_->Record(1).Execs = 12;
  runner_->UpdateStat();
  EXPECT_EQ((std::vector<int>{10, 0, 0, 0, 0}), Latest());
  EXPECT_EQ(2, runner_->GetStatValue(1, 0)) << "the first period is kept";
  EXPECT_EQ(5, runner_->StatSeriesCount());
}

TEST_F(Statistics, ExecutionsPerPeriod) {
  project_.StatPerPeriod = 1;
  Threads({{0, 50}, {0, 7}});
  runner_->UpdateStat();
  EXPECT_EQ((std::vector<int>{50, 7, 0, 0, 0}), Latest());
  EXPECT_EQ(2, runner_->StatSeriesCount());
}

TEST_F(Statistics, SeriesByTaskStopAtFive) {
  project_.StatByTask = 1;
  project_.StatPerPeriod = 1;
  Tasks(7, 2);
  Threads({{0, 1}, {0, 2}, {1, 10}, {2, 0}, {3, 4}, {3, 4}, {3, 4}, {4, 9}, {5, 100}, {6, 100}});
  runner_->UpdateStat();
  EXPECT_EQ((std::vector<int>{3, 10, 0, 12, 9}), Latest());
  EXPECT_EQ(5, runner_->StatSeriesCount()) << "seven active tasks, five series";
  Tasks(3, 4);
  EXPECT_EQ(3, runner_->StatSeriesCount()) << "inactive tasks are no series";
}

// The graph draws StatSeriesCount series from 0: a task's series is its place among the active
// tasks, whatever inactive tasks come before it.
TEST_F(Statistics, SeriesByTaskFollowTheActiveTasksOnly) {
  project_.StatByTask = 1;
  project_.StatPerPeriod = 1;
  project_.Tasks.assign(3, Task());
  project_.Tasks[0].isActive = 0;
  Threads({{1, 4}, {1, 6}, {2, 7}});
  runner_->UpdateStat();
  EXPECT_EQ(2, runner_->StatSeriesCount());
  EXPECT_EQ((std::vector<int>{10, 7, 0, 0, 0}), Latest());
}

TEST_F(Statistics, TheRingWrapsAfterFiftyPeriods) {
  project_.StatPerPeriod = 1;
  Threads({{0, 0}});
  for (int period = 0; period <= 50; ++period) {
    runner_->Record(0).Execs = runner_->Record(0).Execs + period + 1;
    runner_->UpdateStat();
  }
  EXPECT_EQ(50, runner_->Tick);
  EXPECT_EQ(51, runner_->GetStatValue(0, -1));
  EXPECT_EQ(51, runner_->GetStatValue(0, 0)) << "period 50 took the slot of period 0";
  EXPECT_EQ(2, runner_->GetStatValue(0, 1));
  EXPECT_EQ(0, runner_->GetStatValue(5, -1));
  EXPECT_EQ(0, runner_->GetStatValue(-1, 0));
}

// The end of a step closes the period under way: its executions are not lost with it.
TEST_F(Statistics, TheEndOfAStepClosesAPeriodOfItsOwnLength) {
  project_.StatPerPeriod = 1;
  Threads({{0, 50}, {0, 7}});
  runner_->TotalExecs = 57;
  runner_->UpdateStat();
  EXPECT_EQ(0.0, runner_->GetStatSeconds(0)) << "a full period";
  runner_->Record(0).Execs = 80;
  runner_->Record(1).Execs = 9;
  runner_->TotalExecs = 89;
  runner_->LastStatSeconds = -2;  // the last period ended two seconds of load ago
  runner_->CloseStat();
  EXPECT_EQ(1, runner_->Tick);
  EXPECT_EQ((std::vector<int>{30, 2, 0, 0, 0}), Latest());
  EXPECT_NEAR(2.0, runner_->GetStatSeconds(-1), 0.01);
  EXPECT_EQ(0.0, runner_->GetStatSeconds(0));
  EXPECT_EQ(2, recorder_.Count(kRunStatisticsReady));

  // Nothing executed since, and no time: no further period.
  runner_->CloseStat();
  EXPECT_EQ(1, runner_->Tick);
}

TEST_F(Statistics, AClosingPeriodCountsPerSecondOfItsOwnLength) {
  Threads({{0, 50}});
  runner_->TotalExecs = 50;
  runner_->UpdateStat();
  EXPECT_EQ(10, Latest()[0]);
  runner_->Record(0).Execs = 53;
  runner_->TotalExecs = 53;
  runner_->LastStatSeconds = -0.5;
  runner_->CloseStat();
  EXPECT_EQ(6, Latest()[0]) << "3 executions in half a second";
}

TEST_F(Statistics, AClosingPeriodOnlyWithStatisticsOn) {
  runner_->StatPeriod = 0;
  Threads({{0, 5}});
  runner_->TotalExecs = 5;
  runner_->CloseStat();
  EXPECT_EQ(-1, runner_->Tick);
  EXPECT_EQ(0, recorder_.Count(kRunStatisticsReady));
}

TEST_F(Statistics, NothingBeforeTheFirstPeriod) {
  EXPECT_EQ(-1, runner_->Tick);
  EXPECT_EQ(0, runner_->GetStatValue(0, -1));
}

TEST_F(Statistics, AnImpossibleThreadCountIsLoggedAndSkipped) {
  runner_->ThreadsOfStep = BrunoxRunner::kMaxThreads + 1;
  runner_->UpdateStat();
  EXPECT_EQ(0, recorder_.Count(kRunStatisticsReady));
  EXPECT_NE(std::wstring::npos, CLog::GetLastRows().find(L"Wrong iTrCounter value [10241 vs 10240]"));
  runner_->ThreadsOfStep = 0;
}

// The periods of a real run hold all its executions, also those after the last full period and
// those of a step shorter than one period.
TEST_F(RunnerTest, StatisticsHoldEveryExecutionOfEachStep) {
  project_.DoType = kRunByTaskCounts;
  project_.StatPeriod = 1;
  project_.StatPerPeriod = 1;
  project_.StatByTask = 1;
  AddTask(L"long", L"select 1", 1, 150).Delay = 10;
  AddTask(L"short", L"select 2", 2, 20).Delay = 5;
  RunProject(1);  // one after another: each task is a step of its own
  ASSERT_EQ(190, runner_->TotalExecs);
  const int periods = runner_->Tick + 1;
  ASSERT_GE(periods, 2);
  int sums[2] = {0, 0};
  int shortPeriods = 0;
  for (int period = 0; period < periods; ++period) {
    for (int series = 0; series < 2; ++series)
      sums[series] += runner_->GetStatValue(series, period);
    if (runner_->GetStatSeconds(period) > 0) ++shortPeriods;
  }
  EXPECT_EQ(150, sums[0]);
  EXPECT_EQ(40, sums[1]);
  EXPECT_EQ(2, shortPeriods) << "one closing period per step";
  EXPECT_GT(runner_->GetStatSeconds(-1), 0);
  EXPECT_EQ(periods, recorder_.Count(kRunStatisticsReady));
}

// The first period lasts a whole period of load too: it is not taken as soon as the rounded
// seconds reach one (after half a second).
TEST_F(RunnerTest, TheFirstPeriodIsAWholePeriodLong) {
  project_.DoType = kRunSeconds;
  project_.Seconds = L"2";
  project_.StatPeriod = 1;
  AddTask(L"select", L"select 1", 1, 0).Delay = 5;
  RunProject();
  int progressAtOneSecond = 0;
  bool statistics = false;
  for (const RunEventRecord& event : recorder_.Events()) {
    if (event.code == kRunStatisticsReady) {
      statistics = true;
      break;
    }
    if (event.code == kRunProgress && event.a == 1) ++progressAtOneSecond;
  }
  ASSERT_TRUE(statistics);
  // Progress comes every 50 ms; "1 s" stands from 0.5 s of load on.
  EXPECT_GE(progressAtOneSecond, 4) << "the first period ended near half a second";
}

// A real run: a period every second with a counter sample each, in the statement log too.
TEST_F(RunnerTest, StatisticsAndCounterSamplesDuringARun) {
  project_.DoType = kRunSeconds;
  project_.Seconds = L"3";
  project_.StatPeriod = 1;
  project_.SQLFile = folder_ + L"/log.txt";
  project_.pcIsSQL = 1;
  PerfCounterSlot& slot = project_.Counters[2];
  slot.Enabled = 1;
  slot.Name = L"\\Memory\\Available KBytes";
  slot.Title = L"Free KB";
  Task& task = AddTask(L"select", L"select 1", 2, 1);
  task.Delay = task.DelayMax = 20;
  RunProject();
  const int periods = recorder_.Count(kRunStatisticsReady);
  EXPECT_GE(periods, 2);
  EXPECT_EQ(periods, runner_->Tick + 1);
  EXPECT_EQ(static_cast<size_t>(periods), slot.Samples.size());
  EXPECT_EQ(static_cast<size_t>(periods), project_.Counters[0].Times.size())
      << "slot 0 keeps the times of every slot";
  for (uint32_t sample : slot.Samples) EXPECT_GT(sample, 0u);
  EXPECT_GT(runner_->GetStatValue(0, 0), 0);
  EXPECT_GE(recorder_.Count(kRunProgress), 40) << "progress every 50 ms";

  // Lines written after the first sample carry it as a last column.
  const auto lines = CrLfLines(Utf16File(project_.SQLFile));
  ASSERT_GT(lines.size(), 2u);
  EXPECT_TRUE(platform::EndsWith(lines[0], L"\tTimestamp\tFree KB"));
  const auto last = platform::Split(lines.back(), L'\t');
  ASSERT_EQ(9u, last.size());
  EXPECT_GT(platform::ToInt(last[8]), 0);
}

}  // namespace
}  // namespace runnertest
