// The statistics graph, drawn from a runner whose statistics periods the tests take one by one
// through the runner's own UpdateStat.
#include <gtest/gtest.h>

#include <QApplication>
#include <functional>
#include <memory>

#include "brunox/engine/run/BrunoxRunner.h"
#include "brunox/engine/project/Project.h"
#include "brunox/engine/settings/SettingsStores.h"
#include "brunox/ui/run/PageGraph.h"
#include "testsupport/Screenshot.h"
#include "tirun/Tirun.h"

namespace {

class PageGraphTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The runner that was global before the test is kept here so TearDown can put it back.
    // NothingIsDrawnBeforeTheFirstPeriod sets g_runner to nullptr and relies on that restore.
    savedRunner_ = g_runner;
    runner_ = std::make_unique<BrunoxRunner>();
    g_runner = runner_.get();
  }
  void TearDown() override {
    // Restoring g_settings here, before the fixture's members are destroyed, keeps g_settings from
    // pointing at the CSettings that settings_ frees afterwards.
    g_runner = savedRunner_;
    g_settings = savedSettings_;
  }

  // A run of `series` series that has taken no period yet: one task per series with one thread
  // each (byTask), or one task with `series` threads.
  void StartRun(int series, bool byTask) {
    // Each call starts from a fresh Project. This lets a second StartRun in the same test begin a
    // new run.
    project_ = Project();
    project_.StatByTask = byTask ? 1 : 0;
    project_.StatPerPeriod = 1;
    project_.StatPeriod = 1;
    project_.Tasks.resize(byTask ? series : 1);
    BrunoxRunner& runner = *runner_;
    runner.RunProject = &project_;
    // Tick and RingIndex at -1 mean no period has been taken. TakePeriods numbers the next period
    // Tick + 1, so the first period is period 0.
    runner.Tick = -1;
    runner.RingIndex = -1;
    // Every series starts from a previous count of 0, so the first period's value is its whole
    // Execs. ANegativePeriodStaysOnTheChart overwrites Last[0] after this.
    for (int s = 0; s < BrunoxRunner::kStatSeries; ++s) runner.Last[s] = 0;
    runner.StepFirst = 0;
    // ThreadsOfStep is also the bound of the per-series loop in TakePeriods.
    runner.ThreadsOfStep = series;
    runner.ThreadsStarted = series;
    for (int i = 0; i < series; ++i) {
      runner.Record(i).TaskIndex = byTask ? i : 0;
      runner.Record(i).ThreadNo = byTask ? 0 : i;
      runner.Record(i).Execs = 0;
    }
  }

  // Takes `count` periods; in period p series s executes executions(s, p) rounds.
  void TakePeriods(int count, const std::function<int(int, int)>& executions) {
    for (int i = 0; i < count; ++i) {
      // For example, after three periods Tick is 2 and this period is 3. AfterSixtyPeriods relies
      // on the periods running 0, 1, 2 and so on.
      const int period = runner_->Tick + 1;
      for (int s = 0; s < runner_->ThreadsOfStep; ++s)
        runner_->Record(s).Execs += executions(s, period);
      runner_->UpdateStat();
    }
  }

  // Uses settings with the given statistics keys for the rest of the test.
  void UseSettings(int statByTask, int statPerPeriod) {
    // Any CSettings from an earlier call is freed here. g_settings is pointed at the new one, and
    // TearDown restores the original g_settings.
    settings_ = std::make_unique<CSettings>();
    settings_->setInt(kStoreMain, L"StatByTask", statByTask);
    settings_->setInt(kStoreMain, L"StatPerPeriod", statPerPeriod);
    g_settings = settings_.get();
  }

  // Keeps only the points of one series (group), in the order Values() returns them.
  static std::vector<ChartValue> ValuesOf(const CTirun& chart, int group) {
    std::vector<ChartValue> values;
    for (const ChartValue& value : chart.Values())
      if (value.group == group) values.push_back(value);
    return values;
  }

  std::unique_ptr<BrunoxRunner> runner_;
  Project project_;
  std::unique_ptr<CSettings> settings_;

 private:
  BrunoxRunner* savedRunner_ = nullptr;
  // This is initialized when the fixture is constructed, before SetUp or any UseSettings call, so
  // it captures the settings that were global before the test.
  CSettings* savedSettings_ = g_settings;
};

