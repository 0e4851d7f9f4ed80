// The general tab of the task dialog: what may be stored, the thread count, the script source,
// the statement test and the SQL library.
#include "brunox/ui/task/PageMain.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>

#include "brunox/engine/project/Project.h"
#include "brunox/engine/settings/SettingsStores.h"
#include "brunox/ui/common/StepSpinBox.h"
#include "brunox/ui/task/tests/TaskDialogFixture.h"
#include "kavra/DbmsCodes.h"
#include "platform/Text.h"
#include "platform/TextFile.h"
#include "sompel/ColorEditWnd.h"
#include "brunox/ui/task/SqlImportDlg.h"
#include "sompel/SqlLibraryDlg.h"
#include "testsupport/TestEnv.h"

namespace {

// Tests of PageMain. Each test sets the task fields it needs before Open, because the tab shows
// the task as it is when opened. The Test button, by contrast, reads fields such as task.File when
// it is pressed.
class PageMainTest : public TaskDialogTest {
 protected:
  // Keeps the page in `page` and finds the script editor among its children by object name, so the
  // helpers and tests can reach it directly.
  void Open() {
    page = OpenPage<PageMain>();
    editor = Find<CColorEditWnd>(*page, "sqlEditor");
  }
  void SetName(const QString& name) { Find<QLineEdit>(*page, "taskName")->setText(name); }
  // Switches the tab to file mode and enters `path` the way a user would type it, without any file
  // dialog.
  void UseFile(const std::wstring& path) {
    Find<QRadioButton>(*page, "scriptFromFile")->setChecked(true);
    Find<QLineEdit>(*page, "scriptFile")->setText(QString::fromStdWString(path));
  }
  // The test's outcome: the text of its box, which must be captioned "Test" with `icon`.
  std::wstring Tested(platform::MsgIcon icon) {
    // Cleared first so that the count of 1 below counts only this test's box. A pattern message
    // shown before it would make the count 2.
    ui.messages.clear();
    page->TestStatement();
    EXPECT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(LastMessage().caption, L"Test");
    EXPECT_EQ(LastMessage().icon, icon);
    return LastMessage().text;
  }
  // Writes the raw bytes to a new scratch path and returns that path. Line ends and separators
  // therefore reach the value-file reader exactly as given.
  std::wstring ValueFile(const std::string& bytes) {
    const std::wstring path = testsupport::NewScratchPath(L"values.txt");
    EXPECT_TRUE(platform::WriteFileBytes(path, bytes));
    return path;
  }

