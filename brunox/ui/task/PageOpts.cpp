/*
 * Builds the options tab of the task dialog as one grid of labelled controls, and moves values
 * between those controls and the dialog's current Task. The constructor lays the rows out from top
 * to bottom. Activate fills every control from the task, Deactivate writes each one back (number
 * boxes through Shown), and CanSave checks both delay ranges before the dialog saves. The
 * save-rows check box decides whether the output folder line and its browse button are enabled.
 * The project's run mode decides whether the execution count can be edited.
 */
#include "brunox/ui/task/PageOpts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "brunox/engine/app/BrunoxApp.h"
#include "brunox/engine/project/Project.h"
#include "brunox/engine/project/Task.h"
#include "brunox/ui/common/ChoosePath.h"
#include "brunox/ui/common/StepSpinBox.h"
#include "platform/Text.h"
#include "platform/UiServices.h"

namespace {

// Delays move in steps of 10 ms; counts and the initial delay by one.
constexpr int kDelayStep = 10;

// What a number box holds: the number its text begins with, 0 for an empty box.
int Shown(const CStepSpinBox& box) { return platform::ToInt(box.cleanText().toStdWString()); }

// The buddy makes the label's & mnemonic move focus to the given control.
QLabel* Label(const QString& text, QWidget* buddy, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setBuddy(buddy);
  return label;
}

}  // namespace

// Grid rows: 0 priority, 1 initial delay, 2 and 3 the delay ranges, 4 the fetching group, 5 task
// group, 6 and 7 output, 8 and 9 execution count.
PageOpts::PageOpts(TaskPageHost& dialog, QWidget* parent) : CTaskPage(dialog, parent) {
  auto* grid = new QGridLayout;
  priority_ = new QComboBox(this);
  priority_->setObjectName(QStringLiteral("priority"));
  priority_->addItems({tr("Low"), tr("Normal"), tr("High")});  // in TaskPriority order
  grid->addWidget(Label(tr("Task &Priority :"), priority_, this), 0, 0);
  grid->addWidget(priority_, 0, 1);
  BuildDelays(*grid);

  // The fetching group spans all six columns of row 4.
  grid->addWidget(BuildFetching(), 4, 0, 1, 6);
  taskGroup_ = AddSpin(QStringLiteral("taskGroup"), CStepSpinBox::Fixed(1));
  grid->addWidget(Label(tr("Task &Group :"), taskGroup_, this), 5, 0);
  grid->addWidget(taskGroup_, 5, 1);
  BuildOutput(*grid, 6);
  BuildExecCount(*grid, 8);
  // Column 5 takes all spare width, so columns 0 to 4 keep their natural widths.
  grid->setColumnStretch(5, 1);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  // The stretch below the grid keeps the rows packed at the top of the tab.
  layout->addStretch(1);
  // The save check box starts unchecked, so this disables the folder line and browse button until
  // a task is loaded.
  EnableOutput();
}

PageOpts::~PageOpts() = default;

// The box is parented to the page but not placed in any layout; each caller puts it in the grid or
// row where it belongs.
CStepSpinBox* PageOpts::AddSpin(const QString& name, CStepSpinBox::StepRule rule) {
  auto* spin = new CStepSpinBox(this);
  spin->setObjectName(name);
  spin->SetStepRule(std::move(rule));
  return spin;
}

// Fills grid rows 1 to 3: the initial delay with a step of 1, then the two low/high delay ranges
// with steps of kDelayStep.
void PageOpts::BuildDelays(QGridLayout& grid) {
  initialDelay_ = AddSpin(QStringLiteral("initialDelay"), CStepSpinBox::Fixed(1));
  grid.addWidget(Label(tr("Initial task &delay :"), initialDelay_, this), 1, 0);
  grid.addWidget(initialDelay_, 1, 1);
  grid.addWidget(new QLabel(tr("ms"), this), 1, 2);

  // Two rows of "between [low] and [high] ms".
  struct Range {
    const char* label;
    // Address of the member the loop assigns, so one loop creates and stores both boxes of each
    // range.
    CStepSpinBox** low;
    const char* lowName;
    CStepSpinBox** high;
    const char* highName;
  };
  const Range ranges[] = {
      {"&Task to task delay between :", &delay_, "delay", &delayMax_, "delayMax"},
      {"&Statement to statement delay between :", &stmtDelay_, "stmtDelay", &stmtDelayMax_,
       "stmtDelayMax"},
  };
  // Row 1 holds the initial delay, so the ranges take rows 2 and 3.
  int row = 2;
  for (const Range& range : ranges) {
    *range.low = AddSpin(QString::fromLatin1(range.lowName), CStepSpinBox::Fixed(kDelayStep));
    *range.high = AddSpin(QString::fromLatin1(range.highName), CStepSpinBox::Fixed(kDelayStep));
    grid.addWidget(Label(tr(range.label), *range.low, this), row, 0);
    grid.addWidget(*range.low, row, 1);
    grid.addWidget(new QLabel(tr("and"), this), row, 2);
    grid.addWidget(*range.high, row, 3);
    grid.addWidget(new QLabel(tr("ms"), this), row, 4);
    ++row;
  }
}

