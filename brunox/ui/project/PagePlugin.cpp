/*
 * Shows the ShowPlan check and a tree of the execution plans that the project's tasks hold.
 * ShowPlans rebuilds the tree from g_project.Tasks: the headings come from the main connection's
 * dialect, there is one titled branch per task with a plan, and each plan row becomes a child. A
 * note explains missing plans. LoadFromProject sets the check and shown_ from ShowPlan.
 * StoreToProject writes ShowPlan back, and calls the modified callback, only when the user changed
 * the check since then and the value differs from the project's.
 */
#include "brunox/ui/project/PagePlugin.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QStringList>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "brunox/engine/app/BrunoxApp.h"
#include "brunox/engine/project/Project.h"
#include "brunox/engine/run/PlanShowPlugin.h"
#include "kavra/CDB.h"
#include "kavra/DbmsCodes.h"

namespace {

// The plan columns of a dialect, as the HTML report heads them.
QStringList PlanHeadings(int dbms) {
  // Each dialect names its own columns; any other dialect gets numbered headings.
  switch (dbms) {
    case DBMS_MSSQL:
      return {QStringLiteral("Statement Text"),    QStringLiteral("Physical Operation"),
              QStringLiteral("Logical Operation"), QStringLiteral("Estimate Rows"),
              QStringLiteral("Estimate IO"),       QStringLiteral("Estimate CPU"),
              QStringLiteral("Average Row Size"),  QStringLiteral("Subtree Cost")};
    case DBMS_ORACLE:
      return {QStringLiteral("Operation"), QStringLiteral("Option"), QStringLiteral("Object")};
    default: {
      QStringList generic;
      // One heading per PlanRow::kColumns, from "Column 1" up.
      for (int column = 1; column <= PlanRow::kColumns; ++column)
        generic << QStringLiteral("Column %1").arg(column);
      return generic;
    }
  }
}

// The cells of a plan row as its dialect shows them: the plan-table dialect joins owner, name
// and type into one object column.
QStringList PlanCells(int dbms, const PlanRow& row) {
  const auto& c = row.Columns;
  QStringList cells;
  // Reads c[0] to c[4], so an Oracle row must hold at least five columns. The object cell is blank
  // when the name in c[3] is empty, otherwise owner.name [type], e.g. SALES, ORDERS, TABLE gives
  // "SALES.ORDERS [TABLE]".
  if (dbms == DBMS_ORACLE) {
    cells << QString::fromStdWString(c[0]) << QString::fromStdWString(c[1]);
    cells << (c[3].empty() ? QString()
                           : QStringLiteral("%1.%2 [%3]")
                                 .arg(QString::fromStdWString(c[2]), QString::fromStdWString(c[3]),
                                      QString::fromStdWString(c[4])));
    return cells;
  }
  // Other dialects show every column as it is, in order.
  for (const std::wstring& column : c) cells << QString::fromStdWString(column);
  return cells;
}

QString TaskTitle(size_t index, const Task& task) {
  // The index is zero-based and the title one-based: index 0 gives "Task #1", and a name is
  // appended in quotes.
  QString title = QObject::tr("Task #%1").arg(index + 1);
  if (!task.Name.empty())
    title += QStringLiteral(" \"%1\"").arg(QString::fromStdWString(task.Name));
  return title;
}

// Why a task shows no plan: what the last run's captures said, task by task; without any plan
// and any such word, that none was captured, and whether the server the window is connected to
// (which the next run uses) has plans to capture at all.
QString NoPlanText(bool anyPlan) {
  QStringList lines;
  for (size_t index = 0; index < g_project.Tasks.size(); ++index) {
    const Task& task = g_project.Tasks[index];
    // Only tasks that hold no plan but whose capture gave a failure text add a line.
    if (task.Plan.empty() && !task.PlanFailure.empty())
      lines << QStringLiteral("%1: %2").arg(TaskTitle(index, task),
                                            QString::fromStdWString(task.PlanFailure));
  }
  // With a plan shown, the note is only these failure lines; it may be empty, which hides the
  // label.
  if (anyPlan) return lines.join(QLatin1Char('\n'));
  // Prefers the window's connection when its dialect is known, since the next run uses it;
  // otherwise the project's.
  const CDB* server = g_mainDB && g_mainDB->DBMS != DBMS_UNKNOWN ? g_mainDB : g_project.MainDB;
  // The unsupported line appears only when no task gave a reason of its own.
  if (lines.empty() && server && server->DBMS != DBMS_UNKNOWN &&
      !PlanShowPlugin::Captures(server->DBMS))
    lines << QString::fromStdWString(
        PlanShowPlugin::FailureText(PlanShowPlugin::kUnsupported, server));
  lines.prepend(QObject::tr("No plan was captured."));
  return lines.join(QLatin1Char('\n'));
}

}  // namespace

