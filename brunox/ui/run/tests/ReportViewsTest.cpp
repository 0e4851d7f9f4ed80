// The report pages after real runs in the window (execution and counters reports, names with
// date and time macros), the project report written afresh at every showing, links in a report,
// and the log page.
#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>
#include <QTextTable>

#include "brunox/engine/reports/ExReport.h"
#include "brunox/ui/run/LastWrittenFile.h"
#include "brunox/ui/run/PgLogView.h"
#include "brunox/ui/run/PgReportView.h"
#include "brunox/ui/run/ReportBrowser.h"
#include "brunox/ui/window/StrModes.h"
#include "brunox/ui/run/tests/ReportPagesFixture.h"
#include "mervis/Log.h"
#include "mervis/Macros.h"
#include "testsupport/Screenshot.h"

namespace {

// Fixture built on ReportPagesTest. Its helpers install pages into the open window, select them
// through the page tree, and read back what their browsers show.
class ReportViewsTest : public ReportPagesTest {
 protected:
  template <typename Page, typename... Args>
  Page& Install(int index, Args&&... args) {
    // The reference is taken before the pointer is moved into the window, because after the move
    // `page` is empty.
    auto page = std::make_unique<Page>(std::forward<Args>(args)...);
    Page& ref = *page;
    window->InstallPage(index, std::move(page));
    return ref;
  }
  PgReportView& InstallReportView(int index, PgReportView::Kind kind) {
    // The folder callback reads pageFolder each time it is called, not once here, and the page is
    // given the window's record of the reports its runs wrote.
    return Install<PgReportView>(index, kind, [this] { return pageFolder; }, &window->Reports());
  }
  void ShowPage(int index) {
    // Selecting in the tree and then settling lets queued events run, so the page is active before
    // the index is asserted.
    window->Tree()->SelectPage(index);
    Settle();
    ASSERT_EQ(index, window->CurrentPage());
  }
  static QString Shown(const PgReportView& page) { return page.Browser()->toPlainText(); }
  // Each recorded message must be the same "not created" warning, and count is how many showings
  // raised one.
  void ExpectNotCreatedMessage(size_t count) {
    ASSERT_EQ(count, ui.messages.size());
    for (const auto& message : ui.messages) {
      EXPECT_EQ(L"Requested report is not created yet.", message.text);
      EXPECT_EQ(L"Warning", message.caption);
      EXPECT_EQ(platform::MsgIcon::Error, message.icon);
    }
  }
};

TEST_F(ReportViewsTest, ExecutionAndCountersReportsOfARealRun) {
  OpenConnectedWindow();
  PgReportView& execution =
      InstallReportView(PageIndex::PgReportViewExecution, PgReportView::kExecutionReport);
  PgReportView& counters =
      InstallReportView(PageIndex::PgReportViewCounters, PgReportView::kCountersReport);
  // The report folder is the folder of a scratch file, so reports land in the test's own scratch
  // area.
  const std::wstring folder = platform::FolderPart(ScratchFile(L"reports"));
  g_project.ReportFile = folder + L"/run.html";

  // A project that names no counters report is told how to get one, on the page.
  ShowPage(PageIndex::PgReportViewCounters);
  // A project without a counters report name raises no message box; the explanation appears in the
  // page itself.
  EXPECT_TRUE(ui.messages.empty());
  EXPECT_TRUE(Shown(counters).contains(QStringLiteral("names no counters report")))
      << Shown(counters).toStdString();
  g_project.CountersReport = folder + L"/counters.html";

  // Before the first run neither report is there; the counters page says so in the page, each
  // time it is shown.
  ShowPage(PageIndex::PgReportViewExecution);
  ShowPage(PageIndex::PgReportViewCounters);
  ShowPage(PageIndex::PgReportViewExecution);
  ShowPage(PageIndex::PgReportViewCounters);
  // Four showings give two warnings, one for each showing of one of the two pages. The counters
  // page also carries the text and the expected path in its browser.
  ExpectNotCreatedMessage(2);
  EXPECT_TRUE(Shown(counters).contains(QStringLiteral("Requested report is not created yet.")));
  EXPECT_TRUE(Shown(counters).contains(QString::fromStdWString(folder + L"/counters.html")))
      << Shown(counters).toStdString();
  // Earlier warnings are dropped, so later checks count only new ones.
  ui.messages.clear();

  Run({NamedTask(L"inventory", L"SELECT 1", 2, 3)});
  ShowPage(PageIndex::PgReportViewExecution);
  EXPECT_EQ(QStringLiteral("Execution Report"), execution.Caption());
  EXPECT_TRUE(Shown(execution).contains(QStringLiteral("inventory")))
      << Shown(execution).toStdString();
  EXPECT_TRUE(testsupport::SaveScreenshot(*window, QStringLiteral("report_view")).size() > 0);
  ShowPage(PageIndex::PgReportViewCounters);
  EXPECT_EQ(QStringLiteral("Counters Report"), counters.Caption());
  EXPECT_TRUE(Shown(counters).contains(QStringLiteral("Point No")))
      << Shown(counters).toStdString();
  EXPECT_TRUE(ui.messages.empty());

  // The report of the next run replaces the one on the page.
  Run({NamedTask(L"shipping", L"SELECT 2", 1, 2)});
  ShowPage(PageIndex::PgReportViewExecution);
  EXPECT_TRUE(Shown(execution).contains(QStringLiteral("shipping")));
  EXPECT_FALSE(Shown(execution).contains(QStringLiteral("inventory")));

  // A report removed since is not shown from memory.
  ASSERT_TRUE(platform::RemoveFile(folder + L"/run.html"));
  ShowPage(PageIndex::PgReportViewCounters);
  ShowPage(PageIndex::PgReportViewExecution);
  ExpectNotCreatedMessage(1);
  EXPECT_TRUE(Shown(execution).isEmpty());
}

// The project name holds $DATE$ and $TIME$, and the page must show the file this run actually
// wrote, not the name the macros would give at the moment of showing.
TEST_F(ReportViewsTest, ReportNamedWithMacrosIsTheOneTheRunWrote) {
  OpenConnectedWindow();
  PgReportView& execution =
      InstallReportView(PageIndex::PgReportViewExecution, PgReportView::kExecutionReport);
  const std::wstring folder = platform::FolderPart(ScratchFile(L"dated"));
  g_project.ReportFile = folder + L"/run_$DATE$_$TIME$.html";
  Run({NamedTask(L"dated", L"SELECT 1", 1, 1)});
  // The name the run wrote is taken from the window's own execution report.
  const std::wstring written = window->Reports().execution->HtmlName();
  // rfind with a start position of 0 is a starts-with test: the written name begins with the
  // folder and "run_" followed by a digit, so the macros were expanded.
  EXPECT_EQ(0u, written.rfind(folder + L"/run_2", 0)) << platform::ToUtf8(written);
  // Long after the run $TIME$ would expand to another name.
  EXPECT_EQ(written, execution.ReportPath());
  ShowPage(PageIndex::PgReportViewExecution);
  EXPECT_TRUE(ui.messages.empty());
  EXPECT_TRUE(Shown(execution).contains(QStringLiteral("dated")));

  // Another name in the project: the page no longer shows this run's report.
  g_project.ReportFile = folder + L"/other_$DATE$.html";
  // Once the project name no longer fits the written file, ReportPath falls back to expanding the
  // project's name now.
  EXPECT_EQ(DateAndTimeMacros(g_project.ReportFile), execution.ReportPath());
}

// No window and no reports record here, so the page has to expand the macros itself, the same way
// a run would have named the file.
TEST_F(ReportViewsTest, WithoutAReportOfThisWindowTheNameIsExpandedAsTheRunDoes) {
  const std::wstring folder = platform::FolderPart(ScratchFile(L"today"));
  g_project.CountersReport = folder + L"/counters_$DATE$.html";
  const std::wstring today = DateAndTimeMacros(g_project.CountersReport);
  // This guard makes sure the name really contains a macro; otherwise the test would prove
  // nothing.
  ASSERT_NE(g_project.CountersReport, today);
  ASSERT_TRUE(platform::WriteTextFileUtf8(today, L"<html><body>counted today</body></html>"));
  // An empty folder callback and a null reports pointer: the page has only the project name to go
  // on.
  PgReportView page(PgReportView::kCountersReport, {}, nullptr);
  EXPECT_EQ(today, page.ReportPath());
  page.Activate();
  EXPECT_TRUE(ui.messages.empty());
  EXPECT_EQ(QStringLiteral("counted today"), Shown(page).trimmed());
}

// A written name counts as an expansion only when every literal part of the pattern matches
// exactly and each macro is replaced by text of its fixed shape. LastWrittenFile returns the
// written name only in that case; otherwise it returns a fresh expansion of the pattern.
TEST(LastWrittenFileTest, OnlyANameOfThePatternIsTakenForTheWrittenFile) {
  EXPECT_TRUE(IsExpansionOf(L"/r/run_$DATE$.html", L"/r/run_2031-12-24.html"));
  EXPECT_TRUE(IsExpansionOf(L"/r/7/$TIME$x", L"/r/7/23-59-01x"));
  EXPECT_TRUE(IsExpansionOf(L"/r/plain.html", L"/r/plain.html"));
  // Digits of the name itself must stay as they are.
  EXPECT_FALSE(IsExpansionOf(L"/r/run1_$DATE$.html", L"/r/run2_2031-12-24.html"));
  EXPECT_FALSE(IsExpansionOf(L"/r/run1.html", L"/r/run2.html"));
  // A letter where a digit belongs, and one digit too many, are both refused, so a $DATE$
  // expansion has a fixed width.
  EXPECT_FALSE(IsExpansionOf(L"/r/run_$DATE$.html", L"/r/run_2031-12-2x.html"));
  EXPECT_FALSE(IsExpansionOf(L"/r/run_$DATE$.html", L"/r/run_2031-12-245.html"));
  EXPECT_EQ(L"/r/run_2031-12-24.html",
            LastWrittenFile(L"/r/run_$DATE$.html", L"/r/run_2031-12-24.html"));
  // A written name with a different literal prefix ("b_" instead of "a_"), or an empty one, is
  // ignored in favour of today's expansion.
  EXPECT_EQ(DateAndTimeMacros(L"/r/a_$DATE$"), LastWrittenFile(L"/r/a_$DATE$", L"/r/b_2031-12-24"));
  EXPECT_EQ(DateAndTimeMacros(L"/r/a_$DATE$"), LastWrittenFile(L"/r/a_$DATE$", L""));
}

// The project report is generated from g_project into pageFolder/report.html on every activation,
// so edits to the project show without a run.
TEST_F(ReportViewsTest, ProjectReportIsWrittenAfreshEachTimeItIsShown) {
  OpenConnectedWindow();
  PgReportView& report =
      InstallReportView(PageIndex::PgReportViewProject, PgReportView::kProjectReport);
  g_project.Tasks = {NamedTask(L"alpha", L"SELECT 1", 1, 1)};
  ShowPage(PageIndex::PgReportViewProject);
  EXPECT_EQ(QStringLiteral("Project Report"), report.Caption());
  EXPECT_EQ(pageFolder + L"/report.html", report.ReportPath());
  EXPECT_TRUE(Shown(report).contains(QStringLiteral("alpha"))) << Shown(report).toStdString();
  EXPECT_EQ(g_mainDB, g_project.MainDB);

  g_project.Tasks[0].Name = L"renamed";
  // Moving to another page and back triggers a new activation, which rewrites the file with the
  // renamed task.
  ShowPage(PageIndex::PagePackage);
  ShowPage(PageIndex::PgReportViewProject);
  EXPECT_TRUE(Shown(report).contains(QStringLiteral("renamed")));
  EXPECT_FALSE(Shown(report).contains(QStringLiteral("alpha")));
  EXPECT_TRUE(ui.messages.empty());
}

TEST_F(ReportViewsTest, LinksWithinAReportMoveAndOthersOpenWithTheDesktop) {
  const std::wstring path = ScratchFile(L"links.html");
  ASSERT_TRUE(platform::WriteTextFileUtf8(
      path,
      L"<html><body><a href=\"#end\">down</a><p>text</p><a name=\"end\">end</a>"
      L"<a href=\"other.txt\">other</a></body></html>"));
  ReportBrowser browser;
  browser.ShowFile(path);
  // A fragment link moves within the shown document and starts nothing outside.
  browser.Follow(QUrl(QStringLiteral("#end")));
  EXPECT_TRUE(ui.started.empty());
  // A relative link is resolved against the folder of the shown file, and a full URL is passed on
  // unchanged. Each one starts one external open.
  browser.Follow(QUrl(QStringLiteral("other.txt")));
  browser.Follow(QUrl(QStringLiteral("https://example.org/help")));
  ASSERT_EQ(2u, ui.started.size());
  EXPECT_EQ(std::vector<std::wstring>{platform::FolderPart(path) + L"/other.txt"},
            ui.started[0].second);
  EXPECT_EQ(std::vector<std::wstring>{L"https://example.org/help"}, ui.started[1].second);
}

TEST_F(ReportViewsTest, LogPageShowsTheLastRowsWithTheNewestInView) {
  OpenWindow();
  window->resize(1000, 680);
  auto& page = Install<PgLogView>(PageIndex::PgLogView);
  // The log level is saved, set to 0 while the rows are written, then restored, so later tests
  // keep their level.
  const int level = CLog::Level();
  CLog::SetLevel(0);
  for (int i = 1; i <= 200; ++i) CLog::State2(L"log page row " + std::to_wstring(i));
  CLog::SetLevel(level);
  ShowPage(PageIndex::PgLogView);
  EXPECT_EQ(QStringLiteral("Log File"), page.Caption());
  const QString text = page.Text()->toPlainText();
  EXPECT_TRUE(text.trimmed().endsWith(QStringLiteral("log page row 200")))
      << text.right(200).toStdString();
  // The caret must be at the end, the view scrolled off the top, and the caret's rectangle inside
  // the viewport, so the newest row is visible without scrolling.
  EXPECT_TRUE(page.Text()->textCursor().atEnd());
  // Scrolled so that the caret, after the newest row, is in view.
  EXPECT_GT(page.Text()->verticalScrollBar()->value(), 0);
  const QRect caret = page.Text()->cursorRect();
  EXPECT_TRUE(page.Text()->viewport()->rect().contains(caret))
      << caret.top() << " " << caret.bottom() << " " << page.Text()->viewport()->height();
  EXPECT_TRUE(testsupport::SaveScreenshot(*window, QStringLiteral("log_view")).size() > 0);
}

}  // namespace

