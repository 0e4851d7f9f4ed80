/*
 * Dialog page for one task's main settings: its name, its thread count, and its SQL script, which
 * is either typed into a colouring editor or read from a file, plus the parser and
 * single-transaction switches. Activate copies the task into the controls, Deactivate writes back
 * threads, file path, switches and source mode, and CanSave checks and stores the name together
 * with either the file path or the trimmed script. The radio buttons pick the source, and
 * EnableSource enables only the controls of that source. Test runs the script against the dialog's
 * connection, with the values one execution would use put into its statements. The library and
 * trace import fill the editor.
 */
#include "brunox/ui/task/PageMain.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QVBoxLayout>
#include <optional>
#include <string_view>
#include <vector>

#include "brunox/engine/app/BrunoxApp.h"
#include "brunox/engine/run/BrunoxRunner.h"
#include "brunox/engine/settings/SettingsStores.h"
#include "brunox/engine/run/StatementMarkers.h"
#include "brunox/engine/project/Task.h"
#include "brunox/engine/run/ThreadInfo.h"
#include "brunox/engine/run/ValueFile.h"
#include "brunox/ui/common/ChoosePath.h"
#include "brunox/ui/common/StepSpinBox.h"
#include "brunox/ui/task/SqlImportDlg.h"
#include "brunox/ui/task/TaskPageHost.h"
#include "brunox/ui/task/TaskScriptTest.h"
#include "kavra/CDB.h"
#include "mervis/Log.h"
#include "platform/Text.h"
#include "platform/TextFile.h"
#include "platform/UiServices.h"
#include "platform/UserFile.h"
#include "sompel/ColorEditWnd.h"
#include "sompel/SqlLibraryDlg.h"

namespace {

// Characters trimmed from the end of a script before it is saved or tested; "SELECT 1\n\t "
// becomes "SELECT 1".
constexpr std::wstring_view kTrailingBlanks = L" \t\r\n";

void Warn(const std::wstring& text) {
  platform::Ui().MessageBox(text, L"Warning!", platform::MsgButtons::Ok, platform::MsgIcon::Error);
}

// The values of one execution of `task`, as a run would put them into its statements: none when
// the task takes none (the markers stay), else the values, or in `error` why they cannot be had
// (a run fails there too).
std::optional<std::vector<std::wstring>> ValuesOfOneExecution(Task& task, CDB* db,
                                                              std::wstring* error) {
  // For generated parameters the global runner makes the values; without a runner no values are
  // returned, and the markers stay in the statements.
  if (task.ParamType == kParamsGenerated) {
    if (!g_runner) return std::nullopt;
    // A record of the task's own: its engine lives only for this one preview.
    ThreadInfo record;
    record.TheTask = &task;
    record.Runner = g_runner;
    std::vector<std::wstring> values =
        g_runner->GenerateValues(&record, &g_project, db, /*oneOff=*/true);
    *error = record.Failure();
    return values;
  }
  // A task that reads no value file gets no values.
  if (!task.ReadsValueFile()) return std::nullopt;
  const std::wstring path = CLog::DecodePath(task.File);
  // Whatever is at the path is tried, as in a run, so that a folder or a device named by mistake
  // is said.
  ValueFile file;
  std::wstring line;
  // Each failure leaves its own text in error: the file cannot be opened, the file is empty, or
  // its first line cannot be read. On success the line is split on the task's separator character.
  if (!file.Open(path)) {
    *error = L"Value file: " + file.Error();
  } else if (file.IsEmpty()) {
    *error = L"The value file '" + path + L"' is empty.";
  } else if (file.ReadLineWrapping(&line)) {
    return platform::Split(line, BrunoxRunner::SeparatorChar(task.Separator));
  } else {
    *error = file.Error();
  }
  // Fallback for a failed read that left no text of its own, so the caller always sees a non-empty
  // error when no values come back from a value file.
  if (error->empty()) *error = L"The value file '" + path + L"' could not be read.";
  return std::nullopt;
}

}  // namespace

// Only the controls are built here; the task's values arrive when Activate is called.
PageMain::PageMain(TaskPageHost& dialog, QWidget* parent) : CTaskPage(dialog, parent) {
  BuildControls();
}

PageMain::~PageMain() = default;