  // `editor` is a child found inside this page, so it stays valid only while `page` holds the
  // page.
  std::unique_ptr<PageMain> page;
  CColorEditWnd* editor = nullptr;
};

TEST_F(PageMainTest, ANameAndAScriptAreNeededToLeaveTheTab) {
  Open();
  EXPECT_EQ(Find<QLineEdit>(*page, "taskName")->text(), "orders");
  EXPECT_EQ(editor->Text(), "select 1");

  // An empty name is the first check, so CanSave fails with the name warning before the script is
  // looked at.
  SetName(QString());
  EXPECT_FALSE(page->CanSave());
  EXPECT_EQ(LastMessage().text, L"Please enter task name!");
  EXPECT_EQ(LastMessage().caption, L"Warning!");
  EXPECT_EQ(LastMessage().icon, platform::MsgIcon::Error);

  // A name of two blanks passes the name check, so this failure comes from the script check.
  // task.Name already holds the blanks even though CanSave failed.
  SetName(QStringLiteral("  "));
  editor->LoadText(QStringLiteral(" \r\n\t\n"));
  EXPECT_FALSE(page->CanSave()) << "a name of blanks is a name; a script of blanks is none";
  EXPECT_EQ(LastMessage().text, L"Please enter SQL statement for the task!");
  EXPECT_EQ(task.Name, L"  ");

  editor->LoadText(QStringLiteral("select 2;\r\n\t "));
  // Cleared so that an empty list proves a passing CanSave shows no box.
  ui.messages.clear();
  EXPECT_TRUE(page->CanSave());
  EXPECT_TRUE(ui.messages.empty());
  EXPECT_EQ(task.SQL, L"select 2;") << "stored without its trailing blanks";
}

TEST_F(PageMainTest, InFileModeTheFileMustExistAndTheEditorTextIsNotStored) {
  Open();
  editor->LoadText(QStringLiteral("select 'typed'"));
  UseFile(testsupport::NewScratchPath(L"missing.sql"));
  EXPECT_FALSE(page->CanSave());
  EXPECT_EQ(LastMessage().text, L"The SQL script with task definition does not exist or inaccessible.");
  // The scratch folder does exist, so existence alone does not satisfy the file check.
  UseFile(testsupport::ScratchFolder());
  EXPECT_FALSE(page->CanSave()) << "a folder is no script file";

  const std::wstring script = testsupport::NewScratchPath(L"task.sql");
  ASSERT_TRUE(platform::WriteTextFileUtf8(script, L"select 3"));
  UseFile(script);
  EXPECT_TRUE(page->CanSave());
  // After leaving the tab, the task holds the file path and the file flag. SQL keeps the task's
  // original text: the text typed in file mode is dropped.
  page->Deactivate();
  EXPECT_EQ(task.sqlFile, script);
  EXPECT_EQ(task.UseFileSQL, 1);
  EXPECT_EQ(task.SQL, L"select 1");
}

TEST_F(PageMainTest, DeactivateStoresTheSwitchesAndTheThreads) {
  task.UseParser = 1;
  task.AsTransaction = 0;
  Open();
  EXPECT_TRUE(Find<QCheckBox>(*page, "useParser")->isChecked());
  Find<QCheckBox>(*page, "useParser")->setChecked(false);
  Find<QCheckBox>(*page, "asTransaction")->setChecked(true);
  Find<CStepSpinBox>(*page, "threads")->setValue(12);
  ASSERT_TRUE(page->CanSave());
  page->Deactivate();
  EXPECT_EQ(task.UseParser, 0);
  EXPECT_EQ(task.AsTransaction, 1);
  EXPECT_EQ(task.Threads, 12);
  EXPECT_EQ(task.UseFileSQL, 0);
}

TEST_F(PageMainTest, TheThreadArrowsNeverGoBelowOne) {
  Open();
  auto* threads = Find<CStepSpinBox>(*page, "threads");
  EXPECT_EQ(threads->value(), 2);
  // Saved is recorded before stepping so the check at the end shows the arrows leave it unchanged.
  const int saved = g_project.Saved;
  // Each tuple is a start value, a number of steps and the expected value. From 2, stepping by -3
  // stops at 1, while 5 moves by one either way.
  for (const auto& [from, steps, to] : {std::tuple{1, -1, 1}, {5, -1, 4}, {5, 1, 6}, {2, -3, 1}}) {
    threads->setValue(from);
    threads->stepBy(steps);
    EXPECT_EQ(threads->value(), to) << from << " stepped " << steps;
  }
  EXPECT_EQ(g_project.Saved, saved) << "the arrows do not mark the project modified";
}

TEST_F(PageMainTest, TheSourceChoiceEnablesItsControls) {
  Open();
  auto* fromFile = Find<QRadioButton>(*page, "scriptFromFile");
  auto* import = Find<QPushButton>(*page, "importTrace");
  EXPECT_TRUE(editor->isEnabled());
  EXPECT_FALSE(Find<QLineEdit>(*page, "scriptFile")->isEnabled());
  EXPECT_TRUE(import->isEnabled());

  fromFile->setChecked(true);
  EXPECT_FALSE(editor->isEnabled());
  EXPECT_FALSE(Find<QPushButton>(*page, "loadScript")->isEnabled());
  EXPECT_FALSE(Find<QPushButton>(*page, "sqlLibrary")->isEnabled());
  EXPECT_TRUE(Find<QLineEdit>(*page, "scriptFile")->isEnabled());
  EXPECT_TRUE(Find<QPushButton>(*page, "testStatement")->isEnabled());
}

TEST_F(PageMainTest, TestPutsTheNextLineOfTheValueFileIntoTheStatement) {
  ConnectSqlite();
  ASSERT_TRUE(Exec(L"create table t(a varchar(10), b int)"));
  // ?1 and ?2 are filled from the fields of the value file's first line. Without a separator those
  // fields are split at the tab.
  task.SQL = L"insert into t values ('?1', ?2)\r\n";
  task.File = ValueFile("x\t5\ny\t6\n");
  Open();
  // The box shows the statement with its values filled in and without the trailing line end of
  // task.SQL. The table then holds the single row x5.
  EXPECT_EQ(Tested(platform::MsgIcon::Information), L"insert into t values ('x', 5)\r\n\r\nSUCCESS!");
  EXPECT_EQ(Column(L"select a || b from t"), std::vector<std::wstring>{L"x5"});

  // With ';' as the separator, O'Brien goes into the quoted literal as it is. Its quote ends the
  // literal, so the statement fails. The box starts with the statement as sent, and the driver's
  // text begins with '['.
  task.Separator = L";";
  task.File = ValueFile("O'Brien;7\n");
  editor->LoadText(QStringLiteral("insert into t values ('?1', ?2)"));
  const std::wstring text = Tested(platform::MsgIcon::Error);
  EXPECT_TRUE(platform::StartsWith(text, L"insert into t values ('O'Brien', 7)\r\n\r\n[")) << platform::ToUtf8(text);
}

// A run fails where the values of the markers cannot be had, and so does the test: it names the
// cause and runs nothing.
TEST_F(PageMainTest, AValueFileThatGivesNoValuesFailsTheTestAndRunsNothing) {
  ConnectSqlite();
  ASSERT_TRUE(Exec(L"create table t(a varchar(10))"));
  task.SQL = L"insert into t values ('?1')";
  // A refused test shows the script with its markers unfilled, because no values were had.
  const std::wstring shown = L"insert into t values ('?1')\r\n\r\n";
  const std::wstring empty = ValueFile("");
  const std::wstring missing = testsupport::NewScratchPath(L"missing.txt");
  const std::wstring folder = testsupport::ScratchFolder();
  task.File = empty;
  Open();
  // Each case pairs a value file with the cause the box must name: an empty file, a missing path
  // and a folder.
  const struct {
    std::wstring file;
    std::wstring cause;
  } cases[] = {
      {empty, L"The value file '" + empty + L"' is empty."},
      {missing, L"Value file: The file '" + missing + L"' does not exist."},
      {folder, L"Value file: '" + folder + L"' is a folder, not a file."},
  };
  for (const auto& c : cases) {
    task.File = c.file;
    EXPECT_EQ(Tested(platform::MsgIcon::Error), shown + c.cause + L"\r\n\r\nNothing was run.");
  }
  // The table stays empty across all three cases, showing that no refusal sent any statement.
  EXPECT_TRUE(Column(L"select a from t").empty()) << "nothing ran";

  // Without a separator the fields are split at tabs, as in a run.
  task.File = ValueFile("a\tb\n");
  // An empty separator falls back to tabs. The second field, b, is unused because the script has
  // only ?1.
  task.Separator = L"";
  EXPECT_EQ(Tested(platform::MsgIcon::Information), L"insert into t values ('a')\r\n\r\nSUCCESS!");
}

TEST_F(PageMainTest, APatternThatFailsFailsTheTestAndRunsNothing) {
  ConnectSqlite();
  ASSERT_TRUE(Exec(L"create table t(a varchar(20), b varchar(20))"));
  task.SQL = L"insert into t values ('?1', '?2')";
  task.ParamType = kParamsGenerated;
  // NN is expected to generate a value, so the refusal names the second pattern, the one of ?2.
  for (const wchar_t* pattern : {L"NN", L"$nosuch(1)"}) {
    TaskParam param;
    param.PropTempl = pattern;
    task.Params.push_back(param);
  }
  Open();
  // One box, the test's: no pattern message of its own before it.
  const std::wstring text = Tested(platform::MsgIcon::Error);
  EXPECT_TRUE(platform::StartsWith(
      text, L"insert into t values ('?1', '?2')\r\n\r\nThe pattern '$nosuch(1)' of ?2 failed: "))
      << platform::ToUtf8(text);
  EXPECT_TRUE(platform::EndsWith(text, L"\r\n\r\nNothing was run.")) << platform::ToUtf8(text);
  EXPECT_TRUE(Column(L"select a from t").empty()) << "nothing ran";
}

TEST_F(PageMainTest, TestWithGeneratedValuesShowsTheStatementThatRan) {
  ConnectSqlite();
  task.SQL = L"select '?1', '?2'";
  task.ParamType = kParamsGenerated;
  for (const wchar_t* pattern : {L"AAA-NN", L"\\x"}) {
    TaskParam param;
    param.PropTempl = pattern;
    task.Params.push_back(param);
  }
  Open();
  // Run twice, since generated values are drawn anew on each test. AAA-NN must give three
  // capitals, a dash and two digits, and \\x gives a literal x.
  for (int i = 0; i < 2; ++i) {
    const QString text = QString::fromStdWString(Tested(platform::MsgIcon::Information));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^select '[A-Z]{3}-[0-9]{2}', 'x'\r\n\r\nSUCCESS!$"))
                    .match(text)
                    .hasMatch())
        << text.toStdString();
  }
}

