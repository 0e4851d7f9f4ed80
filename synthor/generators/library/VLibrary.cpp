/*
 * VLibrary reads a value library through CDB_API. The library is either an SQLite file or an XML
 * library imported into a temporary file, which is deleted on close. A single mutex guards all
 * state. Public methods lock it and call a *Locked worker. Open, LoadTOC and the change methods
 * show their queued notices only after the lock is released. Column lists are cached
 * most-recently-used first, with both the number of lists and the number of values bounded.
 * Sequential reads keep a position per table, column and filter. Changes go through ChangeLocked,
 * which for XML libraries runs inside a transaction and writes the file back.
 */
#include "synthor/generators/library/VLibrary.h"

#include <algorithm>
#include <climits>
#include <filesystem>
#include <iterator>

#include "kavra/SqlLiteral.h"
#include "mervis/Log.h"
#include "platform/Text.h"
#include "platform/TextFile.h"
#include "synthor/engine/DSynthor.h"
#include "synthor/generators/base/CDB_API.h"
#include "synthor/generators/library/LibraryTreeSink.h"
#include "synthor/generators/base/UserNotice.h"
#include "synthor/generators/library/VLibraryTables.h"

using vlibrary::IsXmlPath;

namespace {

// Draws of ListValue for a value no longer than the maximum.
constexpr int kLengthDraws = 10;

// The user's condition kept whole when it is joined to the reader's own with "and".
std::wstring Condition(const std::wstring& filter) {
  // The parentheses keep a filter such as "a or b" grouped when it is joined with "and". An empty
  // filter stays empty and adds no condition.
  return filter.empty() ? filter : L"(" + filter + L")";
}

}  // namespace

VLibrary::VLibrary(DSynthor* engine) : engine_(engine) {}

VLibrary::~VLibrary() { Close(); }

// Notices are shown after the guard's block ends, so user_notice::Show never runs while lock_ is
// held.
int VLibrary::Open(const std::wstring& path, int loadTOC, bool writable) {
  int result = 0;
  {
    std::lock_guard<std::mutex> guard(lock_);
    result = OpenLocked(path, loadTOC, writable);
  }
  ShowNotices();
  return result;
}

// The cache, the table of contents and the read positions are all reset before the new source is
// opened. A failed XML import returns -1 and a failed SQLite open returns 1. Unless the library is
// writable, the file is opened read-only. opened_ is set only after success.
int VLibrary::OpenLocked(const std::wstring& path, int loadTOC, bool writable) {
  CLog::State2(platform::Format(L"VLibrary::Open(%ls)", path.c_str()));
  CloseLocked();
  ClearCacheLocked();
  toc_.clear();
  positions_.clear();
  path_ = path;
  source_ = std::make_unique<CDB_API>();
  if (IsXmlPath(path)) {
    if (ImportXmlLocked(path) != 0) return -1;
  } else if (!source_->Open(path, CDB_API::kSqliteFile, writable ? 0 : 1)) {
    CLog::Bug2(platform::Format(L"Open Value Library '%ls' error: %ls", path.c_str(),
                                source_->LastError().c_str()));
    return 1;
  }
  writable_ = writable;
  opened_ = true;
  return loadTOC ? LoadTOCLocked(nullptr) : 0;
}

void VLibrary::Close() {
  std::lock_guard<std::mutex> guard(lock_);
  CloseLocked();
}

// Deletes the temporary import file. The cache is not touched here; OpenLocked clears it.
void VLibrary::CloseLocked() {
  if (source_) source_->Close();
  opened_ = false;
  writable_ = false;
  if (!importFile_.empty()) {
    std::error_code ignored;
    std::filesystem::remove(platform::NativePath(importFile_), ignored);
    importFile_.clear();
  }
}

bool VLibrary::IsXml() const {
  std::lock_guard<std::mutex> guard(lock_);
  return opened_ && !importFile_.empty();
}

bool VLibrary::IsOpen() const {
  std::lock_guard<std::mutex> guard(lock_);
  return opened_;
}

// A hit moves the entry to the front with splice. Splice keeps the list iterators valid, so
// cacheIndex_ stays correct. The returned pointer points into cache_, and callers use it while
// still holding the lock.
const std::vector<std::wstring>* VLibrary::ListLocked(const Key& key, std::wstring* error) {
  auto found = cacheIndex_.find(key);
  if (found != cacheIndex_.end()) {
    cache_.splice(cache_.begin(), cache_, found->second);
    return &cache_.front().values;
  }
  if (!opened_ || !source_) {
    *error = platform::Format(L"The value library '%ls' is not open.", path_.c_str());
    return nullptr;
  }
  std::vector<std::wstring> values;
  const auto& [table, column, filter] = key;
  if (source_->GetColumn(table, column, Condition(filter), &values) != 0) {
    *error = source_->LastError();
    return nullptr;
  }
  return CacheLocked(key, std::move(values));
}