void PageMain::BuildControls() {
  name_ = new QLineEdit(this);
  name_->setObjectName(QStringLiteral("taskName"));
  auto* nameLabel = new QLabel(tr("Task &name"), this);
  nameLabel->setBuddy(name_);

  threads_ = new CStepSpinBox(this);
  threads_->setObjectName(QStringLiteral("threads"));
  // The step rule keeps the thread count at one or more.
  threads_->SetStepRule(CStepSpinBox::AtLeastOne());
  auto* useLabel = new QLabel(tr("&Use"), this);
  useLabel->setBuddy(threads_);
  auto* threadsText =
      new QLabel(tr("concurrent threads for the task. Thread is one virtual user to be emulated."),
                 this);
  threadsText->setWordWrap(true);

  immediate_ = new QRadioButton(tr("&Immediate script definition"), this);
  immediate_->setObjectName(QStringLiteral("immediateScript"));
  fromFile_ = new QRadioButton(tr("Use script from the &file :"), this);
  fromFile_->setObjectName(QStringLiteral("scriptFromFile"));
  // Only the immediate button's toggled signal is connected; the two radio buttons share a parent
  // and exclude each other, so switching either one toggles it.
  connect(immediate_, &QRadioButton::toggled, this, &PageMain::EnableSource);

  editor_ = new CColorEditWnd(this);
  editor_->setObjectName(QStringLiteral("sqlEditor"));
  editor_->SetColorizer(Colorizer());

  load_ = new QPushButton(style()->standardIcon(QStyle::SP_DialogOpenButton), tr("&Load…"), this);
  load_->setObjectName(QStringLiteral("loadScript"));
  load_->setToolTip(tr("Load task's script from the disk file"));
  connect(load_, &QPushButton::clicked, this, [this] { LoadScriptInto(*editor_); });
  library_ = new QPushButton(tr("SQL Li&brary…"), this);
  library_->setObjectName(QStringLiteral("sqlLibrary"));
  library_->setToolTip(tr("Load task's script from the SQL Library"));
  connect(library_, &QPushButton::clicked, this, &PageMain::InsertFromLibrary);
  import_ = new QPushButton(tr("Import…"), this);
  import_->setObjectName(QStringLiteral("importTrace"));
  import_->setToolTip(tr("Import the statements a server trace recorded"));
  connect(import_, &QPushButton::clicked, this, &PageMain::ImportTrace);
  test_ = new QPushButton(style()->standardIcon(QStyle::SP_MediaPlay), tr("&Test"), this);
  test_->setObjectName(QStringLiteral("testStatement"));
  test_->setToolTip(tr("Test SQL statement against connected database"));
  connect(test_, &QPushButton::clicked, this, [this] { TestStatement(); });

  scriptFile_ = new QLineEdit(this);
  scriptFile_->setObjectName(QStringLiteral("scriptFile"));
  chooseFile_ = new QPushButton(QStringLiteral("..."), this);
  chooseFile_->setObjectName(QStringLiteral("chooseScriptFile"));
  chooseFile_->setToolTip(tr("Choose the script file"));
  connect(chooseFile_, &QPushButton::clicked, this, &PageMain::ChooseScriptFile);

  useParser_ = new QCheckBox(tr("Use &SQL parser"), this);
  useParser_->setObjectName(QStringLiteral("useParser"));
  useParser_->setToolTip(tr("Switch it on for complex script with a few SQL statements"));
  asTransaction_ = new QCheckBox(tr("Run whole script as single transaction."), this);
  asTransaction_->setObjectName(QStringLiteral("asTransaction"));

  // The thread count needs room for a few digits only; the text after it takes the rest.
  threads_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  // The box is as wide as seven zeros plus twice its hint height, for the arrows. The maximum is
  // set to the same width, so the box never stretches and the text beside it takes the rest of the
  // row.
  threads_->setMinimumWidth(threads_->fontMetrics().horizontalAdvance(QStringLiteral("0000000")) +
                            threads_->sizeHint().height() * 2);
  threads_->setMaximumWidth(threads_->minimumWidth());
  auto* threadsRow = new QHBoxLayout;
  threadsRow->addWidget(threads_);
  threadsRow->addWidget(threadsText, 1);
  auto* top = new QGridLayout;
  top->addWidget(nameLabel, 0, 0);
  top->addWidget(name_, 0, 1);
  top->addWidget(useLabel, 1, 0);
  top->addLayout(threadsRow, 1, 1);

  auto* buttons = new QVBoxLayout;
  buttons->addWidget(load_);
  buttons->addWidget(library_);
  buttons->addWidget(import_);
  buttons->addStretch(1);
  buttons->addWidget(test_);
  auto* editorRow = new QHBoxLayout;
  editorRow->addWidget(editor_, 1);
  editorRow->addLayout(buttons);

  auto* fileRow = new QHBoxLayout;
  fileRow->addWidget(fromFile_);
  fileRow->addWidget(scriptFile_, 1);
  fileRow->addWidget(chooseFile_);

  auto* checks = new QHBoxLayout;
  checks->addWidget(useParser_);
  checks->addWidget(asTransaction_);
  checks->addStretch(1);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(immediate_);
  layout->addLayout(editorRow, 1);
  layout->addLayout(fileRow);
  layout->addLayout(checks);
  // The page starts in immediate mode, and EnableSource sets the controls for that mode.
  immediate_->setChecked(true);
  EnableSource();
}

