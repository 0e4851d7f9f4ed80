/*
 * Edits how a task's statement parameters get their values: read from an external data file, or
 * generated per parameter. Activate lists one row for each number up to the highest ?N marker in
 * the task's SQL and grows task->Params to match. Selecting a row first stores the previously
 * shown parameter (StoreParameter) and then loads the new one into the option page of its method
 * (ShowParameter). The value type combo and the stacked option pages share one index order,
 * ParamMethod. Every edit on a page refreshes the read-only pattern line through ShowPattern,
 * which previews the result without storing it. untouched_ holds what storing the shown record
 * unedited would give, so a record that is only viewed is never rewritten.
 */
#include "brunox/ui/task/PageParams.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "brunox/engine/project/Task.h"
#include "brunox/ui/common/ChoosePath.h"
#include "brunox/ui/task/OpCustom.h"
#include "brunox/ui/task/OpDateTime.h"
#include "brunox/ui/task/OpInterval.h"
#include "brunox/ui/task/OpString.h"
#include "brunox/ui/task/PatternHelp.h"
#include "mervis/Log.h"
#include "platform/TextFile.h"
#include "platform/UiServices.h"
#include "sompel/HistCBox.h"

namespace {

// Checks the radio of `index` and unchecks the others; an index outside leaves none checked.
template <std::size_t N>
void CheckOnly(const std::array<QRadioButton*, N>& radios, int index) {
  // While a button group is exclusive it refuses to uncheck its checked button, so exclusivity is
  // turned off around each setChecked. This is what lets an out-of-range index leave every radio
  // unchecked.
  for (std::size_t i = 0; i < N; ++i) {
    QButtonGroup* group = radios[i]->group();
    if (group) group->setExclusive(false);
    radios[i]->setChecked(static_cast<int>(i) == index);
    if (group) group->setExclusive(true);
  }
}

// The group is owned by the owner widget, so callers may drop the pointer it returns.
QButtonGroup* Group(QWidget* owner, std::initializer_list<QRadioButton*> radios) {
  auto* group = new QButtonGroup(owner);
  for (QRadioButton* radio : radios) group->addButton(radio);
  return group;
}

}  // namespace

// Returns the highest N among the ?N markers, not how many markers there are. For "a=?1 or b=?3 or
// c=?1" it returns 3. A bare "?" reads as 0 and adds nothing, so SQL without numbered markers
// gives 0.
int PageParams::CountParameters(const std::wstring& sql) {
  int count = 0;
  std::size_t at = sql.find(L'?');
  while (at != std::wstring::npos) {
    std::size_t digit = at + 1;
    int number = 0;
    for (; digit < sql.size() && sql[digit] >= L'0' && sql[digit] <= L'9'; ++digit)
      number = std::min(kMaxParameters, number * 10 + (sql[digit] - L'0'));
    count = std::max(count, number);
    // The search resumes after the digits just read.
    at = sql.find(L'?', digit);
  }
  return count;
}

PageParams::PageParams(TaskPageHost& dialog, QWidget* parent) : CTaskPage(dialog, parent) {
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(BuildSource());
  layout->addWidget(BuildDataFile());
  layout->addWidget(BuildParameters(), 1);
  // Shows the first option page before any parameter is loaded.
  ShowPage(kParamInterval);
  // Neither source radio is checked yet, so this disables the data file box and enables the
  // parameter list and value type.
  EnableSource();
}

PageParams::~PageParams() = default;

QWidget* PageParams::BuildSource() {
  auto* source = new QWidget(this);
  useValueFile_ = new QRadioButton(tr("Use External &Data File"), source);
  useValueFile_->setObjectName(QStringLiteral("useValueFile"));
  useGenerated_ = new QRadioButton(tr("Use &Generated Values"), source);
  useGenerated_->setObjectName(QStringLiteral("useGenerated"));
  Group(source, {useValueFile_, useGenerated_});
  // Both radios are connected because switching the source toggles both of them. EnableSource
  // reads the current state, so running it twice gives the same result.
  for (QRadioButton* radio : {useValueFile_, useGenerated_})
    connect(radio, &QRadioButton::toggled, this, &PageParams::EnableSource);
  auto* layout = new QHBoxLayout(source);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(useValueFile_);
  layout->addWidget(useGenerated_);
  layout->addStretch(1);
  return source;
}

