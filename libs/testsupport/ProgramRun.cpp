/*
 * Runs a program in its own process through posix_spawn, with an environment built from the test's
 * own, standard input from /dev/null and standard output and error sent to files in a fresh
 * scratch sub-folder. Optionally, output goes to a closed pipe, a file-size limit applies or the
 * program starts in another folder. The constructor only picks paths, and the options are read
 * only by Start. Start records the child in pid_. Wait, Running and the destructor reap it, and a
 * pid_ of -1 means there is no child left to wait for or kill. Out and Err reread their files on
 * each call, which lets WaitForText poll them while the program runs.
 */
#include "testsupport/ProgramRun.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

#include <gtest/gtest.h>

#include "platform/Text.h"
#include "platform/TextFile.h"
#include "testsupport/TestEnv.h"

extern char** environ;

namespace testsupport {

namespace {

// Gives the part before the first '='. An entry without '=' yields the whole string, because find
// returns npos and substr then takes everything.
std::string Name(const std::string& entry) { return entry.substr(0, entry.find('=')); }

// Reads the whole file on each call, so every look sees what the child has written up to that
// moment.
std::string ReadAll(const std::string& path) {
  std::string bytes;
  platform::ReadFileBytes(platform::FromUtf8(path), bytes);
  return bytes;
}

}  // namespace

ProgramRun::ProgramRun(std::string program, std::vector<std::string> args,
                       std::vector<std::string> environment)
    : program_(std::move(program)), args_(std::move(args)), environment_(std::move(environment)) {
  // NewScratchPath makes a fresh t<n> sub-folder, and only its folder part is kept, so each run's
  // four paths share a folder of their own. The config and state folders are only named here, not
  // created.
  const std::string folder = platform::ToUtf8(platform::FolderPart(NewScratchPath(L"run")));
  config_ = folder + "/config";
  state_ = folder + "/state";
  out_ = folder + "/stdout";
  err_ = folder + "/stderr";
}

ProgramRun::~ProgramRun() {
  // A child that was started and not yet reaped is killed and then reaped, so no zombie outlives
  // the object.
  if (pid_ > 0) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
}

bool ProgramRun::Overridden(const std::string& name) const {
  for (const std::string& entry : environment_)
    if (Name(entry) == name) return true;
  return false;
}

void ProgramRun::Start() {
  std::vector<std::string> env;
  // Drops the two names set below and every name that environment_ lists. Through Name, that
  // includes a bare name given without '=', which is how a variable is removed.
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    const std::string name = Name(entry);
    if (name == "BRUNOX_CONFIG_DIR" || name == "XDG_STATE_HOME" || Overridden(name)) continue;
    env.push_back(entry);
  }
  env.push_back("BRUNOX_CONFIG_DIR=" + config_);
  env.push_back("XDG_STATE_HOME=" + state_);
  for (const std::string& entry : environment_)
    if (entry.find('=') != std::string::npos) env.push_back(entry);
  std::vector<char*> envp;
  // These pointers point into env's strings, which must stay unchanged until posix_spawn has
  // copied them.
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);

  std::vector<std::string> argv = {program_};
  argv.insert(argv.end(), args_.begin(), args_.end());
  std::vector<char*> argvp;
  for (auto& a : argv) argvp.push_back(a.data());
  argvp.push_back(nullptr);

  // Both ends are closed once the spawn is done, leaving the child's standard output a pipe with
  // no reader. Its writes then meet SIGPIPE, whose default action the child gets below. The
  // duplicate made by dup2 does not carry O_CLOEXEC, so the child keeps only that descriptor.
  int closedPipe[2] = {-1, -1};
  if (outputToClosedPipe_) {
    // On failure, ASSERT_EQ returns from Start before anything is spawned.
    ASSERT_EQ(0, ::pipe2(closedPipe, O_CLOEXEC));
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  if (outputToClosedPipe_)
    posix_spawn_file_actions_adddup2(&actions, closedPipe[1], STDOUT_FILENO);
  else
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out_.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err_.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);
  // File actions run in the order they were added, so the output files are opened before the
  // change of folder.
  if (!folder_.empty()) posix_spawn_file_actions_addchdir_np(&actions, folder_.c_str());
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults;
  sigemptyset(&defaults);
  // The child gets the default actions of SIGPIPE and SIGXFSZ even when the test ignores them. A
  // closed pipe or the size limit then ends the child by that signal, which Wait reports as 128
  // plus the signal number.
  sigaddset(&defaults, SIGPIPE);
  sigaddset(&defaults, SIGXFSZ);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
  // The child inherits the limit; the test's own files are limited only while the spawn lasts,
  // during which this thread writes nothing.
  rlimit ownLimit{};
  // posix_spawn has no attribute for resource limits, so this process's own limit is lowered for
  // the spawn and then restored. If getrlimit fails, no limit is applied at all. The hard limit is
  // kept, so a request above it makes setrlimit fail: EXPECT_EQ records the failure and the spawn
  // goes on.
  const bool limited = fileSizeLimit_ != RLIM_INFINITY && ::getrlimit(RLIMIT_FSIZE, &ownLimit) == 0;
  if (limited) {
    rlimit childLimit = ownLimit;
    childLimit.rlim_cur = fileSizeLimit_;
    EXPECT_EQ(0, ::setrlimit(RLIMIT_FSIZE, &childLimit));
  }
  const int rc =
      posix_spawn(&pid_, program_.c_str(), &actions, &attributes, argvp.data(), envp.data());
  if (limited) ::setrlimit(RLIMIT_FSIZE, &ownLimit);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  if (outputToClosedPipe_) {
    ::close(closedPipe[0]);
    ::close(closedPipe[1]);
  }
  ASSERT_EQ(0, rc) << "could not start " << program_;
}

bool ProgramRun::Reaped() {
  // WNOHANG makes waitpid return 0 while the child runs, and -1 on error. Both count as not
  // reaped.
  if (::waitpid(pid_, &status_, WNOHANG) != pid_) return false;
  pid_ = -1;
  return true;
}

// Polls every 20 ms instead of blocking, so that it can keep to `limit`. If pid_ is already -1,
// for example after Running reaped the child, the loop is skipped and the saved status_ is
// decoded.
int ProgramRun::Wait(std::chrono::steady_clock::duration limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (pid_ > 0 && !Reaped()) {
    if (std::chrono::steady_clock::now() > end) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
      pid_ = -1;
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // For example, exit(3) gives 3, and death by SIGPIPE (13) gives 141.
  return WIFEXITED(status_) ? WEXITSTATUS(status_) : 128 + WTERMSIG(status_);
}

void ProgramRun::Signal(int number) {
  if (pid_ > 0) ::kill(pid_, number);
}

// Reaps as a side effect, so a later Wait returns the status saved here.
bool ProgramRun::Running() { return pid_ > 0 && !Reaped(); }

bool ProgramRun::WaitForText(const std::string& text, bool inError,
                             std::chrono::steady_clock::duration limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  // Looks for the text in the whole file each time, and does not stop early when the program has
  // ended. A zero limit returns false without looking.
  while (std::chrono::steady_clock::now() < end) {
    if ((inError ? Err() : Out()).find(text) != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

std::string ProgramRun::Out() const { return ReadAll(out_); }
std::string ProgramRun::Err() const { return ReadAll(err_); }

}  // namespace testsupport
