/*
 * Decides which UiServices implementation the program talks to, and implements the console one. An
 * atomic pointer holds what SetUi installed. Ui() falls back to a ConsoleUi that is made on first
 * use and never freed, and SetUi returns that console object instead of nullptr. OpenWithDesktop
 * records each path in a mutex-guarded set before delegating, so HandedToDesktop can answer on any
 * thread. ConsoleUi prints messages to stderr and console text to stdout, cancels every dialog,
 * and starts programs detached.
 */
#include "platform/UiServices.h"

#include <atomic>
#include <cstdio>
#include <mutex>
#include <set>

#include "platform/Process.h"
#include "platform/Text.h"

namespace platform {

namespace {

// Acquire and release ordering with the exchange in SetUi means a thread calling Ui() sees an
// installed object fully built.
std::atomic<UiServices*> g_installed{nullptr};

// Never destroyed: code running during exit may still report through Ui().
ConsoleUi& DefaultUi() {
  static ConsoleUi* const console = new ConsoleUi;
  return *console;
}

// One write per message so that lines from several threads do not interleave.
void WriteTo(FILE* stream, const std::string& bytes) {
  std::fwrite(bytes.data(), 1, bytes.size(), stream);
  // Flushed at once, so the message shows even when the stream is buffered.
  std::fflush(stream);
}

}  // namespace

namespace {

std::mutex g_handedMutex;
std::set<std::wstring>& Handed() {
  // Never freed, like DefaultUi, so lookups made during exit still find it.
  static std::set<std::wstring>* const handed = new std::set<std::wstring>;
  return *handed;
}

}  // namespace

bool UiServices::OpenWithDesktop(const std::wstring& path, const std::wstring& advice) {
  {
    std::lock_guard lock(g_handedMutex);
    // Recorded before the open and kept even if it fails; a repeated path is stored once. The lock
    // is released before the open, which may take time.
    Handed().insert(path);
  }
  return OpenWithDesktopNow(path, advice);
}

bool HandedToDesktop(const std::wstring& path) {
  std::lock_guard lock(g_handedMutex);
  return Handed().count(path) != 0;
}

MsgAnswer FirstAnswer(MsgButtons buttons) {
  // Ok for Ok and OkCancel; Yes for YesNo and YesNoCancel.
  return buttons == MsgButtons::Ok || buttons == MsgButtons::OkCancel ? MsgAnswer::Ok
                                                                      : MsgAnswer::Yes;
}

MsgAnswer ConsoleUi::ShowMessage(const std::wstring& text, const std::wstring& caption,
                                 MsgButtons buttons, MsgIcon /*icon*/, MsgAnswer /*defaultAnswer*/) {
  WriteTo(stderr, ToUtf8(L"[" + caption + L"] " + text + L"\n"));
  // Nobody is there to answer: take the choice that changes nothing.
  switch (buttons) {
    case MsgButtons::OkCancel:
    case MsgButtons::YesNoCancel: return MsgAnswer::Cancel;
    case MsgButtons::YesNo: return MsgAnswer::No;
    case MsgButtons::Ok: break;
  }
  return MsgAnswer::Ok;
}

bool ConsoleUi::OpenFileDialog(const FileDialogRequest& /*request*/, std::wstring& /*path*/) {
  return false;
}

bool ConsoleUi::SaveFileDialog(const FileDialogRequest& /*request*/, std::wstring& /*path*/) {
  return false;
}

bool ConsoleUi::FolderDialog(const std::wstring& /*title*/, std::wstring& /*path*/) {
  return false;
}

void ConsoleUi::PumpMessages() {}

bool ConsoleUi::OpenWithDesktopNow(const std::wstring& path, const std::wstring& /*advice*/) {
  // The result only says whether xdg-open could be started; `advice` is unused on the console.
  return SpawnDetached(L"xdg-open", {path});
}

bool ConsoleUi::StartProgram(const std::wstring& program, const std::vector<std::wstring>& args,
                             std::wstring* error) {
  return SpawnDetached(program, args, error);
}

void ConsoleUi::ConsoleWrite(const std::wstring& text) { WriteTo(stdout, ToUtf8(text)); }

UiServices& Ui() {
  UiServices* installed = g_installed.load(std::memory_order_acquire);
  return installed ? *installed : DefaultUi();
}

UiServices* SetUi(UiServices* ui) {
  UiServices* previous = g_installed.exchange(ui, std::memory_order_acq_rel);
  // A caller that restores with the returned pointer installs the console object explicitly, which
  // Ui() treats the same as nullptr.
  return previous ? previous : &DefaultUi();
}

}  // namespace platform