// The new list goes to the front, and the oldest lists are evicted from the back while either
// bound is exceeded. Since at least one entry always stays, a single list larger than
// kCachedValues is still cached and returned.
const std::vector<std::wstring>* VLibrary::CacheLocked(Key key, std::vector<std::wstring> values) {
  cachedValues_ += values.size();
  cache_.push_front({key, std::move(values)});
  cacheIndex_.emplace(std::move(key), cache_.begin());
  while (cache_.size() > 1 && (cache_.size() > kCachedLists || cachedValues_ > kCachedValues)) {
    cachedValues_ -= cache_.back().values.size();
    cacheIndex_.erase(cache_.back().key);
    cache_.pop_back();
  }
  return &cache_.front().values;
}

void VLibrary::ClearCacheLocked() {
  cache_.clear();
  cacheIndex_.clear();
  cachedValues_ = 0;
}

// Notices are only queued here, under the lock. ShowNotices shows them later.
void VLibrary::NoticeLocked(const std::wstring& caption, const std::wstring& text) {
  notices_.emplace_back(caption, text);
}

// The queue is swapped out under the lock and shown outside it. Notices queued meanwhile wait for
// the next call.
void VLibrary::ShowNotices() {
  std::vector<std::pair<std::wstring, std::wstring>> due;
  {
    std::lock_guard<std::mutex> guard(lock_);
    due.swap(notices_);
  }
  for (const auto& [caption, text] : due) user_notice::Show(caption, text);
}

// The map is bounded: when it is full, a new key clears every position, so all sequential lists
// restart at their first value. A key already in the map keeps its position. operator[] starts a
// new key at 0.
std::size_t& VLibrary::PositionLocked(const Key& key) {
  if (positions_.size() >= kReadPositions && positions_.find(key) == positions_.end())
    positions_.clear();
  return positions_[key];
}

// In sequential mode the value at the position is returned and the position advances, wrapping
// around. With 3 values and position 2, the third value is returned and the position becomes 0.
// Otherwise the index comes from the engine's random source, with the count capped at INT_MAX.
// Without an engine the first value is returned.
std::wstring VLibrary::OneValueLocked(const std::vector<std::wstring>& values,
                                      std::size_t* position) {
  if (position) {
    // The list may have become shorter since (its table was changed and read again).
    if (*position >= values.size()) *position = 0;
    const std::wstring& value = values[*position];
    if (++*position >= values.size()) *position = 0;
    return value;
  }
  const int count = static_cast<int>(std::min<std::size_t>(values.size(), INT_MAX));
  return engine_ ? values[static_cast<std::size_t>(engine_->random.Next(count))] : values.front();
}

// An unavailable list gives kListUnavailable, while an empty list gives an empty text with no
// error. With a maximum length, up to kLengthDraws values are tried. In sequential mode each try
// moves the position on, so values that are too long are skipped. If all tries fail, the code is
// kNoValueShortEnough.
std::wstring VLibrary::ListValue(const std::wstring& table, const std::wstring& column,
                                 const std::wstring& filter, int maxLength, int sequential,
                                 std::wstring* errorText, int* errorCode) {
  std::lock_guard<std::mutex> guard(lock_);
  std::wstring error;
  const Key key{table, column, filter};
  const std::vector<std::wstring>* values = ListLocked(key, &error);
  if (!values) {
    if (errorText) *errorText = error;
    if (errorCode) *errorCode = kListUnavailable;
    return std::wstring();
  }
  if (values->empty()) return std::wstring();
  std::size_t* position = sequential != 0 ? &PositionLocked(key) : nullptr;
  if (maxLength <= 0) return OneValueLocked(*values, position);
  for (int draw = 0; draw < kLengthDraws; ++draw) {
    std::wstring value = OneValueLocked(*values, position);
    if (value.size() <= static_cast<std::size_t>(maxLength)) return value;
  }
  if (errorText) *errorText = L"VLibrary::ListValue could not find value with enough length.";
  if (errorCode) *errorCode = kNoValueShortEnough;
  return std::wstring();
}

// The cached list is copied whole into values when values is given. Errors are logged, and the
// method then returns -1.
int VLibrary::LoadList(const std::wstring& table, const std::wstring& column,
                       const std::wstring& filter, std::vector<std::wstring>* values) {
  std::lock_guard<std::mutex> guard(lock_);
  std::wstring error;
  const std::vector<std::wstring>* list = ListLocked(Key{table, column, filter}, &error);
  if (!list) {
    CLog::Bug2(platform::Format(L"Load list '%ls.%ls' error: %ls", table.c_str(), column.c_str(),
                                error.c_str()));
    return -1;
  }
  if (values) *values = *list;
  return 0;
}

