// Every example of the help pages and the README gives what it says it gives: each one is
// rendered through the pattern engine, as a task's parameter would be, and held to the text after
// "gives". A wrong example fails here rather than in a user's project.

#include <filesystem>
#include <fstream>
#include <algorithm>
#include <regex>
#include <set>
#include <sstream>

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <xlsxwriter.h>

#include "HelpExamples.h"
#include "HelpMarkup.h"
#include "platform/Text.h"
#include "synthor/engine/DSynthor.h"
#include "testsupport/CaseNames.h"
#include "testsupport/TestEnv.h"

namespace fs = std::filesystem;

namespace {

constexpr uint32_t kSeed = 20240531;
// Random examples are drawn this often (a range of whole numbers more often, so that both of
// its ends come up).
constexpr int kDraws = 300;

struct ExampleCase {
  std::string name;  // for the test's name
  help::Example example;
  std::vector<help::ExampleFile> files;  // of the topic the example belongs to
};

// gtest names a failing case by this rather than by its bytes.
void PrintTo(const ExampleCase& c, std::ostream* out) {
  *out << c.example.where << ": " << c.example.pattern;
}

std::string ReadWhole(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

// Why the examples could not be read; empty when they were.
std::string g_loadError;

std::vector<ExampleCase> LoadCases() {
  std::vector<ExampleCase> cases;
  const auto add = [&](const std::string& stem, const std::vector<help::Example>& examples,
                       const std::vector<help::ExampleFile>& files) {
    for (const help::Example& example : examples) {
      const std::string label = stem + " " + example.pattern;
      cases.push_back({testsupport::CaseName(cases.size(), platform::FromUtf8(label)), example,
                       files});
    }
  };
  std::vector<fs::path> topics;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(HELP_TOPICS_DIR, ec))
    if (entry.path().extension() == ".md") topics.push_back(entry.path());
  if (ec) g_loadError = std::string("cannot list ") + HELP_TOPICS_DIR + ": " + ec.message();
  std::sort(topics.begin(), topics.end());
  for (const fs::path& file : topics) {
    help::Topic topic;
    std::string error;
    if (!help::ParseTopic(file.string(), ReadWhole(file), &topic, &error)) {
      g_loadError += error + "\n";
      continue;
    }
    add(file.stem().string(), topic.examples, topic.files);
  }
  std::vector<help::Example> examples;
  std::vector<help::ExampleFile> files;
  std::string error;
  if (!help::CollectExamples(README_FILE, help::Lines(ReadWhole(README_FILE)), 1, &examples, &files,
                             &error))
    g_loadError += error + "\n";
  add("README", examples, files);
  return cases;
}

const std::vector<ExampleCase>& Cases() {
  static const std::vector<ExampleCase> cases = LoadCases();
  return cases;
}

// A workbook whose sheet Sheet1 holds the lines of `text`, cells separated by " | ".
bool WriteWorkbook(const fs::path& path, const std::string& text) {
  lxw_workbook* book = workbook_new(path.string().c_str());
  if (!book) return false;
  lxw_worksheet* sheet = workbook_add_worksheet(book, "Sheet1");
  static const std::regex number(R"(-?\d+(\.\d+)?)");
  const std::vector<std::string> rows = help::Lines(text);
  for (size_t r = 0; r < rows.size(); ++r) {
    size_t at = 0;
    for (lxw_col_t c = 0;; ++c) {
      const size_t bar = rows[r].find(" | ", at);
      const std::string cell = rows[r].substr(at, bar == std::string::npos ? bar : bar - at);
      if (std::regex_match(cell, number))
        worksheet_write_number(sheet, static_cast<lxw_row_t>(r), c, std::stod(cell), nullptr);
      else
        worksheet_write_string(sheet, static_cast<lxw_row_t>(r), c, cell.c_str(), nullptr);
      if (bar == std::string::npos) break;
      at = bar + 3;
    }
  }
  return workbook_close(book) == LXW_NO_ERROR;
}

// Makes the SQLite file of the test set-up's data source hold only what `statements` make.
bool WriteDatabase(const std::string& statements, std::string* error) {
  const std::string file = platform::ToUtf8(testsupport::SqliteDsnFile());
  std::error_code ec;
  fs::remove(file, ec);
  sqlite3* db = nullptr;
  bool ok = sqlite3_open(file.c_str(), &db) == SQLITE_OK;
  char* message = nullptr;
  ok = ok && sqlite3_exec(db, statements.c_str(), nullptr, nullptr, &message) == SQLITE_OK;
  if (!ok) *error = message ? message : sqlite3_errmsg(db);
  sqlite3_free(message);
  sqlite3_close(db);
  return ok;
}

// Runs in a fresh folder holding the files of the example's topic, and returns to where it was.
class ExampleFolder {
 public:
  explicit ExampleFolder(const std::vector<help::ExampleFile>& files) {
    folder_ = fs::path(platform::ToUtf8(testsupport::NewScratchPath(L"x"))).parent_path();
    for (const help::ExampleFile& file : files) {
      if (file.IsDatabase()) {
        std::string error;
        EXPECT_TRUE(WriteDatabase(file.text, &error)) << file.where << ": " << error;
        continue;
      }
      const fs::path path = folder_ / file.name;
      fs::create_directories(path.parent_path());
      if (path.extension() == ".xlsx")
        EXPECT_TRUE(WriteWorkbook(path, file.text)) << file.where;
      else
        std::ofstream(path, std::ios::binary) << file.text;
    }
    previous_ = fs::current_path();
    fs::current_path(folder_);
  }
  ~ExampleFolder() { fs::current_path(previous_); }