PagePlugin::PagePlugin(std::function<void()> modified, QWidget* parent)
    : CTitledPage(tr("Show Execution Plan Settings"), parent),
      modified_(std::move(modified)),
      showPlan_(new QCheckBox(tr("Include execution plan to the HTML report."), this)),
      plans_(new QTreeWidget(this)),
      noPlan_(new QLabel(tr("No plan was captured."), this)) {
  setObjectName(QStringLiteral("PagePlugin"));
  showPlan_->setObjectName(QStringLiteral("showPlan"));
  auto* supported =
      new QLabel(tr("The feature is supported for MS SQL Server and Oracle only."), this);
  supported->setWordWrap(true);
  Body()->addWidget(showPlan_);
  Body()->addWidget(supported);

  auto* lastRun = new QGroupBox(tr("Execution plans captured by the last run"), this);
  auto* box = new QVBoxLayout(lastRun);
  plans_->setObjectName(QStringLiteral("plans"));
  plans_->setRootIsDecorated(true);
  plans_->setUniformRowHeights(true);
  plans_->setSelectionBehavior(QAbstractItemView::SelectRows);
  plans_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  plans_->header()->setStretchLastSection(true);
  noPlan_->setObjectName(QStringLiteral("noPlan"));
  noPlan_->setWordWrap(true);
  noPlan_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  noPlan_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  box->addWidget(noPlan_);
  box->addWidget(plans_, 1);
  Body()->addWidget(lastRun, 1);
  // Fills the tree once at construction, so the page has content before any load.
  ShowPlans();
}

PagePlugin::~PagePlugin() = default;

void PagePlugin::LoadFromProject() {
  showPlan_->setChecked(g_project.ShowPlan != 0);
  // Records the check as loaded, so StoreToProject can tell a user change from the loaded value.
  shown_ = g_project.ShowPlan != 0 ? 1 : 0;
  ShowPlans();
}

void PagePlugin::StoreToProject() {
  const int wanted = showPlan_->isChecked() ? 1 : 0;
  const bool edited = wanted != shown_;
  shown_ = wanted;
  // Example: loaded 0, clicked twice, so wanted 0 equals shown_ and nothing is stored or marked.
  if (!edited || wanted == g_project.ShowPlan) return;
  g_project.ShowPlan = wanted;
  if (modified_) modified_();
}

void PagePlugin::ShowPlans() {
  // The plans came from the run's main connection, whose dialect names their columns.
  const int dbms = g_project.MainDB ? g_project.MainDB->DBMS : DBMS_UNKNOWN;
  const QStringList headings = PlanHeadings(dbms);
  // Clearing drops earlier branches, so every call rebuilds the tree from scratch.
  plans_->clear();
  plans_->setColumnCount(headings.size());
  plans_->setHeaderLabels(headings);
  for (size_t index = 0; index < g_project.Tasks.size(); ++index) {
    const Task& task = g_project.Tasks[index];
    if (task.Plan.empty()) continue;
    auto* branch = new QTreeWidgetItem(plans_, QStringList{TaskTitle(index, task)});
    // The task title spans all columns instead of sitting in the first one.
    branch->setFirstColumnSpanned(true);
    for (const PlanRow& row : task.Plan) new QTreeWidgetItem(branch, PlanCells(dbms, row));
    branch->setExpanded(true);
  }
  const bool any = plans_->topLevelItemCount() > 0;
  const QString note = NoPlanText(any);
  // The tree is hidden when no task has a plan; the note is hidden when its text is empty.
  plans_->setVisible(any);
  noPlan_->setText(note);
  noPlan_->setVisible(!note.isEmpty());
  // Every column but the last is sized to its contents; the last one stretches.
  if (any)
    for (int column = 0; column + 1 < headings.size(); ++column)
      plans_->resizeColumnToContents(column);
}