TEST_F(PageGraphTest, IsSetUpWithTheDefaultSettingsWhenThereAreNone) {
  // With no settings at all, the page is expected to default to per-task, per-interval titles and
  // a horizontal axis 50 periods wide.
  g_settings = nullptr;
  PageGraph page;
  const CTirun& chart = page.Chart();
  EXPECT_EQ(QStringLiteral("     Graphics"), page.Caption());
  ASSERT_EQ(2, chart.AxisCount());
  EXPECT_EQ(L"Iterations per interval", chart.Axis(CTirun::kValueAxis).title);
  const AxisInfo periods = chart.Axis(CTirun::kHorizontalAxis);
  EXPECT_EQ(L"Interval", periods.title);
  EXPECT_EQ(0, periods.min);
  EXPECT_EQ(50, periods.max);
  EXPECT_EQ(CTirun::kLineChart, chart.Kind());
  EXPECT_EQ(L"Task #1", chart.GroupName(0));
  EXPECT_EQ(L"Task #5", chart.GroupName(4));
}

// Refresh is expected to re-read StatByTask and StatPerPeriod. The settings 0,0 give per-second,
// thread titles, and 1,1 give per-interval, task titles.
TEST_F(PageGraphTest, TitlesFollowTheSettingsAtEveryRefresh) {
  UseSettings(0, 0);
  PageGraph page;
  EXPECT_EQ(L"Iterations per second", page.Chart().Axis(CTirun::kValueAxis).title);
  EXPECT_EQ(L"Thread #2", page.Chart().GroupName(1));

  settings_->setInt(kStoreMain, L"StatByTask", 1);
  settings_->setInt(kStoreMain, L"StatPerPeriod", 1);
  page.Refresh();
  EXPECT_EQ(L"Iterations per interval", page.Chart().Axis(CTirun::kValueAxis).title);
  EXPECT_EQ(L"Task #2", page.Chart().GroupName(1));
}

TEST_F(PageGraphTest, NothingIsDrawnBeforeTheFirstPeriod) {
  PageGraph page;
  StartRun(2, true);
  page.Refresh();
  EXPECT_TRUE(page.Chart().Values().empty());

  // Refreshing with no runner at all must also leave the chart empty.
  g_runner = nullptr;
  page.Refresh();
  EXPECT_TRUE(page.Chart().Values().empty());
}

TEST_F(PageGraphTest, ANewRunForgetsTheLinesOfTheLastOne) {
  PageGraph page;
  StartRun(2, true);
  TakePeriods(5, [](int, int) { return 4; });
  page.Refresh();
  // Two series over five periods give 5 × 2 = 10 points.
  EXPECT_EQ(10u, page.Chart().Values().size());

  // The new run resets Tick to -1, so the page must drop the old lines. The value axis keeps a
  // positive maximum even with nothing drawn.
  StartRun(2, true);
  page.Refresh();
  EXPECT_TRUE(page.Chart().Values().empty());
  EXPECT_GT(page.Chart().Axis(CTirun::kValueAxis).max, 0);
}

TEST_F(PageGraphTest, TheFirstPeriodIsDrawnAtZero) {
  PageGraph page;
  StartRun(3, true);
  // In period 0 the three series execute 10, 20 and 30 rounds.
  TakePeriods(1, [](int s, int) { return 10 * (s + 1); });
  page.Refresh();
  const CTirun& chart = page.Chart();
  ASSERT_EQ(3u, chart.Values().size());
  for (int s = 0; s < 3; ++s) {
    const std::vector<ChartValue> line = ValuesOf(chart, s);
    ASSERT_EQ(1u, line.size());
    EXPECT_EQ(0, line[0].x);
    EXPECT_EQ(10 * (s + 1), line[0].y);
  }
  // The value axis tops out at 1.1 times the largest value, here 1.1 × 30 = 33.
  EXPECT_DOUBLE_EQ(1.1 * 30, chart.Axis(CTirun::kValueAxis).max);
}

TEST_F(PageGraphTest, AfterSixtyPeriodsTheNewestFiftyAreDrawnFromZero) {
  PageGraph page;
  StartRun(2, true);
  // Series 0 does as many rounds as the period's number, series 1 half of that.
  TakePeriods(60, [](int s, int period) { return s == 0 ? period : period / 2; });
  page.Refresh();
  const CTirun& chart = page.Chart();
  const std::vector<ChartValue> first = ValuesOf(chart, 0);
  ASSERT_EQ(50u, first.size());
  for (int x = 0; x < 50; ++x) {
    EXPECT_EQ(x, first[x].x);
    EXPECT_EQ(10 + x, first[x].y) << "x " << x;
  }
  const std::vector<ChartValue> second = ValuesOf(chart, 1);
  ASSERT_EQ(50u, second.size());
  EXPECT_EQ(59 / 2, second.back().y);
  EXPECT_EQ(2u, chart.GroupsWithValues().size());

  const AxisInfo values = chart.Axis(CTirun::kValueAxis);
  EXPECT_EQ(0, values.min);
  EXPECT_DOUBLE_EQ(1.1 * 59, values.max);
}

