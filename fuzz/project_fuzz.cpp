// Loads arbitrary bytes as a project file, saves the project and loads the saved file into a
// second project: whatever the loader made of the input must survive its own save unchanged, and
// the project-file check takes any input and accepts the numbers saved from a file it passed.
// Runs without settings, as a tool would; the files live on the memory file system
// (ScratchFiles.h).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "ScratchFiles.h"
#include "brunox/engine/project/Project.h"
#include "brunox/engine/project/ProjectCompare.h"
#include "brunox/engine/project/ProjectFileCheck.h"
#include "platform/Text.h"
#include "platform/TextFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::wstring input = fuzz::ScratchFolder() + L"/input.bxp";
  static const std::wstring saved = fuzz::ScratchFolder() + L"/saved.bxp";
  static const std::wstring backup = ProjectBackupPath(saved);
  if (!fuzz::OverwriteFile(input, std::string_view(reinterpret_cast<const char*>(data), size)))
    std::abort();
  // No earlier round may leave a file or backup behind for this one to read.
  platform::RemoveFile(saved);
  platform::RemoveFile(backup);

  // The check the console and the window run before loading: any input, no crash or hang.
  const bool inputPasses = ProjectFileProblem(input).empty();
  Project first;
  first.Load(input);
  if (first.Save(saved) != 1) std::abort();
  // Numbers the check accepted are written back as numbers it accepts.
  if (inputPasses &&
      ProjectFileProblem(saved).find(L"must hold a whole number") != std::wstring::npos) {
    std::fprintf(stderr, "saved project has number keys the check refuses: %s\n",
                 platform::ToUtf8(ProjectFileProblem(saved)).c_str());
    std::abort();
  }
  Project second;
  second.Load(saved);

  const std::wstring difference = SavedFieldDifference(first, second);
  if (!difference.empty()) {
    std::fprintf(stderr, "project changed by save and load: %s\n",
                 platform::ToUtf8(difference).c_str());
    std::abort();
  }
  return 0;
}
