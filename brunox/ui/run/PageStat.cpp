#include "brunox/ui/run/PageStat.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace {

QTableWidgetItem* TextItem(const QString& text) {
  auto* item = new QTableWidgetItem(text);
  item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
  item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
  return item;
}

// "7", or "7 (2.4 s)" for a period of its own length.
QString PeriodText(int period, double shortSeconds) {
  if (shortSeconds <= 0) return QString::number(period);
  return QStringLiteral("%1 (%2 s)").arg(period).arg(shortSeconds, 0, 'f', 1);
}

}  // namespace

PageStat::PageStat(QWidget* parent)
    : CTitledPage(QStringLiteral("     Execution Statistics"), parent),
      table_(new QTableWidget(0, 1 + kMaxSeries, this)) {
  setObjectName(QStringLiteral("PageStat"));
  QStringList headers{tr("Period#")};
  for (int series = 1; series <= kMaxSeries; ++series) headers << tr("Item %1").arg(series);
  table_->setHorizontalHeaderLabels(headers);
  table_->setSelectionBehavior(QAbstractItemView::SelectRows);
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->setShowGrid(true);
  table_->verticalHeader()->hide();
  // Rows as high as a line of text, so that many periods fit on the page.
  table_->verticalHeader()->setDefaultSectionSize(table_->fontMetrics().height() + 8);
  // The columns share the width; below that they keep room for their titles, a seven-digit
  // count and a short period's length, and the table scrolls sideways instead.
  QHeaderView* columns = table_->horizontalHeader();
  columns->setDefaultAlignment(Qt::AlignRight | Qt::AlignVCenter);
  int narrowest = table_->fontMetrics().horizontalAdvance(QStringLiteral("0000 (00.0 s)")) + 8;
  for (const QString& title : headers)
    narrowest = std::max(narrowest, columns->fontMetrics().horizontalAdvance(title) + 16);
  columns->setMinimumSectionSize(narrowest);
  columns->setSectionResizeMode(QHeaderView::Stretch);

  auto* clear = new QPushButton(tr("Clear"), this);
  clear->setObjectName(QStringLiteral("clear"));
  connect(clear, &QPushButton::clicked, this, &PageStat::OnClear);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(clear);
  Body()->addWidget(table_, 1);
  Body()->addLayout(buttons);
}

PageStat::~PageStat() = default;

void PageStat::AddPeriodRow(int period, const std::vector<int>& values, double shortSeconds) {
  if (table_->rowCount() >= kMaxRows) table_->removeRow(0);
  const int row = table_->rowCount();
  table_->insertRow(row);
  table_->setItem(row, 0, TextItem(PeriodText(period, shortSeconds)));
  const int shown = std::min(static_cast<int>(values.size()), kMaxSeries);
  for (int series = 0; series < shown; ++series)
    table_->setItem(row, 1 + series, TextItem(QString::number(values[series])));
  table_->scrollToBottom();
}

void PageStat::OnClear() { table_->setRowCount(0); }
