#pragma once
// One statement of a prologue or epilogue, run on the thread of its connection (ConnectionThread)
// so that the master thread can watch the stop meanwhile: it cancels a statement that outlasts a
// stop and, when the server answers not even the cancel, leaves the call behind as it leaves a
// worker behind.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>

class CDB;
class CancelRequest;
class ConnectionThread;

class ScriptCall {
 public:
  // Starts `statement` on `db` on the thread `on`; without one it runs here and has returned.
  ScriptCall(ConnectionThread* on, CDB* db, const std::wstring& statement);
  // Waits for the statement unless it was left behind.
  ~ScriptCall();
  ScriptCall(const ScriptCall&) = delete;
  ScriptCall& operator=(const ScriptCall&) = delete;

  // Waits up to `slice` for the statement; true once it has returned.
  bool WaitFor(std::chrono::milliseconds slice);
  // Sends the server a cancel of the statement from a helper thread (CDB::SendCancel), so that a
  // driver that never answers it holds no one; false while the last one sent is still pending.
  bool Cancel();
  // The run goes on without the statement, which has not returned: its thread (left behind by
  // the caller) goes on alone and owns `connection` (the run's own connection it uses, or null)
  // until it returns. The flag it returns is set once the thread has nothing of the run's left.
  std::shared_ptr<const std::atomic<bool>> LeaveBehind(std::unique_ptr<CDB> connection);

  // Once returned: whether it succeeded, and else the driver's message and whether the connection
  // was lost.
  bool Succeeded() const { return state_->succeeded; }
  const std::wstring& Error() const { return state_->error; }
  bool LostConnection() const { return state_->lost; }
  // It failed with the driver's state of a cancelled statement.
  bool FailedByCancel() const { return state_->byCancel; }

 private:
  struct State {
    std::mutex mutex;
    std::condition_variable returned;
    bool done = false;
    bool succeeded = false;
    bool lost = false;
    bool byCancel = false;
    std::wstring error;
    std::unique_ptr<CDB> connection;  // handed over by LeaveBehind
    std::atomic<bool> ended{false};
  };
  static void Execute(const std::shared_ptr<State>& state, CDB* db, const std::wstring& statement);

  std::shared_ptr<State> state_ = std::make_shared<State>();
  CDB* db_;
  std::shared_ptr<CancelRequest> lastCancel_;
  bool leftBehind_ = false;
};