// The cache is bypassed here. An empty filter passes a null condition instead of an empty one.
int VLibrary::LoadLists(const std::wstring& table, const std::vector<std::wstring>& columns,
                        Columns* rows, const std::wstring& filter, std::wstring* errorText) {
  std::lock_guard<std::mutex> guard(lock_);
  if (!opened_ || !source_) {
    if (errorText)
      *errorText = platform::Format(L"The value library '%ls' is not open.", path_.c_str());
    return -1;
  }
  const std::wstring where = Condition(filter);
  const int result = source_->GetColumns(table, columns, rows, filter.empty() ? nullptr : &where);
  if (result != 0 && errorText) *errorText = source_->LastError();
  return result;
}

int VLibrary::LoadTOC() { return LoadTOC(nullptr); }

int VLibrary::LoadTOC(LibraryTreeSink* tree) {
  int result = 0;
  {
    std::lock_guard<std::mutex> guard(lock_);
    result = LoadTOCLocked(tree);
  }
  ShowNotices();
  return result;
}

// Entries come in catalogue order, the order in which the library's author made them.
int VLibrary::LoadTOCLocked(LibraryTreeSink* tree) {
  using Kind = LibraryTreeSink::NodeKind;
  // The table of contents is emptied even when the library is not open.
  toc_.clear();
  if (!opened_ || !source_) return -1;
  std::vector<std::wstring> groups;
  // Top-level index rows that are not hidden are groups. Each group's tables have Parent set to
  // the group's ID, and each table's columns have Parent set to the table's ID.
  if (source_->GetQuery(L"select Name from _Index where Parent=0 and Hidden=0 order by ID",
                        &groups) != 0) {
    const std::wstring message = L"Load Table of Content:\n" + source_->LastError();
    CLog::Bug2(message);
    NoticeLocked(L"Value Library Error", message);
    return -1;
  }
  for (const std::wstring& group : groups) {
    // Without a tree sink, node 0 stands in for the parent and no nodes are added.
    const auto groupNode = tree ? tree->AddNode(LibraryTreeSink::kRoot, group, Kind::Group) : 0;
    std::vector<std::wstring> tables;
    source_->GetQuery(L"select a.Name from _Index a, _Index b where a.Parent=b.ID and b.Name=" +
                          SqlStringLiteral(group) + L" and a.Hidden=0 order by a.ID",
                      &tables);
    for (const std::wstring& table : tables) {
      const auto tableNode = tree ? tree->AddNode(groupNode, table, Kind::List) : 0;
      std::vector<std::wstring> columns;
      source_->GetQuery(L"select a.Column from _Index a, _Index b where a.Parent=b.ID and b.Name=" +
                            SqlStringLiteral(table) + L" and a.Hidden=0 order by a.ID",
                        &columns);
      for (const std::wstring& column : columns) {
        // The Name column, which AddListLocked gives every list it creates, is left out. The other
        // columns are listed as "table.column".
        if (column == L"Name") continue;
        toc_.push_back(table + L"." + column);
        if (tree) tree->AddNode(tableNode, column, Kind::Column);
      }
    }
  }
  return 0;
}

std::vector<std::wstring> VLibrary::TableOfContents() const {
  std::lock_guard<std::mutex> guard(lock_);
  return toc_;
}

// The message of the last failed change in error_ comes first. Otherwise the source's own last
// error is returned.
std::wstring VLibrary::LastError() const {
  std::lock_guard<std::mutex> guard(lock_);
  if (!error_.empty() || !source_) return error_;
  return source_->LastError();
}

// Returns the first value of the first row. A failed query and an empty result both give false.
bool VLibrary::QueryOne(const std::wstring& sql, std::wstring* value) {
  std::vector<std::wstring> values;
  if (source_->GetQuery(sql, &values) != 0 || values.empty()) return false;
  *value = values.front();
  return true;
}

// Drops every cached list of the table, whatever its column or filter, so the next read returns
// the changed data. Read positions stay, which is why OneValueLocked wraps a position that is past
// the end.
void VLibrary::ForgetLocked(const std::wstring& table) {
  for (auto it = cache_.begin(); it != cache_.end();) {
    if (std::get<0>(it->key) != table) {
      ++it;
      continue;
    }
    cachedValues_ -= it->values.size();
    cacheIndex_.erase(it->key);
    it = cache_.erase(it);
  }
}

// One insert runs per value, and the first failing insert ends the loop with its code. For XML
// libraries, ChangeLocked then rolls back the inserts made before it.
int VLibrary::AppendLocked(const std::wstring& table, const std::vector<std::wstring>& values) {
  ForgetLocked(table);
  const std::wstring insert = L"insert into " + source_->QuoteTable(table) + L"(Name) values(";
  for (const std::wstring& value : values)
    if (int result = source_->Execute(insert + SqlStringLiteral(value) + L")"); result != 0)
      return result;
  return 0;
}

