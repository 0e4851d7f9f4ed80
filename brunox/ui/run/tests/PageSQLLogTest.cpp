// The executed-statement log page: reading logs of every shape the runner and other writers
// leave, the page in the window after real runs, and how fast a very large log opens.
#include <QElapsedTimer>
#include <QHeaderView>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTableView>
#include <cstdio>
#include <string>

#include "brunox/engine/settings/SettingsStores.h"
#include "brunox/ui/run/PageSQLLog.h"
#include "brunox/ui/run/StatementLogModel.h"
#include "brunox/ui/window/StrModes.h"
#include "brunox/ui/run/tests/ReportPagesFixture.h"
#include "platform/TextFile.h"
#include "platform/UserFile.h"
#include "testsupport/Screenshot.h"

namespace {

// The eight tab-separated field names of the log's header line. Tests add a line end or extra
// counter columns to it.
const wchar_t kHeader[] =
    L"TaskNo\tTaskName\tThread\tSQL\tRowsFetched\tExecTime\tFetchTime\tTimestamp";

// EXPECT_TRUE rather than ASSERT_TRUE is used because this helper returns a value. The returned
// path is what the test then loads.
std::wstring WriteUtf16Log(const std::wstring& name, const std::wstring& text) {
  const std::wstring path = testsupport::NewScratchPath(name);
  EXPECT_TRUE(platform::WriteTextFileUtf16Le(path, text));
  return path;
}

// Writes the bytes as given, with no byte-order mark, for the ANSI-style logs.
std::wstring WriteBytes(const std::wstring& name, const std::string& bytes) {
  const std::wstring path = testsupport::NewScratchPath(name);
  EXPECT_TRUE(platform::WriteFileBytes(path, bytes));
  return path;
}

// Turns UTF-8 literals into a QStringList so whole rows from Row() can be compared at once.
QStringList Fields(std::initializer_list<const char*> fields) {
  QStringList list;
  for (const char* field : fields) list << QString::fromUtf8(field);
  return list;
}

TEST(StatementLogModelTest, HeaderOnlyLogsHaveNoRows) {
  StatementLogModel model;
  // The four header-only shapes are: a header with CRLF, a header with no line end, an empty file,
  // and an ANSI header of two fields. Each must load with no rows.
  for (const std::wstring& path :
       {WriteUtf16Log(L"header.txt", std::wstring(kHeader) + L"\r\n"),
        WriteUtf16Log(L"header-no-end.txt", kHeader), WriteUtf16Log(L"empty.txt", L""),
        WriteBytes(L"header-ansi.txt", "TaskNo\tTaskName\r\n")}) {
    ASSERT_EQ(StatementLogModel::LoadResult::Loaded, model.Load(path)) << platform::ToUtf8(path);
    EXPECT_EQ(0, model.rowCount()) << platform::ToUtf8(path);
  }
  // This is checked after the two-field ANSI header was loaded. The eight columns and headings
  // such as Task and Fetched therefore come from the model, not from the file's header.
  EXPECT_EQ(8, model.columnCount());
  QStringList headings;
  for (int column = 0; column < model.columnCount(); ++column)
    headings << model.headerData(column, Qt::Horizontal).toString();
  EXPECT_EQ(Fields({"Task", "TaskName", "Thread", "SQL", "Fetched", "ExecTime", "FetchTime",
                    "Timestamp"}),
            headings);
}

TEST(StatementLogModelTest, RowsOfUtf16LogsWithCounterColumnsShowTheirFirstEightFields) {
  const std::wstring path = WriteUtf16Log(
      L"counters.txt",
      std::wstring(kHeader) + L"\tCPU\tMemory\r\n" +
          L"1\tfirst\t2\tSELECT 1\t1\t0.002\t0.000\t10:11:12.013\t37\t1024\r\n"
          // Characters whose UTF-16 units hold a 0A byte are no line ends: U+010A, U+0A0A.
          L"2\tsec\u010Aond\t1\tSELECT '\u0A0A'\t0\t1.500\t0.250\t10:11:13.000\t38\t1000\r\n"
          L"2\tsecond\t1\tlast line without an end\t0\t0.1\t0.2\t10:11:14.000");
  StatementLogModel model;
  // The CPU and Memory counter columns are dropped, and the last line is a row even without a line
  // end.
  ASSERT_EQ(StatementLogModel::LoadResult::Loaded, model.Load(path));
  ASSERT_EQ(3, model.rowCount());
  EXPECT_EQ(Fields({"1", "first", "2", "SELECT 1", "1", "0.002", "0.000", "10:11:12.013"}),
            model.Row(0));
  EXPECT_EQ(QString::fromStdWString(L"sec\u010Aond"), model.Row(1).at(1));
  EXPECT_EQ(QString::fromStdWString(L"SELECT '\u0A0A'"), model.Row(1).at(3));
  EXPECT_EQ(QStringLiteral("10:11:13.000"), model.Row(1).at(7));
  EXPECT_EQ(QStringLiteral("10:11:14.000"), model.Row(2).at(7));
  EXPECT_EQ(QStringLiteral("SELECT 1"), model.data(model.index(0, 3)).toString());
  // The tooltip text is expected to equal the displayed text.
  EXPECT_EQ(QStringLiteral("SELECT 1"), model.data(model.index(0, 3), Qt::ToolTipRole).toString());
  // A column past the eighth gives an invalid QVariant.
  EXPECT_FALSE(model.data(model.index(0, 8)).isValid());
}

TEST(StatementLogModelTest, AnsiLogsAreReadFromTheirFirstByte) {
  // No byte-order mark: the first line is the header even when it looks like data, UTF-8 lines
  // are UTF-8, others Latin-1; LF alone also ends a line.
  const std::wstring path = WriteBytes(L"ansi.txt",
                                       "1\theader\r\n"
                                       "1\tcaf\xc3\xa9\t1\tSELECT 1\t0\t0.1\t0.2\t01:02:03.004\r\n"
                                       "2\tcaf\xe9\t1\tSELECT 2\t0\t0.1\t0.2\t01:02:03.005\n"
                                       "\r\n");
  StatementLogModel model;
  ASSERT_EQ(StatementLogModel::LoadResult::Loaded, model.Load(path));
  // The header line "1\theader" is skipped, leaving two data rows and the empty line. The UTF-8 é
  // and the Latin-1 byte E9 must both read as é.
  ASSERT_EQ(3, model.rowCount());
  EXPECT_EQ(QString::fromStdWString(L"caf\u00e9"), model.Row(0).at(1));
  EXPECT_EQ(QString::fromStdWString(L"caf\u00e9"), model.Row(1).at(1));
  EXPECT_EQ(QStringLiteral("01:02:03.005"), model.Row(1).at(7));
  EXPECT_EQ(QStringList(8, QString()), model.Row(2));  // the empty line is a row of its own
}

TEST(StatementLogModelTest, LineStartingWithATabIsARowWithAnEmptyFirstField) {
  const std::wstring path = WriteUtf16Log(
      L"tab.txt", std::wstring(kHeader) + L"\r\n\tnameless\t1\tSELECT 1\t0\t0.0\t0.0\tt\r\n");
  StatementLogModel model;
  ASSERT_EQ(StatementLogModel::LoadResult::Loaded, model.Load(path));
  ASSERT_EQ(1, model.rowCount());
  // The leading tab is kept as an empty first field; it is neither trimmed nor skipped.
  EXPECT_EQ(Fields({"", "nameless", "1", "SELECT 1", "0", "0.0", "0.0", "t"}), model.Row(0));
}

TEST(StatementLogModelTest, MissingLogKeepsTheRowsAndADeletedOneStaysReadable) {
  const std::wstring path = WriteUtf16Log(
      L"kept.txt", std::wstring(kHeader) + L"\r\n1\tkept\t1\tSELECT 1\t0\t0\t0\tt\r\n");
  StatementLogModel model;
  ASSERT_EQ(StatementLogModel::LoadResult::Loaded, model.Load(path));
  ASSERT_TRUE(platform::RemoveFile(path));
  // Loading a removed file reports Missing without clearing the rows loaded before.
  EXPECT_EQ(StatementLogModel::LoadResult::Missing, model.Load(path));
  ASSERT_EQ(1, model.rowCount());
  EXPECT_EQ(QStringLiteral("kept"), model.Row(0).at(1));
  // A row index outside the model, above or below, yields eight empty strings.
  EXPECT_EQ(QStringList(8, QString()), model.Row(1));
  EXPECT_EQ(QStringList(8, QString()), model.Row(-1));
}

// One million statements: the time to open the log and to show its middle and its end is
// printed, not checked (speed is measured in bench/, never asserted).
TEST(StatementLogModelTest, MillionLineLogOpensWithEveryRowInPlace) {
  constexpr int kLines = 1000000;
  const std::wstring path = testsupport::NewScratchPath(L"million.txt");
  {
    // The file is closed when this block ends, so every byte is on disk before the page loads it.
    platform::UniqueFile file(std::fopen(platform::NativePath(path).c_str(), "wb"));
    ASSERT_TRUE(file);
    // Written as UTF-16 bytes directly: the lines are ASCII.
    std::string chunk = "\xFF\xFE" + platform::ToUtf16Le(std::wstring(kHeader) + L"\r\n");
    // 160 bytes is well above the longest line written, about 90 bytes with a seven-digit id.
    char line[160];
    for (int i = 1; i <= kLines; ++i) {
      // The thread field cycles 1..16, and the statement id is the line number i.
      const int length = std::snprintf(
          line, sizeof line,
          "1\torders\t%d\tSELECT id, total FROM orders WHERE id = %d\t1\t0.001\t0.000\t"
          "12:34:56.789\r\n",
          i % 16 + 1, i);
      // Each ASCII byte followed by a zero byte is its UTF-16 LE code unit.
      for (int c = 0; c < length; ++c) {
        chunk += line[c];
        chunk += '\0';
      }
      // The chunk is flushed every 20000 lines and at the last one, so memory use stays bounded.
      if (i % 20000 == 0 || i == kLines) {
        ASSERT_EQ(chunk.size(), std::fwrite(chunk.data(), 1, chunk.size(), file.get()));
        chunk.clear();
      }
    }
  }

  PageSQLLog page;
  page.resize(1000, 600);
  QElapsedTimer clock;
  clock.start();
  // openMs covers the load, showing the page and processing the pending events.
  ASSERT_EQ(StatementLogModel::LoadResult::Loaded, page.Model()->Load(path));
  page.show();
  QCoreApplication::processEvents();
  const qint64 openMs = clock.elapsed();
  ASSERT_EQ(kLines, page.Model()->rowCount());

  clock.restart();
  // repaint paints immediately, so scrollMs includes drawing the middle and the end, not just
  // moving the scroll position.
  page.List()->scrollTo(page.Model()->index(kLines / 2, 0));
  page.List()->viewport()->repaint();
  page.List()->scrollToBottom();
  page.List()->viewport()->repaint();
  const qint64 scrollMs = clock.elapsed();
  std::printf(
      "[ timing   ] statement log of %d lines: opened and shown in %lld ms, "
      "middle and end shown in %lld ms\n",
      kLines, static_cast<long long>(openMs), static_cast<long long>(scrollMs));

  EXPECT_EQ(QStringLiteral("SELECT id, total FROM orders WHERE id = 1"),
            page.Model()->Row(0).at(3));
  // Row r holds id r + 1, so row 500000 holds id 500001.
  EXPECT_EQ(QStringLiteral("SELECT id, total FROM orders WHERE id = 500001"),
            page.Model()->Row(kLines / 2).at(3));
  EXPECT_EQ(QStringLiteral("SELECT id, total FROM orders WHERE id = 1000000"),
            page.Model()->Row(kLines - 1).at(3));
  EXPECT_EQ(QStringLiteral("12:34:56.789"), page.Model()->Row(kLines - 1).at(7));
  platform::RemoveFile(path);
}

// The width the list's rows need to show their timestamps whole.
int WholeTimestamps(const QTableView& list) {
  // The cast to the base class reaches the public sizeHintForColumn. The virtual call still lands
  // in QTableView's version. Column 7 is the timestamp.
  return static_cast<const QAbstractItemView&>(list).sizeHintForColumn(7);
}

// Builds on ReportPagesTest's window, runs, settings and recorded messages.
class PageSQLLogTest : public ReportPagesTest {
 protected:
  PageSQLLog& InstallLogPage() {
    auto page = std::make_unique<PageSQLLog>();
    PageSQLLog& ref = *page;
    // The window takes ownership of the page. The returned reference stays valid while the window
    // holds it.
    window->InstallPage(PageIndex::PageSQLLog, std::move(page));
    return ref;
  }
  void ShowPage(int index) {
    window->Tree()->SelectPage(index);
    // Settle lets the page change take effect before the assertion checks that the page became
    // current.
    Settle();
    ASSERT_EQ(index, window->CurrentPage());
  }
  // The task names of the rows, in order.
  static QStringList TaskNames(const StatementLogModel& model) {
    QStringList names;
    for (int row = 0; row < model.rowCount(); ++row) names << model.Row(row).at(1);
    return names;
  }
};

TEST_F(PageSQLLogTest, ShowsTheLogOfEachRunInTheWindow) {
  OpenConnectedWindow();
  PageSQLLog& page = InstallLogPage();
  // The test expects six reader rows and two writer rows from these tasks.
  Run({NamedTask(L"reader", L"SELECT 42", 2, 3), NamedTask(L"writer", L"SELECT 7", 1, 2)});
  ShowPage(PageIndex::PageSQLLog);
  EXPECT_EQ(QStringLiteral("Executed Statements"), page.Caption());
  ASSERT_EQ(8, page.Model()->rowCount());
  EXPECT_EQ(6, TaskNames(*page.Model()).count(QStringLiteral("reader")));
  EXPECT_EQ(2, TaskNames(*page.Model()).count(QStringLiteral("writer")));
  for (int row = 0; row < page.Model()->rowCount(); ++row) {
    const QStringList fields = page.Model()->Row(row);
    const bool reader = fields.at(1) == QStringLiteral("reader");
    // Task numbers follow the order of the tasks: reader is 1 and writer is 2.
    EXPECT_EQ(reader ? QStringLiteral("1") : QStringLiteral("2"), fields.at(0));
    EXPECT_EQ(reader ? QStringLiteral("SELECT 42") : QStringLiteral("SELECT 7"), fields.at(3));
    EXPECT_EQ(QStringLiteral("1"), fields.at(4));  // one row fetched
    // The timestamp must have the form hh:mm:ss.mmm, with milliseconds.
    EXPECT_TRUE(
        fields.at(7).contains(QRegularExpression(QStringLiteral(R"(^\d\d:\d\d:\d\d\.\d{3}$)"))))
        << fields.at(7).toStdString();
  }
  // Showing a log that exists must not raise any message.
  EXPECT_TRUE(ui.messages.empty());
  page.List()->selectRow(1);
  EXPECT_FALSE(testsupport::SaveScreenshot(*window, QStringLiteral("statement_log")).isEmpty());

  // Another run while the page is away: coming back shows its statements only.
  ShowPage(PageIndex::PageConsole);
  Run({NamedTask(L"again", L"SELECT 1", 1, 4)});
  ShowPage(PageIndex::PageSQLLog);
  // The new run's rows replace the earlier ones; they are not appended.
  EXPECT_EQ(QStringList(4, QStringLiteral("again")), TaskNames(*page.Model()));
}

TEST_F(PageSQLLogTest, LogNamedWithMacrosIsTheOneTheRunWrote) {
  OpenConnectedWindow();
  PageSQLLog& page = InstallLogPage();
  const std::wstring folder = platform::FolderPart(ScratchFile(L"logs"));
  // The $DATE$ and $TIME$ macros in the name are expanded when the run writes the log.
  g_project.SQLFile = folder + L"/statements_$DATE$_$TIME$.txt";
  Run({NamedTask(L"dated", L"SELECT 1", 1, 2)});
  const std::wstring written = g_runner->StatementLogPath();
  ASSERT_TRUE(platform::FileExists(written));
  // Only the prefix of the expanded name is checked, so the test does not depend on the clock's
  // exact value.
  EXPECT_NE(std::wstring::npos, written.find(folder + L"/statements_2"))
      << platform::ToUtf8(written);
  EXPECT_EQ(written, page.LogPath());
  ShowPage(PageIndex::PageSQLLog);
  EXPECT_EQ(2, page.Model()->rowCount());
  EXPECT_TRUE(ui.messages.empty());

  // A project that names its log otherwise does not show this run's log.
  g_project.SQLFile = folder + L"/other_$DATE$_$TIME$.txt";
  EXPECT_NE(written, page.LogPath());
  EXPECT_EQ(0u, page.LogPath().rfind(folder + L"/other_2", 0));
}

TEST_F(PageSQLLogTest, MissingLogIsReportedAndTheRowsStay) {
  OpenConnectedWindow();
  PageSQLLog& page = InstallLogPage();
  Run({NamedTask(L"first", L"SELECT 1", 1, 3)});
  ShowPage(PageIndex::PageSQLLog);
  ASSERT_EQ(3, page.Model()->rowCount());
  ShowPage(PageIndex::PageConsole);

  // The log is removed while another page is showing, so the loss is noticed on the way back.
  ASSERT_TRUE(platform::RemoveFile(page.LogPath()));
  ShowPage(PageIndex::PageSQLLog);
  // Exactly one warning is expected, and the previously loaded three rows stay on the page.
  ASSERT_EQ(1u, ui.messages.size());
  EXPECT_EQ(L"Requested report is not created yet.", ui.messages[0].text);
  EXPECT_EQ(L"Warning", ui.messages[0].caption);
  EXPECT_EQ(platform::MsgIcon::Error, ui.messages[0].icon);
  EXPECT_EQ(3, page.Model()->rowCount());
  EXPECT_EQ(QStringLiteral("first"), page.Model()->Row(2).at(1));
}

TEST_F(PageSQLLogTest, ColumnWidthsAreKeptInTheSettings) {
  OpenConnectedWindow();
  PageSQLLog& page = InstallLogPage();
  g_project.SQLFile = WriteUtf16Log(L"widths.txt", std::wstring(kHeader) + L"\r\n");
  ShowPage(PageIndex::PageSQLLog);
  page.List()->setColumnWidth(1, 132);
  page.List()->setColumnWidth(5, 99);
  ShowPage(PageIndex::PagePackage);
  // Widths are stored under sl_W keys that count columns from 1: column 1 is sl_W2 and column 5 is
  // sl_W6. They are written when the page is left.
  EXPECT_EQ(L"132", StoredSetting(L"sl_W2"));
  EXPECT_EQ(L"99", StoredSetting(L"sl_W6"));
  PageSQLLog later;
  // A new page reads the stored widths when it is constructed.
  EXPECT_EQ(132, later.List()->columnWidth(1));
  g_settings->setInt(kStoreMain, L"sl_W2", 100);  // as an import of settings does
  // LoadColumnWidths re-reads the settings after they change outside the page.
  later.LoadColumnWidths();
  EXPECT_EQ(100, later.List()->columnWidth(1));
}

TEST_F(PageSQLLogTest, TheStatementsTakeTheWidthTheOtherColumnsLeave) {
  OpenConnectedWindow();
  PageSQLLog& page = InstallLogPage();
  g_project.SQLFile = WriteUtf16Log(
      L"wide.txt", std::wstring(kHeader) +
                       L"\r\n1\titems\t1\tinsert into items values (1, 'a statement')\t0\t0.001"
                       L"\t0\t10:00:00.000\r\n");
  window->resize(1040, 680);
  ShowPage(PageIndex::PageSQLLog);
  const QTableView& list = *page.List();
  int others = 0;
  for (int column = 0; column < StatementLogModel::kColumnCount; ++column)
    if (column != 3) others += list.columnWidth(column);
  // The statement column (3) fills what the other seven leave of the viewport, within one pixel.
  EXPECT_GE(list.columnWidth(3), list.viewport()->width() - others - 1);
  EXPECT_GT(list.columnWidth(3), 300);
  EXPECT_GE(list.columnWidth(7), WholeTimestamps(list)) << "the timestamps are shown whole";
  // The timestamp column is wide enough to show its text whole, but less than twice that.
  EXPECT_LT(list.columnWidth(7), 2 * WholeTimestamps(list));
}

TEST_F(PageSQLLogTest, TheTimestampsAreShownWholeWhateverWidthWasKept) {
  OpenConnectedWindow();
  // sl_W8 is column 7, the timestamp, and sl_W7 is column 6. Both are stored at 30 before the page
  // exists.
  g_settings->setInt(kStoreMain, L"sl_W8", 30);
  g_settings->setInt(kStoreMain, L"sl_W7", 30);
  PageSQLLog& page = InstallLogPage();
  g_project.SQLFile = WriteUtf16Log(
      L"stamps.txt", std::wstring(kHeader) +
                         L"\r\n1\titems\t1\tSELECT 1\t1\t0.001\t0\t23:59:58.999\r\n");
  ShowPage(PageIndex::PageSQLLog);
  const QTableView& list = *page.List();
  // The too-narrow stored width for the timestamps is widened so they show whole.
  EXPECT_GE(list.columnWidth(7), WholeTimestamps(list));
  EXPECT_EQ(30, list.columnWidth(6)) << "the other columns keep the width they were given";
  // A width wider than needed is the user's and stays.
  g_settings->setInt(kStoreMain, L"sl_W8", 260);
  // A stored width wider than the timestamps need is applied as is.
  page.LoadColumnWidths();
  EXPECT_EQ(260, list.columnWidth(7));
}

}  // namespace
