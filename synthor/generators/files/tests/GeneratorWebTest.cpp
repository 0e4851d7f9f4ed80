// Downloads and $webfile / $webfilegroup against a server on the loopback address of this process.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/Folders.h"
#include "platform/Text.h"
#include "platform/TextFile.h"
#include "synthor/engine/DSynthor.h"
#include "synthor/engine/tests/EngineFixture.h"
#include "synthor/generators/base/Download.h"
#include "synthor/generators/base/FileLoaders.h"
#include "synthor/generators/base/UserNotice.h"
#include "testsupport/LoopbackHttpServer.h"
#include "testsupport/RecordingUi.h"

namespace {

using std::string_literals::operator""s;
using testsupport::HttpReply;
using testsupport::LoopbackHttpServer;

// The result is 512 bytes holding every byte value from 0 to 255 twice, so zeros and high bytes
// must all survive the download.
std::string AllBytes() {
  std::string bytes;
  for (int i = 0; i < 512; ++i) bytes.push_back(static_cast<char>(i & 0xFF));
  return bytes;
}

// What the tests' server serves, by path.
HttpReply Serve(const std::string& path) {
  // The map is built once. The ""s literals keep embedded zero bytes that a plain C string would
  // cut off. Each reply gives a status, a body, headers and a last number; the last number is 1500
  // for /slow, which outlasts the 300 ms limit set in the tests.
  static const std::map<std::string, std::string> files = {
      {"/utf8", "caf\xC3\xA9\n"},
      {"/utf8bom", "\xEF\xBB\xBF" "caf\xC3\xA9"},
      {"/utf16le", "\xFF\xFE" "c\0\xE9\0"s},
      {"/utf16be", "\xFE\xFF\0c\0\xE9"s},
      {"/latin1", "caf\xE9"},
      {"/binary", AllBytes()},
      {"/empty", ""},
      {"/one", "x"},
      {"/two", "xy"},
      {"/lines", "a\r\nb\nc"},
      {"/feed", "a\n"},
      {"/lastfeed", "a\r\n\r\nb\r\n"},
      {"/pattern", "$rint(1,3)\n"},
      {"/bad", "$nosuchfunction(1)"},
      {"/rows", "x1;y1;z1\nx2;y2\n"},
      {"/ends", "\r\n\n"},
  };
  // Served files are looked up first, then the special paths, and any other path gets 404.
  if (const auto it = files.find(path); it != files.end()) return {200, it->second, {}, 0};
  // /hop1 reaches /utf8 after two redirects: 302 to /hop2, then 301 to /utf8. /loop redirects to
  // itself without end.
  if (path == "/hop1") return {302, "", {{"Location", "/hop2"}}, 0};
  if (path == "/hop2") return {301, "moved", {{"Location", "/utf8"}}, 0};
  if (path == "/loop") return {302, "", {{"Location", "/loop"}}, 0};
  // This redirect points at a file: URL, so following it would leave the web.
  if (path == "/tofile") return {302, "", {{"Location", "file:///etc/hostname"}}, 0};
  if (path == "/slow") return {200, "late", {}, 1500};
  // /capped is exactly kMaxFileBytes and /toolarge is one byte more, which tests both sides of the
  // limit.
  if (path == "/capped") return {200, std::string(FileLoaders::kMaxFileBytes, 'c'), {}, 0};
  if (path == "/toolarge") return {200, std::string(FileLoaders::kMaxFileBytes + 1, 'c'), {}, 0};
  if (path == "/boom") return {500, "stack trace", {}, 0};
  return {404, "not here", {}, 0};
}

// The server listens on the loopback address and answers through Serve. The ui member records the
// messages that would otherwise be shown to the user.
class WebTest : public engine_test::EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    // Forgetting which notices were already shown keeps an earlier test from hiding messages that
    // this test expects to see once.
    user_notice::ForgetShown();
    ASSERT_TRUE(server.Listening());
  }
  // Fetches the given path from the test server, using default options unless the caller passes
  // others.
  download::Result Fetch(const std::string& path, download::Options options = {}) {
    return download::Fetch(server.Url(path), options);
  }

  LoopbackHttpServer server{&Serve};
  testsupport::RecordingUi ui;  // failures are shown to the user: recorded here
};

