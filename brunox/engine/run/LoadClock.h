#pragma once
// The time a run's load ran, on the runner's clock (BrunoxRunner::Timer): from the release of a
// step's workers to the end of the step, less the time the whole run was paused or held by a
// dialog that waits for the user. The time rule (Seconds) and the run's rates count this time;
// the prologues and epilogues, the preparation of the threads and the time between steps are
// not in it, so a slow prologue neither eats into the seconds of the load nor dilutes its rate.
//
// The master thread starts and ends the steps and follows the pause; a dialog holds the clock
// from the thread that shows it.
#include <mutex>
#include <utility>
#include <vector>

class LoadClock {
 public:
  void Reset();
  // The workers of a step were released at runner time `now`; nothing when a step runs already
  // (the tasks of a group are released one after another).
  void StartStep(double now);
  void EndStep(double now);
  bool InStep() const;
  // While held at least once, the load's time stands still. Holds nest.
  void Hold(double now);
  void Release(double now);
  // The load's seconds up to runner time `at`.
  double SecondsAt(double at) const;

 private:
  bool Ticking() const { return inStep_ && holds_ == 0; }
  void Follow(bool wasTicking, double now);

  mutable std::mutex mutex_;
  bool inStep_ = false;
  int holds_ = 0;
  double since_ = 0;  // start of the interval that runs while Ticking()
  std::vector<std::pair<double, double>> intervals_;  // the closed ones
};
