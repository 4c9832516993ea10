/*
 * Tests reading the settings file through LoadConfig, its error reports, the default settings path
 * and the per-run staging folder. Each LoadConfigTest case builds settings text with Settings from
 * the kBase members and writes it as appsettings.json into a fresh temporary folder. It then
 * compares the Config read with Expected(), adjusted for the case, or compares only the
 * ConfigError kind for a fault. Case tables run in a loop that turns any exception into a failure
 * of that one case, so the remaining cases still run. Cases that depend on the platform are
 * compiled per build: POSIX uses a FIFO and symlinks to a device, and Windows uses reserved device
 * names.
 */
#include "sheetgrab/config_file.h"

#include <gtest/gtest.h>

#include <functional>

#include "platform/console.h"
#include "platform/filesystem.h"
#include "platform/folders.h"
#include "platform/path.h"
#include "platform/system.h"
#include "platform/error.h"
#include "testsupport/links.h"
#include "testsupport/temp_folder.h"
#ifndef _WIN32
#include "testsupport/unread_fifo.h"
#endif

namespace sheetgrab {
namespace {

using Kind = ConfigError::Kind;

// The members every valid file has; a case replaces or adds some of them.
const char* const kBase[][2] = {
    {"accoreConsole", R"("C:\\Program Files\\CAD\\accoreconsole.exe")"},
    {"plotStylesFolder", R"("C:\\Styles")"},
    {"plottersFolder", R"("C:\\Plotters")"},
    {"watchFolders", R"(["C:\\Out", null])"},
    {"stagingFolder", R"("C:\\Staging")"},
    {"scanTimeoutSec", "60"},
    {"plotTimeoutSec", "600"},
    {"captureTimeoutSec", "120"},
    {"stableMs", "1500"},
};

// The settings text with `changes` applied: a member is replaced in place, a
// new one appended, and a null value text drops the member.
std::string Settings(std::vector<std::pair<std::string, const char*>> changes = {}) {
  // Starts from the base members in their order, so a replaced key keeps its place and the output
  // order is predictable.
  std::vector<std::pair<std::string, const char*>> members;
  for (const auto& m : kBase) members.emplace_back(m[0], m[1]);
  for (const auto& [key, value] : changes) {
    // Searches by exact key and changes only the first match, which is enough because kBase has no
    // key twice.
    auto it = std::find_if(members.begin(), members.end(), [&](const auto& m) { return m.first == key; });
    // A key absent from the base is appended, unless its value is null, in which case the change
    // does nothing.
    if (it == members.end()) {
      if (value != nullptr) members.emplace_back(key, value);
    } else if (value == nullptr) {
      // A null value for an existing key removes that member entirely, which is how the "missing"
      // cases are made.
      members.erase(it);
    } else {
      it->second = value;
    }
  }
  std::string text = "{\n";
  for (std::size_t i = 0; i < members.size(); ++i)
    text += "  \"" + members[i].first + "\": " + members[i].second + (i + 1 < members.size() ? ",\n" : "\n");
  return text + "}\n";
}

// The Config that Settings() with no changes reads into. kBase has neither plotRetries nor
// fileDiaRestore, so 0 and 1 here are the values the loader gives when those members are absent.
Config Expected() {
  Config c;
  c.AccoreConsole = "C:\\Program Files\\CAD\\accoreconsole.exe";
  c.PlotStylesFolder = "C:\\Styles";
  c.PlottersFolder = "C:\\Plotters";
  c.WatchFolders = {"C:\\Out", std::nullopt};
  c.StagingFolder = "C:\\Staging";
  c.ScanTimeoutSec = 60;
  c.PlotTimeoutSec = 600;
  c.CaptureTimeoutSec = 120;
  c.StableMs = 1500;
  c.PlotRetries = 0;
  c.FileDiaRestore = 1;
  return c;
}

class LoadConfigTest : public ::testing::Test {
 protected:
  // Every write goes to the same file name in this test's folder, so each Load replaces the
  // previous text.
  std::string Write(const std::string& bytes) { return folder_.Write("appsettings.json", bytes); }
  Config Load(const std::string& bytes) { return Program::LoadConfig(Write(bytes)); }
  // The kind of reading error, or nothing when the text reads.
  std::optional<Kind> Fault(const std::string& bytes) {
    // Only ConfigError is caught here; any other exception reaches the caller, which reports it as
    // having escaped.
    try {
      Load(bytes);
      return std::nullopt;
    } catch (const ConfigError& e) {
      return e.GetKind();
    }
  }