// Nothing happens without a task. The editor gets the connection only when it is connected,
// otherwise null, and EnableSource runs after the radio button is set from UseFileSQL.
void PageMain::Activate() {
  Task* task = GetTask();
  if (!task) return;
  name_->setText(QString::fromStdWString(task->Name));
  scriptFile_->setText(QString::fromStdWString(task->sqlFile));
  threads_->setValue(task->Threads);
  useParser_->setChecked(task->UseParser != 0);
  asTransaction_->setChecked(task->AsTransaction != 0);
  (task->UseFileSQL != 0 ? fromFile_ : immediate_)->setChecked(true);
  editor_->LoadText(QString::fromStdWString(task->SQL));
  CDB* db = Dialog().Connection();
  editor_->SetConnection(db && db->IsConnected() ? db : nullptr);
  EnableSource();
}

// With no task there is nothing to check. The name is written into the task before the emptiness
// check, so a refused empty name still replaces the old one. In file mode only the path is
// checked, after decoding, and the editor's text is left unsaved; in immediate mode a script of
// blanks alone trims to empty and is refused.
bool PageMain::CanSave() {
  Task* task = GetTask();
  if (!task) return true;
  task->Name = name_->text().toStdWString();
  if (task->Name.empty()) {
    Warn(L"Please enter task name!");
    return false;
  }
  if (FileMode()) {
    task->sqlFile = scriptFile_->text().toStdWString();
    if (task->sqlFile.empty() || !platform::FileExists(CLog::DecodePath(task->sqlFile))) {
      Warn(L"The SQL script with task definition does not exist or inaccessible.");
      return false;
    }
    return true;
  }
  task->SQL = platform::TrimRight(editor_->Text().toStdWString(), kTrailingBlanks);
  if (task->SQL.empty()) {
    Warn(L"Please enter SQL statement for the task!");
    return false;
  }
  return true;
}

// Name and SQL are not written here; only CanSave stores them, after they are checked.
void PageMain::Deactivate() {
  Task* task = GetTask();
  if (!task) return;
  task->Threads = threads_->value();
  task->sqlFile = scriptFile_->text().toStdWString();
  task->UseParser = useParser_->isChecked() ? 1 : 0;
  task->AsTransaction = asTransaction_->isChecked() ? 1 : 0;
  task->UseFileSQL = FileMode() ? 1 : 0;
}

bool PageMain::FileMode() const { return fromFile_->isChecked(); }

// Import and Test stay enabled in both modes; only the editor, Load and Library follow immediate
// mode, and the path box and chooser follow file mode.
void PageMain::EnableSource() {
  const bool fileMode = FileMode();
  editor_->setEnabled(!fileMode);
  load_->setEnabled(!fileMode);
  library_->setEnabled(!fileMode);
  scriptFile_->setEnabled(fileMode);
  chooseFile_->setEnabled(fileMode);
}

void PageMain::ChooseScriptFile() {
  ChooseOpenPath(*scriptFile_, kScriptFilter, L"Select SQL Script File");
}

// The library dialog is created on first use, parented to this page, and reused after that, so its
// state lasts between openings.
CSqlLibraryDlg& PageMain::Library() {
  if (!libraryDlg_) {
    libraryDlg_ = new CSqlLibraryDlg(this);
    libraryDlg_->SetColorizer(Colorizer());
  }
  return *libraryDlg_;
}

