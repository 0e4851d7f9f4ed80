#include "brunox/ui/window/WindowStart.h"

#include <unistd.h>

#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include "brunox/engine/app/BrunoxApp.h"
#include "brunox/ui/window/BrunoxDlg.h"
#include "platform/Text.h"
#include "platform/UiServices.h"
#include "sompel/QtUi.h"

namespace {

bool IsSet(const char* name) {
  const char* value = std::getenv(name);
  return value && *value;
}

// The variables that chose the display, as the user would type them: "DISPLAY=:99".
std::wstring ChosenDisplay() {
  std::wstring chosen;
  for (const char* name : {"QT_QPA_PLATFORM", "WAYLAND_DISPLAY", "DISPLAY"}) {
    if (!IsSet(name)) continue;
    if (!chosen.empty()) chosen += L", ";
    chosen += platform::FromUtf8(name) + L"=" + platform::FromUtf8(std::getenv(name));
  }
  return chosen;
}

// Qt ends the process with abort() when its platform cannot be opened: a DISPLAY naming an X
// server that is gone (common after ssh or tmux), a Wayland socket that is not there, a platform
// plug-in that is missing. While the application is being made, Qt's messages are held; a fatal
// one is told in the program's words with Qt's reasons, and the program ends with status 1, as it
// does without any display. Once the application is made, the held messages go out as usual.
class DisplayOpening {
 public:
  DisplayOpening() {
    std::lock_guard lock(mutex_);
    previous_ = qInstallMessageHandler(&DisplayOpening::Hold);
  }
  ~DisplayOpening() {
    std::vector<Held> held;
    {
      std::lock_guard lock(mutex_);
      qInstallMessageHandler(previous_);
      held.swap(held_);
    }
    for (const Held& message : held) PassOn(message);
  }
  DisplayOpening(const DisplayOpening&) = delete;
  DisplayOpening& operator=(const DisplayOpening&) = delete;

 private:
  struct Held {
    QtMsgType type;
    const char* file;  // Qt's context strings are literals and category names: static storage
    int line;
    const char* function;
    const char* category;
    QString text;
  };

  static bool AboutThePlatform(const Held& message) {
    return message.category && std::strncmp(message.category, "qt.qpa", 6) == 0;
  }

  static void PassOn(const Held& message) {
    if (!previous_) return;
    const QMessageLogContext context(message.file, message.line, message.function,
                                     message.category);
    previous_(message.type, context, message.text);
  }

  static void Hold(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    std::lock_guard lock(mutex_);
    held_.push_back({type, context.file, context.line, context.function, context.category, text});
    if (type == QtFatalMsg) TellAndQuit();
  }

  [[noreturn]] static void TellAndQuit() {
    std::wstring reasons;
    for (const Held& message : held_) {
      if (message.type == QtFatalMsg) continue;
      if (!AboutThePlatform(message)) {
        PassOn(message);
        continue;
      }
      reasons += (reasons.empty() ? L": " : L"; ") +
                 platform::TrimRight(message.text.trimmed().toStdWString(), L".");
    }
    const std::wstring chosen = ChosenDisplay();
    platform::Ui().MessageBox(
        L"brunox could not open the display for its window" +
            (chosen.empty() ? std::wstring() : L" (" + chosen + L")") + reasons +
            L".\nSet DISPLAY to a display that is there (after ssh or tmux it may name one that "
            L"is gone), or QT_QPA_PLATFORM=offscreen, or run a project in console mode: brunox "
            L"-c project.bxp",
        L"Error", platform::MsgButtons::Ok, platform::MsgIcon::Error);
    // Nothing has been done yet that needs more than the output written out.
    std::fflush(nullptr);
    ::_exit(CBrunoxApp::kExitNotRun);
  }

  static inline std::mutex mutex_;
  static inline QtMessageHandler previous_ = nullptr;
  static inline std::vector<Held> held_;
};

}  // namespace

bool HaveDisplay() {
  return IsSet("QT_QPA_PLATFORM") || IsSet("DISPLAY") || IsSet("WAYLAND_DISPLAY");
}

int ShowBrunoxWindow(CBrunoxApp& app) {
  // Qt would abort without a display; the user gets the ways out instead.
  if (!HaveDisplay()) {
    platform::Ui().MessageBox(
        L"brunox needs a display for its window (set DISPLAY, or QT_QPA_PLATFORM=offscreen), or "
        L"run a project in console mode: brunox -c project.bxp",
        L"Error", platform::MsgButtons::Ok, platform::MsgIcon::Error);
    return CBrunoxApp::kExitNotRun;
  }
  int argc = 1;
  char name[] = "brunox";
  char* argv[] = {name, nullptr};
  auto opening = std::make_unique<DisplayOpening>();
  QApplication application(argc, argv);
  opening.reset();
  app.RegisterProjectFileType();
  QApplication::setApplicationName(QStringLiteral("brunox"));
  QtUiServices ui;
  // Offscreen, no one sees a dialog: messages go to standard error instead of waiting forever.
  QtUiServices::SetUnattended(QGuiApplication::platformName() == QStringLiteral("offscreen"));
  CBrunoxDlg window(app);
  ui.SetParent(&window);
  window.show();
  application.exec();
  return window.ExitStatus();
}
