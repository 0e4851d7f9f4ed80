#pragma once
// The phrases of `$text(length, source)`: natural-language phrases loaded once per source, from
// a phrase file or from the value library's phrase list, and joined at random into texts of
// bounded length.
#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "synthor/engine/SynthorExport.h"

class DSynthor;

class SYNTHOR_API TextPhrases {
 public:
  // `engine` draws the phrases and knows the value library's path; it is not owned.
  explicit TextPhrases(DSynthor* engine);
  virtual ~TextPhrases();
  TextPhrases(const TextPhrases&) = delete;
  TextPhrases& operator=(const TextPhrases&) = delete;

  // A random text of at most `length` characters: phrases drawn at random and separated by
  // single blanks, until 20 draws in a row no longer fit. `source` names a phrase file (path
  // macros such as $HOME$ allowed; UTF-8, or UTF-16 with a byte-order mark; one phrase a line,
  // blank lines skipped; at most 16 MiB) or, when no such file exists, a language of the value
  // library's phrases. Each source is read once, at its first call, and keeps its own phrases:
  // calls naming different languages draw from different phrases. Empty when the source has no
  // phrases.
  std::wstring MakeText(long long length, const std::wstring& source);

  // The phrases of `source` as far as it has been read (0 before its first call).
  std::size_t PhraseCount(const std::wstring& source) const;

 private:
  // The phrases of `source`, read at the first call.
  const std::vector<std::wstring>& PhrasesOf(const std::wstring& source);
  bool LoadFile(const std::wstring& path, std::vector<std::wstring>* phrases);
  bool LoadFromLibrary(const std::wstring& language, std::vector<std::wstring>* phrases);
  // The library's phrases that pass `filter`, as VLibrary::LoadList gives them; 0 success.
  int ReadLibraryPhrases(const std::wstring& filter, std::vector<std::wstring>* phrases);

  DSynthor* engine_;
  std::map<std::wstring, std::vector<std::wstring>> phrases_;  // by source
};