TEST_F(PageMainTest, AFailingStatementShowsItselfWithTheDriversText) {
  ConnectSqlite();
  ASSERT_TRUE(Exec(L"create table seen(n int)"));
  // With the parser on, the script is split into three statements. The second fails because its
  // table does not exist.
  task.UseParser = 1;
  task.SQL = L"insert into seen values (1);\nselect * from no_such_table;\ninsert into seen values (3);";
  Open();
  const std::wstring text = Tested(platform::MsgIcon::Error);
  EXPECT_TRUE(platform::StartsWith(text, L"select * from no_such_table")) << platform::ToUtf8(text);
  EXPECT_NE(text.find(L"\r\n\r\n["), std::wstring::npos);
  EXPECT_NE(text.find(L"no such table"), std::wstring::npos) << platform::ToUtf8(text);
  // Only the first insert left a row: the loop stopped at the failure, before the third statement.
  EXPECT_EQ(Column(L"select n from seen"), std::vector<std::wstring>{L"1"}) << "the third never ran";
}

TEST_F(PageMainTest, TestWithoutAConnectionRunsNothing) {
  Open();
  EXPECT_EQ(Tested(platform::MsgIcon::Warning),
            L"The task has no connection: choose one on the Connections tab.");
  // A script of blanks ends on the page, before RunTaskScriptTest, which would otherwise show the
  // connection warning. So no box appears and the result is false.
  editor->LoadText(QStringLiteral(" \r\n"));
  ui.messages.clear();
  EXPECT_FALSE(page->TestStatement());
  EXPECT_TRUE(ui.messages.empty()) << "an empty script ends the test silently";
}

