#pragma once
// The help page F1 opens for a parameter's value pattern.
#include <string>

// The page of the first function the pattern calls (`$unique($rint(1, 9))` opens the page of
// `$unique`), or the page of the pattern symbols when it calls none.
std::wstring PatternHelpPage(const std::wstring& pattern);