// DecodeDownloadedText uses the same marks and fallbacks as the file loader. Unlike the line
// loader, it keeps the line feed of "/utf8".
TEST_F(WebTest, DownloadKeepsEveryByteAndDecodesTextAsFilesAre) {
  const struct {
    const char* path;
    std::wstring text;
  } texts[] = {
      {"/utf8", L"caf\u00E9\n"},   {"/utf8bom", L"caf\u00E9"}, {"/utf16le", L"c\u00E9"},
      {"/utf16be", L"c\u00E9"},    {"/latin1", L"caf\u00E9"},  {"/empty", L""},
      {"/one", L"x"},              {"/two", L"xy"},
  };
  for (const auto& t : texts) {
    const download::Result r = Fetch(t.path);
    ASSERT_TRUE(r.ok) << t.path << ": " << platform::ToUtf8(r.error);
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(download::DecodeDownloadedText(r.bytes), t.text) << t.path;
  }
  // Binary bodies must come back byte for byte, with no decoding.
  const download::Result binary = Fetch("/binary");
  ASSERT_TRUE(binary.ok);
  EXPECT_EQ(binary.bytes, AllBytes());
}

// /hop1 needs two redirects, so allowing only one makes it fail.
TEST_F(WebTest, RedirectsAreFollowedWithinLimitsAndOnlyToWebSchemes) {
  const download::Result followed = Fetch("/hop1");
  ASSERT_TRUE(followed.ok) << platform::ToUtf8(followed.error);
  EXPECT_EQ(followed.bytes, "caf\xC3\xA9\n");
  download::Options one;
  one.maxRedirects = 1;
  EXPECT_FALSE(Fetch("/hop1", one).ok);
  // A self-redirect fails and keeps no bytes.
  const download::Result loop = Fetch("/loop");
  EXPECT_FALSE(loop.ok);
  EXPECT_TRUE(loop.bytes.empty());
  // Redirects and direct requests to file:, gopher: or a malformed URL are all refused.
  EXPECT_FALSE(Fetch("/tofile").ok);
  for (const wchar_t* url : {L"file:///etc/hostname", L"gopher://127.0.0.1/", L"no url"})
    EXPECT_FALSE(download::Fetch(url).ok) << platform::ToUtf8(url);
}

// A 404 or 500 reply is a failure, and its body ("not here", "stack trace") is dropped. The error
// text contains the status. path[1] == 'm' picks 404 for /missing.
TEST_F(WebTest, ErrorStatusesTimeoutsAndOversizedResponsesAreFailuresWithoutData) {
  for (const char* path : {"/missing", "/boom"}) {
    const download::Result r = Fetch(path);
    EXPECT_FALSE(r.ok) << path;
    EXPECT_TRUE(r.bytes.empty()) << path;
    EXPECT_NE(r.error.find(path[1] == 'm' ? L"404" : L"500"), std::wstring::npos)
        << platform::ToUtf8(r.error);
  }

  // The 300 ms total limit must stop the 1500 ms reply. An elapsed time under 2500 ms shows the
  // fetch gave up early instead of waiting.
  download::Options quick;
  quick.totalTimeoutMs = 300;
  const auto start = std::chrono::steady_clock::now();
  const download::Result slow = Fetch("/slow", quick);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(2500));
  EXPECT_FALSE(slow.ok);
  EXPECT_EQ(slow.curlCode, 28);  // timed out

  // A body of exactly the maximum size is accepted. One byte more fails with no data and a message
  // that names 16 MiB.
  EXPECT_EQ(Fetch("/capped").bytes.size(), FileLoaders::kMaxFileBytes);
  const download::Result large = Fetch("/toolarge");
  EXPECT_FALSE(large.ok);
  EXPECT_TRUE(large.bytes.empty());
  EXPECT_NE(large.error.find(L"larger than 16 MiB"), std::wstring::npos)
      << platform::ToUtf8(large.error);
}