QGroupBox* PageParams::BuildDataFile() {
  dataFile_ = new QGroupBox(tr(" Data File "), this);
  valueFile_ = new QLineEdit(dataFile_);
  valueFile_->setObjectName(QStringLiteral("valueFile"));
  auto* browse = new QToolButton(dataFile_);
  browse->setText(tr("..."));
  browse->setObjectName(QStringLiteral("chooseValueFile"));
  connect(browse, &QToolButton::clicked, this, &PageParams::ChooseValueFile);
  auto* edit = new QPushButton(tr("Edit file..."), dataFile_);
  edit->setObjectName(QStringLiteral("editValueFile"));
  connect(edit, &QPushButton::clicked, this, &PageParams::EditValueFile);
  auto* fileLabel = new QLabel(tr("Optional &Value File :"), dataFile_);
  fileLabel->setBuddy(valueFile_);

  separator_ = new CHistCBox(dataFile_);
  separator_->setObjectName(QStringLiteral("separator"));
  separator_->setEditable(true);
  separator_->SetHistory(QStringLiteral("Separators"),
                         {QStringLiteral("<tab>"), QStringLiteral(";"), QStringLiteral(",")});
  auto* separatorLabel = new QLabel(tr("Value separator :"), dataFile_);
  separatorLabel->setBuddy(separator_);

  static const char* const kThreadUse[] = {
      "Threads use values file independently",
      "Each thread uses one unique line from values file",
      "Threads use lines from values file sequentially"};
  static const char* const kThreadUseNames[] = {"tduIndependent", "tduUnique", "tduSequential"};
  // Radio index i stands for thread-use value i: Activate checks threadUse_[task->TDU], and
  // Deactivate reads the radios back by the same constants.
  for (std::size_t i = 0; i < threadUse_.size(); ++i) {
    threadUse_[i] = new QRadioButton(tr(kThreadUse[i]), dataFile_);
    threadUse_[i]->setObjectName(QString::fromLatin1(kThreadUseNames[i]));
  }
  // Grouping the three radios makes them mutually exclusive and lets CheckOnly clear them.
  Group(dataFile_, {threadUse_[0], threadUse_[1], threadUse_[2]});

  auto* grid = new QGridLayout(dataFile_);
  grid->addWidget(fileLabel, 0, 0);
  auto* file = new QHBoxLayout;
  file->addWidget(valueFile_, 1);
  file->addWidget(browse);
  file->addWidget(edit);
  grid->addLayout(file, 0, 1);
  grid->addWidget(separatorLabel, 1, 0);
  auto* separator = new QHBoxLayout;
  separator->addWidget(separator_);
  separator->addStretch(1);
  grid->addLayout(separator, 1, 1);
  for (std::size_t i = 0; i < threadUse_.size(); ++i)
    grid->addWidget(threadUse_[i], 2 + static_cast<int>(i), 0, 1, 2);
  grid->setColumnStretch(1, 1);
  return dataFile_;
}

QGroupBox* PageParams::BuildParameters() {
  auto* box = new QGroupBox(tr(" Parameter Properties "), this);
  list_ = new QTableWidget(0, 1, box);
  list_->setObjectName(QStringLiteral("paramList"));
  list_->setHorizontalHeaderLabels({tr("Parameter")});
  list_->verticalHeader()->hide();
  list_->verticalHeader()->setDefaultSectionSize(list_->fontMetrics().height() + 6);
  list_->horizontalHeader()->setStretchLastSection(true);
  // Rows are selected one at a time and cannot be edited, so selection alone chooses which
  // parameter is shown.
  list_->setSelectionBehavior(QAbstractItemView::SelectRows);
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list_->setShowGrid(true);
  list_->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Expanding);
  // The list is limited to twice the width of the word "Parameter".
  list_->setMaximumWidth(list_->fontMetrics().horizontalAdvance(QStringLiteral("Parameter")) * 2);
  connect(list_, &QTableWidget::itemSelectionChanged, this, &PageParams::SelectionChanged);

  valueType_ = new CHistCBox(box);
  valueType_->setObjectName(QStringLiteral("valueType"));
  // In ParamMethod order: the position, the item data and the option page coincide.
  static const char* const kValueTypeTexts[kValueTypes] = {"Random Integer", "Random String",
                                                           "Random Date/Time", "Custom pattern"};
  for (int type = 0; type < kValueTypes; ++type) valueType_->addItem(tr(kValueTypeTexts[type]), type);
  connect(valueType_, &QComboBox::currentIndexChanged, this, &PageParams::ValueTypeChanged);
  valueTypeLabel_ = new QLabel(tr("Value Type"), box);
  valueTypeLabel_->setBuddy(valueType_);

  pages_ = new QStackedWidget(box);
  // optionPages_ and pages_ use the same order as the combo, so one index selects the page, its
  // widget and the method.
  optionPages_ = {new OpInterval, new OpString, new OpDateTime, new OpCustom};
  for (OptionPage* page : optionPages_) {
    pages_->addWidget(page);
    FollowEdits(*page);
  }

  pattern_ = new QLineEdit(box);
  pattern_->setObjectName(QStringLiteral("pattern"));
  // Read-only: it shows the resulting pattern and is never stored from.
  pattern_->setReadOnly(true);
  auto* patternLabel = new QLabel(tr("Pattern :"), box);
  patternLabel->setBuddy(pattern_);

  auto* type = new QHBoxLayout;
  type->addWidget(valueTypeLabel_);
  type->addWidget(valueType_);
  type->addStretch(1);
  auto* patternLine = new QHBoxLayout;
  patternLine->addWidget(patternLabel);
  patternLine->addWidget(pattern_, 1);
  auto* frame = new QGroupBox(box);
  auto* frameLayout = new QVBoxLayout(frame);
  frameLayout->setContentsMargins(0, 0, 0, 0);
  frameLayout->addWidget(pages_);
  auto* right = new QVBoxLayout;
  right->addLayout(type);
  right->addWidget(frame, 1);
  right->addLayout(patternLine);
  auto* layout = new QHBoxLayout(box);
  layout->addWidget(list_);
  layout->addLayout(right, 1);
  return box;
}