  // Made anew for each test, so files written by one test never reach another.
  testsupport::TempFolder folder_;
};

TEST_F(LoadConfigTest, ReadsEveryMember) {
  Config expected = Expected();
  // A null substitute reads as an empty optional rather than dropping the entry.
  expected.DeviceSubstitutions = {{"HP DesignJet", "DocuWorks Printer"}, {"Old", std::nullopt}};
  expected.PlotRetries = 2;
  expected.FileDiaRestore = 0;
  // The unknown member with nested content must be ignored without disturbing any other member.
  EXPECT_EQ(Load(Settings({{"deviceSubstitutions", R"({"HP DesignJet": "DocuWorks Printer", "Old": null})"},
                           {"plotRetries", "2"},
                           {"fileDiaRestore", "0"},
                           {"unknownMember", R"({"ignored": [1, 2]})"}})),
            expected);
  EXPECT_EQ(Load(Settings()), Expected());
}

// Encodes UTF-16 code units as bytes in the chosen order, without a byte-order mark, which the
// caller prepends. For example, unit 0x007B gives bytes 00 7B big-endian and 7B 00 little-endian.
std::string Utf16(const std::u16string& units, bool bigEndian) {
  std::string bytes;
  for (char16_t u : units) {
    char hi = char(u >> 8), lo = char(u & 0xFF);
    bytes += bigEndian ? std::string{hi, lo} : std::string{lo, hi};
  }
  return bytes;
}

// Builds four big-endian bytes per code point and reverses them for little-endian. For example,
// 0x7B gives 00 00 00 7B or 7B 00 00 00.
std::string Utf32(const std::u32string& points, bool bigEndian) {
  std::string bytes;
  for (char32_t c : points) {
    std::string be{char(c >> 24), char((c >> 16) & 0xFF), char((c >> 8) & 0xFF), char(c & 0xFF)};
    bytes += bigEndian ? be : std::string(be.rbegin(), be.rend());
  }
  return bytes;
}

TEST_F(LoadConfigTest, AByteOrderMarkSelectsTheEncoding) {
  // Non-ASCII text, with a character outside the basic plane.
  const std::string staging = "C:\\図面\\\xF0\x9F\x93\x90";
  // The UTF-16 and UTF-32 literals hold the JSON form with doubled backslashes, while `staging`
  // holds the decoded value that Config must end up with.
  const std::u16string staging16 = u"C:\\\\図面\\\\\U0001F4D0";
  const std::u32string staging32 = U"C:\\\\図面\\\\\U0001F4D0";
  Config expected = Expected();
  expected.StagingFolder = staging;

  std::string utf8 = Settings({{"stagingFolder", "\"C:\\\\図面\\\\\xF0\x9F\x93\x90\""}});
  // Splits the UTF-8 text just after the opening quote of the staging value and at its closing
  // quote. The pure-ASCII head and tail can then be widened unit by unit, while the non-ASCII
  // value is supplied directly in the wider encoding.
  auto at = utf8.find("\"C:\\\\図面");
  std::string head = utf8.substr(0, at + 1), tail = utf8.substr(utf8.find('"', at + 1));
  // Widening each byte into one unit is correct only because head and tail hold nothing but ASCII.
  auto widen16 = [](const std::string& ascii) { return std::u16string(ascii.begin(), ascii.end()); };
  auto widen32 = [](const std::string& ascii) { return std::u32string(ascii.begin(), ascii.end()); };
  std::u16string text16 = widen16(head) + staging16 + widen16(tail);
  std::u32string text32 = widen32(head) + staging32 + widen32(tail);

  // The UTF-32 marks are built with an explicit length of 4 because they contain NUL bytes. The
  // UTF-32LE mark starts with the UTF-16LE mark, so that case also shows the longer mark is
  // recognised.
  const std::pair<const char*, std::string> cases[] = {
      {"UTF-8 without mark", utf8},
      {"UTF-8", "\xEF\xBB\xBF" + utf8},
      {"UTF-16LE", "\xFF\xFE" + Utf16(text16, false)},
      {"UTF-16BE", "\xFE\xFF" + Utf16(text16, true)},
      {"UTF-32LE", std::string("\xFF\xFE\0\0", 4) + Utf32(text32, false)},
      {"UTF-32BE", std::string("\0\0\xFE\xFF", 4) + Utf32(text32, true)},
  };
  for (const auto& [name, bytes] : cases) {
    // A ConfigError fails only this encoding, with its message, and the remaining encodings are
    // still tried.
    try {
      EXPECT_EQ(Load(bytes), expected) << name;
    } catch (const ConfigError& e) {
      ADD_FAILURE() << name << ": " << e.what();
    }
  }
}

// One accepted-value case: the member changes to make, and the adjustment that turns Expected()
// into the Config that must be read.
struct ValueCase {
  const char* name;
  std::vector<std::pair<std::string, const char*>> changes;
  std::function<void(Config&)> expect;  // applied to Expected()
};

TEST_F(LoadConfigTest, AcceptedValues) {
  const ValueCase cases[] = {
      {"null console", {{"accoreConsole", "null"}}, [](Config& c) { c.AccoreConsole.reset(); }},
      {"null folders",
       {{"plotStylesFolder", "null"}, {"plottersFolder", "null"}, {"stagingFolder", "null"}},
       [](Config& c) { c.PlotStylesFolder.reset(), c.PlottersFolder.reset(), c.StagingFolder.reset(); }},
      {"empty watch folders", {{"watchFolders", "[]"}}, [](Config& c) { c.WatchFolders.clear(); }},
      {"substitutions empty", {{"deviceSubstitutions", "{}"}}, [](Config&) {}},
      {"retries missing", {{"plotRetries", nullptr}}, [](Config& c) { c.PlotRetries = 0; }},
      {"retries 2", {{"plotRetries", "2"}}, [](Config& c) { c.PlotRetries = 2; }},
      {"zero and negative limits",
       {{"scanTimeoutSec", "0"}, {"plotTimeoutSec", "-5"}, {"captureTimeoutSec", "-0"}, {"stableMs", "-2147483648"}},
       [](Config& c) { c.ScanTimeoutSec = 0, c.PlotTimeoutSec = -5, c.CaptureTimeoutSec = 0, c.StableMs = INT32_MIN; }},
      {"largest limit", {{"scanTimeoutSec", "2147483647"}}, [](Config& c) { c.ScanTimeoutSec = INT32_MAX; }},
      {"key twice, last counts", {{"scanTimeoutSec", "60, \"scanTimeoutSec\": 90"}},
       [](Config& c) { c.ScanTimeoutSec = 90; }},
      {"escaped key", {{"accoreConsole", nullptr}, {"accore\\u0043onsole", "\"x.exe\""}},
       [](Config& c) { c.AccoreConsole = "x.exe"; }},
      {"invalid UTF-8 is replaced", {{"stagingFolder", "\"a\xFF" "b\""}},
       [](Config& c) { c.StagingFolder = "a\xEF\xBF\xBD" "b"; }},
  };
  // Each case starts from a fresh Expected(), so one case's adjustment never leaks into the next.
  for (const auto& c : cases) {
    Config expected = Expected();
    c.expect(expected);
    try {
      EXPECT_EQ(Load(Settings(c.changes)), expected) << c.name;
    } catch (const ConfigError& e) {
      ADD_FAILURE() << c.name << ": " << e.what();
    }
  }
}

// Only a JSON number equal to zero, -0 included, gives 0. Every other number, every non-number and
// an absent member give 1, and none of these is a fault.
TEST_F(LoadConfigTest, FileDiaRestoreIsZeroOnlyForTheNumberZero) {
  const std::pair<const char*, int> cases[] = {
      {nullptr, 1}, {"null", 1}, {"true", 1},  {"false", 1}, {"\"0\"", 1}, {"\"no\"", 1}, {"[]", 1},
      {"{}", 1},    {"0", 0},    {"1", 1},     {"5", 1},     {"-1", 1},    {"-0", 0},
  };
  for (const auto& [value, expected] : cases) {
    // A null value pointer means the member is left out, so the base text is used unchanged.
    auto text = value ? Settings({{"fileDiaRestore", value}}) : Settings();
    try {
      EXPECT_EQ(Load(text).FileDiaRestore, expected) << (value ? value : "missing");
    } catch (const ConfigError& e) {
      ADD_FAILURE() << (value ? value : "missing") << ": " << e.what();
    }
  }
}

TEST_F(LoadConfigTest, SubstitutionsAreFoundWithoutRegardToCase) {
  Config c = Load(Settings({{"deviceSubstitutions", R"({"HP DesignJet T650": "DocuWorks Printer"})"}}));
  // Found with an all-lower-case key, although the file spells it in mixed case.
  auto it = c.DeviceSubstitutions.find("hp designjet t650");
  ASSERT_NE(it, c.DeviceSubstitutions.end());
  EXPECT_EQ(it->second, "DocuWorks Printer");
}

struct FaultCase {
  const char* name;
  std::string text;
  std::optional<Kind> kind;
};

TEST_F(LoadConfigTest, EveryFaultIsAReadingErrorOfItsKind) {
  using namespace std::string_literals;
  // 100000 opening brackets; the case expects a Syntax fault from the reader, not a crash.
  std::string deep(100000, '[');
  const std::string digits400(400, '9');
  // 1e400, -1e400 and 400 nines all lie beyond the range of a double.
  const std::string beyondDouble = "[1e400, -1e400, " + digits400 + "]";
  const std::string plain = Settings();
  // A kind of nullopt means the text must read without error. Faults inside unknown members are
  // not reported, while the same huge numbers in a known member are Format faults. Key names are
  // matched with case, so "AccoreConsole" leaves the console NotFound, but substitution names that
  // differ only in case collide as DuplicateKey.
  const FaultCase cases[] = {
      {"a NUL after the value", plain + "\0"s, Kind::Syntax},
      {"text after a NUL after the value", plain + "\0{\"x\": 1}"s, Kind::Syntax},
      {"a second mark", "\xEF\xBB\xBF\xEF\xBB\xBF" + plain, Kind::Syntax},
      {"a second mark in UTF-16", "\xFF\xFE\xFF\xFE" + Utf16(std::u16string(plain.begin(), plain.end()), false),
       Kind::Syntax},
      {"a mark after the value", plain + "\xEF\xBB\xBF", Kind::Syntax},
      {"half a surrogate pair in an unknown member", Settings({{"note", R"(["\ud800", "\udc00 x"])"}}), std::nullopt},
      {"numbers beyond a double in an unknown member", Settings({{"extra", beyondDouble.c_str()}}), std::nullopt},
      {"limit 1e400", Settings({{"stableMs", "1e400"}}), Kind::Format},
      {"limit of 400 digits", Settings({{"scanTimeoutSec", digits400.c_str()}}), Kind::Format},
      {"retries -1e400", Settings({{"plotRetries", "-1e400"}}), Kind::Format},
      {"file dialog of 400 digits", Settings({{"fileDiaRestore", digits400.c_str()}}), Kind::Format},
      {"empty file", "", Kind::Syntax},
      {"only a mark", "\xEF\xBB\xBF", Kind::Syntax},
      {"line comment", "// made by hand\n" + Settings(), Kind::Syntax},
      {"block comment", "/* x */" + Settings(), Kind::Syntax},
      {"trailing comma", Settings({{"stableMs", "1500,"}}), Kind::Syntax},
      {"text after the value", Settings() + "x", Kind::Syntax},
      {"single backslash in a path", Settings({{"stagingFolder", R"("C:\Staging")"}}), Kind::Syntax},
      {"nested far too deep", Settings({{"extra", deep.c_str()}}), Kind::Syntax},
      {"binary garbage", std::string("\0\x01\xFE\x80{", 5), Kind::Syntax},
      {"odd UTF-16", std::string("\xFF\xFE{\0}", 5), Kind::Syntax},
      {"root is an array", "[" + Settings() + "]", Kind::Type},
      {"root is a string", "\"{}\"", Kind::Type},
      {"console missing", Settings({{"accoreConsole", nullptr}}), Kind::NotFound},
      {"console in other case", Settings({{"accoreConsole", nullptr}, {"AccoreConsole", "\"x\""}}), Kind::NotFound},
      {"watch folders missing", Settings({{"watchFolders", nullptr}}), Kind::NotFound},
      {"stable time missing", Settings({{"stableMs", nullptr}}), Kind::NotFound},
      {"console a number", Settings({{"accoreConsole", "1"}}), Kind::Type},
      {"watch folders a string", Settings({{"watchFolders", R"("C:\\Out")"}}), Kind::Type},
      {"watch folders an object", Settings({{"watchFolders", "{}"}}), Kind::Type},
      {"watch folder a number", Settings({{"watchFolders", R"(["C:\\Out", 3])"}}), Kind::Type},
      {"substitutions null", Settings({{"deviceSubstitutions", "null"}}), Kind::Type},
      {"substitutions an array", Settings({{"deviceSubstitutions", "[]"}}), Kind::Type},
      {"substitute a number", Settings({{"deviceSubstitutions", R"({"A": 1})"}}), Kind::Type},
      {"substitutions differing in case", Settings({{"deviceSubstitutions", R"({"Plotter": "x", "PLOTTER": "y"})"}}),
       Kind::DuplicateKey},
      {"substitution given twice", Settings({{"deviceSubstitutions", R"({"Plotter": "x", "Plotter": "y"})"}}),
       Kind::DuplicateKey},
      {"limit as a string", Settings({{"scanTimeoutSec", "\"60\""}}), Kind::Type},
      {"limit null", Settings({{"plotTimeoutSec", "null"}}), Kind::Type},
      {"limit 60.0", Settings({{"scanTimeoutSec", "60.0"}}), Kind::Format},
      {"limit 6e1", Settings({{"captureTimeoutSec", "6e1"}}), Kind::Format},
      {"limit 1.5", Settings({{"stableMs", "1.5"}}), Kind::Format},
      {"limit 3000000000", Settings({{"plotTimeoutSec", "3000000000"}}), Kind::Format},
      {"limit 2147483648", Settings({{"plotTimeoutSec", "2147483648"}}), Kind::Format},
      {"limit -2147483649", Settings({{"plotTimeoutSec", "-2147483649"}}), Kind::Format},
      {"retries null", Settings({{"plotRetries", "null"}}), Kind::Type},
      {"retries 1.0", Settings({{"plotRetries", "1.0"}}), Kind::Format},
      {"file dialog 1.5", Settings({{"fileDiaRestore", "1.5"}}), Kind::Format},
      {"file dialog 3000000000", Settings({{"fileDiaRestore", "3000000000"}}), Kind::Format},
      // The first fault in key order wins.
      {"type before later missing key", Settings({{"accoreConsole", "1"}, {"stableMs", nullptr}}), Kind::Type},
  };
  // std::exception is caught here so that a fault escaping as something other than ConfigError
  // fails just its own case, with its message.
  for (const auto& c : cases) {
    try {
      EXPECT_EQ(Fault(c.text), c.kind) << c.name;
    } catch (const std::exception& e) {
      ADD_FAILURE() << c.name << ": escaped as " << e.what();
    }
  }
}

TEST_F(LoadConfigTest, AFileThatCannotBeReadIsAReadError) {
  try {
    // missing.json is never written, so opening it fails; the error's description must also not be
    // empty.
    Program::LoadConfig(folder_ / "missing.json");
    FAIL() << "read a missing file";
  } catch (const ConfigError& e) {
    EXPECT_EQ(e.GetKind(), Kind::Read);
    EXPECT_NE(std::string(e.what()), "");
  }
  try {
    // The temporary folder itself, passed as the settings path.
    Program::LoadConfig(folder_.Path());  // a folder
    FAIL() << "read a folder";
  } catch (const ConfigError& e) {
    EXPECT_EQ(e.GetKind(), Kind::Read);
  }
}

// Settings that another user of the folder replaced, or a name typed for
// "--config": what the open reaches is judged, so nothing waits or reads
// without end, and a link to real settings is still read.
TEST_F(LoadConfigTest, OnlyARegularFileIsReadAndAnythingElseIsAReadErrorAtOnce) {
#ifdef _WIN32
  // A folder, reserved device names, and one such name with an extension; each must be refused as
  // not a regular file.
  const std::string others[] = {folder_.Path(), "COM1", "NUL", folder_ / "AUX.json"};
#else
  testsupport::UnreadFifo pipe{folder_ / "pipe.json", Settings()};  // a regression takes what it feeds
  const std::string toDevice = folder_ / "null.json";
  // The link's target is a device, so refusing it shows that what the open reaches is judged, not
  // the name.
  ASSERT_TRUE(testsupport::MakeSymlink("/dev/null", toDevice));
  const std::string others[] = {folder_.Path(), pipe.Path(), toDevice, "/dev/null"};
#endif
  for (const std::string& path : others) {
    try {
      Program::LoadConfig(path);
      ADD_FAILURE() << "read " << path;
    } catch (const ConfigError& e) {
      EXPECT_EQ(e.GetKind(), Kind::Read) << path;
      // The message must be exactly the one NotRegularFileError gives for the path as passed.
      EXPECT_EQ(std::string(e.what()), platform::NotRegularFileError(path).what());
    }
  }
  const std::string link = folder_ / "linked.json";
  // Where a symlink can be made, a link to a regular settings file must read just like the file
  // itself; otherwise this check is skipped.
  if (testsupport::MakeSymlink(Write(Settings()), link)) {
    EXPECT_EQ(Program::LoadConfig(link), Expected());
  }
}

TEST_F(LoadConfigTest, SyntaxErrorsCarryTheirLine) {
  auto lineOf = [&](const std::string& text) -> std::optional<long> {
    try {
      Load(text);
    } catch (const ConfigError& e) {
      EXPECT_EQ(e.GetKind(), Kind::Syntax) << e.what();
      // Only reached for a syntax fault; a text that reads returns nothing after recording a
      // failure.
      return e.Line();
    }
    ADD_FAILURE() << "read without error";
    return std::nullopt;
  };
  // Line() counts from zero: the comment sits on the third line and 2 is expected.
  EXPECT_EQ(lineOf("{\n  \"a\": 1,\n  // note\n  \"b\": 2\n}"), 2);
  // The mark adds no line; the brace after the trailing comma is on the third line, which gives 2.
  EXPECT_EQ(lineOf("\xEF\xBB\xBF{\n  \"a\": 1,\n}"), 2);
  // CRLF counts as one line break, so the block comment on the third line also gives 2.
  EXPECT_EQ(lineOf("{\r\n\"a\": 1,\r\n/* x */}"), 2);
}

// Captures what ReportConfigError prints to the console, so that its exact text can be compared.
std::string Report(const std::string& path, const ConfigError& error) {
  platform::ConsoleCapture capture;
  Program::ReportConfigError(path, error);
  return capture.Text();
}

TEST(ReportConfigError, SyntaxErrorsShowTheLineCountedFromOne) {
  EXPECT_EQ(Report("conf\\appsettings.json", ConfigError(Kind::Syntax, "unexpected '/'", 2)),
            "設定ファイルの書き方が正しくありません（3 行目あたり）: conf\\appsettings.json\n"
            "  フォルダのパスは円記号を 2 つ重ねて書いてください（例: \"C:\\\\Users\\\\...\"）。\n"
            "  QuillmateUi の⚙で「自動検出」→「保存」しても作り直せます。\n");
  EXPECT_EQ(Report("a.json", ConfigError(Kind::Syntax, "unexpected end")),
            "設定ファイルの書き方が正しくありません: a.json\n"
            "  フォルダのパスは円記号を 2 つ重ねて書いてください（例: \"C:\\\\Users\\\\...\"）。\n"
            "  QuillmateUi の⚙で「自動検出」→「保存」しても作り直せます。\n");
}

TEST(ReportConfigError, OtherErrorsShowTheirDescription) {
  // Every kind other than Syntax prints a second heading and the error's own description, without
  // the backslash hint that syntax errors carry.
  for (Kind kind : {Kind::Read, Kind::NotFound, Kind::Type, Kind::Format, Kind::DuplicateKey}) {
    EXPECT_EQ(Report("a.json", ConfigError(kind, "what went wrong")),
              "設定ファイルを読めません: a.json\n"
              "  what went wrong\n"
              "  QuillmateUi の⚙で「自動検出」→「保存」しても作り直せます。\n");
  }
}

TEST(ReportConfigError, TheReportOfARealFaultNamesTheKey) {
  testsupport::TempFolder folder;
  // A real loader error for a missing stableMs, so the test checks the loader's own description
  // rather than a made-up one.
  std::string path = folder.Write("appsettings.json", Settings({{"stableMs", nullptr}}));
  try {
    Program::LoadConfig(path);
    FAIL();
  } catch (const ConfigError& e) {
    EXPECT_NE(Report(path, e).find("\"stableMs\""), std::string::npos) << Report(path, e);
  }
}

#ifndef _WIN32
// Only the POSIX build lets a test move the roaming folder (through XDG_CONFIG_HOME).
TEST(DefaultConfigPath, TheRoamingFileWhenItExistsElseTheOneBesideTheProgram) {
  testsupport::TempFolder roaming;
  // The previous value is kept so that it can be put back before any check runs.
  std::optional<std::string> saved = platform::GetEnv("XDG_CONFIG_HOME");
  platform::SetEnv("XDG_CONFIG_HOME", roaming.Path());
  // Called before the roaming file exists, so it must give the file beside the program.
  std::string beside = Program::DefaultConfigPath();
  std::string quillmate = roaming / "Quillmate";
  platform::CreateDirectories(quillmate);
  std::string inRoaming = platform::CombinePath(quillmate, "appsettings.json");
  // The content does not matter; the file's existence alone changes the result.
  platform::WriteAllBytes(inRoaming, "{}");
  std::string found = Program::DefaultConfigPath();
  platform::SetEnv("XDG_CONFIG_HOME", saved.value_or(""));

  EXPECT_EQ(beside, platform::CombinePath(platform::ProgramFolder(), "appsettings.json"));
  EXPECT_EQ(found, inRoaming);
}
#endif

TEST(WithRunStagingFolder, TheArgumentWinsThenABlankFolderGetsTheDefault) {
  // The staging fallback is under the local application-data folder, unlike the settings file,
  // which is looked up in the roaming folder.
  const std::string fallback = platform::CombinePath(
      platform::CombinePath(platform::LocalAppDataFolder(), "Quillmate"), "staging");
  Config base = Expected();
  base.PlotRetries = 3;

  Config given = Program::WithRunStagingFolder(base, "out");
  // A relative argument is made absolute the same way platform::FullPath does it.
  EXPECT_EQ(given.StagingFolder, platform::FullPath("out"));
  given.StagingFolder = base.StagingFolder;
  // Restoring the staging folder and comparing the whole Config shows that no other member, such
  // as PlotRetries 3, is touched.
  EXPECT_EQ(given, base);  // nothing else changes

  // With no argument and a folder that is not blank, the Config comes back equal.
  EXPECT_EQ(Program::WithRunStagingFolder(base, std::nullopt), base);
  // Each of these four values, absent among them, counts as blank and is replaced by the fallback.
  for (std::optional<std::string> blank : {std::optional<std::string>(), std::optional<std::string>(""),
                                           std::optional<std::string>(" \t"),
                                           std::optional<std::string>("\xE3\x80\x80")}) {
    Config c = base;
    c.StagingFolder = blank;
    EXPECT_EQ(Program::WithRunStagingFolder(c, std::nullopt).StagingFolder, fallback);
  }
}

}  // namespace
}  // namespace sheetgrab
