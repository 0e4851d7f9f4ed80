#pragma once
// While a run lasts, SIGINT (Ctrl-C), SIGTERM and SIGHUP (a closed terminal, a dropped session)
// stop it as the window's Stop command does: the workers end their round, the epilogues run and
// the statement log is complete. A signal that comes within kSameStopSeconds of the first is the
// same stop (`timeout` signals the program and then its whole group). One that comes later quits
// at once (exit status 130), so a driver call that never returns cannot keep the program alive;
// before it quits, the lines the statement log holds are written unless a thread keeps the log
// busy. A handler may call next to nothing, so it only wakes a thread of its own for that; a
// third signal quits from the handler itself.
//
// Console mode and the window's runs both hold one for the length of BrunoxRunner::Run. Its end
// waits out what is left of that moment after a signal, so that the second signal of the pair
// does not meet the default action and kill the program as it reports the stopped run.
#include <thread>

#include <signal.h>

class BrunoxRunner;

class RunStopSignals {
 public:
  static constexpr double kSameStopSeconds = 0.5;

  explicit RunStopSignals(BrunoxRunner& runner);
  ~RunStopSignals();
  RunStopSignals(const RunStopSignals&) = delete;
  RunStopSignals& operator=(const RunStopSignals&) = delete;

 private:
  static constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};
  struct sigaction old_[3] {};
  int readEnd_ = -1;
  int writeEnd_ = -1;
  std::thread quitter_;
};
