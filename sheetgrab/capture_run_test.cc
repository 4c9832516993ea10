// Whole capture runs against the console and printer stand-ins: real child
// processes, folders and files; only the console output is collected in place.
#include "sheetgrab/capture_run.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <utility>

#include "platform/console.h"
#include "platform/error.h"
#include "platform/file.h"
#include "platform/filesystem.h"
#include "platform/path.h"
#include "platform/printers.h"
#include "platform/system.h"
#include "shared/wait_clock.h"
#include "sheetgrab/import_ledger.h"
#include "sheetgrab/shared_helpers.h"
#include "testsupport/build_paths.h"
#include "testsupport/capture_folders.h"
#include "testsupport/clock_started_by_file.h"
#include "testsupport/scaled_clock.h"
#include "testsupport/sheetgrab_copy.h"
#include "testsupport/standin_settings.h"
#include "testsupport/temp_folder.h"
#ifndef _WIN32
#include "testsupport/unread_fifo.h"
#endif
#include "testsupport/user_folders.h"
#include "text/json.h"
#include "text/json_writer.h"

namespace sheetgrab {
namespace {

using ::testing::ElementsAre;
using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using ::testing::StartsWith;
using text::JsonValue;

// Each '\n' closes one entry, so output that ends in a newline gives no empty last entry, and
// lines_.back() is the last line the run printed.
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

JsonValue Str(const std::string& s) { return JsonValue::String(s); }

// One layout block of the drawing's text, always on A3 paper at 420 by 297 with mono.ctb; only the
// name, the tab and the device vary.
std::string LayoutText(const std::string& name, int tab, const std::string& device = testsupport::DocumentPrinter()) {
  return "layout " + name + "\ntab " + std::to_string(tab) + "\ndevice " + device +
         "\npaper A3\nctb mono.ctb\nwidth 420\nheight 297\n";
}

// Each test gets its own temporary world: drawing folder, watch folder, staging folder, settings
// file and clocks. Every Run writes the settings again and calls Program::Main in this process.
class CaptureRunTest : public ::testing::Test {
 protected:
  // temp_ is declared before folders_ and world_, so its path exists when they are built from it;
  // reordering those members would build them on a folder not yet made.
  CaptureRunTest() : folders_(temp_.Path()), world_(temp_.Path()) {
    platform::AnswerPapersFromStandinList();
    platform::CreateDirectories(dwgDir_);
    // Limits in real seconds: the stand-ins beside the run take real time.
    settings_ = testsupport::SheetgrabSettings(
        world_, staging_, {.scan = clock_.Seconds(60), .plot = clock_.Seconds(60), .capture = clock_.Seconds(20)});
    // The default drawing has Model on tab 0 and three further layouts, and the complete runs
    // expect three documents, not four. "A/B:1" checks that the page file name turns the slash and
    // colon into underscores.
    Drawing(LayoutText("Model", 0) + LayoutText("平面図", 1) + LayoutText("A/B:1", 2) + LayoutText("立面", 3));
  }

  // Replaces the whole drawing, so the digest read by Program::Sha256 changes with each call.
  void Drawing(const std::string& layouts) { platform::WriteAllBytes(dwg_, "QMDWG 1\n" + layouts); }

  // settings_ is written to config_ on every call, so any settings_.Set before Run takes effect.
  // Extra arguments follow the drawing and --config, as in {"--layouts", "立面"}.
  int Run(std::vector<std::string> extra = {}) {
    text::JsonWriter writer(true);
    writer.Value(settings_);
    platform::WriteAllBytes(config_, writer.Text());
    std::vector<std::string> args{dwg_, "--config", config_};
    args.insert(args.end(), extra.begin(), extra.end());
    return RunWith(args);
  }

  // The output is captured only while Main runs; lines_ and output_ are replaced on every call, so
  // a test that runs twice checks the second run alone.
  int RunWith(const std::vector<std::string>& args) {
    platform::ConsoleCapture console;
    int code = Program::Main(args, *runClock_);
    output_ = console.Text();
    lines_ = SplitLines(output_);
    return code;
  }

  // The runs' limits count only from the moment `file` exists (the last
  // document that is to come in time), however long a loaded machine takes
  // to get there.
  void CountTimeFrom(const std::string& file) {
    // The new clock stays in place for every later Run of the same test; startedClock_ owns it and
    // runClock_ points at it.
    startedClock_ = std::make_unique<testsupport::ClockStartedByFile>(clock_, file);
    runClock_ = startedClock_.get();
  }

  // min keeps the start inside lines_ when fewer lines were printed than asked for: with 3 lines
  // and n = 5 all 3 are returned.
  std::vector<std::string> LastLines(std::size_t n) const {
    return std::vector<std::string>(lines_.end() - std::ptrdiff_t(std::min(n, lines_.size())), lines_.end());
  }

  // A folder that does not exist lists as empty instead of failing. The sort is by byte value, so
  // "A-101.manifest.json" comes before "A-101__01_…" because '.' sorts before '_', and
  // "last_accore.log" comes after the upper-case names.
  std::vector<std::string> FilesIn(const std::string& folder) const {
    std::vector<std::string> names;
    if (!platform::DirectoryExists(folder)) return names;
    for (const auto& e : platform::ListDirectory(folder)) names.push_back(e.name);
    std::sort(names.begin(), names.end());
    return names;
  }

  // The ledgers that mention `text`. On Windows the ledger folder is the
  // user's own, where other test processes' runs add and remove theirs.
  std::vector<std::string> LedgersMentioning(const std::string& text) const {
    // Several runs may share the ledger folder, so each ledger is matched by its contents rather
    // than by its name.
    std::vector<std::string> found;
    for (const std::string& name : FilesIn(ImportLedger::LedgerFolder())) {
      const std::string path = platform::CombinePath(ImportLedger::LedgerFolder(), name);
      std::string bytes;
      try {
        bytes = platform::ReadAllBytes(path);
      } catch (const platform::PlatformError&) {
        continue;  // another run's, gone since the listing
      }
      if (bytes.find(text) != std::string::npos) found.push_back(path);
    }
    return found;
  }

  // The per-run work folders are expected under this path, one for each run. An empty list means
  // each run removed its own folder, whatever ended it.
  std::vector<std::string> WorkFolders() const {
    return FilesIn(platform::CombinePath(temp_ / "tmp", "Sheetgrab"));
  }

  // The manifest takes the drawing's stem, so A-101.dwg gives A-101.manifest.json in the staging
  // folder.
  JsonValue Manifest() const {
    return text::ParseJson(platform::ReadAllBytes(platform::CombinePath(staging_, "A-101.manifest.json")));
  }

  // A number comes back as its text and a string as it is, so the index of each page compares as
  // "1", "2", "3".
  static std::vector<std::string> PageMembers(const JsonValue& manifest, const char* member) {
    std::vector<std::string> values;
    for (const JsonValue& page : manifest.Find("pages")->Items()) {
      const JsonValue* v = page.Find(member);
      values.push_back(v->IsNumber() ? v->NumberText() : v->AsString());
    }
    return values;
  }

