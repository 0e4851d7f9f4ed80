// The generators over Access and Excel files ($msaccess, $msexcel, $msexcelgroup) on a workbook
// written here with libxlsxwriter and on a real Access file: values in order and at random, rows
// kept together, and every construction error.
#include <gtest/gtest.h>
#include <xlsxwriter.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "kavra/FileProvider.h"
#include "platform/Text.h"
#include "synthor/engine/tests/EngineFixture.h"
#include "synthor/generators/databases/MsAccessData.h"
#include "synthor/generators/databases/MsExcelData.h"
#include "synthor/generators/databases/MsExcelGroup.h"
#include "testsupport/TestEnv.h"

namespace engine_test {
namespace {

using Values = std::vector<std::wstring>;

// Sheet "Staff": Name, City, Age with a repeated city and an empty cell.
std::wstring WriteWorkbook() {
  // SetUp writes this workbook again before each test, at its own scratch path.
  const std::wstring path = testsupport::NewScratchPath(L"staff.xlsx");
  // libxlsxwriter takes a narrow path, so the wide path is passed as UTF-8.
  lxw_workbook* wb = workbook_new(platform::ToUtf8(path).c_str());
  lxw_worksheet* ws = workbook_add_worksheet(wb, "Staff");
  const char* names[] = {"Ann", "Bob", "Cy", "Dee"};
  // The null for Cy leaves that City cell unwritten: the column generator never yields it, and the
  // group generator reads it back as "NULL".
  const char* cities[] = {"Oslo", "Rome", nullptr, "Oslo"};
  // Ann and Dee share age 30, so the Age column has three distinct values (27, 30, 41.5) over four
  // rows.
  const double ages[] = {30, 41.5, 27, 30};
  worksheet_write_string(ws, 0, 0, "Name", nullptr);
  worksheet_write_string(ws, 0, 1, "City", nullptr);
  worksheet_write_string(ws, 0, 2, "Age", nullptr);
  // Row 0 holds the headers, so data row r goes to sheet row r + 1: Ann on row 1 through Dee on
  // row 4.
  for (lxw_row_t r = 0; r < 4; ++r) {
    worksheet_write_string(ws, r + 1, 0, names[r], nullptr);
    if (cities[r]) worksheet_write_string(ws, r + 1, 1, cities[r], nullptr);
    worksheet_write_number(ws, r + 1, 2, ages[r], nullptr);
  }
  // Closing is what writes the file; a failure is recorded but does not stop the test here.
  EXPECT_EQ(workbook_close(wb), LXW_NO_ERROR);
  return path;
}

class MsFileGenerators : public EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    book = WriteWorkbook();
  }

  // Builds a generator the way the function table does, with no compiled pattern, and checks the
  // code it reports. The error text is kept in lastError even when the code matches, so tests can
  // inspect it.
  template <typename G>
  std::unique_ptr<G> Make(const Values& args, int expectedCode = 0) {
    std::wstring text;
    int code = 0;
    auto g = std::make_unique<G>(&args, nullptr, &engine, &text, &code);
    EXPECT_EQ(code, expectedCode) << platform::ToUtf8(text);
    lastError = text;
    return g;
  }

  // Draws n values in sequence, with no context passed to Value.
  static Values Draw(IGenerator* g, int n) {
    Values out;
    for (int i = 0; i < n; ++i) out.push_back(g->Value(nullptr));
    return out;
  }

  std::wstring book;
  std::wstring lastError;
};

TEST_F(MsFileGenerators, ExcelColumnsGiveTheirDistinctValues) {
  // The trailing "1" asks for the values in order; AllData holds the distinct ones only.
  auto inOrder = Make<MsExcelData>({book, L"Staff", L"Age", L"1"});
  EXPECT_EQ(inOrder->nValues(), 3);
  std::set<std::wstring> ages(inOrder->AllData()->begin(), inOrder->AllData()->end());
  EXPECT_EQ(ages, (std::set<std::wstring>{L"27", L"30", L"41.5"}));
  const Values first = Draw(inOrder.get(), 4);
  // With three distinct ages, the fourth in-order draw wraps back to the first.
  EXPECT_EQ(first[3], first[0]) << "in order, the fourth value starts over";
  inOrder->Reset();
  EXPECT_EQ(inOrder->Value(nullptr), first[0]);

  // Without the order argument values come at random; a hundred draws should show both cities and
  // never the empty cell.
  auto random = Make<MsExcelData>({book, L"Staff", L"City"});
  std::set<std::wstring> seen;
  for (int i = 0; i < 100; ++i) seen.insert(random->Value(nullptr));
  EXPECT_EQ(seen, (std::set<std::wstring>{L"Oslo", L"Rome"}));
}

