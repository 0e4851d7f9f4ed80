#pragma once
// Splits an SQL script into statements.
//
// A statement ends at a ';' or at a line that holds only GO (any case, blanks around), except
// inside '...' and "..." quotes, -- line comments, /* */ block comments and PostgreSQL dollar
// quotes ($$...$$, $tag$...$tag$). Quotes are doubled inside themselves ('it''s'), which needs no
// special case. A quote or comment that is never closed runs to the end of the text: nothing is
// lost and there is no error. The ';' and GO lines are not part of any statement; comments are
// kept; statements are trimmed and empty ones dropped.
//
// Backslashes are read where the server reads them: on MySQL and MariaDB a backslash inside
// '...' or "..." escapes the next character ('it\'s' is one string), as it does in PostgreSQL's
// E'...' strings. Everywhere else a backslash is an ordinary character ('C:\' is a whole string).
#include <string>
#include <vector>

#include "kavra/DbmsCodes.h"

class CParse {
 public:
  // `dbms`: the DBMS code of the connection the statements go to (CDB::DBMS).
  explicit CParse(int dbms = DBMS_UNKNOWN) : dbms_(dbms) {}

  // Fills Statements (replacing what it held) and returns their number. The int is reserved.
  int Parse(const std::wstring& text, int = 0);

  std::vector<std::wstring> Statements;

 private:
  int dbms_;
};