// Talking TLS to the plain HTTP port fails during the handshake.
TEST_F(WebTest, HttpsVerifiesCertificatesUnlessTheCallerSaysOtherwise) {
  // Spoken to with TLS, a plain HTTP port fails the handshake.
  EXPECT_FALSE(download::Fetch(server.Url("/utf8", "https")).ok);

  const std::wstring folder = platform::MakePrivateTempFolder(L"webtls");
  ASSERT_FALSE(folder.empty());
  std::string cert, key;
  // Making the certificate needs the openssl command. Without it the folder is removed and the
  // test is skipped.
  if (!testsupport::MakeTestCertificate(platform::NativePath(folder), &cert, &key)) {
    std::filesystem::remove_all(platform::NativePath(folder));
    GTEST_SKIP() << "no openssl command to make a test certificate";
  }
  {
    // The block ends the TLS server before its certificate folder is removed.
    LoopbackHttpServer tls(&Serve, cert, key);
    ASSERT_TRUE(tls.Listening());
    const std::wstring url = tls.Url("/utf8", "https");
    // The certificate cannot be verified, so the default options refuse it and return no bytes.
    const download::Result refused = download::Fetch(url);
    EXPECT_FALSE(refused.ok);
    EXPECT_TRUE(refused.bytes.empty());
    download::Options trusting;
    trusting.ignoreCertificateErrors = true;
    const download::Result accepted = download::Fetch(url, trusting);
    ASSERT_TRUE(accepted.ok) << platform::ToUtf8(accepted.error);
    EXPECT_EQ(accepted.bytes, "caf\xC3\xA9\n");
    // Patterns cannot ask for trust.
    DGValue v;
    // $webfile cannot set ignoreCertificateErrors, so the same URL fails to compile with 3801 and
    // Value returns 0.
    EXPECT_EQ(engine.Value(-1, L"$webfile(" + url + L")", &v, nullptr), 0);
    EXPECT_EQ(engine.ErrorCode(), 3801);
  }
  std::filesystem::remove_all(platform::NativePath(folder));
}

// /lines mixes CR LF and LF line ends, and its last line has no terminator. The three lines come
// back in order and then wrap to "a".
TEST_F(WebTest, WebFileGivesTheServedLines) {
  const std::wstring lines = L"$webfile(" + server.Url("/lines") + L", 1)";
  for (const wchar_t* expected : {L"a", L"b", L"c", L"a"}) EXPECT_EQ(Render(lines), expected);
  // A text ending in a line feed has no empty line after it, as a file has not.
  const std::wstring feed = L"$webfile(" + server.Url("/feed") + L", 1)";
  EXPECT_EQ(Render(feed), L"a");
  EXPECT_EQ(Render(feed), L"a");
  // "a\r\n\r\nb\r\n" gives a, an empty line, then b. Unlike in the file loader, an empty line here
  // does not end the list.
  const std::wstring lastFeed = L"$webfile(" + server.Url("/lastfeed") + L", 1)";
  for (const wchar_t* expected : {L"a", L"", L"b", L"a"}) EXPECT_EQ(Render(lastFeed), expected);
  EXPECT_EQ(Render(L"$webfile(" + server.Url("/utf16le") + L")"), L"c\u00E9");
  EXPECT_EQ(Render(L"$webfile(" + server.Url("/one") + L")"), L"x");
  // With evaluation on (third argument 1), every value is a fresh result of $rint(1,3).
  for (const std::wstring& v : Distinct(L"$webfile(" + server.Url("/pattern") + L", 0, 1)", 30))
    EXPECT_TRUE(v == L"1" || v == L"2" || v == L"3") << platform::ToUtf8(v);

  DGValue v;
  // The line is evaluated only when a value is asked for. Its unknown function is then reported
  // with 3802.
  engine.Value(-1, L"$webfile(" + server.Url("/bad") + L", 0, 1)", &v, nullptr);
  EXPECT_EQ(engine.ErrorCode(), 3802);
  EXPECT_EQ(engine.Error(), L"WebFileData: could not calculate item.");
}

