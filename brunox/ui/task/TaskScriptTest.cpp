/*
 * Runs a prepared list of statements on a connection for the task dialog's Test button and reports
 * how it went in one message box captioned "Test". Before anything is sent, RunTaskScriptTest
 * checks three things in order: that there is a connection, that there is no refusal, and that
 * there is something to run. Each statement is then adapted by StatementForServer and run by
 * RunStatement. The loop stops at the first failure, and the error box shows that statement as
 * sent, followed by the connection's ErrorText.
 */
#include "brunox/ui/task/TaskScriptTest.h"

#include "brunox/engine/run/ServerStatement.h"
#include "kavra/CDB.h"
#include "platform/UiServices.h"
#include "sompel/WaitCursor.h"

namespace {

constexpr const wchar_t* kCaption = L"Test";

void Show(const std::wstring& text, platform::MsgIcon icon) {
  platform::Ui().MessageBox(text, kCaption, platform::MsgButtons::Ok, icon);
}

// Runs one statement; false when it failed (the connection's ErrorText says why).
bool RunStatement(CDB& db, const std::wstring& statement, bool fetchRows) {
  const bool ok = CDB::isOK(db.Execute(statement, nullptr));
  if (ok && fetchRows)
    while (CDB::isOK(db.Fetch(nullptr))) {
    }
  // The cursor is closed whether or not Execute succeeded, so the connection holds no open cursor
  // when the next statement of the loop is sent.
  db.CloseCursor(nullptr);
  return ok;
}

}  // namespace

bool RunTaskScriptTest(CDB* db, const TaskScriptTest& test) {
  if (!db || !db->IsConnected()) {
    Show(L"The task has no connection: choose one on the Connections tab.",
         platform::MsgIcon::Warning);
    return false;
  }
  if (!test.refusal.empty()) {
    Show(test.shownScript + L"\r\n\r\n" + test.refusal + L"\r\n\r\nNothing was run.",
         platform::MsgIcon::Error);
    return false;
  }
  if (test.statements.empty()) {
    Show(test.shownScript + L"\r\n\r\nNo statements found!", platform::MsgIcon::Information);
    return true;
  }
  std::wstring failed;
  bool ok = true;
  {
    WaitCursor wait;
    for (const std::wstring& text : test.statements) {
      // Sent as a run sends it (some servers take no trailing ';').
      const std::wstring statement = StatementForServer(*db, text);
      if (!RunStatement(*db, statement, test.fetchRows)) {
        failed = statement;
        ok = false;
        break;
      }
    }
  }
  // On failure the box shows the failing statement as it was sent, not shownScript.
  if (!ok) {
    Show(failed + L"\r\n\r\n" + db->ErrorText, platform::MsgIcon::Error);
    return false;
  }
  Show(test.shownScript + L"\r\n\r\nSUCCESS!", platform::MsgIcon::Information);
  return true;
}
