/*
 * Runs one statement either on a ConnectionThread, through Post, or inline when none is given.
 * Execute stores the outcome in the shared State under its mutex, sets done and wakes `returned`.
 * WaitFor and the destructor wait on that signal, and Cancel sends server cancels meanwhile. The
 * posted lambda holds its own copy of the State pointer, so the State outlives a ScriptCall that
 * LeaveBehind has let go, and that thread then closes the handed-over connection.
 */
#include "brunox/engine/run/ScriptCall.h"

#include "brunox/engine/run/ConnectionThread.h"
#include "kavra/CDB.h"
#include "kavra/CancelRequest.h"

ScriptCall::ScriptCall(ConnectionThread* on, CDB* db, const std::wstring& statement) : db_(db) {
  if (on)
    on->Post([state = state_, db, statement] { Execute(state, db, statement); });
  else
    Execute(state_, db, statement);
}

ScriptCall::~ScriptCall() {
  // A left-behind statement may never return, so destruction must not block on it; the thread
  // still writes into the State its lambda keeps alive.
  if (leftBehind_) return;
  std::unique_lock lock(state_->mutex);
  state_->returned.wait(lock, [this] { return state_->done; });
}

void ScriptCall::Execute(const std::shared_ptr<State>& state, CDB* db,
                         const std::wstring& statement) {
  const int rc = db->Execute(statement, nullptr);
  const bool succeeded = CDB::isOK(rc);
  std::wstring error = succeeded ? std::wstring() : db->ErrorText;
  const bool lost = !succeeded && db->ConnectionLost();
  const bool byCancel = !succeeded && db->FailedByCancel();
  db->CloseCursor(nullptr);
  std::unique_ptr<CDB> connection;
  {
    std::lock_guard lock(state->mutex);
    state->succeeded = succeeded;
    state->error = std::move(error);
    state->lost = lost;
    state->byCancel = byCancel;
    state->done = true;
    // Taking the connection under the same lock that sets done means exactly one side closes it:
    // LeaveBehind, when it sees done first, or this thread afterwards.
    connection = std::move(state->connection);
  }
  state->returned.notify_all();
  // Left behind on the run's own connection: nobody else will close it.
  if (connection) connection->CloseConnection();
  connection.reset();
  // Set last, after the connection is closed, so the flag that LeaveBehind hands out means nothing
  // of the run's is held any more.
  state->ended = true;
}

bool ScriptCall::WaitFor(std::chrono::milliseconds slice) {
  std::unique_lock lock(state_->mutex);
  return state_->returned.wait_for(lock, slice, [this] { return state_->done; });
}

bool ScriptCall::Cancel() {
  // A cancel the driver has not answered yet comes back as it was: nothing new was sent.
  std::shared_ptr<CancelRequest> sent = db_->SendCancel();
  if (!sent || sent == lastCancel_) return false;
  lastCancel_ = std::move(sent);
  const CancelRequest::Outcome outcome = lastCancel_->Current();
  // A cancel that found nothing running, or failed, does not count as one sent.
  return outcome != CancelRequest::Outcome::kNothingRunning &&
         outcome != CancelRequest::Outcome::kFailed;
}

std::shared_ptr<const std::atomic<bool>> ScriptCall::LeaveBehind(std::unique_ptr<CDB> connection) {
  {
    std::lock_guard lock(state_->mutex);
    // It returned after all: the connection goes back to the caller's way of closing it.
    if (state_->done) {
      if (connection) connection->CloseConnection();
      return {state_, &state_->ended};
    }
    state_->connection = std::move(connection);
    leftBehind_ = true;
  }
  // The aliasing pointer shares ownership of the State, so the flag stays readable after this
  // ScriptCall is gone.
  return {state_, &state_->ended};
}
