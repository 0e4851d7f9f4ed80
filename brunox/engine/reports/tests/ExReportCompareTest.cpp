// The comparison of internal reports: two real runs side by side, the refusal of reports of
// different task counts, and reports that are odd or damaged.
#include "ExReportTestSupport.h"
#include "parlemont/tests/HtmlValidation.h"
#include "platform/Text.h"
#include "platform/TextFile.h"

namespace reporttest {
namespace {

using parlemont_test::ExpectValidHtml;

// The UTF-8 bytes of the no-break space, which the comparison page puts in a cell that has no
// value, such as the thread and unit cells of a task's name row.
const std::string kNbsp = "\xc2\xa0";

// Every test compares internal reports into the same page, compare.html in the test folder, and
// reads its second table (the comparison itself) through Row.
class CompareReport : public ReportTest {
 protected:
  void SetUp() override {
    // The base setup runs first, and the standard tasks and report names are then added to what it
    // has prepared.
    ReportTest::SetUp();
    AddStandardTasks();
    NameAllReports();
    output_ = InFolder(L"compare.html");
  }
  // One real run whose internal report goes to `name`.
  std::wstring RunInto(const std::wstring& name, const std::wstring& note) {
    // Each call points the internal report at its own file, so two calls leave two reports side by
    // side instead of one overwritten by the other.
    project_.ReportIniFile = InFolder(name);
    project_.Note = note;
    RunAndReport();
    // The tests pass on the name the internal report writer reports, not the one set above.
    return reports_.internal->IniName();
  }
  std::vector<std::string> Row(int row) const {
    return Select(output_, "(//table)[2]//tr[" + std::to_string(row) + "]/*");
  }
  std::wstring output_;
};

TEST_F(CompareReport, TwoRunsSideBySide) {
  const std::wstring first = RunInto(L"first.bnxrep", L"before the index");
  const std::wstring second = RunInto(L"second.bnxrep", L"");
  ExReport report(project_);
  // CompareReport returns 0 on success and -1 when it refuses or cannot write.
  ASSERT_EQ(0, report.CompareReport({first, second}, output_));
  // After a successful comparison, CompareName gives back the path of the page that was written.
  EXPECT_EQ(output_, report.CompareName());
  ExpectValidHtml(output_);

  EXPECT_EQ("Execution Comparison Report", SelectOne(output_, "//h2"));
  EXPECT_EQ((std::vector<std::string>{"Summary", "Comparison Results"}), Select(output_, "//h3"));
  // A summary value is found by its label in the first cell of a row of the first table.
  const auto summary = [&](const std::string& name) {
    return SelectOne(output_, "(//table)[1]//tr[td[1]='" + name + "']/td[2]");
  };
  EXPECT_EQ("2", summary("Number of reports to be compared"));
  // A run's note follows its path in brackets; the second run's empty note adds nothing at all,
  // not even empty brackets.
  EXPECT_EQ(platform::ToUtf8(first) + " [ before the index ]", summary("Report #1"));
  EXPECT_EQ(platform::ToUtf8(second), summary("Report #2"));

  // The value headings end in a space, and the expectation keeps it.
  EXPECT_EQ((std::vector<std::string>{"Task", "Thread", "Metric", "Unit", "Report #1 Value ",
                                      "Report #2 Value "}),
            Row(1));
  EXPECT_EQ("5%", SelectOne(output_, "(//table)[2]//tr[1]/th[1]/@width"));
  // Row 2 holds each report's timestamp in its last two cells; these differ from run to run, so
  // only the first four cells are checked.
  const std::vector<std::string> stamps = Row(2);
  ASSERT_EQ(6u, stamps.size());
  EXPECT_EQ((std::vector<std::string>{kNbsp, kNbsp, "Report timestamp", kNbsp}),
            std::vector<std::string>(stamps.begin(), stamps.begin() + 4));
  EXPECT_EQ("Total job setup time", Row(3)[2]);
  EXPECT_EQ("Second", Row(3)[3]);
  // Rows 4 and 5 head task 1: its name and thread count, with no thread or unit.
  EXPECT_EQ((std::vector<std::string>{"1", kNbsp, "Name", kNbsp, "slow", "slow"}), Row(4));
  EXPECT_EQ((std::vector<std::string>{"1", kNbsp, "Threads", kNbsp, "2", "2"}), Row(5));
  // The runs had failed rounds (task 2's), so every thread has them too.
  const char* metrics[] = {"Thread Executed",    "Average speed",    "Average duration",
                           "Maximum duration",   "Minimum duration", "Connection time",
                           "Disconnection time", "Total duration",   "Failed rounds"};
  const char* units[] = {"Iterations", "Iterations per second", "Seconds", "Seconds", "Seconds",
                         "Seconds",    "Seconds",               "Seconds", "Iterations"};
  // Thread k's metric m sits at row 6 + 9k + m; for example thread 2's Failed rounds (k = 1, m =
  // 8) is row 23, just before task 2's name row at 24.
  for (int k = 0; k < 2; ++k)
    for (int m = 0; m < 9; ++m) {
      const std::vector<std::string> row = Row(6 + 9 * k + m);
      ASSERT_EQ(6u, row.size());
      EXPECT_EQ("1", row[0]);
      EXPECT_EQ(std::to_string(k + 1), row[1]);
      EXPECT_EQ(metrics[m], row[2]);
      EXPECT_EQ(units[m], row[3]);
      EXPECT_FALSE(row[4].empty());
    }
  // Rows 6 and 15 are the Thread Executed rows of task 1's two threads, each of which ran twice in
  // both runs.
  for (int row : {6, 15}) {
    EXPECT_EQ("2", Row(row)[4]);
    EXPECT_EQ("2", Row(row)[5]);
  }
  // Task 2: its thread never completed an execution, so it has no averages and no shortest
  // round, as its execution report says.
  EXPECT_EQ((std::vector<std::string>{"2", kNbsp, "Name", kNbsp, "broken", "broken"}), Row(24));
  // Row 25 is task 2's thread count, so its single thread's nine metrics take rows 26 to 34.
  EXPECT_EQ((std::vector<std::string>{"2", "1", "Thread Executed", "Iterations", "0", "0"}),
            Row(26));
  EXPECT_EQ(
      (std::vector<std::string>{"2", "1", "Average speed", "Iterations per second", "N/A", "N/A"}),
      Row(27));
  EXPECT_EQ((std::vector<std::string>{"2", "1", "Average duration", "Seconds", "N/A", "N/A"}),
            Row(28));
  EXPECT_EQ((std::vector<std::string>{"2", "1", "Minimum duration", "Seconds", "N/A", "N/A"}),
            Row(30));
  // 34 = 1 heading + 2 job rows + task 1's 2 + 18 thread rows + task 2's 2 + 9 thread rows.
  EXPECT_EQ(34u, Select(output_, "(//table)[2]//tr").size());
}

TEST_F(CompareReport, ReportsOfDifferentTaskCountsAreRefused) {
  const std::wstring two = RunInto(L"two.bnxrep", L"");
  // Activating the first task gives the second run three active tasks against the first run's two.
  project_.Tasks[0].isActive = 1;
  const std::wstring three = RunInto(L"three.bnxrep", L"");
  ExReport report(project_);
  EXPECT_EQ(-1, report.CompareReport({two, three}, output_));
  // The refusal is told once through the UI, naming both reports and their task counts.
  ASSERT_EQ(1u, ui_.messages.size());
  EXPECT_EQ(L"The reports have different number of tasks and can't be compared: '" + two +
                L"' has 2, '" + three + L"' has 3.",
            ui_.messages[0].text);
  EXPECT_EQ(L"Warning", ui_.messages[0].caption);
  EXPECT_EQ(platform::MsgIcon::Error, ui_.messages[0].icon);
  // A refused comparison leaves no page behind.
  EXPECT_FALSE(platform::FileExists(output_));
  // A missing report counts no tasks at all.
  EXPECT_EQ(-1, report.CompareReport({two, InFolder(L"missing.bnxrep")}, output_));
  // A missing report counts as zero tasks, which differs from two, so this comparison is refused
  // as well.
  EXPECT_FALSE(platform::FileExists(output_));
}

TEST_F(CompareReport, TheFirstReportDecidesTheThreadRows) {
  const std::wstring a = InFolder(L"a.bnxrep");
  const std::wstring b = InFolder(L"b.bnxrep");
  // Report a has one thread and b has three; both have one task, so the counts match.
  runnertest::WriteText(a, L"[Report]\nActiveTasks=1\n[Task1]\nName=x\nThreads=1\nThisCntr1=5\n");
  runnertest::WriteText(b,
                        L"[Report]\nActiveTasks=1\n[Task1]\nName=y\nThreads=3\nThisCntr1=6\n"
                        L"ThisCntr2=7\nThisCntr3=8\n");
  ExReport report(project_);
  ASSERT_EQ(0, report.CompareReport({a, b}, output_));
  ExpectValidHtml(output_);
  // 1 heading + 2 job rows + 2 task rows + 8 thread rows: only a's single thread gets rows, and
  // without failed-round keys a thread has eight metrics, not nine.
  EXPECT_EQ(1 + 2 + 2 + 8u, Select(output_, "(//table)[2]//tr").size());
  // The row pairs a's ThisCntr1 (5) with b's (6).
  EXPECT_EQ((std::vector<std::string>{"1", "1", "Thread Executed", "Iterations", "5", "6"}),
            Row(6));
}

TEST_F(CompareReport, ALongComparisonGoesOnInPartsEachUnderItsHeadingRow) {
  const std::wstring a = InFolder(L"a.bnxrep");
  const std::wstring b = InFolder(L"b.bnxrep");
  std::wstring threads;
  // Each of the 30 threads gets its number as its count, together with fixed shortest and total
  // times.
  for (int k = 1; k <= 30; ++k) {
    const std::wstring n = platform::FromInt(k);
    threads += L"ThisCntr" + n + L"=" + n + L"\nMinSeconds" + n + L"=0.0010\nSumSeconds" + n +
               L"=1.0000\n";
  }
  for (const std::wstring& path : {a, b})
    runnertest::WriteText(path,
                          L"[Report]\nActiveTasks=1\n[Task1]\nName=x\nThreads=30\n" + threads);
  ExReport report(project_);
  ASSERT_EQ(0, report.CompareReport({a, b}, output_));
  ExpectValidHtml(output_);
  // The summary, then 2 + 2 + 30 * 8 rows in parts of at most 100, each under its heading row;
  // a thread's rows are never parted.
  ASSERT_EQ(4u, Select(output_, "//table").size());
  // 4 job and task rows + 12 threads × 8 = 100 data rows; thread 13 would pass 100, so it opens
  // the next table.
  EXPECT_EQ(1 + 4 + 12 * 8u, Select(output_, "(//table)[2]//tr").size());
  // 12 more threads make 96 rows, and a 13th would push past 100.
  EXPECT_EQ(1 + 12 * 8u, Select(output_, "(//table)[3]//tr").size());
  // The remaining 30 − 24 = 6 threads.
  EXPECT_EQ(1 + 6 * 8u, Select(output_, "(//table)[4]//tr").size());
  for (const char* part : {"2", "3", "4"}) {
    const std::string table = std::string("(//table)[") + part + "]";
    EXPECT_EQ((std::vector<std::string>{"Task", "Thread", "Metric", "Unit", "Report #1 Value ",
                                        "Report #2 Value "}),
              Select(output_, table + "//tr[1]/th"));
    EXPECT_EQ((std::vector<std::string>{"5%", "5%", "15%", "15%"}),
              Select(output_, table + "//tr[1]/th/@width"));
  }
  // Row 101, the last of table 2, is thread 12's eighth metric.
  EXPECT_EQ((std::vector<std::string>{"1", "12", "Total duration", "Seconds", "1.0000", "1.0000"}),
            Select(output_, "(//table)[2]//tr[101]/td"));
  // Table 3 begins with thread 13 directly under its own heading row.
  EXPECT_EQ((std::vector<std::string>{"1", "13", "Thread Executed", "Iterations", "13", "13"}),
            Select(output_, "(//table)[3]//tr[2]/td"));
  // Row 49 = 1 heading + 6 × 8 is the last thread's last metric.
  EXPECT_EQ((std::vector<std::string>{"1", "30", "Total duration", "Seconds", "1.0000", "1.0000"}),
            Select(output_, "(//table)[4]//tr[49]/td"));
}

TEST_F(CompareReport, NotApplicableOnlyForAThreadTheReportHolds) {
  const std::wstring ran = InFolder(L"ran.bnxrep");
  const std::wstring idle = InFolder(L"idle.bnxrep");
  const std::wstring brief = InFolder(L"brief.bnxrep");
  const std::wstring none = InFolder(L"none.bnxrep");
  // The times every one of the four threads shares, so that only counts, averages and the shortest
  // round differ.
  const std::wstring thread = L"MaxSeconds1=0.0000\nConnSeconds1=0.0100\nDisconSeconds1=0.0010\n";
  runnertest::WriteText(ran, L"[Report]\nActiveTasks=1\n[Task1]\nName=x\nThreads=1\n"
                             L"AvgSpeed1=2.5000\nAvgDuration1=0.4000\nThisCntr1=5\n" +
                                 thread + L"MinSeconds1=0.1000\nSumSeconds1=2.0000\n");
  // The start value a thread that finished no round keeps.
  runnertest::WriteText(idle, L"[Report]\nActiveTasks=1\n[Task1]\nName=x\nThreads=1\n"
                              L"ThisCntr1=0\n" +
                                  thread + L"MinSeconds1=40960.0000\nSumSeconds1=0.0000\n");
  // Rounds too short for averages, and a shortest round all the same.
  runnertest::WriteText(brief, L"[Report]\nActiveTasks=1\n[Task1]\nName=x\nThreads=1\n"
                               L"ThisCntr1=3\n" +
                                   thread + L"MinSeconds1=0.0010\nSumSeconds1=0.0050\n");
  // No such thread at all: nothing to say of it.
  runnertest::WriteText(none, L"[Report]\nActiveTasks=1\n[Task1]\nName=x\nThreads=0\n");
  ExReport report(project_);
  ASSERT_EQ(0, report.CompareReport({ran, idle, brief, none}, output_));
  ExpectValidHtml(output_);
  // The values are the cells after the four label cells, one for each report, in the order they
  // were passed.
  const auto values = [&](int row) {
    const std::vector<std::string> cells = Row(row);
    return std::vector<std::string>(cells.begin() + 4, cells.end());
  };
  EXPECT_EQ("Thread Executed", Row(6)[2]);
  // The report with no thread gives an empty cell, where the others give their counts.
  EXPECT_EQ((std::vector<std::string>{"5", "0", "3", ""}), values(6));
  // Neither idle nor brief has an average speed key, and both show N/A.
  EXPECT_EQ((std::vector<std::string>{"2.5000", "N/A", "N/A", ""}), values(7));
  EXPECT_EQ((std::vector<std::string>{"0.4000", "N/A", "N/A", ""}), values(8));
  // Every thread that exists shows its maximum of 0.0000; N/A is not used here.
  EXPECT_EQ((std::vector<std::string>{"0.0000", "0.0000", "0.0000", ""}), values(9));
  EXPECT_EQ("Minimum duration", Row(10)[2]);
  // Idle's start value shows as N/A, while brief's real shortest round is shown.
  EXPECT_EQ((std::vector<std::string>{"0.1000", "N/A", "0.0010", ""}), values(10));
  std::string html;
  ASSERT_TRUE(platform::ReadFileBytes(output_, html));
  // The start value must appear nowhere on the page.
  EXPECT_EQ(std::string::npos, html.find("40960"));
}

TEST_F(CompareReport, DamagedReportsGiveEmptyCellsNotErrors) {
  const std::wstring junk = InFolder(L"junk.bnxrep");
  const std::wstring text = InFolder(L"text.bnxrep");
  // Control bytes, a broken section header and a malformed count: nothing in this file can be read
  // as the Report section's task count.
  runnertest::WriteText(junk, L"\x01\x02 no sections [here\n=\n[Report\nActiveTasks==x\n");
  runnertest::WriteText(text, L"[Report]\nActiveTasks=none\nNote=<b>bold</b> & \"q\"\n");
  ExReport report(project_);
  // Neither damaged report yields any tasks, so their counts agree and the comparison goes ahead
  // instead of being refused.
  ASSERT_EQ(0, report.CompareReport({junk, text}, output_));
  ExpectValidHtml(output_);
  // Only the heading row and the two job rows remain, since neither report has a task.
  EXPECT_EQ(3u, Select(output_, "(//table)[2]//tr").size());
  // The note's markup comes back as literal cell text and the page validates, so it was written
  // escaped.
  EXPECT_EQ(platform::ToUtf8(text) + " [ <b>bold</b> & \"q\" ]",
            SelectOne(output_, "(//table)[1]//tr[td[1]='Report #2']/td[2]"));
}

TEST_F(CompareReport, SharedLabelsReachTheComparison) {
  // Profile entries replace the labels under the given keys, both in the page title and in the
  // metric rows.
  WriteProfile({L"AvgSpeed=Tempo", L"CmpReport=Vergleich"});
  const std::wstring one = RunInto(L"one.bnxrep", L"");
  ExReport report(project_);
  // A single report is enough for a comparison.
  ASSERT_EQ(0, report.CompareReport({one}, output_));
  EXPECT_EQ("Vergleich", SelectOne(output_, "//h2"));
  // Row 7 is the first thread's average speed row.
  EXPECT_EQ("Tempo", Row(7)[2]);
  // An output folder that does not exist gives -1 with no message shown.
  EXPECT_EQ(-1, report.CompareReport({one}, InFolder(L"missing/compare.html")));
  EXPECT_TRUE(ui_.messages.empty());
}

}  // namespace
}  // namespace reporttest