TEST_F(MsFileGenerators, ExcelSheetMayBeNamedWithItsDollarSign) {
  // A sheet named with its trailing '$' reads the same as the plain name.
  auto column = Make<MsExcelData>({book, L"Staff$", L"Name", L"1"});
  EXPECT_EQ(Draw(column.get(), 2), (Values{L"Ann", L"Bob"}));
  // The group generator takes a group id first, then the file, sheet, columns and the order flag.
  auto group = Make<MsExcelGroup>({L"3", book, L"Staff$", L"Name", L"Age", L"1"});
  EXPECT_EQ(group->Value(nullptr) + L"/" + group->GroupValue(2), L"Ann/30");
  // The same sheet form works through a pattern; City in order starts with Oslo.
  EXPECT_EQ(Render(L"$msexcel(" + book + L", Staff$, City, 1)"), L"Oslo");
  // A doubled '$' is not recognised and yields the wrapper's generic code 1.
  Make<MsExcelData>({book, L"Staff$$", L"Name"}, 1);
}

TEST_F(MsFileGenerators, ExcelGroupsKeepTheirRowsTogether) {
  auto group = Make<MsExcelGroup>({L"7", book, L"Staff", L"Name", L"Age", L"1"});
  // groupId comes from the first argument, and nValues counts rows (4), not distinct values as the
  // column generator does.
  EXPECT_EQ(group->groupId, 7);
  EXPECT_EQ(group->nValues(), 4);
  Values rows;
  for (int i = 0; i < 5; ++i) {
    // The name is drawn before GroupValue is read, so GroupValue reports the row that Value just
    // moved to.
    const std::wstring name = group->Value(nullptr);
    rows.push_back(name + L"/" + group->GroupValue(2));
  }
  // After Dee, the fifth draw wraps back to Ann, with the age still matched to its own row.
  EXPECT_EQ(rows, (Values{L"Ann/30", L"Bob/41.5", L"Cy/27", L"Dee/30", L"Ann/30"}));
  // Outside the columns: an empty text and no error.
  EXPECT_EQ(group->GroupValue(3), L"");
  // Column numbers count from 1, so 0 lies outside the columns just as 3 does.
  EXPECT_EQ(group->GroupValue(0), L"");

  // A last "0" is the order marker too (at random), not a column.
  auto random = Make<MsExcelGroup>({L"1", book, L"Staff", L"Name", L"City", L"0"});
  std::set<std::wstring> seen;
  for (int i = 0; i < 100; ++i) {
    const std::wstring name = random->Value(nullptr);
    seen.insert(name + L"/" + random->GroupValue(2));
  }
  // In a group the empty city comes back as the text "NULL", so every row keeps its pairing.
  EXPECT_EQ(seen, (std::set<std::wstring>{L"Ann/Oslo", L"Bob/Rome", L"Cy/NULL", L"Dee/Oslo"}));
}

// A real Access file: a column's distinct values, and through a pattern a table whose name has
// a blank and values that hold a comma.
TEST_F(MsFileGenerators, AccessColumnsOfARealFileGiveTheirDistinctValues) {
  std::wstring mdb;
  REQUIRE_ACCESS_SAMPLE(mdb);
  auto sugar = Make<MsAccessData>({mdb, L"Fruit", L"Sugar"});
  const Values* all = sugar->AllData();
  ASSERT_NE(all, nullptr);
  // A set as large as the list shows that no value appears twice.
  EXPECT_EQ(std::set<std::wstring>(all->begin(), all->end()).size(), all->size());
  EXPECT_NE(std::find(all->begin(), all->end(), L"12"), all->end());  // Apple's
  EXPECT_NE(std::find(all->begin(), all->end(), L"73"), all->end());  // Date's

  // The unquoted table name with a blank and the comma inside "Pepper, Red Bell" must both survive
  // argument parsing.
  EXPECT_EQ(Distinct(L"$msaccess(" + mdb + L", Veggie Salad, fruit)", 200),
            (std::set<std::wstring>{L"Avocado", L"Carrots", L"Pepper, Red Bell", L"Tomato"}));
}

