#include "brunox/ui/run/PageSQLLog.h"

#include <QHeaderView>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

#include "brunox/engine/app/BrunoxApp.h"
#include "brunox/engine/run/BrunoxRunner.h"
#include "brunox/engine/project/Project.h"
#include "brunox/engine/settings/SettingsStores.h"
#include "brunox/ui/run/LastWrittenFile.h"
#include "brunox/ui/common/RowListView.h"
#include "brunox/ui/run/StatementLogModel.h"
#include "platform/UiServices.h"

namespace {

constexpr const wchar_t* kWidthKeys[StatementLogModel::kColumnCount] = {
    L"sl_W1", L"sl_W2", L"sl_W3", L"sl_W4", L"sl_W5", L"sl_W6", L"sl_W7", L"sl_W8"};
constexpr int kSqlColumn = 3;
constexpr int kTimestampColumn = 7;
// The widest timestamp the runner writes (hours to milliseconds).
const QString kLongestTimestamp = QStringLiteral("00:00:00.000");

// The width of a column that shows `text` whole in `list`: the text, the margins the item view
// keeps on both sides of it, and the grid line; never narrower than the column's heading.
int WidthShowing(const QTableView& list, const QString& text, int column) {
  const int margin = list.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &list) + 1;
  const int cell = list.fontMetrics().horizontalAdvance(text) + 2 * margin + 1;
  return std::max(cell, list.horizontalHeader()->sectionSizeHint(column));
}

}  // namespace

PageSQLLog::PageSQLLog(QWidget* parent)
    : CTitledPage(QStringLiteral("Executed Statements"), parent),
      model_(new StatementLogModel(this)),
      list_(new QTableView(this)) {
  setObjectName(QStringLiteral("PageSQLLog"));
  list_->setModel(model_);
  SetUpRowList(*list_);
  // The statements are what the page is read for: their column takes the width the others
  // leave, rather than the last column.
  QHeaderView* columns = list_->horizontalHeader();
  columns->setStretchLastSection(false);
  columns->setSectionResizeMode(kSqlColumn, QHeaderView::Stretch);
  LoadColumnWidths();
  Body()->addWidget(list_, 1);
}

void PageSQLLog::LoadColumnWidths() {
  ::LoadColumnWidths(*list_, kWidthKeys);
  // A width kept from a smaller font, or the narrow default, would cut the timestamps short.
  const int timestamps = WidthShowing(*list_, kLongestTimestamp, kTimestampColumn);
  if (list_->columnWidth(kTimestampColumn) < timestamps)
    list_->setColumnWidth(kTimestampColumn, timestamps);
}

PageSQLLog::~PageSQLLog() { StoreColumnWidths(); }

void PageSQLLog::Activate() {
  CTitledPage::Activate();
  ReadLog();
}

void PageSQLLog::Deactivate() {
  StoreColumnWidths();
  CTitledPage::Deactivate();
}

std::wstring PageSQLLog::LogPath() const {
  std::wstring written = g_runner ? g_runner->StatementLogPath() : L"";
  if (written == forgottenLog_) written.clear();
  return LastWrittenFile(g_project.SQLFile, written);
}

void PageSQLLog::ForgetRun() {
  // A later run writes a log of another name, or the one the project names, which LogPath
  // finds without the runner's word.
  forgottenLog_ = g_runner ? g_runner->StatementLogPath() : L"";
  model_->Clear();
}

void PageSQLLog::ReadLog() {
  if (model_->Load(LogPath()) == StatementLogModel::LoadResult::Missing)
    platform::Ui().MessageBox(L"Requested report is not created yet.", L"Warning",
                              platform::MsgButtons::Ok, platform::MsgIcon::Error);
}

void PageSQLLog::StoreColumnWidths() const {
  if (!g_settings) return;
  ::StoreColumnWidths(*list_, kWidthKeys);
  g_settings->SaveData(0);
}
