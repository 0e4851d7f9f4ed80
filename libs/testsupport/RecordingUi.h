/*
 * Stands in for the platform's UI while the object lives. The constructor installs it with SetUi
 * and keeps what SetUi returned, and the destructor puts that back, so nested recorders unwind in
 * reverse order. Tests fill the public deques with scripted answers before acting and read the
 * vectors afterwards. Each dialog call records what it was asked and takes the front entry of its
 * deque. No window is shown and no program is started.
 */
#pragma once
// A UiServices for tests: records every message and answers from a script.
#include <deque>
#include <string>
#include <vector>

#include "platform/UiServices.h"

namespace testsupport {

struct RecordedMessage {
  std::wstring text;
  std::wstring caption;
  platform::MsgButtons buttons;
  platform::MsgIcon icon;
  platform::MsgAnswer defaultAnswer = platform::MsgAnswer::Ok;  // the button Enter presses
};

class RecordingUi : public platform::UiServices {
 public:
  // Installs itself for the object's lifetime.
  RecordingUi() : previous_(platform::SetUi(this)) {}
  ~RecordingUi() override { platform::SetUi(previous_); }

  std::vector<RecordedMessage> messages;
  std::deque<platform::MsgAnswer> answers;  // taken in order; empty: Cancel/No/Ok as offered
  std::deque<std::wstring> fileChoices;     // a dialog takes the next; "" or none: cancelled
  int fileDialogs = 0;
  std::deque<std::wstring> folderChoices;   // as fileChoices, for folder dialogs
  std::vector<std::wstring> folderTitles;   // the titles of the folder dialogs shown
  std::vector<std::pair<std::wstring, std::vector<std::wstring>>> started;
  std::wstring startError;  // when set, StartProgram starts nothing and gives this reason
  std::wstring console;

  platform::MsgAnswer ShowMessage(const std::wstring& text, const std::wstring& caption,
                                  platform::MsgButtons buttons, platform::MsgIcon icon,
                                  platform::MsgAnswer defaultAnswer) override {
    // The message is recorded before an answer is chosen, so scripted answers leave a record too.
    messages.push_back({text, caption, buttons, icon, defaultAnswer});
    if (!answers.empty()) {
      platform::MsgAnswer a = answers.front();
      answers.pop_front();
      return a;
    }
    // Without a script: Ok gives Ok, YesNo gives No, and any other set of buttons gives Cancel.
    switch (buttons) {
      case platform::MsgButtons::Ok: return platform::MsgAnswer::Ok;
      case platform::MsgButtons::YesNo: return platform::MsgAnswer::No;
      default: return platform::MsgAnswer::Cancel;
    }
  }
  bool OpenFileDialog(const platform::FileDialogRequest&, std::wstring& path) override {
    return NextFile(path);
  }
  bool SaveFileDialog(const platform::FileDialogRequest&, std::wstring& path) override {
    return NextFile(path);
  }
  bool FolderDialog(const std::wstring& title, std::wstring& path) override {
    folderTitles.push_back(title);
    if (folderChoices.empty()) return false;
    const std::wstring chosen = folderChoices.front();
    folderChoices.pop_front();
    // An empty choice still uses up its entry, so a script can cancel one dialog and answer the
    // next.
    if (chosen.empty()) return false;
    path = chosen;
    return true;
  }
  void PumpMessages() override {}
  bool OpenWithDesktopNow(const std::wstring& path, const std::wstring& /*advice*/) override {
    // Records an xdg-open start with the path and always succeeds, whatever startError holds.
    started.push_back({L"xdg-open", {path}});
    return true;
  }
  bool StartProgram(const std::wstring& program, const std::vector<std::wstring>& args,
                    std::wstring* error = nullptr) override {
    // When startError is set, started stays unchanged and the caller gets the reason only if it
    // passed `error`.
    if (!startError.empty()) {
      if (error) *error = startError;
      return false;
    }
    started.push_back({program, args});
    return true;
  }
  void ConsoleWrite(const std::wstring& text) override { console += text; }

  // Compares the full message text exactly. The caption is not compared, and a partial text does
  // not match.
  bool Saw(const std::wstring& text) const {
    for (const auto& m : messages)
      if (m.text == text) return true;
    return false;
  }

 private:
  bool NextFile(std::wstring& path) {
    // Counts every open and save dialog, including those that end cancelled.
    ++fileDialogs;
    if (fileChoices.empty()) return false;
    path = fileChoices.front();
    fileChoices.pop_front();
    return !path.empty();
  }
  platform::UiServices* previous_;
};

}  // namespace testsupport
