/*
 * Captures a statement's plan over a CDB connection. Prepare remembers the connection in db_ and
 * sends the dialect's statements, leaving a result open. NextRow then fetches rows from that
 * result and copies the columns its dialect's map picks into a PlanRow. Finish switches
 * SHOWPLAN_ALL off again.
 */
#include "brunox/engine/run/PlanShowPlugin.h"

#include "kavra/CDB.h"
#include "kavra/DbmsCodes.h"
#include "platform/Text.h"

namespace {

// The result columns (from 1) of each dialect's plan rows, in PlanRow column order; 0 ends.
constexpr int kPlanTableColumns[PlanRow::kColumns] = {1, 2, 3, 4, 5, 0, 0, 0};
// A 0 entry stops the copy in NextRow, so the plan-table map fills only the first five PlanRow
// columns.
constexpr int kShowplanAllColumns[PlanRow::kColumns] = {1, 5, 6, 9, 10, 11, 12, 13};

}  // namespace

bool PlanShowPlugin::Captures(int dbms) { return dbms == DBMS_ORACLE || dbms == DBMS_MSSQL; }

std::wstring PlanShowPlugin::FailureText(int result, const CDB* db) {
  if (result == kOk) return L"";
  // The server text covers a null `db`, so the ErrorText read below always has a connection.
  if (result == kUnsupported || db == nullptr || !Captures(db->DBMS)) {
    const std::wstring server = db == nullptr ? L"" : db->DbmsName;
    std::wstring text = L"Execution plans are not captured for this server";
    if (!server.empty()) text += L" (" + server + L")";
    return text + L": plans are captured on MS SQL Server and Oracle only.";
  }
  const wchar_t* step = result == kSetupFailed       ? L"the plan could not be switched on"
                        : result == kStatementFailed ? L"the server did not explain the statement"
                                                     : L"the plan could not be read";
  return platform::Format(L"The execution plan was not captured: %ls: %ls", step,
                          db->ErrorText.c_str());
}

int PlanShowPlugin::Prepare(CDB* db, const std::wstring& statement) {
  // Stored before the null check, so NextRow and Finish after a null Prepare do nothing.
  db_ = db;
  if (db == nullptr) return kUnsupported;
  switch (db->DBMS) {
    case DBMS_ORACLE:
      // Old rows are cleared so that the select below returns only this statement's plan.
      if (!CDB::isOK(db->Execute(L"delete from PLAN_TABLE", 0))) return kSetupFailed;
      if (!CDB::isOK(db->Execute(L"EXPLAIN PLAN FOR " + statement, 0))) return kStatementFailed;
      if (!CDB::isOK(db->Execute(
              L"select OPERATION,OPTIONS,OBJECT_OWNER,OBJECT_NAME,OBJECT_TYPE from PLAN_TABLE", 0)))
        return kPlanQueryFailed;
      return kOk;
    case DBMS_MSSQL:
      if (!CDB::isOK(db->Execute(L"SET SHOWPLAN_ALL ON", 0))) return kSetupFailed;
      // With SHOWPLAN_ALL on, this returns plan rows instead of running the statement, and they
      // are left open for NextRow.
      if (!CDB::isOK(db->Execute(statement, 0))) return kStatementFailed;
      return kOk;
    default:
      return kUnsupported;
  }
}

int PlanShowPlugin::NextRow(PlanRow* row) {
  if (db_ == nullptr || row == nullptr) return 0;
  if (!CDB::isOK(db_->Fetch(0))) return 0;
  const int* columns = db_->DBMS == DBMS_ORACLE  ? kPlanTableColumns
                       : db_->DBMS == DBMS_MSSQL ? kShowplanAllColumns
                                                 : nullptr;
  if (columns == nullptr) return 1;
  for (int i = 0; i < PlanRow::kColumns && columns[i] > 0; ++i)
    db_->GetColumnText(columns[i], &row->Columns[i], nullptr, 0, 0);
  return 1;
}

void PlanShowPlugin::Finish() {
  // Runs even after a failed Prepare, so OFF is sent even when ON failed.
  if (db_ == nullptr || db_->DBMS != DBMS_MSSQL) return;
  db_->CloseCursor(0);
  db_->Execute(L"SET SHOWPLAN_ALL OFF", 0);
}
