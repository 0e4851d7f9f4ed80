/*
 * Draws the run statistics as a line chart. StatSnapshot::Of copies the newest periods out of the
 * runner, and Show plots every series, keeps that copy in shown_ and rescales the value axis to
 * it. Refresh chooses between a fresh copy, an empty chart and the kept one. ForgetRun and
 * runForgotten_ keep the last project's run off the chart until a snapshot from a new run comes
 * in.
 */
#include "brunox/ui/run/PageGraph.h"

#include <QVBoxLayout>
#include <algorithm>

#include "brunox/engine/run/BrunoxRunner.h"
#include "brunox/engine/settings/SettingsStores.h"
#include "tirun/TirunView.h"

namespace {

// The range the value axis shows before there is anything to draw.
constexpr double kEmptyValueMax = 100;

// The fallback is returned only when there are no settings at all.
int MainSetting(const wchar_t* key, int fallback) {
  return g_settings ? g_settings->getInt(kStoreMain, key) : fallback;
}

}  // namespace

PageGraph::PageGraph(QWidget* parent)
    : CTitledPage(QStringLiteral("     Graphics"), parent), view_(new CTirunView(this)) {
  setObjectName(QStringLiteral("PageGraph"));
  CTirun& chart = view_->Chart();
  chart.AddAxis(AxisInfo(0, kEmptyValueMax, L"", 5, 2));
  chart.AddAxis(AxisInfo(0, BrunoxRunner::kStatPeriods, L"Interval", 10, 5));
  chart.Configure(CTirun::kLineChart, CTirun::kMarkPoints);
  ApplySettings();
  Body()->addWidget(view_, 1);
}

PageGraph::~PageGraph() = default;

CTirun& PageGraph::Chart() { return view_->Chart(); }

void PageGraph::ApplySettings() {
  CTirun& chart = view_->Chart();
  chart.SetAxisTitle(CTirun::kValueAxis, MainSetting(L"StatPerPeriod", 1)
                                             ? L"Iterations per interval"
                                             : L"Iterations per second");
  const std::wstring seriesKind = MainSetting(L"StatByTask", 1) ? L"Task" : L"Thread";
  for (int group = 0; group < BrunoxRunner::kStatSeries; ++group)
    chart.AssignGroup(group, seriesKind + L" #" + std::to_wstring(group + 1));
}

void PageGraph::Activate() {
  CTitledPage::Activate();
  Refresh();
}

StatSnapshot StatSnapshot::Of(const BrunoxRunner& runner) {
  StatSnapshot snapshot;
  // Tick is the newest period's index, so a Tick of 79 gives 80 periods and a negative Tick gives
  // none; if kStatPeriods is 50, first is then 30 and periods 30 to 79 are copied.
  snapshot.periods = std::max(0, runner.Tick + 1);
  if (snapshot.periods == 0) return snapshot;
  const int first = std::max(0, snapshot.periods - BrunoxRunner::kStatPeriods);
  snapshot.period = runner.StatPeriod;
  for (int period = first; period < snapshot.periods; ++period)
    snapshot.shortSeconds.push_back(runner.GetStatSeconds(period));
  snapshot.series.resize(runner.StatSeriesCount());
  for (size_t s = 0; s < snapshot.series.size(); ++s)
    for (int period = first; period < snapshot.periods; ++period)
      snapshot.series[s].push_back(runner.GetStatValue(static_cast<int>(s), period));
  return snapshot;
}

double StatSnapshot::X(size_t k) const {
  double x = 0;
  // Each period after the first moves x on by its own length as a share of a full period, capped
  // at 1. With period 10 and shortSeconds {0, 0, 4, 0}, X gives 0, 1, 1.4 and 2.4; a missing entry
  // or a zero period counts as a full step.
  for (size_t i = 1; i <= k; ++i) {
    const double seconds = i < shortSeconds.size() ? shortSeconds[i] : 0;
    x += seconds > 0 && period > 0 ? std::min(1.0, seconds / period) : 1.0;
  }
  return x;
}

void PageGraph::Refresh() {
  // An idle runner's ring is read afresh on the GUI thread; during a run, or after ForgetRun, only
  // the kept snapshot is drawn.
  if (g_runner && !g_runner->IsRunning() && !runForgotten_)
    Show(StatSnapshot::Of(*g_runner));
  else if (!g_runner)
    Show(StatSnapshot());
  else
    Show(shown_);
}

void PageGraph::Show(const StatSnapshot& snapshot) {
  // Passing shown_ itself leaves runForgotten_ set, which ForgetRun and Refresh depend on; any
  // other snapshot is one a run posted, so the flag clears.
  if (&snapshot != &shown_) {
    shown_ = snapshot;
    runForgotten_ = false;
  }
  ApplySettings();
  CTirun& chart = view_->Chart();
  chart.ClearValues();
  if (shown_.periods <= 0) {
    chart.SetAxisRange(CTirun::kValueAxis, 0, kEmptyValueMax);
    view_->update();
    return;
  }
  // Both start at 0, so the axis always takes in 0; values from -20 to 200 give an axis from -22
  // to 220.
  int largest = 0;
  int smallest = 0;
  for (size_t s = 0; s < shown_.series.size(); ++s) {
    const std::vector<int>& values = shown_.series[s];
    for (size_t k = 0; k < values.size(); ++k) {
      chart.AddValue({shown_.X(k), static_cast<double>(values[k]), static_cast<int>(s)});
      largest = std::max(largest, values[k]);
      smallest = std::min(smallest, values[k]);
    }
  }
  // Room above the highest point; an all-zero run still gets an axis to draw its flat line on.
  // A thread series of a later step starts from the count of the step before, so its first
  // period can come out negative: the axis then reaches below 0 rather than cut the line off.
  chart.SetAxisRange(CTirun::kValueAxis, 1.1 * smallest, largest > 0 ? 1.1 * largest : 1.0);
  view_->update();
}

void PageGraph::ForgetRun() {
  shown_ = StatSnapshot();
  runForgotten_ = true;
  Show(shown_);
}