void PageMain::InsertFromLibrary() {
  CSqlLibraryDlg& library = Library();
  // The root folder is the decoded "Library" setting, or empty when no settings store exists.
  library.SetRootFolder(
      g_settings ? CLog::DecodePath(g_settings->getStr(kStoreMain, L"Library")) : std::wstring());
  // Without a saved layout the dialog opens just inside the editor's top-left corner.
  if (!library.LoadLayout()) library.move(editor_->mapToGlobal(QPoint(5, 5)));
  // A cancelled dialog, or one with no file chosen, leaves the editor unchanged.
  if (library.exec() != QDialog::Accepted || library.ChosenFile().empty()) return;
  std::wstring script, error;
  if (!platform::ReadUserTextFile(library.ChosenFile(), script, &error)) {
    Warn(error);
    return;
  }
  InsertScript(script, library.InsertionMode());
}

// Insert at caret collapses the selection to the caret first, so nothing selected is replaced.
// Append adds a space after the text. Any other mode returns without changing the editor or moving
// focus.
void PageMain::InsertScript(const std::wstring& script, int mode) {
  const QString text = QString::fromStdWString(script);
  switch (mode) {
    case CSqlLibraryDlg::kInsertAtCaret: {
      const int caret = editor_->CaretPosition();
      editor_->SetSelection(caret, caret);
      editor_->ReplaceSelection(text);
      break;
    }
    case CSqlLibraryDlg::kReplaceText:
      editor_->LoadText(text, CColorEditWnd::LoadMode::kAsEdit);
      break;
    case CSqlLibraryDlg::kAppendText:
      editor_->LoadText(editor_->Text() + text + QLatin1Char(' '), CColorEditWnd::LoadMode::kAsEdit);
      break;
    default:
      return;
  }
  editor_->setFocus();
}

// In file mode the path from the box is stored into the task as a side effect, and GetTask is
// assumed non-null, as TestStatement has checked. A read failure warns and returns empty, which
// TestStatement takes as nothing to test.
std::wstring PageMain::ScriptToTest() {
  std::wstring script;
  if (FileMode()) {
    Task* task = GetTask();
    task->sqlFile = scriptFile_->text().toStdWString();
    std::wstring error;
    if (!platform::ReadUserTextFile(CLog::DecodePath(task->sqlFile), script, &error)) {
      Warn(error);
      return std::wstring();
    }
  } else {
    script = editor_->Text().toStdWString();
  }
  return platform::TrimRight(script, kTrailingBlanks);
}

bool PageMain::TestStatement() {
  Task* task = GetTask();
  if (!task) return false;
  const std::wstring script = ScriptToTest();
  if (script.empty()) return false;
  CDB* db = Dialog().Connection();
  // Without a live connection an empty test description is passed on, and RunTaskScriptTest deals
  // with the missing database.
  if (!db || !db->IsConnected()) return RunTaskScriptTest(db, TaskScriptTest{});

  TaskScriptTest test;
  auto values = ValuesOfOneExecution(*task, db, &test.refusal);
  // A reason the values cannot be had stops the test, the same way it would stop a run; the script
  // is still shown beside the refusal.
  if (!test.refusal.empty()) {
    test.shownScript = script;
    return RunTaskScriptTest(db, test);
  }
  ScriptStatements statements(script, useParser_->isChecked(), db->DBMS);
  // As in a run: a value-file line with fewer fields leaves no marker standing.
  if (values && task->ParamType != kParamsGenerated && values->size() < statements.HighestMarker())
    values->resize(statements.HighestMarker());
  // With no values, null is passed, and the markers stay in the statements.
  test.statements = statements.Fill(values ? &*values : nullptr);
  // The shown script gets the same values as the statements, so the preview matches what is run.
  test.shownScript = values ? FillMarkers(script, *values) : script;
  test.fetchRows = true;
  return RunTaskScriptTest(db, test);
}

void PageMain::ImportTrace() {
  // The trace is read by the server that recorded it, over the main connection.
  CSqlImport import(g_mainDB, this);
  // Only an accepted import replaces the editor's text, and it loads as an edit of that text.
  if (import.exec() == QDialog::Accepted)
    editor_->LoadText(QString::fromStdWString(import.Script()), CColorEditWnd::LoadMode::kAsEdit);
}
