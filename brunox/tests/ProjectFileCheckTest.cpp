// Files named as projects by mistake are told apart from projects before anything loads them.
#include "brunox/engine/project/ProjectFileCheck.h"

#include <sys/stat.h>

#include <chrono>
#include <string>

#include <gtest/gtest.h>

#include "brunox/engine/project/Project.h"
#include "brunox/tests/AppTestSupport.h"
#include "platform/Text.h"
#include "platform/TextFile.h"
#include "testsupport/TestEnv.h"

namespace {

std::wstring WriteBytes(const std::wstring& name, const std::string& bytes) {
  const std::wstring path = testsupport::NewScratchPath(name);
  EXPECT_TRUE(platform::WriteFileBytes(path, bytes));
  return path;
}

TEST(ProjectFileCheck, SavedProjectsPass) {
  EXPECT_EQ(L"", ProjectFileProblem(apptest::WriteSqliteProject(L"saved.bxp")));
  // Hand-written: UTF-8 with a byte-order mark, section names in any case, comments.
  EXPECT_EQ(L"", ProjectFileProblem(WriteBytes(L"hand.bxp", "\xEF\xBB\xBF; mine\n[package]\n")));
  // Saved by the Windows program: UTF-16 with its byte-order mark.
  EXPECT_EQ(L"", ProjectFileProblem(WriteBytes(
                     L"utf16.bxp", "\xFF\xFE" + platform::ToUtf16Le(L"[Package]\r\nTasks=0\r\n"))));
}

TEST(ProjectFileCheck, NamesWhatIsWrong) {
  const std::wstring missing = testsupport::NewScratchPath(L"missing.bxp");
  EXPECT_EQ(L"Project file '" + missing + L"' not found.", ProjectFileProblem(missing));

  for (const char* blank : {"", "\n \r\n\t"}) {
    const std::wstring empty = WriteBytes(L"empty.bxp", blank);
    EXPECT_EQ(L"'" + empty + L"' is not a project file: it is empty.", ProjectFileProblem(empty));
  }

  // An executable, and a UTF-16 project that lost its byte-order mark.
  for (const std::string& bytes :
       {std::string("\x7F" "ELF\x02\x01\x01\0\0\0[Package]\n", 20),
        platform::ToUtf16Le(L"[Package]\r\nTasks=0\r\n")}) {
    const std::wstring binary = WriteBytes(L"binary.bxp", bytes);
    EXPECT_EQ(L"'" + binary + L"' is not a project file: it holds binary data.",
              ProjectFileProblem(binary));
  }

  const std::wstring other = WriteBytes(L"notes.txt", "[Task0]\nSQL=select 1\nsome notes\n");
  EXPECT_EQ(L"'" + other + L"' is not a project file: it has no [Package] section.",
            ProjectFileProblem(other));
}

// A number key read like _wtoi would run with a number the user did not write ("1.5" as 1,
// "2abc" as 2, "soon" as 0): each is named with its section and its text as written. An empty
// value or a missing key keeps its default, as does a run mode that is no number (the run
// refuses that itself).
TEST(ProjectFileCheck, NumberKeysThatHoldNoWholeNumberAreNamed) {
  const std::string task = "[Task0]\nName=t\nSQL=select 1\nParams=1\nPropTempl0=x\n";
  const struct {
    std::string package;
    std::string task;
    std::wstring named;  // "" when the file passes
    std::string connections = "";  // sections after the task
  } cases[] = {
      {"Seconds=1.5\n", "", L"[Package] Seconds=\"1.5\""},
      {"EachTasks=2abc\n", "", L"[Package] EachTasks=\"2abc\""},
      {"PerfEnabled3=yes\n", "", L"[Package] PerfEnabled3=\"yes\""},
      {"", "Threads=abc\n", L"[Task0] Threads=\"abc\""},
      {"", "Delay=soon\n", L"[Task0] Delay=\"soon\""},
      {"", "Rows=1e3\n", L"[Task0] Rows=\"1e3\""},
      {"", "isActive=yes\n", L"[Task0] isActive=\"yes\""},
      {"", "PropTo0=9.5\n", L"[Task0] PropTo0=\"9.5\""},
      {"", "ExecCntr=99999999999\n",
       L"[Task0] ExecCntr=\"99999999999\" (past the largest number it may hold)"},
      {"Seconds=\nDoType=abc\n", "Threads=\nDelay= 20 \nExecCntr=-1\n", L""},
      {"", "", L"[TaskCon0] ManualCommit=\"yes\"", "[TaskCon0]\nKind=1\nManualCommit=yes\n"},
      {"", "", L"[DefConnection] Kind=\"abc\"", "[DefConnection]\nKind=abc\nConnString=x\n"},
      {"", "", L"", "[TaskCon0]\nKind=\n[DefConnection]\nKind=1\nManualCommit=1\nDsType=0\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(platform::ToUtf8(c.named));
    const std::wstring path = WriteBytes(
        L"numbers.bxp", "[Package]\nTasks=1\n" + c.package + task + c.task + c.connections);
    const std::wstring problem = ProjectFileProblem(path);
    if (c.named.empty()) {
      EXPECT_EQ(L"", problem);
      continue;
    }
    EXPECT_EQ(L"The project file '" + path +
                  L"' cannot be run as written: these keys must hold a whole number or nothing, "
                  L"and do not:\n  " + c.named,
              problem);
  }
  // Every key is named, not only the first; a task the file does not hold is not read.
  const std::wstring both = WriteBytes(
      L"both.bxp", "[Package]\nTasks=1\nAllTasks=x\n[Task0]\nRows=y\n[Task1]\nRows=z\n");
  EXPECT_TRUE(platform::EndsWith(ProjectFileProblem(both),
                                 L":\n  [Package] AllTasks=\"x\"\n  [Task0] Rows=\"y\""));
}

// A connection profile's number keys are read as the project's are: "yes" is no ManualCommit=0.
TEST(ProjectFileCheck, ConnectionProfileNumberKeysThatHoldNoWholeNumberAreNamed) {
  const std::wstring profile = WriteBytes(
      L"profile.ini", "[Connection]\nKind=1\nConnString=x\nManualCommit=yes\nDsType=2x\n");
  EXPECT_EQ(L"The connection profile '" + profile +
                L"' cannot be used as written: these keys must hold a whole number or nothing, "
                L"and do not:\n  [Connection] ManualCommit=\"yes\"\n  [Connection] DsType=\"2x\"",
            ConnectionProfileProblem(profile));
  // A project file as profile: its [DefConnection] is the connection.
  const std::wstring project =
      WriteBytes(L"project.ini", "[Package]\nTasks=0\n[DefConnection]\nKind=2x\n");
  EXPECT_TRUE(platform::EndsWith(ConnectionProfileProblem(project),
                                 L":\n  [DefConnection] Kind=\"2x\""));
  const std::wstring fine =
      WriteBytes(L"fine.ini", "[Connection]\nKind=1\nConnString=x\nManualCommit=\n");
  EXPECT_EQ(L"", ConnectionProfileProblem(fine));
}

TEST(ProjectFileCheck, FoldersAndFifosAreRefusedWithoutWaiting) {
  const std::wstring folder = platform::FolderPart(testsupport::NewScratchPath(L"x"));
  EXPECT_EQ(L"'" + folder + L"' is a folder, not a file.", ProjectFileProblem(folder));

  // A FIFO without a writer would block a plain open for ever.
  const std::wstring fifo = testsupport::NewScratchPath(L"fifo.bxp");
  ASSERT_EQ(0, ::mkfifo(platform::NativePath(fifo).c_str(), 0600));
  EXPECT_EQ(L"'" + fifo + L"' is not a regular file.", ProjectFileProblem(fifo));
}

TEST(ProjectFileLoad, ReportListEndsAtTheFirstMissingEntry) {
  // A small file that claims a huge list must neither take long nor make empty entries.
  const std::wstring huge = WriteBytes(
      L"huge.bxp",
      "[Package]\nDoType=1\nSeconds=10\nEachTasks=10\nAllTasks=50\nAtLeast=5\nOpenReport=0\n"
      "ShowPlan=0\nSQLFile=\nReportFile=\nReportTxtFile=\nReportIniFile=\nNote=\nAuthor=\n"
      "CountersReport=\npcIsReport=0\npcIsSQL=0\npcIsText=0\nIniReports=47483647\nTasks=0\n"
      "[DefConnection]\nKind=0\n");
  Project p;
  const auto start = std::chrono::steady_clock::now();
  p.Load(huge);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
  EXPECT_TRUE(p.IniReports.empty());

  const std::wstring gap = WriteBytes(
      L"gap.bxp", "[Package]\nIniReports=3\nIniReport0=a.bnxrep\nIniReport2=c.bnxrep\n");
  p.Load(gap);
  EXPECT_EQ(std::vector<std::wstring>{L"a.bnxrep"}, p.IniReports);
}

}  // namespace
