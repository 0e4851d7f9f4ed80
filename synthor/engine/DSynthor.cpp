// The engine's life cycle, connections, columns, errors and options.
#include "synthor/engine/DSynthor.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <new>

#include "mervis/Log.h"
#include "platform/Text.h"
#include "synthor/engine/TextPhrases.h"
#include "synthor/engine/items/CompiledItemGenerator.h"
#include "synthor/engine/CompiledPattern.h"
#include "synthor/engine/EngineErrors.h"
#include "synthor/generators/base/CDB_API.h"
#include "synthor/generators/base/IGenerator.h"
#include "synthor/generators/library/LibData.h"
#include "synthor/generators/library/VLibrary.h"
#include "synthor/engine/PatternExcerpt.h"

using namespace engine_errors;

namespace {

// Process-wide: every engine of a process is initialised with the same callback.
std::atomic<ValueCallback> g_callback{nullptr};

// A static empty string, so that the accessors can return a reference that stays valid when there
// is no value.
const std::wstring& Empty() {
  static const std::wstring empty;
  return empty;
}

}  // namespace

namespace {

// A process-wide counter that starts at 1. Every engine and every DeletePatterns takes a new
// number. Relaxed order is enough, because only the uniqueness of each number matters.
uint64_t NewPatternGeneration() {
  static std::atomic<uint64_t> next{1};
  return next.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace

DSynthor::DSynthor()
    : library_(std::make_unique<VLibrary>(this)),
      defaultConnection_(std::make_unique<CDB_API>()),
      patternGeneration_(NewPatternGeneration()),
      maxValueLength_(kMaxValueLength) {}

// Terminate runs first, clearing patterns, generators, columns and the custom connection. The
// phrases and the library go before the final DeletePatterns, and the default connection is closed
// last.
DSynthor::~DSynthor() {
  Terminate();
  phrases_.reset();
  library_.reset();
  DeletePatterns();
  if (defaultConnection_) defaultConnection_->Close();
}

// Clear drops every pattern. The random source is seeded only on the first Initialize, and a seed
// of 0 asks for a fresh one. An empty libraryPath keeps the previous libraryPath_.
int DSynthor::Initialize(const std::wstring& libraryPath, uint32_t seed, ValueCallback callback,
                         int64_t) {
  CLog::State(L"DSynthor::Initialize");
  Clear();
  if (!libraryPath.empty()) libraryPath_ = libraryPath;
  if (!seeded_) {
    random.Init(seed != 0 ? seed : DGRandom::FreshSeed());
    seeded_ = 1;
  }
  LibData::SetLibraryFolder(libraryPath.c_str());
  // The callback is global, so the latest Initialize sets it for every engine in the process.
  g_callback.store(callback);
  blockStart_ = blockEnd_ = 0;
  initialized_ = 1;
  CLog::State(nullptr);
  return 1;
}

// Takes only the master's library path. The stored callback is left as it is.
int DSynthor::Initialize(DSynthor* master) {
  Clear();
  if (master) libraryPath_ = master->libraryPath_;
  if (!seeded_) {
    random.Init(DGRandom::FreshSeed());
    seeded_ = 1;
  }
  LibData::SetLibraryFolder(libraryPath_.c_str());
  blockStart_ = blockEnd_ = 0;
  initialized_ = 1;
  return 1;
}

void DSynthor::SetConnection(CDB* connection) {
  // Without Initialize, only the error text is set and errorCode_ is left as it was.
  if (!initialized_) {
    errorText_ = kNotInitializedText;
    return;
  }
  // A newer custom connection replaces the earlier one, which is closed first.
  if (customConnection_) customConnection_->Close();
  customConnection_ = std::make_unique<CDB_API>(connection);
}

void DSynthor::SetConnection(const std::wstring& dsn, const std::wstring& user,
                             const std::wstring& password) {
  if (!initialized_) {
    errorText_ = kNotInitializedText;
    return;
  }
  dsn_ = dsn;
  user_ = user;
  password_ = password;
  defaultConnection_->Connect(dsn, user, password);
}

// Names and value slots grow together, so index i means the same column in both.
void DSynthor::AddColumnName(const std::wstring& name) {
  columnNames_.push_back(name);
  columns_.emplace_back();
}

void DSynthor::Clear() {
  DeletePatterns();
  // After Clear, exactly one pattern exists: the placeholder at index 0.
  patterns_.push_back(std::make_unique<CompiledPattern>(this));  // handle 0: never a valid result
  depFlag1_ = depFlag2_ = 0;
}

TextPhrases* DSynthor::Phrases() {
  // Made on first use and kept until the engine is destroyed.
  if (!phrases_) phrases_ = std::make_unique<TextPhrases>(this);
  return phrases_.get();
}

// Keeps the default connection, the library, the seeding and the initialized state.
void DSynthor::Terminate() {
  Clear();
  depFlag1_ = depFlag2_ = 0;
  columnNames_.clear();
  columns_.clear();
  DeleteGenerators();
  if (customConnection_) {
    customConnection_->Close();
    customConnection_.reset();
  }
}

void DSynthor::DeletePatterns() {
  patterns_.clear();
  patternIndex_.clear();
  // Every clear gives the pattern set a new generation number.
  patternGeneration_ = NewPatternGeneration();
}

void DSynthor::DeleteGenerators() {
  // Newest first: a generator may refer to one made before it.
  while (!generators_.empty()) generators_.pop_back();
}

int DSynthor::Error(std::wstring* text) const {
  if (text) *text = errorText_;
  return errorCode_;
}

// A null text changes the code and keeps the previous text.
void DSynthor::SetError(int code, const wchar_t* text) {
  errorCode_ = code;
  if (text) errorText_ = text;
}

void DSynthor::SetError(int code, const std::wstring& text) {
  errorCode_ = code;
  errorText_ = text;
}

// Status 1 means a modifier error, and any other status means the variable was not found.
void DSynthor::VariableError(int status, const std::wstring& name) {
  if (status == 1)
    SetError(kVariableModifier,
             platform::Format(kVariableModifierText, PatternExcerpt(name).c_str()));
  else
    SetError(kVariableNotFound,
             platform::Format(kVariableNotFoundText, PatternExcerpt(name).c_str()));
}

void DSynthor::DisableDepCheck() { depFlag1_ = depFlag2_ = 1; }

void DSynthor::SetOldValues(const std::vector<std::wstring>* values, const std::wstring* text) {
  oldValues_ = values;
  oldText_ = text;
}

void DSynthor::SetMaxValueLength(std::size_t length) {
  // For example, 0 becomes 1, and anything above kMaxValueLength becomes kMaxValueLength.
  maxValueLength_ = std::clamp<std::size_t>(length, 1, kMaxValueLength);
}

int DSynthor::MakeGenerator(int opCode, IGenerator* generator, CompiledPattern* pattern) {
  // Listed before anything else can fail, so the engine deletes it whatever happens; also one
  // whose constructor reported an error. Null means it could not be made: the item then reports
  // "No generator available" when it is rendered.
  if (generator) {
    // From here on, the engine owns the generator. If push_back throws bad_alloc, owned deletes
    // it, 0 is returned and the pattern gets no item.
    std::unique_ptr<IGenerator> owned(generator);
    try {
      generators_.push_back(std::move(owned));
    } catch (const std::bad_alloc&) {
      SetError(kOutOfMemory, kOutOfMemoryText);
      return 0;
    }
  }
  if (pattern) {
    auto item = std::make_unique<CompiledItemGenerator>(this, opCode);
    // The item keeps a raw pointer, which stays valid for as long as generators_ holds the
    // generator.
    item->generator = generator;
    pattern->Add(std::move(item));
  }
  // errorCode_ is not reset here, so an error left by an earlier step also makes this return 0.
  return errorCode_ == 0 ? 1 : 0;
}

const std::wstring& DSynthor::CurrentValue(std::size_t column) const {
  // A column that has not been given a value in the current row reads as empty.
  if (column >= columns_.size() || columns_[column].row != row_) return Empty();
  return columns_[column].Current();
}

const std::wstring& DSynthor::PreviousValue(std::size_t column) const {
  if (column >= columns_.size()) return Empty();
  const ColumnValues& c = columns_[column];
  // Not yet given in this row: its current text is still the last row's.
  return c.row == row_ ? c.Previous() : c.Current();
}

const std::wstring& DSynthor::ColumnFormat(std::size_t column) const {
  return column < columns_.size() ? columns_[column].format : Empty();
}

const std::wstring& DSynthor::OldText() const { return oldText_ ? *oldText_ : Empty(); }

CDB_API* DSynthor::CurrentConnection() const {
  // A custom connection, once set, takes the place of the default one.
  return customConnection_ ? customConnection_.get() : defaultConnection_.get();
}

ValueCallback DSynthor::Callback() { return g_callback.load(); }

// Always returns false, so a caller can end with `return TooLong();`. The message carries the
// current maximum length.
bool DSynthor::TooLong() {
  SetError(kTooLong,
           platform::Format(kTooLongText, static_cast<unsigned long long>(maxValueLength_)));
  return false;
}

bool DSynthor::TooDeep() {
  // Also returns false, for the same `return TooDeep();` use.
  SetError(kTooDeep, kTooDeepText);
  return false;
}