namespace {

// How many lines each table cell of `browser`'s document takes, once laid out.
std::vector<int> CellLineCounts(QTextBrowser& browser) {
  // Asking for the document size forces a layout, so each block's layout has real line counts;
  // without it the counts could be zero.
  browser.document()->documentLayout()->documentSize();  // lays the document out
  std::vector<int> counts;
  for (QTextBlock block = browser.document()->begin(); block.isValid(); block = block.next()) {
    QTextCursor at(block);
    // Blocks outside tables, and empty blocks inside them, are skipped, so only cells with text
    // are counted.
    if (!at.currentTable() || block.text().isEmpty()) continue;
    // A block with no layout counts as 0 lines, which fails the test's check for exactly 1.
    counts.push_back(block.layout() ? block.layout()->lineCount() : 0);
  }
  return counts;
}

TEST(ReportBrowserTest, CellsKeepWordsAndNumbersOnOneLineAndTheTableScrollsSideways) {
  const std::wstring file = testsupport::NewScratchPath(L"wide.html");
  std::string html = "<html><body><p>A paragraph long enough to need more than one line in a "
                     "narrow view wraps as it always has.</p><table border=1><tr>";
  // Six repeats of a header cell and a number cell make the 12 cells counted below; a 300-pixel
  // view is far narrower than their total width.
  for (int column = 0; column < 6; ++column)
    html += "<th>Average execution time</th><td>1234567.891</td>";
  html += "</tr></table></body></html>";
  ASSERT_TRUE(platform::WriteFileBytes(file, html));
  ReportBrowser browser;
  browser.resize(300, 200);
  browser.show();
  browser.ShowFile(file);
  // Events are processed so that show, resize and the loaded file take effect before anything is
  // measured.
  QApplication::processEvents();
  const std::vector<int> lines = CellLineCounts(browser);
  ASSERT_EQ(12u, lines.size());
  for (int count : lines) EXPECT_EQ(1, count);
  EXPECT_GT(browser.horizontalScrollBar()->maximum(), 0) << "the table is wider than the view";
  // Text outside tables still wraps to the view.
  const QTextBlock paragraph = browser.document()->find(QStringLiteral("A paragraph")).block();
  ASSERT_TRUE(paragraph.isValid());
  EXPECT_GT(paragraph.layout()->lineCount(), 1);
}

}  // namespace