// A server that takes no trailing ';' (the code of one that refuses it), played by SQLite.
class SemicolonFreeDB : public CDB {
 public:
  SemicolonFreeDB() : CDB(0) {}
  // Records each text exactly as sent, then runs it through the SQLite connection.
  int Execute(const std::wstring& sql, HSTMT_K st) override {
    executed.push_back(sql);
    return CDB::Execute(sql, st);
  }
  std::vector<std::wstring> executed;
};

TEST_F(PageMainTest, TrailingSemicolonsGoOnlyWhereTheServerRefusesThem) {
  ConnectSqlite();
  task.SQL = L"select 1;";
  Open();
  EXPECT_EQ(Tested(platform::MsgIcon::Information), L"select 1;\r\n\r\nSUCCESS!");

  auto* strict = new SemicolonFreeDB;
  // A second connection opened with the main connection's info, so it reaches the same database as
  // the first.
  CONN_INFO info = g_mainDB->Info;
  ASSERT_EQ(strict->OpenConnection(&info), CDB::kOk);
  strict->DBMS = DBMS_ORACLE;
  // The old main connection is deleted here because g_mainDB now points at strict.
  delete g_mainDB;
  g_mainDB = strict;  // the fixture deletes it
  task.DB = strict;
  // The box still shows the script as written, with its ';'. Only the text that was executed lost
  // it.
  EXPECT_EQ(Tested(platform::MsgIcon::Information), L"select 1;\r\n\r\nSUCCESS!");
  EXPECT_EQ(strict->executed, std::vector<std::wstring>{L"select 1"});
}

TEST_F(PageMainTest, TestReadsTheScriptFileInFileMode) {
  ConnectSqlite();
  const std::wstring script = testsupport::NewScratchPath(L"task.sql");
  // Written as UTF-16 LE. The box shows the file's text without its trailing line end, and
  // task.sqlFile records the path.
  ASSERT_TRUE(platform::WriteTextFileUtf16Le(script, L"select 'from the file'\r\n"));
  Open();
  UseFile(script);
  EXPECT_EQ(Tested(platform::MsgIcon::Information), L"select 'from the file'\r\n\r\nSUCCESS!");
  EXPECT_EQ(task.sqlFile, script);
}