// A plain SQLite library is changed directly. For an XML library the order is fixed: check the
// file, begin, change, export, commit. Exporting before the commit means a failed export can still
// be rolled back. On failure, the source's error is recorded when no other error is set.
template <typename Change>
int VLibrary::ChangeLocked(Change change) {
  error_.clear();
  if (!opened_ || !source_ || !writable_) {
    error_ = platform::Format(L"The value library '%ls' is not open for changes.", path_.c_str());
    return -1;
  }
  if (importFile_.empty()) return change();
  // The file is checked first so that a library that cannot be saved is not even changed.
  error_ = vlibrary::WhyNotWritable(path_);
  if (!error_.empty()) return -1;
  int result = source_->Execute(L"begin");
  if (result == 0) result = change();
  if (result == 0) result = ExportXmlLocked(path_);
  if (result == 0) result = source_->Execute(L"commit");
  if (result != 0) {
    if (error_.empty()) error_ = source_->LastError();
    source_->Execute(L"rollback");
    ClearCacheLocked();  // lists read inside the change may hold what was rolled back
  }
  return result;
}

// Follows the same pattern as Open: change under the lock, then show notices.
int VLibrary::AppendTable(const std::wstring& table, const std::vector<std::wstring>& values) {
  int result = 0;
  {
    std::lock_guard<std::mutex> guard(lock_);
    result = ChangeLocked([&] { return AppendLocked(table, values); });
  }
  ShowNotices();
  return result;
}

int VLibrary::AddList(const std::wstring& table, const std::wstring& parent,
                      const std::vector<std::wstring>& values) {
  int result = 0;
  {
    std::lock_guard<std::mutex> guard(lock_);
    result = ChangeLocked([&] { return AddListLocked(table, parent, values); });
  }
  ShowNotices();
  return result;
}

// The parent group is looked up by name among index rows with IsTable=0. The new IDs follow the
// highest ID: if it is 41, the table's row gets 42, and its Name column gets 43 with Parent 42.
// This matches the parent links that LoadTOCLocked follows.
int VLibrary::AddListLocked(const std::wstring& table, const std::wstring& parent,
                            const std::vector<std::wstring>& values) {
  std::wstring parentId, maxId;
  if (!QueryOne(L"select ID from _Index where IsTable=0 and Name=" + SqlStringLiteral(parent),
                &parentId)) {
    error_ = platform::Format(L"The value library has no group '%ls'.", parent.c_str());
    return 1;
  }
  if (!QueryOne(L"select max(ID) from _Index", &maxId)) return 1;
  const long long tableId = platform::ToInt64(maxId) + 1;
  ForgetLocked(table);
  int result =
      source_->Execute(L"create table " + source_->QuoteTable(table) + L"(Name varchar(255))");
  if (result == 0)
    result = source_->Execute(platform::Format(
        L"insert into _Index(ID,Name,Parent,Hidden,IsTable) values(%lld,%ls,%lld,0,1)", tableId,
        SqlStringLiteral(table).c_str(), platform::ToInt64(parentId)));
  if (result == 0)
    result = source_->Execute(platform::Format(
        L"insert into _Index(ID,Parent,Column,Hidden,IsTable) values(%lld,%lld,'Name',0,0)",
        tableId + 1, tableId));
  if (result == 0) result = AppendLocked(table, values);
  return result;
}

int VLibrary::DropTable(const std::wstring& table) {
  int result = 0;
  {
    std::lock_guard<std::mutex> guard(lock_);
    result = ChangeLocked([&] { return DropTableLocked(table); });
  }
  ShowNotices();
  return result;
}

// The table's ID is found first. Then the table is dropped, its column rows (Parent=ID) are
// deleted, and finally its own row. Passing the ID through ToInt64 and to_wstring puts only a
// number into the SQL.
int VLibrary::DropTableLocked(const std::wstring& table) {
  ForgetLocked(table);
  std::wstring id;
  if (!QueryOne(L"select ID from _Index where Name=" + SqlStringLiteral(table) + L" and IsTable=1",
                &id)) {
    error_ = platform::Format(L"The value library has no list '%ls'.", table.c_str());
    return 1;
  }
  int result = source_->Execute(L"drop table " + source_->QuoteTable(table));
  if (result == 0)
    result = source_->Execute(L"delete from _Index where Parent=" +
                              std::to_wstring(platform::ToInt64(id)));
  if (result == 0)
    result =
        source_->Execute(L"delete from _Index where ID=" + std::to_wstring(platform::ToInt64(id)));
  return result;
}