 private:
  fs::path folder_, previous_;
};

class HelpExample : public ::testing::TestWithParam<ExampleCase> {
 protected:
  void SetUp() override {
    ASSERT_EQ(engine_.Initialize(platform::FromUtf8(BRUNOX_LIBRARY_FILE), kSeed, nullptr), 1);
    for (size_t k = 0; k < GetParam().example.columns.size(); ++k) {
      const auto& [name, text] = GetParam().example.columns[k];
      engine_.AddColumnName(platform::FromUtf8(name));
      DGValue value;
      value.value = platform::FromUtf8(text);
      engine_.SetValue(static_cast<int>(k), &value);
    }
  }
  void TearDown() override { engine_.Terminate(); }

  // `count` values of the example's pattern, in the order the engine gives them.
  std::vector<std::string> Render(size_t count) {
    std::vector<std::string> values;
    const std::wstring pattern = platform::FromUtf8(GetParam().example.pattern);
    for (size_t i = 0; i < count; ++i) {
      DGValue value;
      if (engine_.Value(-1, pattern, &value, nullptr) != 1) {
        ADD_FAILURE() << "the pattern fails: " << engine_.ErrorCode() << " "
                      << platform::ToUtf8(engine_.Error());
        break;
      }
      values.push_back(platform::ToUtf8(value.value));
    }
    return values;
  }

  DSynthor engine_;
};

bool WholeNumber(const std::string& text, long long* number) {
  static const std::regex shape(R"(-?\d{1,18})");
  if (!std::regex_match(text, shape)) return false;
  *number = std::stoll(text);
  return true;
}

TEST_P(HelpExample, GivesWhatItShows) {
  const help::Example& example = GetParam().example;
  if (!example.notChecked.empty()) GTEST_SKIP() << example.notChecked;
  SCOPED_TRACE(example.where + ": " + example.pattern + " gives " + example.expectedText);
  ExampleFolder folder(GetParam().files);
  for (const help::ExampleFile& file : GetParam().files)
    if (file.IsDatabase()) engine_.SetConnection(testsupport::kSqliteDsn, L"", L"");
  const help::Expectation& expected = example.expected;
  using Kind = help::Expectation::Kind;
  switch (expected.kind) {
    case Kind::kSequence:
      EXPECT_EQ(Render(expected.values.size()), expected.values);
      break;
    case Kind::kExact:
      for (const std::string& value : Render(kDraws / 10)) ASSERT_EQ(value, expected.values[0]);
      break;
    case Kind::kLike: {
      const std::regex shape(expected.regex);
      for (const std::string& value : Render(kDraws))
        ASSERT_TRUE(std::regex_match(value, shape)) << value;
      break;
    }
    case Kind::kOneOf: {
      const std::set<std::string> choices(expected.values.begin(), expected.values.end());
      std::set<std::string> seen;
      for (const std::string& value : Render(kDraws)) {
        ASSERT_TRUE(choices.count(value)) << value;
        seen.insert(value);
      }
      EXPECT_EQ(seen, choices) << "every choice the example names comes up";
      break;
    }
    case Kind::kRange: {
      const long long span = expected.high - expected.low + 1;
      // Small ranges are drawn until both ends have had their chance; larger ones are only
      // held to their bounds.
      const bool ends = span <= 200;
      const int draws = ends ? static_cast<int>(std::max<long long>(kDraws, span * 40)) : kDraws;
      std::set<long long> seen;
      for (const std::string& value : Render(static_cast<size_t>(draws))) {
        long long number = 0;
        ASSERT_TRUE(WholeNumber(value, &number)) << value;
        ASSERT_GE(number, expected.low) << value;
        ASSERT_LE(number, expected.high) << value;
        seen.insert(number);
      }
      if (ends) {
        EXPECT_TRUE(seen.count(expected.low)) << "the range's low end never came up";
        EXPECT_TRUE(seen.count(expected.high)) << "the range's high end never came up";
      }
      break;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Help, HelpExample, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<ExampleCase>& info) {
                           return info.param.name;
                         });

TEST(HelpExamples, AreReadFromEveryTopicAndTheReadme) {
  EXPECT_EQ(g_loadError, "");
  std::set<std::string> withExamples;
  for (const ExampleCase& c : Cases())
    withExamples.insert(c.example.where.substr(0, c.example.where.find(':')));
  EXPECT_TRUE(withExamples.count(README_FILE)) << "the README's pattern examples are run";
  // Every function's page shows at least one example.
  for (const auto& entry : fs::directory_iterator(HELP_TOPICS_DIR)) {
    if (entry.path().stem().string().rfind("pattern_", 0) != 0) continue;
    EXPECT_TRUE(withExamples.count(entry.path().string())) << entry.path() << " has no example";
  }
}

}  // namespace
