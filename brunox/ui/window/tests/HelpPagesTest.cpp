// Help opens real pages: every page the window, its dialogs and the pattern functions ask for is
// shipped next to the program, and F1 reaches the page of what is shown.
#include <QLineEdit>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

#include "brunox/engine/project/Task.h"
#include "brunox/engine/project/TaskParam.h"
#include "brunox/ui/window/PageIndex.h"
#include "brunox/ui/task/PatternHelp.h"
#include "brunox/ui/task/SqlImportDlg.h"
#include "brunox/ui/window/StrModes.h"
#include "brunox/ui/task/tests/TaskDialogFixture.h"
#include "platform/Text.h"
#include "platform/TextFile.h"
#include "sompel/AdvConnect.h"
#include "sompel/AdvConnectDlg.h"
#include "sompel/SmApp.h"
#include "synthor/engine/DSynthor.h"
#include "synthor/generators/GeneratorFunctions.h"

namespace {

// The folder comes from the build's BRUNOX_HELP_DIR, read as UTF-8; every check below joins page
// names onto it, so the tests read the pages where the build placed them.
const std::wstring kShippedHelp = platform::FromUtf8(BRUNOX_HELP_DIR);

// Answers with the shipped help folder for the length of a test.
class ShippedHelp {
 public:
  // The help folder is set for the whole program, so the destructor sets it back to empty;
  // otherwise a later test would still find these pages.
  ShippedHelp() { CSmApp::SetHelpFolder(kShippedHelp); }
  ~ShippedHelp() { CSmApp::SetHelpFolder(L""); }
};

// The page is a name relative to the help folder, such as "rint.html"; true only when that file
// exists there.
bool Shipped(const std::wstring& page) {
  return platform::FileExists(platform::JoinPath(kShippedHelp, page));
}

TEST(HelpPages, EveryPageTheProgramAsksForIsShipped) {
  std::vector<std::wstring> asked = {L"index.html", L"task.html",     L"sqlimport.html",
                                     L"wexal.html", L"settings.html", L"connect.html"};
  // One topic for each page index from 0 up to kPageCount - 1, so a page added to the window
  // without a shipped topic fails the check below.
  for (int page = 0; page < PageIndex::kPageCount; ++page) asked.push_back(HelpTopicOf(page));
  // One pattern for each function the pattern help names, and the symbols.
  for (const wchar_t* pattern :
       {L"NNN-AA", L"$rdate()", L"$rintn(1,2,,1,2)", L"$rint(1,2)", L"$rstringn(1,2,1,2)",
        L"$rstring(1,2)", L"$rfloat()", L"$rtime()", L"$libgroup(1,a,b)", L"$lib(Cities)",
        L"$filegroup(1,1,f)", L"$file(f)", L"$query(q)", L"$today()", L"$now()", L"$ifr(1,a,b)",
        L"$if(1,a,b)", L"$incchar()", L"$incfloat()", L"$incdate()", L"$inctime()", L"$inc()",
        L"$format(N,%d)", L"$guid()", L"$listn(1,2,,,a)", L"$list(R,a,1)", L"$listpattern(1,N)",
        L"$call(x)", L"$lower(A)", L"$first(A,1)", L"$last(A,1)", L"$old()", L"$msexcel(f,s,c)",
        L"$table(t,c)", L"$regexp(a)", L"$byexample(1)", L"$blob(d)", L"$xml(f,p)", L"$json(f,p)",
        L"$repeat(1,1,,,N)", L"$uniq(N)", L"$truncate(A,1)", L"<a|b>"}) {
    // The page name is whatever DSynthor::HelpByPattern maps the pattern to, so a function mapped
    // to a page that is not shipped fails here.
    asked.push_back(DSynthor::HelpByPattern(pattern));
  }
  // The failure names the missing page, so one run lists every missing page rather than stopping
  // at the first.
  for (const std::wstring& page : asked) EXPECT_TRUE(Shipped(page)) << platform::ToUtf8(page);
}

// Every function of the pattern language, built-in or generator, has a page of its own that F1
// opens; a pattern that calls none opens the page of the symbols.
TEST(HelpPages, F1OnAPatternOpensThePageOfItsFirstFunction) {
  std::vector<std::wstring> names = {
      L"rint",  L"rfloat", L"rstring", L"guid",  L"geography", L"geometry",  L"pattern",
      L"upper", L"lower",  L"first",   L"last",  L"truncate",  L"format",    L"quote",
      L"old",   L"variables", L"vars", L"call",  L"rdate",     L"rtime",     L"today",
      L"now",   L"date",   L"time",    L"group", L"text",      L"cvt"};
  // Generator functions are added to the built-in names above, so each new generator needs its own
  // shipped page too.
  for (const GeneratorName& generator : GeneratorNames()) names.push_back(generator.name);
  for (const std::wstring& name : names) {
    // Each name is called with one argument, as in "$rint(1)"; the index and symbol pages count as
    // failures here because they are not a page of its own.
    const std::wstring page = PatternHelpPage(L"$" + name + L"(1)");
    EXPECT_NE(page, L"index.html") << platform::ToUtf8(name);
    EXPECT_NE(page, L"symbol.html") << platform::ToUtf8(name);
    EXPECT_TRUE(Shipped(page)) << platform::ToUtf8(name) << ": " << platform::ToUtf8(page);
  }
  // Worked cases: an escaped "\$", a bare "$$(...)", an unknown function or a name without
  // parentheses all open symbol.html. A function nested in "$$(...)" or in another function gives
  // the page of the first one met: "$unique($rint(1, 9))" opens unique.html, not rint.html. "$ Web
  // File (u)" opens webfile.html and "$SWITCH" opens case.html.
  const struct {
    const wchar_t* pattern;
    const wchar_t* page;
  } cases[] = {
      {L"ITEM-NNNN", L"symbol.html"},          {L"<red|green>", L"symbol.html"},
      {L"", L"symbol.html"},                   {L"\\$rint(1, 2)", L"symbol.html"},
      {L"$$(100 * 2)", L"symbol.html"},        {L"$$($rint(1, 9) * 2)", L"rint.html"},
      {L"ID-$rint(1, 99)", L"rint.html"},      {L"$unique($rint(1, 9))", L"unique.html"},
      {L"$ Web File (u)", L"webfile.html"},    {L"$SWITCH(@1, a:b)", L"case.html"},
      {L"$listpattern(2, N)", L"listpattern.html"}, {L"$if(1, a, b)", L"if.html"},
      {L"$nosuch(1)", L"symbol.html"},         {L"$rint", L"symbol.html"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(PatternHelpPage(c.pattern), c.page) << platform::ToUtf8(c.pattern);
}

// Checks one typical page's title, its link back to the index and a word of its text, then that
// the index links to pages of both kinds, a function page and a dialog page.
TEST(HelpPages, PagesAreHtmlWithTheirTitleAndLinkBackToTheIndex) {
  std::wstring text;
  ASSERT_TRUE(platform::ReadTextFile(platform::JoinPath(kShippedHelp, L"runsql.html"), text));
  EXPECT_NE(text.find(L"<title>SQL Console - brunox help</title>"), std::wstring::npos);
  EXPECT_NE(text.find(L"<a href=\"index.html\">"), std::wstring::npos);
  EXPECT_NE(text.find(L"Cancel"), std::wstring::npos);
  ASSERT_TRUE(platform::ReadTextFile(platform::JoinPath(kShippedHelp, L"index.html"), text));
  EXPECT_NE(text.find(L"href=\"rint.html\""), std::wstring::npos);
  EXPECT_NE(text.find(L"href=\"wexal.html\""), std::wstring::npos);
}

using HelpKeyTest = TaskDialogTest;

TEST_F(HelpKeyTest, F1OnEveryPageOpensItsShippedPage) {
  ShippedHelp help;
  OpenWindow();
  ConnectSqlite();
  for (int page = 0; page < PageIndex::kPageCount; ++page) {
    // Selecting through the tree, as a user would, and asserting the page changed keeps F1 aimed
    // at the page just chosen.
    window->Tree()->SelectPage(page);
    ASSERT_EQ(page, window->CurrentPage());
    // Cleared before each key so exactly one start, the one for this page, is counted; the opened
    // file is the first argument of that start.
    ui.started.clear();
    QTest::keyClick(window.get(), Qt::Key_F1);
    ASSERT_EQ(1u, ui.started.size()) << page;
    const std::wstring opened = ui.started[0].second.at(0);
    EXPECT_EQ(platform::JoinPath(kShippedHelp, HelpTopicOf(page)), opened);
    EXPECT_TRUE(platform::FileExists(opened)) << platform::ToUtf8(opened);
  }
  // A help message shown during the loop would mean a page could not be opened, even though a
  // start was recorded.
  for (const auto& message : ui.messages)
    EXPECT_EQ(std::wstring::npos, message.text.find(L"help")) << platform::ToUtf8(message.text);
}

TEST_F(HelpKeyTest, F1InTheTaskDialogOpensTheTaskPageAndOnAParameterItsPatternsPage) {
  ShippedHelp help;
  // Three generated parameters, one of each kind: a function pattern, a library pattern and a
  // plain symbol pattern.
  task.SQL = L"insert into t values (?1, ?2, ?3)";
  task.ParamType = kParamsGenerated;
  task.Params.resize(3);
  task.Params[0].PropMethod = kParamPattern;
  task.Params[0].PropTempl = L"ID-$rint(1, 99)";
  task.Params[1].PropMethod = kParamPattern;
  task.Params[1].PropTempl = L"$lib(Cities)";
  task.Params[2].PropMethod = kParamPattern;
  task.Params[2].PropTempl = L"ITEM-NNNN";
  std::vector<std::wstring> opened;
  // F1 goes to the widget with the focus, as the key would, or to the dialog when none has it;
  // "<nothing>" is recorded when no start came, so the comparison below shows the miss instead of
  // reading an empty list.
  const auto pressF1 = [&] {
    ui.started.clear();
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : dialog.get(),
                    Qt::Key_F1);
    opened.push_back(ui.started.empty() ? L"<nothing>" : ui.started.back().second.at(0));
  };
  Show([&] {
    // First press before any tab or row is chosen: the task page is expected.
    pressF1();
    // Tab 2 holds the parameter list; giving the list the focus makes F1 follow its current row,
    // so rows 0, 1 and 2 open rint.html, library_item.html and symbol.html.
    Find<QTabWidget>(*dialog, "taskTabs")->setCurrentIndex(2);
    auto* list = Find<QTableWidget>(*dialog, "paramList");
    list->setCurrentCell(0, 0);
    list->setFocus();
    pressF1();
    list->setCurrentCell(1, 0);
    pressF1();
    list->setCurrentCell(2, 0);
    pressF1();
    Cancel();
  });
  ASSERT_EQ(4u, opened.size());
  EXPECT_EQ(platform::JoinPath(kShippedHelp, L"task.html"), opened[0]);
  EXPECT_EQ(platform::JoinPath(kShippedHelp, L"rint.html"), opened[1]);
  EXPECT_EQ(platform::JoinPath(kShippedHelp, L"library_item.html"), opened[2]);
  EXPECT_EQ(platform::JoinPath(kShippedHelp, L"symbol.html"), opened[3]);
  for (const std::wstring& file : opened) EXPECT_TRUE(platform::FileExists(file));
}

// A pattern typed a moment ago, with the focus still in its box: F1 follows the text, a plain
// pattern opening the page of the pattern symbols.
TEST_F(HelpKeyTest, F1WhileTypingAPatternOpensThePageOfWhatIsTyped) {
  ShippedHelp help;
  task.SQL = L"select '?1'";
  task.ParamType = kParamsGenerated;
  task.Params.resize(1);
  task.Params[0].PropMethod = kParamPattern;
  task.Params[0].PropTempl = L"$rint(1, 9)";
  std::vector<std::wstring> opened;
  Show([&] {
    Find<QTabWidget>(*dialog, "taskTabs")->setCurrentIndex(2);
    auto* edit = Find<QLineEdit>(*dialog, "customPattern");
    edit->setFocus();
    // The box is selected before typing, so each text replaces the one before. The starts are
    // cleared after typing, so only the F1 press counts.
    for (const QString& typed : {QStringLiteral("ITEM-NNNN"), QStringLiteral("$guid()")}) {
      edit->selectAll();
      QTest::keyClicks(edit, typed);
      ui.started.clear();
      QTest::keyClick(edit, Qt::Key_F1);
      opened.push_back(ui.started.empty() ? L"<nothing>" : ui.started.back().second.at(0));
    }
    Cancel();
  });
  EXPECT_EQ((std::vector<std::wstring>{platform::JoinPath(kShippedHelp, L"symbol.html"),
                                       platform::JoinPath(kShippedHelp, L"guid.html")}),
            opened);
}

TEST_F(HelpKeyTest, F1InTheConnectionDialogOpensItsPage) {
  ShippedHelp help;
  CAdvConnect connector;
  CAdvConnectDlg connect(connector);
  connect.show();
  // F1 goes to the focused widget inside the dialog when there is one, so the dialog's page must
  // be reached from its children too.
  QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &connect, Qt::Key_F1);
  ASSERT_EQ(1u, ui.started.size());
  EXPECT_EQ(platform::JoinPath(kShippedHelp, L"connect.html"), ui.started[0].second.at(0));
  EXPECT_TRUE(ui.messages.empty());
}

TEST_F(HelpKeyTest, F1InTheImportDialogOpensItsPage) {
  ShippedHelp help;
  // Made with no parent window, so F1 on the dialog alone has to find sqlimport.html.
  CSqlImport import(nullptr);
  import.show();
  QTest::keyClick(&import, Qt::Key_F1);
  ASSERT_EQ(1u, ui.started.size());
  EXPECT_EQ(platform::JoinPath(kShippedHelp, L"sqlimport.html"), ui.started[0].second.at(0));
}

}  // namespace