// Both radio buttons have the group box as parent, so Qt's auto-exclusivity lets only one of them
// be checked.
QWidget* PageOpts::BuildFetching() {
  auto* box = new QGroupBox(tr("Fetching Mode :"), this);
  fetchAll_ = new QRadioButton(tr("Fetch &all existing data from the results set"), box);
  fetchAll_->setObjectName(QStringLiteral("fetchAll"));
  fetchTop_ = new QRadioButton(tr("&Fetch top"), box);
  fetchTop_->setObjectName(QStringLiteral("fetchTop"));
  rows_ = AddSpin(QStringLiteral("rows"), CStepSpinBox::ByMagnitude());
  auto* top = new QHBoxLayout;
  top->addWidget(fetchTop_);
  top->addWidget(rows_);
  // The note tells the user that 0 here means fetching no rows.
  top->addWidget(new QLabel(tr("rows only, use 0 for 'no rows' mode"), box));
  top->addStretch(1);
  auto* layout = new QVBoxLayout(box);
  layout->addWidget(fetchAll_);
  layout->addLayout(top);
  return box;
}

// The check box takes the whole first row. The second row has the label in column 0 and the folder
// line with its browse button across columns 1 to 5.
void PageOpts::BuildOutput(QGridLayout& grid, int row) {
  saveRows_ = new QCheckBox(tr("Save fetched data rows :"), this);
  saveRows_->setObjectName(QStringLiteral("saveRows"));
  // Toggling the check box enables or disables the folder controls at once.
  connect(saveRows_, &QCheckBox::toggled, this, &PageOpts::EnableOutput);
  outputDir_ = new QLineEdit(this);
  outputDir_->setObjectName(QStringLiteral("outputDir"));
  browse_ = new QToolButton(this);
  browse_->setText(tr("..."));
  browse_->setObjectName(QStringLiteral("chooseOutputDir"));
  connect(browse_, &QToolButton::clicked, this, &PageOpts::ChooseOutputFolder);

  auto* folder = new QHBoxLayout;
  folder->addWidget(outputDir_, 1);
  folder->addWidget(browse_);
  grid.addWidget(saveRows_, row, 0, 1, 6);
  grid.addWidget(Label(tr("Output directory :"), outputDir_, this), row + 1, 0);
  grid.addLayout(folder, row + 1, 1, 1, 5);
}

// The note sits one row below the count and is visible only while the count cannot be edited (see
// ShowExecCountEditable).
void PageOpts::BuildExecCount(QGridLayout& grid, int row) {
  execCount_ = AddSpin(QStringLiteral("execCount"), CStepSpinBox::Fixed(1));
  execLabel_ = Label(tr("&Execute task :"), execCount_, this);
  execUnit_ = new QLabel(tr("times. 0 is no limitation."), this);
  projectLevelNote_ = new QLabel(tr("Defined at the project level."), this);
  projectLevelNote_->setObjectName(QStringLiteral("definedAtProjectLevel"));
  grid.addWidget(execLabel_, row, 0);
  grid.addWidget(execCount_, row, 1);
  grid.addWidget(execUnit_, row, 2, 1, 4);
  grid.addWidget(projectLevelNote_, row + 1, 1, 1, 5);
}