TEST_F(MsFileGenerators, ConstructionErrorsCarryTheirCodes) {
  // A missing argument gives the first code of each generator's block: 1000 for Excel columns,
  // 1050 for Excel groups, 1400 for Access.
  Make<MsExcelData>({book, L"Staff"}, 1000);
  EXPECT_EQ(lastError, L"ExcelData: the function expects at least 3 parameters.");
  Make<MsExcelGroup>({L"1", book, L"Staff", L"Name"}, 1050);
  EXPECT_EQ(lastError, L"ExcelGroup: the function expects at least 5 parameters.");
  Make<MsAccessData>({book, L"t"}, 1400);
  EXPECT_EQ(lastError, L"AccessData: the function expects at least 3 parameters.");

  // The path is never written, so the file does not exist.
  const std::wstring missing = testsupport::NewScratchPath(L"none.xlsx");
  auto g = Make<MsExcelData>({missing, L"Staff", L"Name"}, 1001);
  // rfind at position 0 checks the prefix only; the bracketed part after it carries the file
  // provider's own text.
  EXPECT_EQ(lastError.rfind(L"ExcelData: could not open '" + missing + L"' file [", 0), 0u)
      << platform::ToUtf8(lastError);
  EXPECT_NE(lastError.find(kFileProviderMissingFile), std::wstring::npos);
  // A generator whose construction failed still answers Value, with an empty text.
  EXPECT_EQ(g->Value(nullptr), L"");
  Make<MsExcelGroup>({L"1", missing, L"Staff", L"A", L"B"}, 1051);
  Make<MsAccessData>({testsupport::NewScratchPath(L"none.mdb"), L"t", L"c"}, 1401);
  EXPECT_NE(lastError.find(kFileProviderMissingFile), std::wstring::npos);

  // The file opens but the column is not there: the wrapper's error.
  Make<MsExcelData>({book, L"Staff", L"Nope"}, 1);
  EXPECT_NE(lastError.find(L"Nope"), std::wstring::npos) << platform::ToUtf8(lastError);
  // The group reports its own code 1052 for a missing column, where the column generator passes on
  // the wrapper's 1.
  Make<MsExcelGroup>({L"1", book, L"Staff", L"Name", L"Nope"}, 1052);
  Make<MsExcelData>({book, L"NoSheet", L"Name"}, 1);
  // An Access generator on a workbook reads it too; a bracketed sheet name needs its '$'.
  auto access = Make<MsAccessData>({book, L"Staff$", L"Name"});
  // All four names are distinct, so reading the workbook through the Access generator gives 4
  // values.
  EXPECT_EQ(access->nValues(), 4);
}

TEST_F(MsFileGenerators, GarbageParametersFailCleanly) {
  // Empty, quote, bracket and slash arguments; only the absence of a crash is checked, not the
  // codes.
  const std::vector<Values> garbage = {
      {L"", L"", L""},        {book, L"", L""},          {book, L"`", L"`"},
      {book, L"Staff", L"["}, {book, L"Sta'ff", L"\"x"}, {L"/", L"/", L"/", L"/"},
  };
  for (const Values& args : garbage) {
    std::wstring text;
    // One text and code are shared by all three generators of a case, so their values are not
    // checked.
    int code = 0;
    MsExcelData excel(&args, nullptr, &engine, &text, &code);
    excel.Value(nullptr);
    MsAccessData access(&args, nullptr, &engine, &text, &code);
    access.Value(nullptr);
    // Prefixing "1" as the group id lines the remaining arguments up with those of the column
    // generators.
    Values group = {L"1"};
    group.insert(group.end(), args.begin(), args.end());
    MsExcelGroup rows(&group, nullptr, &engine, &text, &code);
    rows.Value(nullptr);
    // GroupValue is also called on a group whose construction may have failed.
    rows.GroupValue(1);
  }
}

}  // namespace
}  // namespace engine_test
