// The built-in functions wired so far, and how call arguments are split on the way to them.
#include <gtest/gtest.h>

#include <ctime>
#include <vector>

#include <unistd.h>

#include "mervis/Macros.h"
#include "platform/TextFile.h"
#include "synthor/engine/NamedGen.h"
#include "synthor/engine/tests/EngineFixture.h"
#include "testsupport/CaseNames.h"
#include "testsupport/TestEnv.h"

namespace engine_test {
namespace {

// ---- Argument splitting, seen through functions that echo their arguments ----

struct RenderCase {
  // The pattern text given to Render.
  const wchar_t* pattern;
  // The exact text Render must return.
  const wchar_t* value;
};

// In "$quote( x , , | )" the spaces around arguments are dropped, the empty second argument is
// skipped and "|" wraps the value, giving "|x|". "$ up per (x)" shows that spaces inside a
// function name are ignored, and "$UPPER" that its case is too.
const RenderCase kArgumentCases[] = {
    // A comma-ended argument loses one outer pair of parentheses; the last one keeps it.
    {L"$first((x,y),9)", L"x,y"}, {L"$pattern((x,y))", L"x,y"},  // the kept parentheses are block
                                                                 // marks: nothing visible
    {L"$quote(x,,[)", L"[x["},    {L"$quote( x , , | )", L"|x|"}, {L"$format(xy,[%s])", L"[xy]"},
    {L"$ up per (x)", L"X"},      {L"$UPPER(xy)", L"XY"},
};

// Each kArgumentCases row becomes its own instance.
class Arguments : public EngineFixture, public ::testing::WithParamInterface<RenderCase> {};

// A single render must equal the expected text exactly, and a failure prints the pattern.
TEST_P(Arguments, ReachTheFunction) {
  EXPECT_EQ(Render(GetParam().pattern), GetParam().value) << platform::ToUtf8(GetParam().pattern);
}

INSTANTIATE_TEST_SUITE_P(Calls, Arguments, ::testing::ValuesIn(kArgumentCases),
                         testsupport::NameBy<&RenderCase::pattern>());

// A pattern and the error code RenderError must report for it.
struct ErrorCase {
  const wchar_t* pattern;
  int code;
};

// Argument counting differs by position: "$upper(,x)" has two arguments and fails like
// "$upper((a),(b))". "$upper()" fails for having none, since its empty last argument is dropped.
// For the same reason "$last(xyz,)" has one argument, not two, and fails with 5300 like
// "$last(x,1,2)".
const ErrorCase kArgumentErrors[] = {
    {L"$upper((a),(b))", 3500},  // two arguments
    {L"$upper(,x)", 3500},       // an empty first argument counts
    {L"$upper()", 3500},         // an empty last one does not
    {L"$lower(a,b)", 3400},     {L"$pattern()", 3700},      {L"$first(x)", 5200},
    {L"$last(xyz,)", 5300},  // an empty last argument is no argument
    {L"$last(x,1,2)", 5300},    {L"$format(x)", 3300},      {L"$quote()", 3600},
    {L"$truncate(x)", 106},     {L"$truncate(x,0)", 107},   {L"$truncate(x,2a)", 107},
    {L"$vars()", 108},          {L"$call()", 600},          {L"$call(x)", 601},
    {L"$geometry(0)", 401},     {L"$geometry(1,2,3)", 400}, {L"$geography(1,2)", 500},
    {L"$rstring(3)", 3000},     {L"$rint(1,10,%s)", 5500},  {L"$rfloat(0,1,2,%d%d)", 5600},
    {L"$format(N,%n)", 3301},
};

// Each kArgumentErrors row becomes its own instance.
class ArgumentErrors : public EngineFixture, public ::testing::WithParamInterface<ErrorCase> {};

// Only the code is compared, and a failure prints the pattern.
TEST_P(ArgumentErrors, FailTheCompilation) {
  EXPECT_EQ(RenderError(GetParam().pattern), GetParam().code)
      << platform::ToUtf8(GetParam().pattern);
}

INSTANTIATE_TEST_SUITE_P(Calls, ArgumentErrors, ::testing::ValuesIn(kArgumentErrors),
                         testsupport::NameBy<&ErrorCase::pattern>());

// ---- Nested values ----

const RenderCase kNestedCases[] = {
    {L"$truncate(xy,5)", L"xy"},      {L"$truncate(wxyz,2)", L"wx"},
    {L"$first(wxyz,2)", L"wx"},       {L"$last(wxyz,2)", L"yz"},
    {L"$last(xyz,10)", L"xyz"},       {L"$upper(x1y)", L"X1Y"},
    {L"$lower($upper(xy))", L"xy"},   {L"$format(7,%03d)", L"007"},
    {L"$format(1.5,%.2f)", L"1.50"},  {L"$format(xy,plain)", L"plain"},
    {L"$quote(xy,INTEGER)", L"xy"},   {L"$quote(xy,integer)", L"xy"},
    {L"$quote(xy,varchar)", L"'xy'"}, {L"$quote(xy,4)", L"xy"},
    {L"$quote(xy,12)", L"'xy'"},      {L"$quote(xy,93)", L"xy"},
    {L"$quote(x'y)", L"'x'y'"},       {L"$quote(x'y,,',1)", L"'x''y'"},
    {L"$pattern(<xy>)", L"xy"},       {L"$old()", L""},
};

// Each kNestedCases row becomes its own instance. In those rows "$quote(x'y,,',1)" doubles the
// inner quote mark to give 'x''y', while "$quote(x'y)" leaves it single.
class Nested : public EngineFixture, public ::testing::WithParamInterface<RenderCase> {};

// A single render must equal the expected text exactly, and a failure prints the pattern.
TEST_P(Nested, Render) {
  EXPECT_EQ(Render(GetParam().pattern), GetParam().value) << platform::ToUtf8(GetParam().pattern);
}

INSTANTIATE_TEST_SUITE_P(Functions, Nested, ::testing::ValuesIn(kNestedCases),
                         testsupport::NameBy<&RenderCase::pattern>());

// Over 100 renders the optional block is either kept whole, commas included, or dropped, so
// exactly these two outputs are expected.
TEST_F(EngineFixture, BracketsKeepCommasInsideOneArgument) {
  // The first argument is the optional block "[x,y]".
  EXPECT_EQ(Distinct(L"$quote([x,y],,|)", 100), (std::set<std::wstring>{L"|x,y|", L"||"}));
}

// The old text is passed as the second argument of SetOldValues with nullptr as the first. $old()
// then writes that text in place, ahead of the literal dash.
TEST_F(EngineFixture, OldRendersTheCallersText) {
  const std::wstring old = L"before";
  engine.SetOldValues(nullptr, &old);
  EXPECT_EQ(Render(L"$old()-"), L"before-");
}

// The generator is registered as "Digits" but called as "digits", so lookup ignores case. An
// unregistered name fails with 602 and a message naming it.
TEST_F(EngineFixture, NamedGeneratorsAreCalledByName) {
  NamedGen digits{L"Digits", L"N{=2}"};
  std::vector<NamedGen*> named{&digits};
  engine.SetNamedGenerators(&named);
  EXPECT_TRUE(Matches(Render(L"$call(digits)"), "[0-9]{2}"));
  EXPECT_EQ(RenderError(L"$call(letters)"), 602);
  EXPECT_EQ(engine.Error(), L"Call: named generator 'letters' not found.");
}

// Variable callback for the test: status 0 with a value for #city, 1 for #bad and 2 for any other
// name. VariablesSubstituteColumnsAndNames expects status 1 to give error 109 and status 2 to give
// 110.
DGValue Lookup(const std::wstring& name, int* status) {
  DGValue v;
  *status = 0;
  if (name == L"#city")
    v.value = L"Oslo";
  else if (name == L"#bad")
    *status = 1;
  else
    *status = 2;
  return v;
}

// A column is added as [P1] and given a value by rendering "N{=4}". Both @1 and @'P1' must then
// resolve to that value, with and without a lookup callback.
TEST_F(EngineFixture, VariablesSubstituteColumnsAndNames) {
  engine.AddColumnName(L"[P1]");
  const std::wstring first = Render(L"N{=4}", 0);
  // Without a callback variable names are dropped.
  EXPECT_EQ(Render(L"$vars(@1/@'P1'/#city/x)"), first + L"/" + first + L"//x");
  // Initialize installs Lookup as the callback while the column value rendered earlier still
  // resolves, as the next line's expectation shows.
  engine.Initialize(L"", kSeed, &Lookup);
  EXPECT_EQ(Render(L"$vars(#city-@1)"), L"Oslo-" + first);
  EXPECT_EQ(RenderError(L"$vars(#bad)"), 109);
  EXPECT_EQ(engine.Error(), L"Variable access: incorrect modifier for '#bad'.");
  EXPECT_EQ(RenderError(L"$vars(#nope)"), 110);
  // An unknown column name fails the value, as an unknown reference in an expression does.
  EXPECT_EQ(RenderError(L"x$vars(@'P9')y"), 705);
  EXPECT_EQ(engine.Error(), L"Specified column 'P9' not found or forward reference.");
  EXPECT_EQ(engine.ResolveVars(L"#city"), L"Oslo");
  // With the callback removed, ResolveVars returns the variable name unchanged.
  engine.Initialize(L"", kSeed, nullptr);
  EXPECT_EQ(engine.ResolveVars(L"#city"), L"#city");
}

// ---- Random functions ----

TEST_F(EngineFixture, RandomIntegersStayBelowTheMaximum) {
  // 1000 draws of "$rint(0,10)" must cover all ten values 0 to 9 and never 10. Equal bounds, or a
  // small maximum below the minimum as in "$rint(5,1)", always yield the minimum.
  std::set<std::wstring> seen = Distinct(L"$rint(0,10)", 1000);
  EXPECT_EQ(seen.size(), 10u);
  EXPECT_EQ(seen.count(L"10"), 0u);
  EXPECT_EQ(Distinct(L"$rint(5,5)", 20), (std::set<std::wstring>{L"5"}));
  EXPECT_EQ(Distinct(L"$rint(5,1)", 20), (std::set<std::wstring>{L"5"}));
  for (int i = 0; i < 300; ++i) {
    const long long v = platform::ToInt64(Render(L"$rint()"));
    ASSERT_TRUE(v >= 0 && v < 32000) << v;
    const long long nested = platform::ToInt64(Render(L"$rint(1,$rint(5,10))"));
    ASSERT_TRUE(nested >= 1 && nested < 9) << nested;
    const long long wide = platform::ToInt64(Render(L"$rint(-5000000000,5000000000)"));
    ASSERT_TRUE(wide >= -5000000000LL && wide < 5000000000LL) << wide;
    ASSERT_TRUE(Matches(Render(L"$rint(0,1000,%05d)"), "0[0-9]{4}"));
  }
}

// Each distribution asked for 3 decimals must stay within [0, 1] and print with six decimals over
// 300 draws. An explicit "%.2f" gives two.
TEST_F(EngineFixture, RandomNumbersKeepBoundsAndDecimals) {
  for (const wchar_t* pattern : {L"$rfloat(0,1,3)", L"$rfloat(0,1,3,,N)", L"$rfloat(0,1,3,,L)"}) {
    for (int i = 0; i < 300; ++i) {
      const std::wstring v = Render(pattern);
      const double d = platform::ToDouble(v);
      ASSERT_TRUE(d >= 0.0 && d <= 1.0) << platform::ToUtf8(v);
      ASSERT_TRUE(Matches(v, "[01]\\.[0-9]{6}")) << platform::ToUtf8(v);
    }
  }
  EXPECT_TRUE(Matches(Render(L"$rfloat(1,9,2,%.2f)"), "[1-9]\\.[0-9]{2}"));
}

// Random strings over 200 rounds: exact and ranged lengths in lowercase letters, and Greek-block
// characters checked against the code range this test expects.
TEST_F(EngineFixture, RandomStrings) {
  for (int i = 0; i < 200; ++i) {
    EXPECT_EQ(Render(L"$rstring(3,3)").size(), 3u);
    const std::wstring v = Render(L"$rstring(2,6,0,0)");
    ASSERT_TRUE(Matches(v, "[a-z]{2,6}")) << platform::ToUtf8(v);
    const std::wstring greek = Render(L"$rstring(4,4,0,0,0,Greek)");
    for (const wchar_t c : greek) ASSERT_TRUE(c >= 913 && c < 1011) << int(c);
  }
}

// A geography literal is a point, a two-pair linestring or a four-pair polygon, each coordinate
// having three decimals. Over 100 draws, "$geometry(2)" must produce each of the three MULTI kinds
// at least once.
TEST_F(EngineFixture, GuidsAndSpatialLiterals) {
  for (int i = 0; i < 100; ++i) {
    ASSERT_TRUE(Matches(Render(L"$guid()"),
                        "[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}"));
    ASSERT_TRUE(Matches(Render(L"$guid(true,true)"), "[0-9A-F]{32}"));
    const char* pair = "-?[0-9]+\\.[0-9]{3} -?[0-9]+\\.[0-9]{3}";
    const std::string geography = std::string("POINT\\(") + pair + "\\)|LINESTRING\\(" + pair +
                                  "," + pair + "\\)|POLYGON\\(\\((" + pair + ",){3}" + pair +
                                  "\\)\\)";
    ASSERT_TRUE(Matches(Render(L"$geography()"), geography.c_str()));
  }
  // Two GUIDs rendered one after the other must differ.
  EXPECT_NE(Render(L"$guid()"), Render(L"$guid()"));
  std::set<std::wstring> shapes;
  for (int i = 0; i < 100; ++i) {
    const std::wstring one = Render(L"$geometry(1)");
    const std::wstring two = Render(L"$geometry(2)");
    ASSERT_TRUE(
        Matches(one,
                "POINT\\([0-9]+ [0-9]+\\)|LINESTRING\\([0-9]+ [0-9]+, [0-9]+ [0-9]+\\)|"
                "POLYGON\\(\\([0-9]+ [0-9]+, [0-9]+ [0-9]+,[0-9]+ [0-9]+, [0-9]+ [0-9]+\\)\\)"))
        << platform::ToUtf8(one);
    if (Matches(two, "MULTIPOINT\\(\\([0-9]+ [0-9]+\\), \\([0-9]+ [0-9]+\\)\\)"))
      shapes.insert(L"p");
    if (Matches(two, "MULTILINESTRING\\(.*\\)")) shapes.insert(L"l");
    if (Matches(two, "MULTIPOLYGON\\(.*\\)")) shapes.insert(L"g");
  }
  EXPECT_EQ(shapes.size(), 3u);
}

// ---- The clock ----

std::tm LocalNow() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  // localtime_r writes the broken-down local time into the caller's struct and returns no shared
  // static buffer.
  localtime_r(&now, &local);
  return local;
}

// If the rendered date differs from the one computed before it, midnight passed in between and the
// test is skipped. MON gives an uppercase month abbreviation, mon a lowercase one, and YY is
// tm_year % 100, since tm_year counts from 1900.
TEST_F(EngineFixture, TodayWritesTheLocalDate) {
  const std::tm t = LocalNow();
  const std::wstring expected =
      platform::Format(L"%02d.%02d.%04d", t.tm_mday, t.tm_mon + 1, t.tm_year + 1900);
  const std::wstring today = Render(L"$today()");
  if (today != expected) GTEST_SKIP() << "the date changed during the test";
  static const wchar_t* const kMonths[] = {L"JAN", L"FEB", L"MAR", L"APR", L"MAY", L"JUN",
                                           L"JUL", L"AUG", L"SEP", L"OCT", L"NOV", L"DEC"};
  EXPECT_EQ(Render(L"$today(YYYY-MON)"),
            platform::Format(L"%04d-%ls", t.tm_year + 1900, kMonths[t.tm_mon]));
  EXPECT_EQ(Render(L"$today(mon/YY)"),
            platform::ToLower(kMonths[t.tm_mon]) + platform::Format(L"/%02d", t.tm_year % 100));
}

// "zz" writes the UTC offset from tm_gmtoff, measured in seconds east of UTC. For -16200, the sign
// is "-", 16200 / 3600 = 4 and 16200 % 3600 / 60 = 30, giving "-04:30".
TEST_F(EngineFixture, NowWritesTheLocalTime) {
  EXPECT_TRUE(Matches(Render(L"$now()"), "([01][0-9]|2[0-3]):[0-5][0-9]:[0-5][0-9]"));
  EXPECT_TRUE(
      Matches(Render(L"$now(HH:mm:SS.sss)"), "[0-2][0-9]:[0-5][0-9]:[0-5][0-9]\\.[0-9]{3}"));
  EXPECT_TRUE(Matches(Render(L"$now(HH AM)"), "(0[1-9]|1[0-2]) (AM|PM)"));
  EXPECT_TRUE(Matches(Render(L"$now(zz)"), "[+-][0-9]{2}:[0-9]{2}"));
  const std::tm t = LocalNow();
  const long offset = std::labs(t.tm_gmtoff);
  const std::wstring zone = (t.tm_gmtoff < 0 ? L"-" : L"+") +
                            platform::Format(L"%02ld:%02ld", offset / 3600, offset % 3600 / 60);
  EXPECT_EQ(Render(L"$now(zz)"), zone);
}


// What a pattern's generators read is told from its text, nested calls included, without a
// script being started or a file being opened; escaped calls and web sources read nothing here.
TEST(FilesRead, EveryGeneratorThatReadsAFileNamesIt) {
  // Expected reads: $lib reports the library path given to FilesRead, and $blob is flagged as a
  // folder. The $file nested inside $ifr comes after the top-level calls. The escaped \$file, the
  // https source and $inc add nothing.
  const std::wstring pattern =
      L"$file(/d/a.txt)$filegroup(1,1,/d/b.txt)$blob(/d/blobs)$xml(/d/c.xml,/a/b)"
      L"$json(/d/d.json,a)$msaccess(/d/e.mdb,t,c)$msexcel(/d/f.xlsx,s,c)"
      L"$msexcelgroup(1,/d/g.xlsx,s)$script(/bin/sh,/d/h.sh)$scriptgroup(1,1,/bin/sh,/d/i.sh)"
      L"$lib(FirstNames)$ifr(1,$file(/d/nested.txt),x)\\$file(/d/escaped.txt)"
      L"$xml(https://example.invalid/x.xml,/a)$inc(1)";
  std::vector<std::wstring> seen;
  // Each FileRead gives its function and path, and a folder gets a trailing slash so that it can
  // be told apart in the comparison.
  for (const DSynthor::FileRead& file : DSynthor::FilesRead(pattern, L"/lib/library.sqlite"))
    seen.push_back(file.function + L" " + file.path + (file.folder ? L"/" : L""));
  EXPECT_EQ((std::vector<std::wstring>{
                L"$file /d/a.txt", L"$filegroup /d/b.txt", L"$blob /d/blobs/", L"$xml /d/c.xml",
                L"$json /d/d.json", L"$msaccess /d/e.mdb", L"$msexcel /d/f.xlsx",
                L"$msexcelgroup /d/g.xlsx", L"$script /d/h.sh", L"$scriptgroup /d/i.sh",
                L"$lib /lib/library.sqlite", L"$file /d/nested.txt"}),
            seen);
}

// $text reads its source as a phrase file when one is there (path macros expanded), else the
// library's phrases: a missing file, a language and no source at all read the library.
TEST(FilesRead, TextNamesItsPhraseFileOrTheLibrary) {
  const std::wstring path = testsupport::NewScratchPath(L"phrases.txt");
  ASSERT_TRUE(platform::WriteTextFileUtf8(path, L"one\n"));
  // The process id in the name keeps concurrent runs from sharing one file in the common temp
  // folder.
  const std::wstring name = L"brunox-read-phrases-" + platform::FromInt(::getpid()) + L".txt";
  // PathMacros expands $TEMP$ in the same way $text must, so the expected path is the expanded
  // one.
  const std::wstring inTemp = platform::JoinPath(PathMacros(L"$TEMP$"), name);
  ASSERT_TRUE(platform::WriteTextFileUtf8(inTemp, L"two\n"));
  const std::wstring pattern = L"$text(20," + path + L")$text(9,$TEMP$/" + name +
                               L")$text(20," + path + L".gone)$text(20,DE)$text()";
  std::vector<std::wstring> seen;
  for (const DSynthor::FileRead& file : DSynthor::FilesRead(pattern, L"/lib/library.sqlite"))
    seen.push_back(file.function + L" " + file.path + (file.folder ? L"/" : L""));
  // The temp file is deleted before the comparison, so it is removed whether or not the
  // expectation holds.
  platform::RemoveFile(inTemp);
  // In order, the five $text calls report the existing file, the expanded temp file, and the
  // library for the missing ".gone" file, the language DE and the call with no source.
  EXPECT_EQ((std::vector<std::wstring>{L"$text " + path, L"$text " + inTemp,
                                       L"$text /lib/library.sqlite", L"$text /lib/library.sqlite",
                                       L"$text /lib/library.sqlite"}),
            seen);
}

}  // namespace
}  // namespace engine_test
