#include "brunox/ui/window/LogFileCommands.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "brunox/engine/settings/SettingsStores.h"
#include "mervis/Log.h"
#include "platform/Folders.h"
#include "platform/Text.h"
#include "platform/TextFile.h"
#include "platform/UiServices.h"

namespace {

void Tell(const std::wstring& text, platform::MsgIcon icon = platform::MsgIcon::Information) {
  platform::Ui().MessageBox(text, L"Log file", platform::MsgButtons::Ok, icon);
}

// The log file, or "" after telling the user why there is none.
std::wstring ExistingLog() {
  const std::wstring path = CLog::FilePath();
  if (CLog::Level() >= 2 || path.empty()) {
    Tell(L"The program log is off (setting LogLevel=2).");
    return {};
  }
  if (const std::wstring why = CLog::Unwritable(); !why.empty()) {
    Tell(why + L" Its error lines go to standard error instead.");
    return {};
  }
  if (!platform::FileExists(path)) {
    Tell(L"The log file " + path + L" has not been written yet.");
    return {};
  }
  return path;
}

// The desktop's opener; the setting LogViewer names it unless the user chose another program.
const wchar_t* const kDesktopOpener = L"xdg-open";

// Where the program that shows the log is set: no settings page has the field.
std::wstring WhereToSetTheViewer() {
  return L"Set the program as LogViewer= in the [General] section of " +
         platform::JoinPath(platform::ConfigFolder(), L"settings.ini") +
         L" while brunox is not running";
}

// Whether `program` can be started by name: an executable file in one of the PATH folders.
bool InPath(const std::wstring& program) {
  const char* path = std::getenv("PATH");
  if (!path) return false;
  for (const std::wstring& folder : platform::Split(platform::FromUtf8(path), L':')) {
    if (folder.empty()) continue;
    const std::string file = platform::NativePath(platform::JoinPath(folder, program));
    if (::access(file.c_str(), X_OK) == 0) return true;
  }
  return false;
}

// Whether the system's reason `reason` is the text of the error `code`.
bool Says(const std::wstring& reason, int code) {
  const char* text = ::strerrordesc_np(code);
  return text && reason == platform::FromUtf8(text);
}

// Why `program` (a name looked up in PATH, or a path) could not be started: the system's reason
// (`error`, as the start gave it), with what it means for the setting where it is terse.
std::wstring WhyNotStarted(const std::wstring& program, const std::wstring& error) {
  std::wstring reason = error;
  const std::wstring prefix = L"cannot start " + program + L": ";
  if (platform::StartsWith(reason, prefix)) reason.erase(0, prefix.size());
  if (reason.empty()) return L"the system refused to start it";
  if (Says(reason, ENOENT)) {
    if (program.find(L'/') != std::wstring::npos) return reason + L": there is no such file";
    const char* path = std::getenv("PATH");
    return reason + L": no program of that name is in the folders of PATH (" +
           (path ? platform::FromUtf8(path) : std::wstring(L"not set")) + L")";
  }
  if (Says(reason, EACCES))
    return reason + (platform::DirectoryExists(program)
                         ? L": it is a folder"
                         : L": the file may not be run (no execute permission)");
  return reason;
}

}  // namespace

void ViewLogFile() {
  const std::wstring path = ExistingLog();
  if (path.empty()) return;
  const std::wstring viewer =
      g_settings ? platform::Trim(g_settings->getStr(kStoreMain, L"LogViewer"), L" \t") : L"";
  if (!viewer.empty() && viewer != kDesktopOpener) {
    std::wstring error;
    if (!platform::Ui().StartProgram(viewer, {path}, &error)) {
      Tell(L"The log viewer '" + viewer + L"' (setting LogViewer) could not be started to show " +
               path + L": " + WhyNotStarted(viewer, error) + L".\n" + WhereToSetTheViewer() +
               L", or empty it to use the desktop's.",
           platform::MsgIcon::Warning);
    }
    return;
  }
  const std::wstring advice =
      WhereToSetTheViewer() + L", for example LogViewer=gedit, kate or mousepad.";
  if (!InPath(kDesktopOpener)) {
    Tell(L"No desktop program is there to open " + path + L" (" + kDesktopOpener +
         L" is not installed).\n" + advice);
    return;
  }
  platform::Ui().OpenWithDesktop(path, advice);
}

void TruncateLogFile() {
  const std::wstring path = ExistingLog();
  if (path.empty()) return;
  // The log appends, so its next line lands at the new end of the file.
  if (::truncate(platform::NativePath(path).c_str(), 0) != 0) {
    std::wstring reason;
    CLog::FormatLastError(&reason, errno);
    Tell(L"The log file " + path + L" could not be emptied: " + reason);
  }
}