// $webfilegroup pairs columns as $filegroup does: column 2 is this call's value, and $group(1, 1)
// reads column 1 of the same row.
TEST_F(WebTest, WebFileGroupGivesColumnsOfTheSameRow) {
  const std::wstring rows =
      L"$webfilegroup(1, 2, " + server.Url("/rows") + L", 1, 0, (\";\"))-$group(1, 1)";
  EXPECT_EQ(Render(rows), L"y1-x1");
  EXPECT_EQ(Render(rows), L"y2-x2");

  // Row 2 has no third field: its own line's entry is empty, no other line's.
  const std::wstring third =
      L"$webfilegroup(2, 1, " + server.Url("/rows") + L", 1, 0, (\";\"))=$group(2, 3)";
  EXPECT_EQ(Render(third), L"x1=z1");
  EXPECT_EQ(Render(third), L"x2=");
  // The third render wraps back to row 1.
  const std::wstring ownThird =
      L"$webfilegroup(5, 3, " + server.Url("/rows") + L", 1, 0, (\";\"))=$group(5, 2)";
  EXPECT_EQ(Render(ownThird), L"z1=y1");
  EXPECT_EQ(Render(ownThird), L"=y2");
  EXPECT_EQ(Render(ownThird), L"z1=y1");
  // Value-time errors: the engine keeps the code and text of the last one. No line has a fourth
  // field.
  const std::wstring fourth =
      L"$webfilegroup(6, 1, " + server.Url("/rows") + L", 1, 0, (\";\"))=$group(6, 4)";
  // No row has a fourth field. The value is still rendered as "x1=", and the engine records 3903.
  DGValue v;
  engine.Value(-1, fourth, &v, nullptr);
  EXPECT_EQ(v.value, L"x1=");
  EXPECT_EQ(engine.ErrorCode(), 3903);
  EXPECT_EQ(engine.Error(), L"WebFileGroup: Group item is out of range");

  // With no delimiter argument, column 9 of /rows is asked for. The result is 3904, with a message
  // naming the inited flag and the column.
  engine.Value(-1, L"$webfilegroup(3, 9, " + server.Url("/rows") + L")", &v, nullptr);
  EXPECT_EQ(engine.ErrorCode(), 3904);
  EXPECT_EQ(engine.Error(), L"WebFileGroupData::Value empty - inited 1 DefCol 9");
}

// An empty body, or one holding only line ends, fails like a missing resource: with 3801 for both
// functions, and for $webfile with a message naming the URL.
TEST_F(WebTest, ResourceWithoutValuesFailsAsAMissingOneDoes) {
  for (const char* path : {"/empty", "/ends"}) {
    const std::wstring url = server.Url(path);
    EXPECT_EQ(RenderError(L"$webfile(" + url + L")"), 3801) << path;
    EXPECT_EQ(engine.Error(), L"WebData: the resource '" + url + L"' holds no values.");
    EXPECT_EQ(RenderError(L"$webfilegroup(1, 1, " + url + L")"), 3801) << path;
  }
}

// Each web failure is a compile error with its own code.
TEST_F(WebTest, FailuresAreCompileErrorsAndShownOnceToTheUser) {
  const std::wstring missing = server.Url("/missing");
  const struct {
    std::wstring pattern;
    int code;
  } cases[] = {
      {L"$webfile()", 3800},
      {L"$webfile(" + missing + L")", 3801},
      {L"$webfile(" + server.Url("/boom") + L")", 3801},
      {L"$webfilegroup(1, 1)", 3900},
      {L"$webfilegroup(1, 1, " + server.Url("/rows") + L", 0, 0, (\"\"))", 3901},
      {L"$webfilegroup(1, 1, " + missing + L")", 3801},
  };
  for (const auto& c : cases)
    EXPECT_EQ(RenderError(c.pattern), c.code) << platform::ToUtf8(c.pattern);
  // The missing URL was already rendered in the table loop, and it fails again here.
  RenderError(L"$webfile(" + missing + L")");
  EXPECT_EQ(engine.Error(), L"WebData: could not load the resource.");

  // The same failure, met again and again by a run, reaches the user once.
  int aboutMissing = 0;
  for (const auto& m : ui.messages)
    if (m.text.find(missing) != std::wstring::npos) ++aboutMissing;
  EXPECT_EQ(aboutMissing, 1);
  ASSERT_FALSE(ui.messages.empty());
  EXPECT_NE(ui.messages.front().text.find(L"404"), std::wstring::npos);
}

}  // namespace