TEST_F(PageMainTest, LibraryScriptsGoWhereTheModeSays) {
  Open();
  // Each case inserts B into the text A with the caret at `caret`. At caret 0 the result is BA and
  // at 1 it is AB. Replace gives B, append gives AB plus a space, and mode 7 leaves A as it is.
  const struct {
    int mode;
    int caret;
    const char* result;
  } cases[] = {{CSqlLibraryDlg::kInsertAtCaret, 0, "BA"},
               {CSqlLibraryDlg::kInsertAtCaret, 1, "AB"},
               {CSqlLibraryDlg::kReplaceText, 1, "B"},
               {CSqlLibraryDlg::kAppendText, 0, "AB "},
               {7, 0, "A"}};
  for (const auto& c : cases) {
    editor->LoadText(QStringLiteral("A"));
    editor->SetSelection(c.caret, c.caret);
    page->InsertScript(L"B", c.mode);
    EXPECT_EQ(editor->Text(), c.result) << "mode " << c.mode << ", caret " << c.caret;
  }
  editor->LoadText(QStringLiteral("select x from y"));
  // Positions 7 to 8 select the x. The script lands at 8, after the x, and the x stays.
  editor->SetSelection(7, 8);
  page->InsertScript(L"count(*)", CSqlLibraryDlg::kInsertAtCaret);
  EXPECT_EQ(editor->Text(), "select xcount(*) from y") << "the selection collapses to the caret";
}

TEST_F(PageMainTest, TheLibraryButtonInsertsTheChosenScript) {
  const std::wstring library = platform::FolderPart(testsupport::NewScratchPath(L"x")) + L"/lib";
  ASSERT_TRUE(platform::MakeDirectories(library + L"/sales"));
  ASSERT_TRUE(platform::WriteTextFileUtf8(library + L"/sales/top.sql", L"select * from top"));
  // Points the library dialog's root at the new folder, as the dialog's RootFolder check inside
  // the answer confirms.
  g_settings->setStr(kStoreMain, L"Library", library);
  Open();
  editor->LoadText(QStringLiteral("-- before\n"));
  answer.Custom([&](QWidget* shown) {
    auto* dialog = qobject_cast<CSqlLibraryDlg*>(shown);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->RootFolder(), library);
    EXPECT_TRUE(dialog->SelectFile(library + L"/sales/top.sql"));
    // Append mode adds the script after the existing text followed by a space, as the expected
    // text shows.
    dialog->SetInsertionMode(CSqlLibraryDlg::kAppendText);
    static_cast<QDialog*>(dialog)->accept();
  });
  Find<QPushButton>(*page, "sqlLibrary")->click();
  EXPECT_EQ(editor->Text(), "-- before\nselect * from top ");

  // Rejecting the dialog must leave the editor exactly as the earlier append left it.
  answer.Custom([](QWidget* shown) { qobject_cast<QDialog*>(shown)->reject(); });
  Find<QPushButton>(*page, "sqlLibrary")->click();
  EXPECT_EQ(editor->Text(), "-- before\nselect * from top ") << "Cancel inserts nothing";
}

TEST_F(PageMainTest, ImportReadsTheTraceOverTheMainConnection) {
  Open();
  editor->LoadText(QStringLiteral("select 1"));
  // SQLite reads no server traces: the import says so, stays open, and is then cancelled.
  answer.Custom([](QWidget* shown) {
    auto* dialog = qobject_cast<CSqlImport*>(shown);
    ASSERT_NE(dialog, nullptr);
    dialog->PathEdit()->setText(QStringLiteral("/traces/it's.trc"));
    // Accepting a failed import keeps the dialog open, so the answer must reject it for the
    // button's modal call to return.
    dialog->accept();
    EXPECT_TRUE(dialog->isVisible()) << "a failed import does not end the dialog";
    dialog->reject();
  });
  Find<QPushButton>(*page, "importTrace")->click();
  EXPECT_EQ(editor->Text(), "select 1") << "nothing imported";
}

}  // namespace
