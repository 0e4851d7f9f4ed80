#include "brunox/engine/run/ThreadInfo.h"

#include "kavra/CDB.h"
#include "synthor/engine/DSynthor.h"

ThreadInfo::ThreadInfo() = default;
ThreadInfo::~ThreadInfo() = default;

void ThreadInfo::Reset() {
  TheTask = nullptr;
  Execs = 0;
  FailedRounds = 0;
  ConsoleRow = -1;
  TaskIndex = -1;
  State = kWorkerRunning;
  LostConnection = false;
  CountedUntil = 0;
  ThreadNo = -1;
  ValueLine.clear();
  HasValueLine = false;
  ValueLineNumber = 0;
  SharedFile = nullptr;
  Stop = 0;
  Pause = 0;
  InStatement = false;
  CancelSent = false;
  Abandoned = false;
  WaitingToConnect = false;
  {
    // Taken to the file when the run ended; the buffer of a busy thread goes with it.
    std::lock_guard lock(LogLines.mutex);
    std::string().swap(LogLines.bytes);
  }
  Thread = pthread_t{};
  Joinable = false;
  Started = 0;
  Ended = true;
  Priority = 1;
  LastTime = ConnectTime = CloseTime = ExecStart = MaxTime = MinTime = 0;
  StmtTime = FetchTime = TotalTime = 0;
  Runner = nullptr;
  Engine.reset();
  EngineReady = false;
  SetConnection(nullptr);
  std::lock_guard lock(failureMutex_);
  failure_.clear();
}

void ThreadInfo::NoteFailure(const std::wstring& text) {
  std::lock_guard lock(failureMutex_);
  if (failure_.empty()) failure_ = text;
}

std::wstring ThreadInfo::Failure() const {
  std::lock_guard lock(failureMutex_);
  return failure_;
}

void ThreadInfo::SetConnection(CDB* db) {
  std::lock_guard lock(connectionMutex_);
  connection_ = db;
  lastCancel_.reset();
}

bool ThreadInfo::CancelStatement() {
  std::lock_guard lock(connectionMutex_);
  if (!connection_ || !InStatement) return false;
  CancelSent = true;
  // A cancel the driver has not answered yet comes back as it was: nothing new was sent.
  std::shared_ptr<CancelRequest> sent = connection_->SendCancel();
  if (sent == lastCancel_) return false;
  lastCancel_ = std::move(sent);
  return true;
}