// Without a task it returns before touching any control, so the controls keep what they showed.
void PageOpts::Activate() {
  const Task* task = GetTask();
  if (!task) return;
  // A priority outside the list selects nothing, and then leaving the tab keeps it.
  priority_->setCurrentIndex(task->Priority >= 0 && task->Priority < priority_->count()
                                 ? task->Priority
                                 : -1);
  rows_->setValue(task->Rows);
  delay_->setValue(task->Delay);
  // No upper bound means a fixed think time: the range shows it as from and to alike.
  delayMax_->setValue(task->DelayMax != 0 ? task->DelayMax : task->Delay);
  stmtDelay_->setValue(task->iStmtDelay);
  stmtDelayMax_->setValue(task->iStmtDelayMax);
  initialDelay_->setValue(task->SQLDelay);
  execCount_->setValue(task->ExecCntr);
  taskGroup_->setValue(task->TaskGroup);
  // The count can be edited only when the project type is kRunByTaskCounts; otherwise the
  // project-level note shows instead.
  ShowExecCountEditable(g_project.DoType == kRunByTaskCounts);
  // An AllRows of 1 checks "fetch all" and 0 checks "fetch top".
  fetchAll_->setChecked(task->AllRows == 1);
  fetchTop_->setChecked(task->AllRows == 0);
  saveRows_->setChecked(task->bSaveThreadResults != 0);
  outputDir_->setText(QString::fromStdWString(task->ResultsDirectory));
  // setChecked emits toggled only when the state changes, so this call brings the folder controls
  // in line even when the check box did not change.
  EnableOutput();
}

void PageOpts::Deactivate() {
  Task* task = GetTask();
  if (!task) return;
  // With no item selected, the priority stored in the task stays as it was.
  if (priority_->currentIndex() >= 0) task->Priority = priority_->currentIndex();
  // Stored even while it cannot be edited, so it keeps what is shown.
  task->ExecCntr = Shown(*execCount_);
  task->Delay = Shown(*delay_);
  task->DelayMax = Shown(*delayMax_);
  task->iStmtDelay = Shown(*stmtDelay_);
  task->iStmtDelayMax = Shown(*stmtDelayMax_);
  task->SQLDelay = Shown(*initialDelay_);
  task->TaskGroup = Shown(*taskGroup_);
  // Any state other than "fetch all" checked, including neither button checked, stores 0.
  task->AllRows = fetchAll_->isChecked() ? 1 : 0;
  task->Rows = Shown(*rows_);
  task->bSaveThreadResults = saveRows_->isChecked() ? 1 : 0;
  task->ResultsDirectory = outputDir_->text().toStdWString();
}

// The second range is checked only if the first passes, so the user sees at most one warning per
// attempt.
bool PageOpts::CanSave() {
  return RangeIsOrdered(*delay_, *delayMax_, L"task to task delay") &&
         RangeIsOrdered(*stmtDelay_, *stmtDelayMax_, L"statement to statement delay");
}

// For example, shortest 100 and longest 50 fails: the warning asks for at least 100, or 0, and the
// method returns false. Shortest 100 with longest 0 or 150 passes.
bool PageOpts::RangeIsOrdered(CStepSpinBox& low, CStepSpinBox& high, const wchar_t* what) {
  const int shortest = Shown(low);
  const int longest = Shown(high);
  // A longest delay of 0 has no random part: every delay is the shortest.
  if (longest == 0 || longest >= shortest) return true;
  platform::Ui().MessageBox(
      platform::Format(L"The %ls runs from %d ms to %d ms: its first number is the shortest delay "
                       L"and the second the longest. Make the second at least %d, or 0 for a "
                       L"delay of %d ms every time.",
                       what, shortest, longest, shortest, shortest),
      L"Warning!", platform::MsgButtons::Ok, platform::MsgIcon::Error);
  // Focus goes to the longest box with its text selected, so the user can type the new number
  // straight away.
  high.setFocus();
  high.selectAll();
  return false;
}

// The label, the box and the unit text are enabled together, and the note is visible exactly when
// they are disabled.
void PageOpts::ShowExecCountEditable(bool editable) {
  for (QWidget* control : {static_cast<QWidget*>(execLabel_), static_cast<QWidget*>(execCount_),
                           static_cast<QWidget*>(execUnit_)})
    control->setEnabled(editable);
  projectLevelNote_->setVisible(!editable);
}

void PageOpts::EnableOutput() {
  const bool saving = saveRows_->isChecked();
  outputDir_->setEnabled(saving);
  browse_->setEnabled(saving);
}

void PageOpts::ChooseOutputFolder() {
  // Passes the output line edit and the title to ChooseFolderPath.
  ChooseFolderPath(*outputDir_, L"Output Folder for Thread Data");
}
