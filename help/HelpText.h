#pragma once
// Small text helpers that the readers of the help sources share.
#include <string>

namespace help {

// `s` without blanks, tabs and CRs at either end.
std::string Trim(const std::string& s);
bool StartsWith(const std::string& s, const std::string& prefix);

}  // namespace help