// Returns null without a task or for an index out of range, including the -1 that curParam_ holds
// when nothing is loaded.
TaskParam* PageParams::Param(int index) const {
  Task* task = GetTask();
  if (!task || index < 0 || index >= static_cast<int>(task->Params.size())) return nullptr;
  return &task->Params[index];
}

void PageParams::Activate() {
  Task* task = GetTask();
  if (!task) return;
  const int count = CountParameters(task->SQL);
  {
    // Blocking signals keeps SelectionChanged from running while the rows are cleared and rebuilt.
    const QSignalBlocker quiet(list_);
    list_->clearSelection();
    list_->clearContents();
    list_->setRowCount(count);
    for (int row = 0; row < count; ++row) {
      auto* item = new QTableWidgetItem(QString::number(row + 1));
      item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
      list_->setItem(row, 0, item);
    }
  }
  // Deactivate has already stored the last shown parameter, so -1 makes the next selection load a
  // record without storing into a stale index.
  curParam_ = -1;
  pattern_->clear();
  // Records beyond the markers stay: removing a marker for a while loses nothing. A new record
  // gets the pattern of its default settings, so that it generates values before anyone edits it.
  while (static_cast<int>(task->Params.size()) < count) {
    TaskParam fresh;
    OpInterval::BuildPattern(fresh);
    task->Params.push_back(fresh);
  }

  // ParamType indexes the pair (file, generated); any other value leaves both unchecked.
  CheckOnly(std::array{useValueFile_, useGenerated_}, task->ParamType);
  separator_->SelectText(QString::fromStdWString(task->Separator));
  valueFile_->setText(QString::fromStdWString(task->File));
  CheckOnly(threadUse_, task->TDU);
  // CheckOnly emits toggled only for radios whose state changes, so the enabled state is set again
  // here.
  EnableSource();
  // curParam_ is -1, so this selection makes SelectionChanged load parameter 0.
  if (count > 0) list_->selectRow(0);
}

void PageParams::Deactivate() {
  Task* task = GetTask();
  if (!task) return;
  task->Separator = separator_->CurrentText().toStdWString();
  separator_->Remember();
  task->File = valueFile_->text().toStdWString();
  task->ParamType = useValueFile_->isChecked() ? kParamsFromFile : kParamsGenerated;
  // Any state other than the first two radios checked, including none checked, is stored as
  // kThreadsShareReader.
  task->TDU = threadUse_[kEachThreadReadsFile]->isChecked() ? kEachThreadReadsFile
              : threadUse_[kOneLinePerThread]->isChecked()  ? kOneLinePerThread
                                                             : kThreadsShareReader;
  // Stores the edits to the parameter still on screen, which no later selection change would
  // store.
  if (curParam_ >= 0) StoreParameter(curParam_);
}

// Choosing the file enables the data file box and disables the parameter list and value type.
// Choosing generated values does the reverse. The option pages and the pattern line are left
// enabled either way.
void PageParams::EnableSource() {
  const bool fromFile = useValueFile_->isChecked();
  dataFile_->setEnabled(fromFile);
  for (QWidget* control : {static_cast<QWidget*>(list_), static_cast<QWidget*>(valueTypeLabel_),
                           static_cast<QWidget*>(valueType_)})
    control->setEnabled(!fromFile);
}

void PageParams::ChooseValueFile() {
  ChooseOpenPath(*valueFile_, L"Text files (*.txt)|*.txt|All Files(*.*)|*.*||");
}

void PageParams::EditValueFile() {
  // The path goes through CLog::DecodePath before the existence check; a missing file shows a
  // warning and opens nothing.
  const std::wstring path = CLog::DecodePath(valueFile_->text().toStdWString());
  if (!platform::FileExists(path)) {
    platform::Ui().MessageBox(L"File '" + path + L"' not found.", L"Warning!",
                              platform::MsgButtons::Ok, platform::MsgIcon::Error);
    return;
  }
  platform::Ui().OpenWithDesktop(path);
}

