// The counter and sequence generators through the engine: the sequences they give, their
// borders and reuse counts, the calendar and clock carries, the table form on a real SQLite file,
// and every construction error.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "kavra/CDB.h"
#include "synthor/generators/counters/CounterSupport.h"
#include "testsupport/TestEnv.h"
#include "synthor/engine/tests/EngineFixture.h"

namespace engine_test {
namespace {

// Run asks the engine for the same pattern n times. The expected sequences show that the engine
// keeps the generator between calls, so each call gives the next value.
class Counters : public EngineFixture {
 protected:
  // The first `n` values of one pattern, rendered in a row.
  std::vector<std::wstring> Run(const std::wstring& pattern, std::size_t n) {
    std::vector<std::wstring> out;
    for (std::size_t i = 0; i < n; ++i) out.push_back(Render(pattern));
    return out;
  }
};

using Values = std::vector<std::wstring>;

TEST_F(Counters, GiveTheirSequences) {
  // Border values are given before the restart: 10, 15, 20, 10. A reuse count of 3 gives each
  // value three times. For $incchar, a step of 0 becomes 1, and a last below the first leaves only
  // the first. At 9223372036854775807 the next add overflows and the start comes again.
  const struct {
    const wchar_t* pattern;
    Values expected;
  } cases[] = {
      {L"$inc()", {L"1", L"2", L"3"}},
      {L"$inc(10,5,,20)", {L"10", L"15", L"20", L"10", L"15"}},
      {L"$inc(1,1,,,3)", {L"1", L"1", L"1", L"2", L"2", L"2", L"3"}},
      {L"$inc(5,1,x)", {L"5", L"6"}},
      {L"$inc(7,-3,%05I64d)", {L"00007", L"00004", L"00001", L"-0002"}},
      // Counting down stops at the border from above.
      {L"$inc(10,-1,,5)", {L"10", L"9", L"8", L"7", L"6", L"5", L"10", L"9"}},
      {L"$inc(10,-2,,5)", {L"10", L"8", L"6", L"10"}},
      {L"$inc(0,-1,,-2,2)", {L"0", L"0", L"-1", L"-1", L"-2", L"-2", L"0"}},
      {L"$incfloat(1,-0.25,%.2f,0.5)", {L"1.00", L"0.75", L"0.50", L"1.00"}},
      {L"$inc(9223372036854775806,1)",
       {L"9223372036854775806", L"9223372036854775807", L"9223372036854775806"}},
      {L"$inc($inc(40),2)", {L"40", L"42"}},
      {L"$incfloat()", {L"1.000000", L"2.000000"}},
      {L"$incfloat(0.5,0.25,%.2f,1)", {L"0.50", L"0.75", L"1.00", L"0.50"}},
      {L"$incchar(z,a,-1)", {L"z", L"y", L"x"}},
      {L"$incchar(a,c,1,2)", {L"a", L"a", L"b", L"b", L"c", L"c", L"a"}},
      {L"$incchar(x,b,0)", {L"x", L"x"}},  // last below first: only the first
      {L"$seq($inc(),2)", {L"1", L"1", L"2", L"2", L"3", L"3"}},
      {L"$sequence($incchar(a,b),0)", {L"a", L"b", L"a"}},
  };
  // Each case runs for exactly as many values as it expects, and a failure prints its pattern.
  for (const auto& c : cases) EXPECT_EQ(Run(c.pattern, c.expected.size()), c.expected)
      << platform::ToUtf8(c.pattern);
}

TEST_F(Counters, CharactersCountDownToTheLastThenWrap) {
  // From z down to a is 26 values, v[0] to v[25]; the 27th wraps back to z.
  const Values v = Run(L"$incchar(z,a,-1)", 27);
  EXPECT_EQ(v[25], L"a");
  EXPECT_EQ(v[26], L"z");
}

TEST_F(Counters, DatesFollowTheCalendar) {
  // 11/2024 plus 13 months is month 24, carried to 12/2025. 01.01.9999 plus a year would be year
  // 10000, outside 1 to 9999, so the start comes again. With reuse 2 as the sixth parameter, each
  // date is given twice.
  const struct {
    const wchar_t* pattern;
    Values expected;
  } cases[] = {
      {L"$incdate()", {L"01.01.1970", L"02.01.1970"}},
      // 2024 is a leap year: 30 February carries one day into March.
      {L"$incdate(DD.MM.YYYY,30.01.2024,1,M)", {L"30.01.2024", L"01.03.2024", L"30.03.2024"}},
      {L"$incdate(DD.MM.YYYY,30.01.2023,1,M)", {L"30.01.2023", L"02.03.2023"}},
      {L"$incdate(MM/YYYY,11/2024,13,M)", {L"11/2024", L"12/2025"}},
      {L"$incdate(DD.MM.YYYY,01.01.2024,-1,D)", {L"01.01.2024", L"31.12.2023"}},
      {L"$incdate(DD.MM.YYYY,28.02.2024,1,D,29.02.2024)",
       {L"28.02.2024", L"29.02.2024", L"28.02.2024"}},
      {L"$incdate(YYYY-MM-DD HH:mm,2024-12-31 23:30,45,m)",
       {L"2024-12-31 23:30", L"2025-01-01 00:15"}},
      {L"$incdate(DD-MON-YY,31-DEC-99,1,D)", {L"31-DEC-99", L"01-JAN-00"}},
      {L"$incdate(DD mon YYYY,15 mar 2024,1,Y)", {L"15 mar 2024", L"15 mar 2025"}},
      {L"$incdate(DD.MM.YYYY,01.01.9999,1,Y)", {L"01.01.9999", L"01.01.9999"}},
      {L"$incdate(DD.MM.YYYY,01.01.2024,1,D,,2)",
       {L"01.01.2024", L"01.01.2024", L"02.01.2024"}},
  };
  for (const auto& c : cases) EXPECT_EQ(Run(c.pattern, c.expected.size()), c.expected)
      << platform::ToUtf8(c.pattern);
}

TEST_F(Counters, MonthStepsKeepTheStartsDayInTheMonthsThatHaveIt) {
  // Each value is the start plus k months. So 31.01.2023 plus one month is 31 February, 3 days
  // past 28 February, giving 03.03.2023. 29.02.2024 by years shows 01.03 until the leap year 2028.
  // 31.03.2024 minus one month is 31 February 2024, which is 02.03.2024.
  const struct {
    const wchar_t* pattern;
    Values expected;
  } cases[] = {
      {L"$incdate(DD.MM.YYYY,31.01.2023,1,M)",
       {L"31.01.2023", L"03.03.2023", L"31.03.2023", L"01.05.2023", L"31.05.2023"}},
      {L"$incdate(DD.MM.YYYY,29.02.2024,1,Y)",
       {L"29.02.2024", L"01.03.2025", L"01.03.2026", L"01.03.2027", L"29.02.2028"}},
      {L"$incdate(DD.MM.YYYY,31.10.2024,1,M,31.12.2024)",
       {L"31.10.2024", L"01.12.2024", L"31.12.2024", L"31.10.2024", L"01.12.2024"}},
      {L"$incdate(DD.MM.YYYY,31.03.2024,-1,M)", {L"31.03.2024", L"02.03.2024", L"31.01.2024"}},
  };
  for (const auto& c : cases) {
    const std::size_t n = c.expected.size();
    EXPECT_EQ(Run(c.pattern, n), c.expected) << platform::ToUtf8(c.pattern);
  }
}

TEST_F(Counters, StartsAndBordersAreReadByTheMaskOrRefused) {
  // One-digit fields are accepted and padded on output, and a border is reached before the start
  // comes back.
  const struct {
    const wchar_t* pattern;
    Values expected;
  } read[] = {
      {L"$inctime(HH:MM:SS,9:5:0)", {L"09:05:00", L"09:05:01"}},
      {L"$inctime(HH:MM,9:30,15,M,9:45)", {L"09:30", L"09:45", L"09:30"}},
      {L"$incdate(DD.MM.YYYY,1.2.2024)", {L"01.02.2024", L"02.02.2024"}},
      {L"$incdate(DD.MM.YYYY,30.1.2024,1,D,31.1.2024)", {L"30.01.2024", L"31.01.2024", L"30.01.2024"}},
      {L"$incdate(YYYY-MM-DD HH:mm,2024-3-1 7:05,1,H)", {L"2024-03-01 07:05", L"2024-03-01 08:05"}},
  };
  for (const auto& c : read) EXPECT_EQ(Run(c.pattern, c.expected.size()), c.expected)
      << platform::ToUtf8(c.pattern);

  const struct {
    const wchar_t* pattern;
    int code;
    const wchar_t* error;
  } refused[] = {
      {L"$inctime(HH:MM:SS,9:5)", 3201,
       L"IncTime: the start '9:5' does not follow the mask 'HH:MM:SS'."},
      {L"$inctime(HH:MM:SS,25:00:00)", 3201,
       L"IncTime: the start '25:00:00' does not follow the mask 'HH:MM:SS'."},
      {L"$inctime(HH:MM:SS,1x:00:00)", 3201,
       L"IncTime: the start '1x:00:00' does not follow the mask 'HH:MM:SS'."},
      {L"$inctime(HH:MM:SS,$rint(7,7))", 3201,
       L"IncTime: the start '7' does not follow the mask 'HH:MM:SS'."},
      {L"$inctime(HH:MM:SS,10:00:00,1,S,1O:30:00)", 3204,
       L"IncTime: the border '1O:30:00' does not follow the mask 'HH:MM:SS'."},
      {L"$incdate(DD.MM.YYYY,31.02.2024)", 3102,
       L"IncDate: the start '31.02.2024' does not follow the mask 'DD.MM.YYYY'."},
      {L"$incdate(DD.MM.YYYY,15.13.2024)", 3102,
       L"IncDate: the start '15.13.2024' does not follow the mask 'DD.MM.YYYY'."},
      {L"$incdate(DD.MM.YYYY,2024-03-15)", 3102,
       L"IncDate: the start '2024-03-15' does not follow the mask 'DD.MM.YYYY'."},
      {L"$incdate(DD mon YYYY,15.03.2024,1,Y)", 3102,
       L"IncDate: the start '15.03.2024' does not follow the mask 'DD mon YYYY'."},
      {L"$incdate(DD.MM.YYYY,01.01.2024,1,D,32.01.2024)", 3104,
       L"IncDate: the border '32.01.2024' does not follow the mask 'DD.MM.YYYY'."},
  };
  for (const auto& c : refused) {
    EXPECT_EQ(RenderError(c.pattern), c.code) << platform::ToUtf8(c.pattern);
    // engine.Error() holds the message of the last failed render.
    EXPECT_EQ(engine.Error(), c.error);
  }
}

TEST_F(Counters, StepThatIsNoNumberIsRefusedNamingIt) {
  // The step message quotes the parameter as written, $const(x) included. The start and border
  // messages in the next test quote the value the parameter gave.
  const struct {
    const wchar_t* pattern;
    int code;
    const wchar_t* error;
  } cases[] = {
      {L"$inc(1,x)", 3150, L"Inc: the step 'x' is not a whole number."},
      {L"$inc(1,2x)", 3150, L"Inc: the step '2x' is not a whole number."},
      {L"$inc(1,1.5)", 3150, L"Inc: the step '1.5' is not a whole number."},
      {L"$inc(1,$const(x))", 3150, L"Inc: the step '$const(x)' is not a whole number."},
      {L"$incfloat(1,x)", 3250, L"IncFloat: the step 'x' is not a number."},
      {L"$incdate(DD.MM.YYYY,01.01.2024,x)", 3101, L"IncDate: the step 'x' is not a whole number."},
      {L"$inctime(HH:MM:SS,00:00:00,x)", 3202, L"IncTime: the step 'x' is not a whole number."},
      {L"$incchar(a,z,x)", 3160, L"IncChar: the step 'x' is not a whole number."},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(RenderError(c.pattern), c.code) << platform::ToUtf8(c.pattern);
    EXPECT_EQ(engine.Error(), c.error);
  }
  // A fractional step for $incfloat, and a step with a leading blank for $inc, are both accepted.
  EXPECT_EQ(Run(L"$incfloat(1,0.5,%.1f)", 2), (Values{L"1.0", L"1.5"}));
  EXPECT_EQ(Run(L"$inc(1, -2)", 2), (Values{L"1", L"-1"}));
}

// A start or border that is no number is no 0 or first digits in silence either.
TEST_F(Counters, NumberStartsAndBordersThatAreNoNumberAreRefusedNamingThem) {
  // Text after leading digits fails the whole parameter: 12abc is refused, not read as 12.
  const struct {
    const wchar_t* pattern;
    int code;
    const wchar_t* error;
  } cases[] = {
      {L"$inc(12abc,1)", 3151, L"Inc: the start '12abc' is not a whole number."},
      {L"$inc($const(ten),1)", 3151, L"Inc: the start 'ten' is not a whole number."},
      {L"$inc(1,1,%d,abc)", 3153, L"Inc: the border 'abc' is not a whole number."},
      {L"$inc(1,1,%d,$const(9x))", 3153, L"Inc: the border '9x' is not a whole number."},
      {L"$incfloat(1.5x,1)", 3254, L"IncFloat: the start '1.5x' is not a number."},
      {L"$incfloat(1,1,%.1f,top)", 3251, L"IncFloat: the border 'top' is not a number."},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(RenderError(c.pattern), c.code) << platform::ToUtf8(c.pattern);
    EXPECT_EQ(engine.Error(), c.error);
  }
  // A start produced by another generator is accepted when it is a number.
  EXPECT_EQ(Run(L"$inc($const(5),1,%d,6)", 3), (Values{L"5", L"6", L"5"}));
  EXPECT_EQ(Run(L"$incfloat(-1.5,1,%.1f)", 2), (Values{L"-1.5", L"-0.5"}));
}

TEST_F(Counters, TimesWrapAtMidnightAndShowTwelveHours) {
  // 23:59:30 plus 45 seconds is 86415, which wraps to 15, shown as 00:00:15. 00:30 AM plus 13
  // hours gives 13:30, shown as 01:30 PM; the next step gives 26:30, which wraps to 02:30 AM.
  const struct {
    const wchar_t* pattern;
    Values expected;
  } cases[] = {
      {L"$inctime()", {L"00:00:00", L"00:00:01"}},
      {L"$inctime(HH:MM:SS,23:59:30,45)", {L"23:59:30", L"00:00:15"}},
      {L"$inctime(HH:MM:SS,00:00:10,-20)", {L"00:00:10", L"23:59:50"}},
      {L"$inctime(HH:mm AM,00:30 AM,13,H)", {L"12:30 AM", L"01:30 PM", L"02:30 AM"}},
      {L"$inctime(HH:MM,10:00,30,M,11:00)", {L"10:00", L"10:30", L"11:00", L"10:00"}},
  };
  for (const auto& c : cases) EXPECT_EQ(Run(c.pattern, c.expected.size()), c.expected)
      << platform::ToUtf8(c.pattern);
}

TEST_F(Counters, DateAndTimeValuesCarryTheirMask) {
  DGValue v;
  // engine.Value fills a DGValue whose format is the mask the generator handed out.
  ASSERT_EQ(engine.Value(L"$incdate(YYYY/MM/DD)", &v), 1);
  EXPECT_EQ(v.format, L"YYYY/MM/DD");
  ASSERT_EQ(engine.Value(L"$inctime(HH.mm)", &v), 1);
  EXPECT_EQ(v.format, L"HH.mm");
}

TEST_F(Counters, ReportEveryConstructionError) {
  const struct {
    const wchar_t* pattern;
    int code;
  } cases[] = {
      {L"$inc(1,$nosuch())", 3150},       {L"$inc($nosuch())", 3151},
      {L"$inc(orders,id)", 3152},         {L"$inc(1,1,,$nosuch())", 3153},
      {L"$inc(1,1,,,$nosuch())", 3154},   {L"$inc(1,1,%d%d)", 116},
      {L"$incfloat(1,$nosuch())", 3250},  {L"$incfloat(1,1,,$nosuch())", 3251},
      {L"$incfloat(1,1,,,$nosuch())", 3252}, {L"$incfloat(orders,id)", 3253},
      {L"$incfloat($nosuch())", 3254},    {L"$incfloat(1,1,%f%s)", 116},
      {L"$incdate(DD.MM.YYYY,01.01.2024,1,X)", 3100},
      {L"$incdate(DD.MM.YYYY,01.01.2024,$nosuch())", 3101},
      {L"$incdate(DD.MM.YYYY,$nosuch())", 3102}, {L"$incdate(DD.MM.YYYY,orders,day)", 3103},
      {L"$inctime(HH:MM:SS,00:00:00,1,D)", 3200}, {L"$inctime(HH:MM:SS,$nosuch())", 3201},
      {L"$inctime(HH:MM:SS,00:00:00,$nosuch())", 3202},
      {L"$inctime(HH:MM:SS,orders,at)", 3203},
      {L"$seq($inc())", 2300},            {L"$seq($inc(),$nosuch())", 2301},
  };
  for (const auto& c : cases) EXPECT_EQ(RenderError(c.pattern), c.code)
      << platform::ToUtf8(c.pattern) << ": " << platform::ToUtf8(engine.Error());
  EXPECT_EQ(RenderError(L"$inc(1,$nosuch())"), 3150);
  // rfind from position 0 matches only at the start, so this checks just the beginning of the
  // message.
  EXPECT_EQ(engine.Error().rfind(L"Inc: incorrect call '$nosuch()' for Step (", 0), 0u);
  EXPECT_EQ(RenderError(L"$incdate(DD.MM.YYYY,01.01.2024,1,X)"), 3100);
  EXPECT_EQ(engine.Error(), L"IncDate: wrong step size: 'D','M','Y','H','m' or 'S' expected");
}

// The table forms continue after the largest value stored in a real SQLite table.
TEST_F(Counters, TableFormsContinueAfterTheLargestStoredValue) {
  // The rows hold 41 and 7, and each form starts one step past the larger value. For example, 41
  // plus 10 gives 051 in %03d, and 2.5 plus 0.5 gives 3.000000.
  std::unique_ptr<CDB> db(CDB::newDB(0));
  ASSERT_TRUE(db);
  CONN_INFO info;
  info.Kind = CONN_STRING;
  info.ConnString = testsupport::SqliteConnString(testsupport::NewScratchPath(L"counters.db"));
  ASSERT_EQ(db->OpenConnection(&info), 0) << platform::ToUtf8(db->ErrorText);
  ASSERT_EQ(db->Execute(L"create table orders (id integer, price real, day text, at text)"), 0);
  ASSERT_EQ(db->Execute(L"insert into orders values (41, 2.5, '2024-02-28', '23:59:50'),"
                        L" (7, 1.0, '2023-01-01', '08:00:00')"),
            0);
  engine.SetConnection(db.get());
  const struct {
    const wchar_t* pattern;
    Values expected;
  } cases[] = {
      {L"$inc(orders,id)", {L"42", L"43"}},
      {L"$inc(orders,id,10,%03d)", {L"051", L"061"}},
      {L"$incfloat(orders,price,0.5)", {L"3.000000", L"3.500000"}},
      {L"$incdate(YYYY-MM-DD,orders,day)", {L"2024-02-29", L"2024-03-01"}},
      {L"$inctime(HH:MM:SS,orders,at,20)", {L"00:00:10", L"00:00:30"}},
  };
  for (const auto& c : cases) EXPECT_EQ(Run(c.pattern, c.expected.size()), c.expected)
      << platform::ToUtf8(c.pattern);
  // A table that does not exist gives the last-value error 3152.
  EXPECT_EQ(RenderError(L"$inc(nosuch,id)"), 3152);
  // A format where the table form reads its step counts by nothing: refused.
  EXPECT_EQ(RenderError(L"$inc(orders,id,%05d)"), 3150);
  EXPECT_EQ(engine.Error(), L"Inc: the step '%05d' is not a whole number.");
  // A stored value that does not follow the mask is no start.
  EXPECT_EQ(RenderError(L"$incdate(DD.MM.YYYY,orders,day)"), 3103);
  // The stored text is reported inside the last-value message, together with the mask it did not
  // follow.
  EXPECT_EQ(engine.Error(), L"IncDate: could not calculate last value [the value '2024-02-28' "
                            L"does not follow the mask 'DD.MM.YYYY']");
  // Terminate runs while db is still alive, since the engine was handed its connection.
  engine.Terminate();
}

// Table and column names reach the statement quoted the way the connection quotes identifiers, so
// that a name holding the quote character stays one name.
TEST_F(Counters, TableNamesAreQuotedWithTheConnectionsOwnQuotes) {
  std::unique_ptr<CDB> db(CDB::newDB(0));
  ASSERT_TRUE(db);
  CONN_INFO info;
  info.Kind = CONN_STRING;
  info.ConnString = testsupport::SqliteConnString(testsupport::NewScratchPath(L"quotes.db"));
  ASSERT_EQ(db->OpenConnection(&info), 0) << platform::ToUtf8(db->ErrorText);
  EXPECT_EQ(db->QuoteOpen, L'"');  // what the SQLite driver reports
  EXPECT_EQ(db->QuoteClose, L'"');
  // The table and column names hold blanks and double quotes; inside the quoted name, each quote
  // is written twice.
  ASSERT_EQ(db->Execute(L"create table \"my \"\"odd\"\" table\" (\"the id\" integer)"), 0);
  ASSERT_EQ(db->Execute(L"insert into \"my \"\"odd\"\" table\" values (41)"), 0);
  engine.SetConnection(db.get());
  // The pattern gives the name unquoted, and the expected 42 shows that the quotes and blanks
  // reach the table as one name.
  EXPECT_EQ(Run(L"$inc(my \"odd\" table,the id)", 2), (Values{L"42", L"43"}));

  // Other servers quote with backquotes or brackets; SQLite understands both, so the statements
  // built with them run for real here.
  const struct {
    wchar_t open, close;
    const wchar_t* quoted;  // of the name: a"b`c]d
  } styles[] = {
      {L'"', L'"', L"\"a\"\"b`c]d\""},
      {L'`', L'`', L"`a\"b``c]d`"},
      {L'[', L']', L"[a\"b`c]]d]"},
  };
  for (const auto& style : styles) {
    db->QuoteOpen = style.open;
    db->QuoteClose = style.close;
    // Each style doubles only its own closing character inside the name. In backquotes, the double
    // quote and ] stay single and the backquote is doubled.
    EXPECT_EQ(counters::QuoteIdentifier(*db, L"a\"b`c]d"), style.quoted);
    engine.Terminate();  // the generator reads the table when it is made
    engine.SetConnection(db.get());
    // A step of 2 from the stored 41 gives 43 and 45 in every quoting style.
    EXPECT_EQ(Run(L"$inc(my \"odd\" table,the id,2)", 2), (Values{L"43", L"45"}))
        << static_cast<char>(style.open);
  }
  engine.Terminate();
}

}  // namespace
}  // namespace engine_test