TEST_F(PageGraphTest, SeriesByThreadAreTheThreadsOfTheStep) {
  UseSettings(0, 1);
  PageGraph page;
  StartRun(4, false);
  // Thread s executes s rounds each period, so thread 3's last value is 3. Group names count from
  // 1.
  TakePeriods(3, [](int s, int) { return s; });
  page.Refresh();
  EXPECT_EQ((std::vector<int>{0, 1, 2, 3}), page.Chart().GroupsWithValues());
  EXPECT_EQ(3, ValuesOf(page.Chart(), 3).back().y);
  EXPECT_EQ(L"Thread #4", page.Chart().GroupName(3));
}

TEST_F(PageGraphTest, AllZeroValuesDrawAFlatLineOnAnAxisThatIsNotFlat) {
  PageGraph page;
  page.resize(600, 400);
  StartRun(2, true);
  // Two series over 50 periods give 100 points, all zero. The value axis must still span a range,
  // with max above min.
  TakePeriods(50, [](int, int) { return 0; });
  page.Refresh();
  const CTirun& chart = page.Chart();
  ASSERT_EQ(100u, chart.Values().size());
  for (const ChartValue& value : chart.Values()) EXPECT_EQ(0, value.y);
  const AxisInfo values = chart.Axis(CTirun::kValueAxis);
  EXPECT_EQ(0, values.min);
  EXPECT_GT(values.max, values.min);
  page.show();
  // The test expects SaveScreenshot to return a non-empty result after the page is shown.
  EXPECT_FALSE(testsupport::SaveScreenshot(page, QStringLiteral("PageGraph-zero")).isEmpty());
}

TEST_F(PageGraphTest, ANegativePeriodStaysOnTheChart) {
  // The thread series of a later step start from the last count of the step before.
  PageGraph page;
  StartRun(1, false);
  // Last[0] = 40 stands for the count left by an earlier step. The first period's 10 rounds
  // therefore give 10 − 40 = −30, and the value axis must reach down to it.
  runner_->Last[0] = 40;
  TakePeriods(2, [](int, int) { return 10; });
  page.Refresh();
  const std::vector<ChartValue> line = ValuesOf(page.Chart(), 0);
  ASSERT_EQ(2u, line.size());
  EXPECT_EQ(-30, line[0].y);
  EXPECT_LE(page.Chart().Axis(CTirun::kValueAxis).min, -30);
}

// The period that the end of a run cut short is drawn, nearer to the one before it by as much
// as it was shorter.
TEST_F(PageGraphTest, APeriodCutShortStandsAtItsLength) {
  PageGraph page;
  StartRun(1, true);
  // The runner's and the project's period are both four seconds.
  project_.StatPeriod = 4;
  runner_->StatPeriod = 4;
  // Two whole periods of 20 rounds each are drawn at x 0 and 1.
  TakePeriods(2, [](int, int) { return 20; });
  runner_->Record(0).Execs += 5;
  // TotalExecs matches the 20 + 20 + 5 rounds executed so far.
  runner_->TotalExecs = 45;
  runner_->LastStatSeconds = -1;  // one second of load since the last period
  // CloseStat takes the short period: one second of a four-second period. It is drawn at x = 1 +
  // 1/4 = 1.25 with its 5 rounds.
  runner_->CloseStat();
  // The next step's first period is a whole period after the short one.
  TakePeriods(1, [](int, int) { return 20; });
  page.Refresh();
  const std::vector<ChartValue> line = ValuesOf(page.Chart(), 0);
  ASSERT_EQ(4u, line.size());
  EXPECT_EQ(1, line[1].x);
  EXPECT_NEAR(1.25, line[2].x, 0.01);
  EXPECT_EQ(5, line[2].y);
  EXPECT_NEAR(2.25, line[3].x, 0.01);
  EXPECT_EQ(20, line[3].y);
}

TEST_F(PageGraphTest, ActivateDrawsTheLatestPeriods) {
  PageGraph page;
  StartRun(1, true);
  // Taking periods alone does not redraw the page; Activate must pull in all three periods.
  TakePeriods(3, [](int, int) { return 5; });
  EXPECT_TRUE(page.Chart().Values().empty());
  page.Activate();
  EXPECT_EQ(3u, page.Chart().Values().size());
}

TEST_F(PageGraphTest, Screenshot) {
  PageGraph page;
  page.resize(800, 520);
  StartRun(3, true);
  TakePeriods(50, [](int s, int period) {
    // The series sit at offsets 60, 85 and 110, plus a sawtooth term below 30. Series 2 also
    // drifts down by period / 3, so the lines differ visibly.
    return 60 + 25 * s + (period * (7 + 3 * s)) % 30 - (s == 2 ? period / 3 : 0);
  });
  page.Refresh();
  page.show();
  EXPECT_FALSE(testsupport::SaveScreenshot(page, QStringLiteral("PageGraph")).isEmpty());
}

}  // namespace
