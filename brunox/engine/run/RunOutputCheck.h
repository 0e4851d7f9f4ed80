#pragma once
// Whether what a run writes would replace what it uses: a statement log or report named like
// the project file, a database the run connects to, a file the tasks or their patterns read, the
// settings file, the program log or a thread's result file would leave the user with the run's
// output in its place. Checked before a run starts, in console mode and in the window alike.
#include <string>

class Project;

// "" when no file the run writes (the statement log and the four reports, their date and time
// macros expanded) is one of:
//   the project file;
//   the SQLite database, or the Access or Excel file, of the project's connection or a task's;
//   a task's value file or, with UseFileSQL, its script file;
//   a file a parameter pattern reads ($file, $filegroup, $script and $scriptgroup with their
//   scripts, $xml, $json, $blob's folder, $msaccess, $msexcel, $msexcelgroup, the value library);
//   the settings file or the program log;
//   the result file of one of the run's threads.
// Else a text that names both files. Names are compared as the system resolves them: links and
// ".." followed, a file that does not exist yet by its folder and name.
std::wstring RunOutputReplacingInput(const Project& project);