  // Runs `step` on a thread once the first plot run's console log is saved,
  // that is between the first plot and the collection's end.
  void AfterFirstPlot(std::function<void()> step) {
    // The thread polls every 10 ms, up to 6000 times, about a minute, and stops early once stop_
    // is set. The log must not exist before the run starts, or the step would run at once; every
    // test that uses this starts with no log.
    watcher_ = std::thread([this, step = std::move(step)] {
      std::string log = platform::CombinePath(staging_, "last_accore.log");
      for (int i = 0; i < 6000 && !stop_; ++i) {
        if (platform::FileExists(log)) return step();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
    });
  }

  // stop_ is set before the join so that a watcher still polling ends at once; the thread captures
  // this and must not outlive the members it uses.
  ~CaptureRunTest() override {
    stop_ = true;
    if (watcher_.joinable()) watcher_.join();
  }

  // Runs the collection's polls five times as often as the real clock.
  testsupport::ScaledClock clock_{5};
  // Owns the clock installed by CountTimeFrom, so runClock_ never points at a freed clock.
  std::unique_ptr<testsupport::ClockStartedByFile> startedClock_;
  // The clock handed to Program::Main. It is clock_ unless a test swaps it, and a test that points
  // it at a local clock must point it back before that clock goes out of scope.
  shared::WaitClock* runClock_ = &clock_;
  testsupport::TempFolder temp_;
  testsupport::UserFolders folders_;
  testsupport::CaptureFolders world_;
  testsupport::StandinSettings& standin_ = world_.standin;
  std::string dwgDir_ = temp_ / "図面";
  std::string dwg_ = platform::CombinePath(dwgDir_, "A-101.dwg");
  const std::string& watch_ = world_.watch;
  std::string staging_ = temp_ / "staging";
  const std::string& plotters_ = world_.plotters;
  const std::string& styles_ = world_.styles;
  std::string config_ = temp_ / "appsettings.json";
  // Turned into the JSON settings file at each Run; a test changes it before running.
  JsonValue settings_ = JsonValue::Object();
  std::string output_;
  std::vector<std::string> lines_;
  std::thread watcher_;
  // Atomic because the watcher thread reads it while the destructor writes it.
  std::atomic<bool> stop_{false};
};

// The digest is taken before the run so the manifest can be checked against the bytes the run
// read. The first document of a drawing has no suffix (A-101.xdw) and later ones are numbered (-2,
// -3). Each one pairs by position with the layout in tab order. An empty watch folder shows that
// every collected document was moved out.
TEST_F(CaptureRunTest, CompleteRunStagesEveryLayoutAndWritesTheManifest) {
  const std::string digest = Program::Sha256(dwg_);
  EXPECT_EQ(Run(), 0) << output_;
  EXPECT_THAT(lines_, Contains("走査中: A-101.dwg"));
  EXPECT_THAT(output_, HasSubstr("\n印刷開始: A-101.dwg\n  作業中は他の DocuWorks をエクスポートや移動操作は避けてください。\n"));
  EXPECT_THAT(output_, HasSubstr("\n\n回収: 3 / 期待 3\n"));
  EXPECT_THAT(output_, HasSubstr("  平面図  ->  A-101__01_平面図.xdw（元: A-101.xdw）\n"
                                 "  A/B:1  ->  A-101__02_A_B_1.xdw（元: A-101-2.xdw）\n"
                                 "  立面  ->  A-101__03_立面.xdw（元: A-101-3.xdw）\n"
                                 "ステージング: 3 件 -> " + staging_ + "\n"));
  EXPECT_EQ(lines_.back(), "マニフェスト: A-101.manifest.json");
  EXPECT_THAT(FilesIn(staging_), ElementsAre("A-101.manifest.json", "A-101__01_平面図.xdw", "A-101__02_A_B_1.xdw",
                                             "A-101__03_立面.xdw", "last_accore.log"));
  EXPECT_THAT(FilesIn(watch_), IsEmpty());
  EXPECT_THAT(WorkFolders(), IsEmpty());

  JsonValue manifest = Manifest();
  EXPECT_EQ(manifest.Find("dwg")->AsString(), dwg_);
  EXPECT_EQ(manifest.Find("dwgSha256")->AsString(), digest);
  EXPECT_THAT(PageMembers(manifest, "index"), ElementsAre("1", "2", "3"));
  EXPECT_THAT(PageMembers(manifest, "layout"), ElementsAre("平面図", "A/B:1", "立面"));
  EXPECT_THAT(PageMembers(manifest, "device"), ElementsAre(testsupport::DocumentPrinter(), testsupport::DocumentPrinter(), testsupport::DocumentPrinter()));
  EXPECT_THAT(PageMembers(manifest, "ctb"), ElementsAre("mono.ctb", "mono.ctb", "mono.ctb"));
  EXPECT_THAT(platform::ReadAllBytes(platform::CombinePath(staging_, "last_accore.log")),
              HasSubstr("Plotting layout 立面 to " + testsupport::DocumentPrinter() + "...\r\n"));
}

// A layout name is the drawing's text: on the console its control characters
// are shown, never obeyed; the manifest keeps the name as it is.
TEST_F(CaptureRunTest, ControlCharactersOfALayoutNameAreShownOnTheConsoleAndKeptInTheManifest) {
  // The escape and bell characters appear on the console as visible symbols and in file names as
  // '_', while the manifest keeps the raw bytes.
  Drawing(LayoutText("A\x1B[2J\x1B[H", 1) + LayoutText("B\a", 2));
  EXPECT_EQ(Run(), 0) << output_;
  EXPECT_EQ(output_.find('\x1B'), std::string::npos) << output_;
  EXPECT_EQ(output_.find('\a'), std::string::npos) << output_;
  EXPECT_THAT(output_, HasSubstr("  [1] A␛[2J␛[H  dev="));
  EXPECT_THAT(output_, HasSubstr("  A␛[2J␛[H  ->  A-101__01_A_[2J_[H.xdw（元: A-101.xdw）\n"
                                 "  B␇  ->  A-101__02_B_.xdw（元: A-101-2.xdw）\n"));
  EXPECT_THAT(PageMembers(Manifest(), "layout"), ElementsAre("A\x1B[2J\x1B[H", "B\a"));
}

// The drawing is changed after the first plot, while the run is still collecting. The manifest
// must still carry the digest of the bytes read before the console started.
TEST_F(CaptureRunTest, TheManifestRecordsTheBytesThatWerePrinted) {
  const std::string printed = Program::Sha256(dwg_);
  AfterFirstPlot([this] { platform::WriteAllBytes(dwg_, platform::ReadAllBytes(dwg_) + "# saved meanwhile\n"); });
  EXPECT_EQ(Run(), 0) << output_;
  ASSERT_NE(Program::Sha256(dwg_), printed);
  EXPECT_EQ(Manifest().Find("dwgSha256")->AsString(), printed);
}

// Each case must end with code 1 before MakeFolders, so the staging folder new-staging is never
// created and no work folder is left. setUp changes to settings_ persist into later cases, so the
// three console cases, which each set accoreConsole themselves, come last.
TEST_F(CaptureRunTest, EarlyEndingsPrintTheirLinesAndMakeNothing) {
  settings_.Set("stagingFolder", Str(temp_ / "new-staging"));
  const std::string missingConfig = temp_ / "none.json";
  // Reading a device or a pipe would wait for ever: neither is a drawing.
#ifdef _WIN32
  const std::string device = temp_ / "COM1";
#else
  // A character device exists but is no regular file, so FindDrawing refuses it without reading.
  const std::string device = "/dev/null";  // a regression would read it to its end at once
  // The FIFO is never opened by a writer; checking Opened() at the end proves the run refused the
  // pipe without opening it.
  testsupport::UnreadFifo fifo{temp_ / "pipe.dwg"};
  testsupport::UnreadFifo settingsPipe{temp_ / "pipe.json"};  // a regression reads it as empty
#endif
  // Settings that are no file: refused as a read of the settings, at once.
  auto notAFile = [](const std::string& path) {
    // These paths exist, so they pass the missing-file check in ReadSettings; the lines show the
    // refusal coming from loading, with the platform's not-a-regular-file text.
    return std::vector<std::string>{"設定ファイルを読めません: " + path,
                                    "  " + std::string(platform::NotRegularFileError(path).what()),
                                    "  QuillmateUi の⚙で「自動検出」→「保存」しても作り直せます。"};
  };
  // args is a function so that paths such as fifo.Path() or temp_ / "no.dwg" are built only when
  // the case runs, after its setUp.
  struct Case {
    const char* what;
    std::function<void()> setUp;
    std::function<std::vector<std::string>()> args;
    std::vector<std::string> last;
  } cases[] = {
      {"a device as the drawing", [] {}, [&] { return std::vector<std::string>{device, "--config", config_}; },
       {"DWG が見つかりません: " + platform::FullPath(device)}},
      {"a folder as the drawing", [] {}, [&] { return std::vector<std::string>{dwgDir_, "--config", config_}; },
       {"DWG が見つかりません: " + dwgDir_}},
#ifndef _WIN32
      {"a pipe as the drawing", [] {}, [&] { return std::vector<std::string>{fifo.Path(), "--config", config_}; },
       {"DWG が見つかりません: " + fifo.Path()}},
#endif
      {"no arguments", [] {}, [] { return std::vector<std::string>{}; },
       {"使い方: Sheetgrab <DWGファイル> [--config <appsettings.json>]"}},
      {"an option as the drawing", [] {}, [] { return std::vector<std::string>{"--scan-only"}; },
       {"DWG が見つかりません: " + platform::FullPath("--scan-only")}},
      {"an empty drawing path", [] {}, [] { return std::vector<std::string>{""}; },
       {"DWG が指定されていません（最初の引数が空です）。", "使い方: Sheetgrab <DWGファイル> [--config <appsettings.json>]"}},
      {"drawing missing", [] {}, [&] { return std::vector<std::string>{temp_ / "no.dwg", "--config", config_}; },
       {"DWG が見つかりません: " + (temp_ / "no.dwg")}},
      // Folioset passes the drawing a binder's tag records: its control characters are shown.
      {"drawing missing, its path holding control characters", [] {},
       [&] { return std::vector<std::string>{temp_ / "no\x1B[2J\n.dwg", "--config", config_}; },
       {"DWG が見つかりません: " + (temp_ / "no␛[2J␊.dwg")}},
      {"settings missing", [] {}, [&] { return std::vector<std::string>{dwg_, "--config", missingConfig}; },
       {"設定ファイルがありません: " + missingConfig,
        "  UI（QuillmateUi）の⚙で保存するか、--config <appsettings.json> で指定してください。"}},
      {"settings unreadable", [&] { platform::WriteAllBytes(config_, "{\n,}"); },
       [&] { return std::vector<std::string>{dwg_, "--config", config_}; },
       {"設定ファイルの書き方が正しくありません（2 行目あたり）: " + config_,
        "  フォルダのパスは円記号を 2 つ重ねて書いてください（例: \"C:\\\\Users\\\\...\"）。",
        "  QuillmateUi の⚙で「自動検出」→「保存」しても作り直せます。"}},
      {"a device as the settings", [] {}, [&] { return std::vector<std::string>{dwg_, "--config", device}; },
       notAFile(device)},
#ifndef _WIN32
      {"a pipe as the settings", [] {},
       [&] { return std::vector<std::string>{dwg_, "--config", settingsPipe.Path()}; }, notAFile(settingsPipe.Path())},
#endif
      {"blank staging", [] {}, [&] { return std::vector<std::string>{dwg_, "--config", config_, "--staging", " "}; },
       {"--staging のフォルダが空です。"}},
      {"console not set", [&] { settings_.Set("accoreConsole", JsonValue()); }, [&] {
         // With accoreConsole null, value_or("") yields an empty string, so the message shows
         // empty quotes.
         return std::vector<std::string>{dwg_, "--config", config_};
       },
       {"accoreconsole.exe が設定されていません（現在: \"\"）。",
        "  QuillmateUi の⚙で「自動検出」→「保存」するか、appsettings.json の accoreConsole を設定してください。"}},
      {"console missing", [&] { settings_.Set("accoreConsole", Str(temp_ / "acc.exe")); }, [&] {
         // A path to a file that does not exist ends with the same message as no path at all,
         // because ReadSettings checks FileExists as well as blankness.
         return std::vector<std::string>{dwg_, "--config", config_};
       },
       {"accoreconsole.exe が設定されていません（現在: \"" + (temp_ / "acc.exe") + "\"）。",
        "  QuillmateUi の⚙で「自動検出」→「保存」するか、appsettings.json の accoreConsole を設定してください。"}},
      {"console missing, its path holding a line feed", [&] { settings_.Set("accoreConsole", Str(temp_ / "a\nc.exe")); },
       [&] { return std::vector<std::string>{dwg_, "--config", config_}; },
       {"accoreconsole.exe が設定されていません（現在: \"" + (temp_ / "a␊c.exe") + "\"）。",
        "  QuillmateUi の⚙で「自動検出」→「保存」するか、appsettings.json の accoreConsole を設定してください。"}},
  };
  // Cases run one after another in the same fixture, so each must leave nothing that the next
  // case's checks would find.
  for (const Case& c : cases) {
    c.setUp();
    // This case's setUp wrote the broken settings bytes; writing settings_ again here would
    // replace them with a valid file.
    if (c.what != std::string("settings unreadable")) {
      text::JsonWriter writer(true);
      writer.Value(settings_);
      platform::WriteAllBytes(config_, writer.Text());
    }
    // Every early ending exits with the same code, 1; only the last lines tell the cases apart.
    EXPECT_EQ(RunWith(c.args()), 1) << c.what;
    EXPECT_EQ(LastLines(c.last.size()), c.last) << c.what << "\n" << output_;
    EXPECT_FALSE(platform::Exists(temp_ / "new-staging")) << c.what;
    EXPECT_THAT(WorkFolders(), IsEmpty()) << c.what;
  }
#ifndef _WIN32
  EXPECT_FALSE(fifo.Opened());
#endif
}

// The drawing is held open for writing for the whole test. The run must stop at the read that
// fixes the printed bytes, which happens after FindDrawing and before any folder or console step,
// so the staging folder is never made.
TEST_F(CaptureRunTest, ADrawingThatCannotBeReadEndsBeforeTheConsoleRuns) {
  platform::File saving =
      platform::File::Open(dwg_, platform::Access::Write, platform::Share::Read, platform::Disposition::OpenExisting);
  EXPECT_EQ(Run(), 1);
  EXPECT_THAT(lines_, Contains("DWG を読み取れません: " + dwg_));
  EXPECT_THAT(output_, Not(HasSubstr("走査中")));
  EXPECT_FALSE(platform::Exists(staging_));
}

// The scan runs after the work folder is made, so this checks that the run still removes that
// folder when it ends at the scan.
TEST_F(CaptureRunTest, OnlyModelSpaceEndsAfterTheScanAndRemovesTheWorkFolder) {
  Drawing(LayoutText("Model", 0));
  EXPECT_EQ(Run(), 1);
  EXPECT_EQ(lines_.back(), "ペーパー空間レイアウトが1つも見つかりませんでした。");
  EXPECT_THAT(WorkFolders(), IsEmpty());
}

// --layouts has no effect with --scan-only, because the listing is printed before any layout is
// selected, so all three layouts are listed. Model is not among them. No console log is saved,
// because only the first plot run saves one.
TEST_F(CaptureRunTest, ScanOnlyPrintsEveryLayoutAsOneJsonLine) {
  EXPECT_EQ(Run({"--layouts", "立面", "--scan-only"}), 0);
  // The drawing path is escaped through the JSON writer, since it may hold backslashes or
  // non-ASCII characters.
  text::JsonWriter escaped;
  escaped.String(dwg_);
  const std::string layout =
      R"(,"device":")" + testsupport::DocumentPrinter() + R"(","paper":"A3","ctb":"mono.ctb","paperW":420,"paperH":297})";
  EXPECT_EQ(lines_.back(), R"({"dwg":)" + escaped.Text() + R"(,"layouts":[{"name":"平面図","tab":1)" + layout +
                               R"(,{"name":"A/B:1","tab":2)" + layout + R"(,{"name":"立面","tab":3)" + layout + "]}");
  EXPECT_FALSE(platform::Exists(platform::CombinePath(staging_, "last_accore.log")));
  EXPECT_THAT(FilesIn(watch_), IsEmpty());
}

// The empty entry between the two bars is ignored, "a/b:1" matches "A/B:1" regardless of case, and
// "gone" is warned of. Pages follow the drawing's tab order, not the order in the option, and are
// numbered from 01 again.
TEST_F(CaptureRunTest, LayoutsOptionPlotsTheNamedOnesWithTheRetryScript) {
  EXPECT_EQ(Run({"--layouts", "立面||a/b:1|gone"}), 0) << output_;
  EXPECT_THAT(output_, HasSubstr("警告: レイアウト gone は DWG に存在しません（削除または改名された可能性）。\n"
                                 "対象外のレイアウト: 平面図\n"));
  EXPECT_THAT(output_, HasSubstr("\n回収: 2 / 期待 2\n"));
  EXPECT_THAT(FilesIn(staging_), ElementsAre("A-101.manifest.json", "A-101__01_A_B_1.xdw", "A-101__02_立面.xdw",
                                             "last_accore.log"));
  EXPECT_THAT(PageMembers(Manifest(), "layout"), ElementsAre("A/B:1", "立面"));
}

// "|" holds only empty entries, so nothing is selected and the run ends with code 1 before any
// plot.
TEST_F(CaptureRunTest, LayoutsOptionThatSelectsNothing) {
  EXPECT_EQ(Run({"--layouts", "|"}), 1);
  EXPECT_THAT(LastLines(2), ElementsAre("対象外のレイアウト: 平面図, A/B:1, 立面",
                                        "指定されたレイアウトが 1 つも見つかりませんでした。"));
  EXPECT_THAT(WorkFolders(), IsEmpty());
}

// Every layout is kept from printing, so nothing arrives. The expected text leaves no room for a
// retry line between the hint and the staging line. The run still stages zero documents, writes a
// manifest with no pages, and ends with code 2.
TEST_F(CaptureRunTest, NothingArrivingStillStagesAndWritesAnEmptyManifest) {
  settings_.Set("captureTimeoutSec", JsonValue::Int(1));
  JsonValue all = JsonValue::Array();
  for (const char* name : {"平面図", "A/B:1", "立面"}) all.Push(Str(name));
  standin_.Set("missingLayouts", std::move(all));
  standin_.Save();
  EXPECT_EQ(Run(), 2);
  EXPECT_THAT(output_, HasSubstr("\n\n回収: 0 / 期待 3\n"
                                 "ヒント: 出力が監視フォルダに見つかりません。DocuWorks Desk で今表示しているフォルダ\n"
                                 "（DocuWorks Printer の出力が落ちる場所）を、詳細設定の「監視フォルダ」に追加してください。\n"
                                 "ステージング: 0 件 -> " + staging_ + "\n"));
  EXPECT_EQ(lines_.back(), "マニフェスト: A-101.manifest.json");
  EXPECT_THAT(Manifest().Find("pages")->Items(), IsEmpty());
}

// The printer names its documents after B-7, not A-101. All three are seen but skipped, listed in
// sorted order, and left in the watch folder. Time counts from B-7-3.xdw, the last of them to
// appear.
TEST_F(CaptureRunTest, DocumentsOfAnotherDrawingAreReportedAndLeftInPlace) {
  settings_.Set("captureTimeoutSec", JsonValue::Int(clock_.Seconds(2)));
  CountTimeFrom(platform::CombinePath(watch_, "B-7-3.xdw"));
  standin_.Set("documentName", Str("B-7"));
  standin_.Save();
  EXPECT_EQ(Run(), 2);
  EXPECT_THAT(output_, HasSubstr("  新しい .xdw を見つけましたが図面名と一致しません（保留）: "));
  EXPECT_THAT(output_, HasSubstr("\n\n回収: 0 / 期待 3\n"
                                 "  見送り: 図面名と一致しない .xdw が 3 件ありました（触っていません）\n"
                                 "    B-7-2.xdw\n    B-7-3.xdw\n    B-7.xdw\n"
                                 "ヒント: 新しい .xdw は現れましたが、どれも図面名と一致しませんでした。\n"
                                 "自分の出力ではない可能性が高いため取り込んでいません。上の「見送り」をご確認ください。\n"));
  EXPECT_THAT(FilesIn(watch_), ElementsAre("B-7-2.xdw", "B-7-3.xdw", "B-7.xdw"));
}

// L2 prints twice, giving three documents for two layouts. The count is reached in one pass, so no
// retry runs. The extra document is staged as unknown3 with empty device, paper and ctb, and the
// surplus makes the run end with code 2.
TEST_F(CaptureRunTest, MoreDocumentsThanLayoutsAreStagedAsUnknownAndTheRunIsIncomplete) {
  Drawing(LayoutText("L1", 1) + LayoutText("L2", 2));
  settings_.Set("plotRetries", JsonValue::Int(1));
  // Both documents of L2 are complete when the console ends, so one pass takes all three.
  standin_.Set("printBeforeExit", JsonValue::Bool(true));
  standin_.Set("doubledLayouts", [] { JsonValue a = JsonValue::Array(); a.Push(Str("L2")); return a; }());
  standin_.Save();
  EXPECT_EQ(Run(), 2) << output_;
  EXPECT_THAT(output_, HasSubstr("\n\n回収: 3 / 期待 2\n"));
  EXPECT_THAT(output_, Not(HasSubstr("リトライ")));
  EXPECT_THAT(output_, HasSubstr("  unknown3  ->  A-101__03_unknown3.xdw（元: "));
  EXPECT_THAT(output_, HasSubstr("ステージング: 3 件 -> " + staging_ + "\n"));
  EXPECT_EQ(lines_.back(), "マニフェスト: A-101.manifest.json");
  JsonValue manifest = Manifest();
  EXPECT_THAT(PageMembers(manifest, "index"), ElementsAre("1", "2", "3"));
  EXPECT_THAT(PageMembers(manifest, "layout"), ElementsAre("L1", "L2", "unknown3"));
  EXPECT_THAT(PageMembers(manifest, "file"),
              ElementsAre("A-101__01_L1.xdw", "A-101__02_L2.xdw", "A-101__03_unknown3.xdw"));
  for (const char* member : {"device", "paper", "ctb"}) {
    EXPECT_EQ(PageMembers(manifest, member).back(), "") << member;
  }
  EXPECT_THAT(FilesIn(watch_), IsEmpty());
}

// Capture stops at the expected two documents, then ReportSurplus finds L1's second sheet,
// A-101-3.xdw, left behind. It prints that name and marks the run incomplete.
TEST_F(CaptureRunTest, ALayoutThatPrintsTwoDocumentsAfterTheCountMakesTheRunIncomplete) {
  Drawing(LayoutText("L1", 1) + LayoutText("L2", 2));
  // One document after the other, each taking a while: L1's second sheet is
  // still coming when the count of two is reached.
  standin_.Set("writeMs", JsonValue::Int(1500));
  standin_.Set("doubledLayouts", [] { JsonValue a = JsonValue::Array(); a.Push(Str("L1")); return a; }());
  standin_.Save();
  EXPECT_EQ(Run(), 2) << output_;
  EXPECT_THAT(output_, HasSubstr("A-101-3.xdw"));
  EXPECT_EQ(lines_.back(), "マニフェスト: A-101.manifest.json");
}

// Each case puts on tab 2 a layout whose marker line cannot be parsed. The run must warn of it,
// plot only tabs 1 and 3 by naming them, and still end complete with two pages.
TEST_F(CaptureRunTest, LayoutsWhoseMarkerCannotBeReadAreNotPlottedButWarnedOf) {
  const std::string printer = testsupport::DocumentPrinter();
  struct Case {
    const char* what;
    std::string layout;  // on tab 2, between L1 and L3
    const char* name;
    const char* brokenMarker;
    std::string line;  // the marker line as the warning shows it
  } cases[] = {
      {"a bar in the name", LayoutText("X|Y", 2), "X|Y", nullptr,
       "@@@L|X|Y|2|" + printer + "|A3|mono.ctb|420.00|297.00|5|end"},
      {"a plot style beginning with end", LayoutText("X", 2) + "ctb endmono.ctb\n", "X", nullptr,
       "@@@L|X|2|" + printer + "|A3|end"},
      {"a marker cut short", LayoutText("Cut", 2), "Cut", "Cut", "@@@L|Cut|2|" + printer},
  };
  for (const Case& c : cases) {
    // A fresh folder per case keeps the previous case's staged pages and log out of this case's
    // checks.
    testsupport::TempFolder fresh;
    settings_.Set("stagingFolder", Str(fresh / "staging"));
    standin_.Set("brokenMarkers", [&] {
      JsonValue a = JsonValue::Array();
      if (c.brokenMarker) a.Push(Str(c.brokenMarker));
      return a;
    }());
    standin_.Save();
    Drawing(LayoutText("L1", 1) + c.layout + LayoutText("L3", 3));
    const std::string warning =
        "警告: A-101.dwg のレイアウト行を読み取れないため、そのレイアウトを除きます（1 件中 1 件目）: " + c.line;
    // Code 0 because the layout that cannot be read is left out of the expected count, so two of
    // two arrive.
    EXPECT_EQ(Run(), 0) << c.what << "\n" << output_;
    EXPECT_THAT(output_, HasSubstr("走査中: A-101.dwg\n" + warning + "\n")) << c.what;
    EXPECT_THAT(output_, HasSubstr("\n\n回収: 2 / 期待 2\n")) << c.what;
    const std::string log = platform::ReadAllBytes(platform::CombinePath(fresh / "staging", "last_accore.log"));
    // The console's text alone: the warning is Sheetgrab's, for the console only.
    EXPECT_EQ(log.rfind("CAD core console stand-in 1.0\r\n", 0), 0u) << c.what << "\n" << log;
    EXPECT_THAT(log, Not(HasSubstr("警告"))) << c.what;
    EXPECT_THAT(log, HasSubstr("Plotting layout L3 to ")) << c.what;
    // The layout whose marker could not be read must not be plotted at all; plotting every layout
    // would have shifted the pairing by one sheet.
    EXPECT_THAT(log, Not(HasSubstr(std::string("Plotting layout ") + c.name + " "))) << c.what;
    EXPECT_THAT(FilesIn(fresh / "staging"), ElementsAre("A-101.manifest.json", "A-101__01_L1.xdw",
                                                        "A-101__02_L3.xdw", "last_accore.log"))
        << c.what;
    EXPECT_THAT(FilesIn(watch_), IsEmpty()) << c.what;

    // The listing stays the last line, the one its callers read.
    EXPECT_EQ(Run({"--scan-only"}), 0) << c.what;
    // With --scan-only the warning comes just before the JSON line, so callers that read the last
    // line still get only the listing.
    ASSERT_GE(lines_.size(), 2u);
    EXPECT_EQ(lines_[lines_.size() - 2], warning) << c.what;
    const JsonValue listing = text::ParseJson(lines_.back());
    std::vector<std::string> listed;
    for (const JsonValue& layout : listing.Find("layouts")->Items()) listed.push_back(layout.Find("name")->AsString());
    EXPECT_THAT(listed, ElementsAre("L1", "L3")) << c.what;
  }
}

// Each spelling is tried in its own run, alongside the folder's own spelling. The upper-cased one
// names the same folder only where paths ignore case, but the count must stay three in every case,
// never six.
TEST_F(CaptureRunTest, OneWatchFolderListedInTwoSpellingsCountsEachDocumentOnce) {
  const std::string sep(1, platform::kPathSeparator);
  std::string upper = watch_;
  std::transform(upper.begin(), upper.end(), upper.begin(), [](char ch) { return char(std::toupper(ch)); });
  for (const std::string& other : {watch_ + sep + sep, watch_ + sep + "." + sep, upper + sep}) {
    settings_.Set("watchFolders", [&] {
      JsonValue a = JsonValue::Array();
      a.Push(Str(watch_));
      a.Push(Str(other));
      return a;
    }());
    EXPECT_EQ(Run(), 0) << other << "\n" << output_;
    EXPECT_THAT(output_, HasSubstr("\n\n回収: 3 / 期待 3\n")) << other;
    EXPECT_THAT(PageMembers(Manifest(), "layout"), ElementsAre("平面図", "A/B:1", "立面")) << other;
  }
}

// L4 and L5 never print, however often they are asked for. The first retry collects nothing, so
// the loop stops before its second attempt. Time counts from A-101-3.xdw, the last document that
// does come.
TEST_F(CaptureRunTest, RetriesReplotOnlyTheMissingLayoutsAndStopWhenOneCollectsNothing) {
  Drawing(LayoutText("L1", 1) + LayoutText("L2", 2) + LayoutText("L3", 3) + LayoutText("L4", 4) +
          LayoutText("L5", 5));
  settings_.Set("captureTimeoutSec", JsonValue::Int(clock_.Seconds(1)));
  CountTimeFrom(platform::CombinePath(watch_, "A-101-3.xdw"));
  settings_.Set("plotRetries", JsonValue::Int(2));
  JsonValue missing = JsonValue::Array();
  missing.Push(Str("L4"));
  missing.Push(Str("L5"));
  standin_.Set("missingLayouts", std::move(missing));
  standin_.Save();
  EXPECT_EQ(Run(), 2);
  EXPECT_THAT(output_, HasSubstr("\n\n回収: 3 / 期待 5\n"
                                 "リトライ 1/2: L4, L5 を再印刷します\n"
                                 "回収: +0 / 期待 2\n"
                                 "  L1  ->  "));
  EXPECT_THAT(output_, Not(HasSubstr("リトライ 2/2")));
  EXPECT_THAT(PageMembers(Manifest(), "layout"), ElementsAre("L1", "L2", "L3"));
}

// L2 and L3 are missing from the first plot only; the watcher clears the list once the first
// plot's log exists, so the retry prints them and the run completes.
TEST_F(CaptureRunTest, ARetryCollectsTheLayoutsThatDidNotArrive) {
  Drawing(LayoutText("L1", 1) + LayoutText("L2", 2) + LayoutText("L3", 3));
  settings_.Set("captureTimeoutSec", JsonValue::Int(clock_.Seconds(2)));
  CountTimeFrom(platform::CombinePath(watch_, "A-101.xdw"));
  settings_.Set("plotRetries", JsonValue::Int(1));
  JsonValue missing = JsonValue::Array();
  missing.Push(Str("L2"));
  missing.Push(Str("L3"));
  standin_.Set("missingLayouts", std::move(missing));
  standin_.Save();
  AfterFirstPlot([this] {
    standin_.Set("missingLayouts", JsonValue::Array());
    standin_.Save();
  });
  EXPECT_EQ(Run(), 0) << output_;
  EXPECT_THAT(output_, HasSubstr("\n\n回収: 1 / 期待 3\n"
                                 "リトライ 1/1: L2, L3 を再印刷します\n"
                                 "回収: +2 / 期待 2\n"));
  // The log is the first plot run's, which plotted L1 too; the retry's is not kept.
  EXPECT_THAT(platform::ReadAllBytes(platform::CombinePath(staging_, "last_accore.log")),
              HasSubstr("Plotting layout L1 to " + testsupport::DocumentPrinter() + "...\r\n"));
  EXPECT_THAT(PageMembers(Manifest(), "file"),
              ElementsAre("A-101__01_L1.xdw", "A-101__02_L2.xdw", "A-101__03_L3.xdw"));
}

// Without plotRetries in the settings no retry runs, and the two documents that arrived are paired
// with the first two layouts.
TEST_F(CaptureRunTest, NoRetryWithoutRetriesConfigured) {
  settings_.Set("captureTimeoutSec", JsonValue::Int(clock_.Seconds(1)));
  CountTimeFrom(platform::CombinePath(watch_, "A-101-2.xdw"));
  standin_.Set("missingLayouts", [] { JsonValue a = JsonValue::Array(); a.Push(Str("立面")); return a; }());
  standin_.Save();
  EXPECT_EQ(Run(), 2);
  EXPECT_THAT(output_, Not(HasSubstr("リトライ")));
  EXPECT_THAT(PageMembers(Manifest(), "layout"), ElementsAre("平面図", "A/B:1"));
}

// The last layout's document either stays empty or keeps growing for longer than the wait. Either
// way it is not taken and stays in the watch folder, while the two before it are staged. Each kind
// runs in a fresh folder, and the kind is cleared after its run.
TEST_F(CaptureRunTest, DocumentsThatStayEmptyOrKeepGrowingAreNotTaken) {
  settings_.Set("captureTimeoutSec", JsonValue::Int(clock_.Seconds(2)));
  for (const char* kind : {"emptyLayouts", "growingLayouts"}) {
    testsupport::TempFolder fresh;
    CountTimeFrom(fresh / "watch/A-101-3.xdw");  // made once the other two are complete
    settings_.Set("stagingFolder", Str(fresh / "staging"));
    standin_.Set("outputFolder", Str(fresh / "watch"));
    standin_.Set("growMs", JsonValue::Int(5000));  // outlasts the wait
    // The last layout: the printer writes its documents one after the other.
    standin_.Set(kind, [] { JsonValue a = JsonValue::Array(); a.Push(Str("立面")); return a; }());
    standin_.Save();
    settings_.Set("watchFolders", [&] { JsonValue a = JsonValue::Array(); a.Push(Str(fresh / "watch")); return a; }());
    EXPECT_EQ(Run(), 2) << kind;
    EXPECT_THAT(output_, HasSubstr("\n\n回収: 2 / 期待 3\n")) << kind;
    EXPECT_THAT(FilesIn(fresh / "watch"), ElementsAre("A-101-3.xdw")) << kind;
    standin_.Set(kind, JsonValue::Array());
  }
}

// A folder where the second page's file would go makes that move fail. The manifest lists the two
// staged pages, re-indexed 1 and 2 but keeping their file names 01 and 03. The run ends with code
// 2 because fewer documents were staged than collected.
TEST_F(CaptureRunTest, ADocumentThatCannotBeStagedMakesTheRunIncomplete) {
  platform::CreateDirectories(platform::CombinePath(staging_, "A-101__02_A_B_1.xdw"));  // cannot be replaced
  EXPECT_EQ(Run(), 2) << output_;
  EXPECT_THAT(output_, HasSubstr("\n  A/B:1  移動失敗: "));
  EXPECT_THAT(output_, HasSubstr("ステージング: 2 件 -> "));
  JsonValue manifest = Manifest();
  EXPECT_THAT(PageMembers(manifest, "index"), ElementsAre("1", "2"));
  EXPECT_THAT(PageMembers(manifest, "file"), ElementsAre("A-101__01_平面図.xdw", "A-101__03_立面.xdw"));
  EXPECT_THAT(FilesIn(watch_), ElementsAre("A-101-2.xdw"));  // left where the printer put it
}

// The drawing's own pc3 and ctb are copied into the plotter and style folders for the run. L2's
// device "None" cannot be resolved, so the run ends with code 3. Both copies and the run's ledger
// must be gone afterwards, leaving only the original mono.ctb.
TEST_F(CaptureRunTest, AFailedCheckDeletesWhatWasBorrowed) {
  platform::WriteAllBytes(platform::CombinePath(dwgDir_, "Own.pc3"), "pc3");
  platform::WriteAllBytes(platform::CombinePath(dwgDir_, "own.ctb"), "ctb");
  Drawing(LayoutText("L1", 1, "Own.pc3") + "ctb own.ctb\n" + LayoutText("L2", 2, "None"));
  EXPECT_EQ(Run(), 3);
  EXPECT_THAT(LastLines(5), ElementsAre("",
                                        "出力デバイスを決められないため印刷を中止しました（詳細は上の [NG] 行）。",
                                        "レイアウトの出力デバイスに DocuWorks Printer を設定すると確実です。",
                                        "  一時取り込みを削除: Own.pc3", "  一時取り込みを削除: own.ctb"));
  EXPECT_THAT(FilesIn(plotters_), IsEmpty());
  EXPECT_THAT(FilesIn(styles_), ElementsAre("mono.ctb"));
  // The run's ledger went with it (other runs may keep theirs in the same folder).
  EXPECT_THAT(LedgersMentioning(plotters_), IsEmpty());
  EXPECT_THAT(WorkFolders(), IsEmpty());
}

// The borrowed copy is deleted after the manifest line, so the deletion is the last line printed.
TEST_F(CaptureRunTest, ACompleteRunDeletesWhatItBorrowedAfterTheManifestLine) {
  platform::WriteAllBytes(platform::CombinePath(dwgDir_, "own.ctb"), "ctb");
  Drawing(LayoutText("L1", 1) + "ctb own.ctb\n");
  EXPECT_EQ(Run(), 0) << output_;
  EXPECT_THAT(LastLines(2), ElementsAre("マニフェスト: A-101.manifest.json", "  一時取り込みを削除: own.ctb"));
  EXPECT_THAT(FilesIn(styles_), ElementsAre("mono.ctb"));
  EXPECT_THAT(WorkFolders(), IsEmpty());
}

// The sources are read-only; the borrowed copies must still be deleted, so whatever was copied may
// not keep that attribute in a way that blocks removal.
TEST_F(CaptureRunTest, ReadOnlyFilesBorrowedFromTheDrawingsFolderAreDeletedAgain) {
  const std::string pc3 = platform::CombinePath(dwgDir_, "Own.pc3"), ctb = platform::CombinePath(dwgDir_, "own.ctb");
  platform::WriteAllBytes(pc3, "pc3");
  platform::WriteAllBytes(ctb, "ctb");
  for (const std::string& source : {pc3, ctb}) platform::SetReadOnly(source, /*readOnly=*/true);
  Drawing(LayoutText("L1", 1, "Own.pc3") + "ctb own.ctb\n" + LayoutText("L2", 2, "None"));
  EXPECT_EQ(Run(), 3);
  EXPECT_THAT(LastLines(2), ElementsAre("  一時取り込みを削除: Own.pc3", "  一時取り込みを削除: own.ctb")) << output_;
  EXPECT_THAT(FilesIn(plotters_), IsEmpty());
  EXPECT_THAT(FilesIn(styles_), ElementsAre("mono.ctb"));
  EXPECT_THAT(LedgersMentioning(plotters_), IsEmpty());
}

// The copy is held open from the first plot on, so deleting it at the end fails. The ledger keeps
// its full path, followed by one newline, for the next run's start to sweep.
TEST_F(CaptureRunTest, ABorrowedCopyThatCannotBeDeletedStaysInTheLedgerForTheNextStart) {
  platform::WriteAllBytes(platform::CombinePath(dwgDir_, "own.ctb"), "ctb");
  Drawing(LayoutText("L1", 1) + "ctb own.ctb\n");
  const std::string copy = platform::FullPath(platform::CombinePath(styles_, "own.ctb"));
  std::optional<platform::File> viewer;
  AfterFirstPlot([&] {
    viewer = platform::File::Open(copy, platform::Access::Read, platform::Share::Read,
                                  platform::Disposition::OpenExisting);
  });
  EXPECT_EQ(Run(), 0) << output_;
  // The viewer is assigned on the watcher thread, so the join must come before viewer is read.
  watcher_.join();
  ASSERT_TRUE(viewer);
  EXPECT_EQ(lines_.back().rfind("  削除失敗 own.ctb: ", 0), 0u) << output_;
  const std::vector<std::string> keeping = LedgersMentioning(styles_);
  ASSERT_EQ(keeping.size(), 1u);
  EXPECT_EQ(platform::ReadAllBytes(keeping[0]), copy + "\n");

  // The copy is released and the source changed before the second run. That run sweeps the kept
  // copy at its start, borrows the new one, and deletes it again.
  viewer.reset();
  platform::WriteAllBytes(platform::CombinePath(dwgDir_, "own.ctb"), "changed");  // the next drawing's own
  EXPECT_EQ(Run(), 0) << output_;
#ifndef _WIN32
  // Under Wine every test binary shares the one roaming folder, so another
  // binary's start may sweep the kept ledger first; gone it must be all the same.
  EXPECT_THAT(output_, HasSubstr("  前回の一時取り込みを削除: own.ctb\n"));
#endif
  EXPECT_THAT(LastLines(2), ElementsAre("マニフェスト: A-101.manifest.json", "  一時取り込みを削除: own.ctb"));
  EXPECT_FALSE(platform::Exists(keeping[0]));
  EXPECT_THAT(FilesIn(styles_), ElementsAre("mono.ctb"));
}

// The drawing's Gone.pc3 matches the key "gone.PC3". Its substitute holds a quote that the plot
// script cannot carry, so the run ends with code 3 before any plot, and no log is saved.
TEST_F(CaptureRunTest, ASubstituteThatTheScriptCannotNameEndsWithoutPlotting) {
  Drawing(LayoutText("L1", 1, "Gone.pc3"));
  JsonValue substitutes = JsonValue::Object();
  substitutes.Set("gone.PC3", Str("Q\"P"));
  settings_.Set("deviceSubstitutions", std::move(substitutes));
  standin_.AddPrinter("Q\"P", {{"A3", 297, 420}});
  EXPECT_EQ(Run(), 3) << output_;
  EXPECT_EQ(lines_.back(), "出力デバイス名に印刷スクリプトで使えない文字（引用符・改行）が含まれています: Q\"P");
  EXPECT_FALSE(platform::Exists(platform::CombinePath(staging_, "last_accore.log")));
  EXPECT_THAT(WorkFolders(), IsEmpty());
}

// In both cases the log cannot be written. The run only warns, right after the printing notice,
// and goes on to a complete capture. The staging folder is removed after each case so the next one
// starts without the blocked log.
TEST_F(CaptureRunTest, AConsoleLogThatCannotBeWrittenIsAWarningAndTheCaptureGoesOn) {
  const std::string log = platform::CombinePath(staging_, "last_accore.log");
  struct Case {
    const char* what;
    std::function<std::optional<platform::File>()> block;
  } cases[] = {
      {"held open by a viewer",
       [&] {
         platform::WriteAllBytes(log, "an earlier run's log");
         return platform::File::Open(log, platform::Access::Read, platform::Share::Read,
                                     platform::Disposition::OpenExisting);
       }},
      {"a folder in its place",
       [&] {
         platform::CreateDirectories(log);
         return std::nullopt;
       }},
  };
  for (const Case& c : cases) {
    platform::CreateDirectories(staging_);
    std::optional<platform::File> viewer = c.block();
    EXPECT_EQ(Run(), 0) << c.what << "\n" << output_;
    EXPECT_THAT(output_, HasSubstr("避けてください。\n警告: last_accore.log を書き込めません: " + log + "\n  "))
        << c.what;
    EXPECT_EQ(lines_.back(), "マニフェスト: A-101.manifest.json") << c.what;
    EXPECT_THAT(PageMembers(Manifest(), "layout"), ElementsAre("平面図", "A/B:1", "立面")) << c.what;
    EXPECT_THAT(FilesIn(watch_), IsEmpty()) << c.what;
    EXPECT_THAT(WorkFolders(), IsEmpty()) << c.what;
    viewer.reset();
    platform::DeleteTree(staging_);
  }
}

// The staging path lies under a plain file, so creating it fails before any work folder is made.
TEST_F(CaptureRunTest, AStagingFolderThatCannotBeMadeEndsTheRun) {
  std::string blocked = platform::CombinePath(temp_.Write("file", "x"), "staging");
  settings_.Set("stagingFolder", Str(blocked));
  EXPECT_EQ(Run(), 1);
  EXPECT_THAT(lines_, Contains("ステージングフォルダを作成できません: " + blocked));
  EXPECT_THAT(WorkFolders(), IsEmpty());
}

// The temp folder variables point at a file, so the work folder cannot be made. The run ends
// before the scan, and the file keeps its single byte.
TEST_F(CaptureRunTest, AWorkFolderThatCannotBeMadeEndsTheRun) {
  const std::string notAFolder = temp_.Write("tmp-file", "x");
#ifdef _WIN32
  platform::SetEnv("TMP", notAFolder);
  platform::SetEnv("TEMP", notAFolder);
#else
  platform::SetEnv("TMPDIR", notAFolder);
#endif
  EXPECT_EQ(Run(), 1);
  EXPECT_THAT(output_, HasSubstr("作業フォルダを作成できません: "));
  EXPECT_THAT(output_, Not(HasSubstr("走査中")));
  EXPECT_EQ(platform::ReadAllBytes(notAFolder), "x");
}

// A file that is no program fails to start. Because this is not a write, the error detail follows
// with no access hint for refused writes, as the last two lines show.
TEST_F(CaptureRunTest, AConsoleThatCannotStartEndsTheRun) {
  std::string notAProgram = temp_.Write("accoreconsole.exe", "not a program");
  settings_.Set("accoreConsole", Str(notAProgram));
  EXPECT_EQ(Run(), 1);
  EXPECT_THAT(lines_, Contains("accoreconsole.exe を起動できません: " + notAProgram));
  // Not a write, so no hint about refused writes, whatever refused the start
  // (on Linux a file without execute permission is refused access).
  EXPECT_THAT(LastLines(2), ElementsAre("accoreconsole.exe を起動できません: " + notAProgram, StartsWith("  ")));
  EXPECT_THAT(output_, Not(HasSubstr(AccessHint::For(platform::PlatformError(platform::ErrorKind::AccessDenied, "")))));
  EXPECT_THAT(WorkFolders(), IsEmpty());
}

// One case hangs the console during the scan, the other during the plot. The one-second limit
// counts from the ready file, so the kill comes after the console has printed what it reached. The
// run must warn and still end complete with all three pages.
TEST_F(CaptureRunTest, AConsoleThatRunsOutOfTimeIsKilledWithAWarningAndTheRunGoesOn) {
  struct Case {
    const char* hang;
    const char* limit;
    std::string printed;
  } cases[] = {
      {"scan", "scanTimeoutSec", "走査中: A-101.dwg\n警告: レイアウト走査がタイムアウトしました。\n"},
      {"plot", "plotTimeoutSec", "避けてください。\n警告: accoreconsole がタイムアウトしたため強制終了しました。\n"},
  };
  for (const Case& c : cases) {
    // The hanging console's grandchild makes "<holdFile>.ready" once it runs.
    const std::string held = temp_ / (std::string(c.hang) + ".held");
    // A local clock for this case only; runClock_ is pointed back at clock_ at the end, before
    // this clock is destroyed.
    testsupport::ClockStartedByFile clock(clock_, held + ".ready");
    runClock_ = &clock;
    settings_.Set(c.limit, JsonValue::Int(clock_.Seconds(1)));
    standin_.Set("hang", Str(c.hang));
    standin_.Set("hangMs", JsonValue::Int(60000));
    standin_.Set("holdFile", Str(held));
    standin_.Save();
    EXPECT_EQ(Run(), 0) << c.hang << "\n" << output_;
    EXPECT_THAT(output_, HasSubstr(c.printed)) << c.hang;
    // The marker lines and plots before the kill count, and the log keeps them.
    EXPECT_THAT(PageMembers(Manifest(), "layout"), ElementsAre("平面図", "A/B:1", "立面")) << c.hang;
    EXPECT_THAT(platform::ReadAllBytes(platform::CombinePath(staging_, "last_accore.log")),
                HasSubstr("Plotting layout 立面 to " + testsupport::DocumentPrinter() + "...\r\n"))
        << c.hang;
    // The limit is restored so the next case hangs at its own step and is not killed early by this
    // one.
    settings_.Set(c.limit, JsonValue::Int(clock_.Seconds(60)));
    runClock_ = &clock_;
  }
}

}  // namespace
}  // namespace sheetgrab
