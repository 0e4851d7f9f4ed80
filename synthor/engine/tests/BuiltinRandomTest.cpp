// Random numbers, texts, GUIDs and spatial literals: bounds (also beyond 32 bits), defaults,
// formats and shapes over many draws.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <set>

#include "synthor/engine/tests/EngineFixture.h"
#include "testsupport/CaseNames.h"

namespace engine_test {
namespace {

// One integer case: a pattern, the half-open range [low, high) that every draw must fall in, and a
// reach that at least one of 2000 draws must meet. A generator that stays in bounds but never
// climbs near its maximum therefore still fails.
struct IntRange {
  const wchar_t* pattern;
  long long low;    // inclusive
  long long high;   // exclusive, as the maximum itself is never drawn
  long long reach;  // some draw must be at least this far up
};

// For "$rint(1,$rint(5,10))" the inner call yields 5 to 9, which serves as an exclusive maximum,
// so the outer draw lies in 1 to 8 and the case is {1, 9, 8}. The 5000000000 and
// ±9000000000000000000 rows need bounds and results carried at 64 bits. The "$rint(5,-123456789)"
// row differs from "$rint(5,1)" in FunctionTest, which yields only the minimum.
const IntRange kIntRanges[] = {
    {L"$rint()", 0, 32000, 30000},
    {L"$rint(,10)", 0, 10, 9},
    {L"$rint(-5,5)", -5, 5, 4},
    {L"$rint(0,5000000000)", 0, 5000000000LL, 4000000000LL},
    {L"$rint(-9000000000000000000,9000000000000000000)", -9000000000000000000LL,
     9000000000000000000LL, 8000000000000000000LL},
    // A bound made for each value is read at full width as well.
    {L"$rint($pattern(4000000000),$pattern(4000000010))", 4000000000LL, 4000000010LL, 4000000009LL},
    {L"$rint(1,$rint(5,10))", 1, 9, 8},
    // A long maximum below the minimum stands for the largest 32-bit number.
    {L"$rint(5,-123456789)", 5, INT_MAX, 1000000000},
};

// Each kIntRanges row becomes its own instance of the test below.
class DrawnIntegers : public EngineFixture, public ::testing::WithParamInterface<IntRange> {};

// Renders the pattern 2000 times and parses each result as a 64-bit integer. ASSERT stops at the
// first draw that fails to parse or leaves the range, and the closing EXPECT checks how far up the
// draws spread.
TEST_P(DrawnIntegers, StayBelowTheMaximum) {
  const IntRange& r = GetParam();
  // Starting at LLONG_MIN lets any parsed value replace it, including the near-minimum draws of
  // the ±9e18 row.
  long long highest = LLONG_MIN;
  for (int i = 0; i < 2000; ++i) {
    const std::wstring v = Render(r.pattern);
    long long n = 0;
    ASSERT_TRUE(platform::ParseInt64(v, n)) << platform::ToUtf8(v);
    ASSERT_TRUE(n >= r.low && n < r.high) << n;
    highest = std::max(highest, n);
  }
  // For "$rint(-5,5)" the reach of 4 requires the top value to turn up at least once among 2000
  // draws of ten equally possible values.
  EXPECT_GE(highest, r.reach);
}

// The instances are named through testsupport::NameBy, keyed on the pattern member.
INSTANTIATE_TEST_SUITE_P(Integers, DrawnIntegers, ::testing::ValuesIn(kIntRanges),
                         testsupport::NameBy<&IntRange::pattern>());

// One format case: a pattern and a regular expression that Matches must accept for each of 500
// renders.
struct Shape {
  const wchar_t* pattern;
  const char* shape;
};

// In "$rfloat(-5500,-1200,-3,%.0f)" the multiples of 1000 within the bounds are -5000, -4000,
// -3000 and -2000, hence "-[2-5]000". In "$rfloat(0,5,-3,%.2f)" only 0 qualifies, so every draw
// prints "0.00". The default float format shows six decimals even when 3 are asked for.
const Shape kShapes[] = {
    {L"$rint(1,10,%05d)", "0000[1-9]"},
    {L"$rint(1,10,%d)", "[1-9]"},
    {L"$rint(10,16,%x)", "[a-f]"},
    {L"$rint(10,16,%#X)", "0X[A-F]"},
    {L"$rint(1,10,[%lld%%])", "\\[[1-9]%\\]"},
    {L"$rint(5000000000,5000000001,%I64d)", "5000000000"},
    {L"$rfloat(0,1,3,,N)", "[01]\\.[0-9]{6}"},
    {L"$rfloat(0,1,3,,Normal,0.1)", "[01]\\.[0-9]{6}"},
    {L"$rfloat(0,1,3,,L)", "[01]\\.[0-9]{6}"},
    {L"$rfloat(0,10,2,%.4f)", "([0-9]|10)\\.[0-9]{2}00"},
    {L"$rfloat(1,2,2,%e)", "[12]\\.[0-9]{6}e\\+00"},
    {L"$rfloat(1,2,1,%g)", "[12](\\.[0-9])?"},
    // Decimals are clamped to 10; -k decimals give multiples of 10 to the power k.
    {L"$rfloat(0,1,50,%.12f)", "[01]\\.[0-9]{10}00"},
    {L"$rfloat(0,5,-3,%.2f)", "0\\.00"},
    {L"$rfloat(0,100000,-3,%.0f)", "0|[1-9][0-9]?000|100000"},
    {L"$rfloat(-5500,-1200,-3,%.0f)", "-[2-5]000"},
    {L"$rfloat(123,987654321,-8,%.0f)", "[1-9]00000000"},
    {L"$rstring(3,3)", ".{3}"},
    {L"$rstring(2,6,0,0)", "[a-z]{2,6}"},
    {L"$rstring(4,4,100,0)", "[A-Z]{4}"},
    {L"$rstring(5,2,0,0)", "[a-z]{5}"},     // a maximum below the minimum is the minimum
    {L"$rstring(-3,2,0,0)", "[a-z]{0,2}"},  // a negative minimum is 0
    {L"$rstring(20,20,0,0,100)", "[.,?!]{20}"},
    // Huge percentages saturate and add up without overflowing (found by fuzzing).
    {L"$rstring(3,3,0,144444444444444444,144444444444444444)", "[.,?!]{3}"},
    {L"$guid()", "[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}"},
    {L"$guid(true)", "[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}"},
    {L"$guid(false,true)", "[0-9a-f]{12}4[0-9a-f]{3}[89ab][0-9a-f]{15}"},
    {L"$guid(true,true)", "[0-9A-F]{32}"},
    {L"$guid(TRUE,True)", "[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}"},
    {L"$geometry()",
     "POINT\\([0-9]+ [0-9]+\\)|LINESTRING\\([0-9]+ [0-9]+, [0-9]+ [0-9]+\\)|"
     "POLYGON\\(\\(([0-9]+ [0-9]+, ){1}[0-9]+ [0-9]+,[0-9]+ [0-9]+, [0-9]+ [0-9]+\\)\\)"},
    {L"$geometry(3)",
     "MULTI(POINT\\((\\([0-9]+ [0-9]+\\)(, )?){3}\\)|"
     "LINESTRING\\((\\([0-9]+ [0-9]+, [0-9]+ [0-9]+\\)(, )?){3}\\)|"
     "POLYGON\\((\\(\\([0-9]+ [0-9]+, [0-9]+ [0-9]+,[0-9]+ [0-9]+, [0-9]+ [0-9]+\\)\\)(, "
     ")?){3}\\))"},
    {L"$geography()",
     "POINT\\(-?[0-9]+\\.[0-9]{3} -?[0-9]+\\.[0-9]{3}\\)|"
     "LINESTRING\\((-?[0-9]+\\.[0-9]{3} -?[0-9]+\\.[0-9]{3},?){2}\\)|"
     "POLYGON\\(\\((-?[0-9]+\\.[0-9]{3} -?[0-9]+\\.[0-9]{3},?){4}\\)\\)"},
};

// Each kShapes row becomes its own instance.
class DrawnShapes : public EngineFixture, public ::testing::WithParamInterface<Shape> {};

// A single mismatch among 500 renders stops the case, and the message shows both the pattern and
// what it produced.
TEST_P(DrawnShapes, HoldOverManyDraws) {
  for (int i = 0; i < 500; ++i) {
    const std::wstring v = Render(GetParam().pattern);
    ASSERT_TRUE(Matches(v, GetParam().shape))
        << platform::ToUtf8(GetParam().pattern) << " gave " << platform::ToUtf8(v);
  }
}

// The instances are named through NameBy, keyed on the pattern member.
INSTANTIATE_TEST_SUITE_P(Random, DrawnShapes, ::testing::ValuesIn(kShapes),
                         testsupport::NameBy<&Shape::pattern>());

// One floating-point case: unlike IntRange, both bounds are inclusive, as the check in
// StayWithinTheirBounds shows.
struct NumberRange {
  const wchar_t* pattern;
  double low, high;
  double reach;  // some draw must be at least this far up
};

// The ±1e300 row needs some draw of at least 1e299, so a generator that collapses toward zero on
// such a wide span fails. The $pattern row feeds bounds beyond 32 bits through nested patterns.
const NumberRange kNumberRanges[] = {
    {L"$rfloat()", 0, 1000000, 900000},
    {L"$rfloat(0,1,3,,N)", 0, 1, 0.9},
    {L"$rfloat(0,10000000000,0,%.0f)", 0, 1e10, 5e9},
    {L"$rfloat(-1e300,1e300,0,%e)", -1e300, 1e300, 1e299},
    {L"$rfloat(0,1,10,%.10f)", 0, 1, 0.9},
    {L"$rfloat($pattern(0),$pattern(3000000000))", 0, 3e9, 2.5e9},
};

class DrawnNumbers : public EngineFixture, public ::testing::WithParamInterface<NumberRange> {};

TEST_P(DrawnNumbers, StayWithinTheirBounds) {
  const NumberRange& r = GetParam();
  // -INFINITY is below any parsed draw, so the first draw always becomes the highest.
  double highest = -INFINITY;
  for (int i = 0; i < 2000; ++i) {
    const std::wstring v = Render(r.pattern);
    double d = 0;
    ASSERT_TRUE(platform::ParseDouble(v, d)) << platform::ToUtf8(v);
    // The high bound is allowed here, whereas integer maxima are never drawn.
    ASSERT_TRUE(d >= r.low && d <= r.high) << platform::ToUtf8(v);
    highest = std::max(highest, d);
  }
  EXPECT_GE(highest, r.reach);
}

INSTANTIATE_TEST_SUITE_P(Numbers, DrawnNumbers, ::testing::ValuesIn(kNumberRanges),
                         testsupport::NameBy<&NumberRange::pattern>());

// No multiple of 1000 lies between 150 and 900, so compiling fails with code 118 and the message
// names both bounds. The normal distribution with explicit format and spread fails the same way.
TEST_F(EngineFixture, RFloatWithNoMultipleBetweenItsBoundsFails) {
  EXPECT_EQ(RenderError(L"$rfloat(150,900,-3)"), 118);
  EXPECT_EQ(engine.Error(), L"$RFloat: no multiple of 1000 lies between 150 and 900.");
  EXPECT_EQ(RenderError(L"$rfloat(150,900,-3,%.0f,N,100)"), 118);
}

// Negative decimals cut every distribution's draw, not only the even one's.
TEST_F(EngineFixture, RFloatCutsNormalAndLinearDrawsToTheirMultiples) {
  // Each distribution is rendered 500 times, and each draw must be an exact multiple of 1000
  // within 0 to 100000.
  for (const wchar_t* pattern :
       {L"$rfloat(0,100000,-3,%.0f,N,20000)", L"$rfloat(0,100000,-3,%.0f,L,1)"}) {
    for (int i = 0; i < 500; ++i) {
      const std::wstring v = Render(pattern);
      double d = 0;
      ASSERT_TRUE(platform::ParseDouble(v, d)) << platform::ToUtf8(v);
      // fmod returning exactly 0.0 on the parsed value checks that the draw itself was cut to the
      // multiple and not merely printed without decimals.
      ASSERT_EQ(0.0, std::fmod(d, 1000.0)) << platform::ToUtf8(pattern) << " " << platform::ToUtf8(v);
      ASSERT_TRUE(d >= 0 && d <= 100000) << platform::ToUtf8(v);
    }
  }
}

// engine.Value returns 1 and fills QuoteOptions. The test expects comma 0 for plain letters and 1
// once the fifth argument lets punctuation, which the kShapes rows show includes commas, be drawn.
TEST_F(EngineFixture, RandomStringsTellAboutTheirCommas) {
  QuoteOptions quotes;
  DGValue v;
  ASSERT_EQ(engine.Value(-1, L"$rstring(5,5)", &v, &quotes), 1);
  EXPECT_EQ(quotes.comma, 0);
  ASSERT_EQ(engine.Value(-1, L"$rstring(5,5,0,0,10)", &v, &quotes), 1);
  EXPECT_EQ(quotes.comma, 1);
}

// Each of 200 rounds checks every character of two eight-character draws against the code ranges
// this test expects for the named blocks.
TEST_F(EngineFixture, RandomStringsDrawFromNamedBlocks) {
  for (int i = 0; i < 200; ++i) {
    // Unknown block names are ignored.
    for (const wchar_t c : Render(L"$rstring(8,8,0,0,0,Cyrillic,Klingon)"))
      ASSERT_TRUE(c >= 1025 && c < 1103) << int(c);
    for (const wchar_t c : Render(L"$rstring(8,8,0,0,0,Thai,Hangul)"))
      ASSERT_TRUE((c >= 3584 && c < 3711) || (c >= 44032 && c < 55215)) << int(c);
  }
}

// 2000 uppercase, hyphen-free GUIDs must yield 2000 set entries, so no two renders may repeat.
TEST_F(EngineFixture, GuidsAreUnique) {
  std::set<std::wstring> seen;
  for (int i = 0; i < 2000; ++i) seen.insert(Render(L"$guid(true,true)"));
  EXPECT_EQ(seen.size(), 2000u);
}

}  // namespace
}  // namespace engine_test