void PageParams::SelectionChanged() {
  // The flag stops a nested call while storing and loading a parameter is still in progress.
  if (inSelChange_) return;
  inSelChange_ = true;
  const QList<QTableWidgetSelectionRange> ranges = list_->selectedRanges();
  // An empty selection gives -1: nothing is stored or loaded, and only the pattern is refreshed.
  const int selected = ranges.isEmpty() ? -1 : ranges.first().topRow();
  if (selected >= 0 && selected != curParam_) {
    // Storing must come first: StoreParameter reads the option page, which ShowParameter then
    // overwrites with the new record.
    if (curParam_ >= 0) StoreParameter(curParam_);
    ShowParameter(selected);
    curParam_ = selected;
  }
  ShowPattern();
  inSelChange_ = false;
}

void PageParams::StoreParameter(int index) {
  TaskParam* param = Param(index);
  // With no value type selected there is no method to store, so the record is left as it is.
  if (!param || valueType_->currentIndex() < 0) return;
  TaskParam stored = *param;
  stored.PropMethod = valueType_->currentData().toInt();
  optionPages_[pages_->currentIndex()]->StoreParam(stored);
  // The copy is written back only if it differs from untouched_. A page that rewrites a record it
  // merely loaded therefore changes nothing until the user edits something.
  if (stored.Differs(untouched_)) *param = stored;
  pattern_->setText(QString::fromStdWString(param->PropTempl));
}

void PageParams::ShowParameter(int index) {
  const TaskParam* param = Param(index);
  if (!param) return;
  // A method this program does not know is shown as what it is, a pattern.
  const int method =
      param->PropMethod >= 0 && param->PropMethod < kValueTypes ? param->PropMethod : kParamPattern;
  {
    // Without the blocker, selecting the type would run ValueTypeChanged and load the page a
    // second time.
    const QSignalBlocker quiet(valueType_);
    valueType_->SelectByData(method);
  }
  ShowPage(method);
  optionPages_[method]->LoadParam(*param);
  // untouched_ is the page's own store of the record just loaded: the baseline that StoreParameter
  // and ShowPattern compare against to detect real edits.
  untouched_ = *param;
  untouched_.PropMethod = method;
  optionPages_[method]->StoreParam(untouched_);
  pattern_->setText(QString::fromStdWString(param->PropTempl));
}

// The page index equals the value type because the stack is filled in ParamMethod order.
void PageParams::ShowPage(int valueType) { pages_->setCurrentIndex(valueType); }

void PageParams::ValueTypeChanged() {
  const int valueType = valueType_->currentIndex();
  // An empty combo changes nothing.
  if (valueType < 0) return;
  // The page is reloaded only when the page actually changes, so edits on the current page are not
  // lost.
  if (valueType != pages_->currentIndex()) {
    ShowPage(valueType);
    // The record's method changes only when it is stored.
    if (const TaskParam* param = Param(curParam_)) optionPages_[valueType]->LoadParam(*param);
  }
  ShowPattern();
}

std::wstring PageParams::HelpTopic() const {
  // Help on the pattern applies only to generated values with a parameter loaded; otherwise the
  // page's usual topic is used.
  if (!useGenerated_->isChecked() || !Param(curParam_)) return CTaskPage::HelpTopic();
  return PatternHelpPage(pattern_->text().toStdWString());
}

void PageParams::FollowEdits(QWidget& page) {
  // The pattern line follows every change on the option page at once (an editable combo box
  // edits through its own line edit, which is found here too).
  for (auto* edit : page.findChildren<QLineEdit*>())
    connect(edit, &QLineEdit::textChanged, this, &PageParams::ShowPattern);
  // Index changes cover combo boxes, and toggled covers check boxes and radio buttons.
  for (auto* box : page.findChildren<QComboBox*>())
    connect(box, &QComboBox::currentIndexChanged, this, &PageParams::ShowPattern);
  for (auto* button : page.findChildren<QAbstractButton*>())
    connect(button, &QAbstractButton::toggled, this, &PageParams::ShowPattern);
}

void PageParams::ShowPattern() {
  const TaskParam* param = Param(curParam_);
  if (!param) return;
  // What storing the record now would make of it, without storing it: a record only looked at
  // keeps its own pattern, as StoreParameter keeps it.
  TaskParam preview = *param;
  // With no value type selected, the preview stays the record as stored.
  if (valueType_->currentIndex() >= 0) {
    preview.PropMethod = valueType_->currentData().toInt();
    // PreviewParam fills the copy from the page just as storing would, but the record itself is
    // left untouched.
    optionPages_[pages_->currentIndex()]->PreviewParam(preview);
  }
  const std::wstring& shown = preview.Differs(untouched_) ? preview.PropTempl : param->PropTempl;
  pattern_->setText(QString::fromStdWString(shown));
}
