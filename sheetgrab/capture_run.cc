#include "sheetgrab/capture_run.h"

#include <optional>

#include "platform/console.h"
#include "platform/error.h"
#include "platform/filesystem.h"
#include "platform/folders.h"
#include "platform/path.h"
#include "platform/system.h"
#include "shared/scoped_removal.h"
#include "sheetgrab/accore_console.h"
#include "sheetgrab/accore_script.h"
#include "sheetgrab/app_json.h"
#include "sheetgrab/collection.h"
#include "sheetgrab/command_line.h"
#include "sheetgrab/config_file.h"
#include "sheetgrab/exit_code.h"
#include "sheetgrab/import_ledger.h"
#include "sheetgrab/layout_markers.h"
#include "sheetgrab/layout_selection.h"
#include "sheetgrab/manifest.h"
#include "sheetgrab/resources.h"
#include "sheetgrab/run_end.h"
#include "sheetgrab/run_state.h"
#include "sheetgrab/shared_helpers.h"
#include "sheetgrab/staging.h"
#include "text/one_line.h"
#include "text/white_space.h"

namespace sheetgrab::Program {

namespace {

constexpr const char* kUsage = "使い方: Sheetgrab <DWGファイル> [--config <appsettings.json>]";

// The run's request once every argument and setting has been checked.
struct Request {
  CommandLine line;
  std::string dwg;
  Config config;
  // The bytes the console is about to read (none for a scan only).
  std::optional<PrintedDrawing> printed;
};

// The drawing and settings that every console run of the capture works with.
struct Console {
  const Config& config;
  const std::string& dwg;
  const std::string& workDir;
  shared::WaitClock& clock;
};

// What every plot run of the capture prints with.
struct PlotPlan {
  std::vector<LayoutInfo> layouts;
  std::string device;  // the one substitute, or empty: each layout its own
  std::optional<std::string> paper;
  std::int32_t plotType = 5;
  std::optional<std::vector<std::int32_t>> tabs;  // of the first plot run; none: all layouts
};

// The documents collected by the first plot run and its retries, in page order.
struct Collection {
  std::vector<CapturedFile> files;
  bool surplus = false;  // some layout printed more than one document
};

Step<std::string> MakeFullPath(const std::string& path, const char* what) {
  try {
    return platform::FullPath(path);
  } catch (const platform::PlatformError& error) {
    return Fail(ExitCode::kFailed, std::string(what) + "のパスを解釈できません: " + path, error);
  }
}

Step<AccoreRun> RunConsole(const Console& console, const std::string& script, std::int32_t limit) {
  try {
    return RunAccore(console.config, console.dwg, script, limit, console.clock);
  } catch (const platform::PlatformError& error) {
    return Fail(ExitCode::kFailed, "accoreconsole.exe を起動できません: " + text::OnOneLine(console.config.AccoreConsole.value_or("")),
                error);
  }
}

std::vector<std::int32_t> TabsOf(const std::vector<LayoutInfo>& layouts) {
  std::vector<std::int32_t> tabs;
  for (const LayoutInfo& layout : layouts) tabs.push_back(layout.Tab);
  return tabs;
}

std::string NamesOf(const std::vector<LayoutInfo>& layouts) {
  std::string names;
  for (const LayoutInfo& layout : layouts) names += (names.empty() ? "" : ", ") + layout.Name;
  return names;
}

ScanJson ScanListing(const std::string& dwg, const std::vector<LayoutInfo>& layouts) {
  ScanJson scan{dwg, {}};
  for (const LayoutInfo& l : layouts) {
    scan.Layouts.push_back(ScanLayoutJson{l.Name, l.Tab, l.Device, l.Paper, l.Ctb, l.PaperW, l.PaperH});
  }
  return scan;
}

// One warning per marker line that the scan could not read: without it the
// layout would drop out of the listing and the capture unnoticed.
std::vector<std::string> UnreadableMarkerWarnings(const std::string& dwg, const LayoutScan& listed) {
  std::vector<std::string> warnings;
  const std::string total = std::to_string(listed.Unreadable.size());
  const std::string name = text::OnOneLine(platform::FileNameOf(dwg));
  for (std::size_t i = 0; i < listed.Unreadable.size(); ++i) {
    warnings.push_back("警告: " + name + " のレイアウト行を読み取れないため、そのレイアウトを除きます（" +
                       total + " 件中 " + std::to_string(i + 1) + " 件目）: " + text::OnOneLine(listed.Unreadable[i]));
  }
  return warnings;
}

// The log is a diagnostic: a viewer holding it open must not cost the capture.
// It holds the console's text alone, as collected.
void SaveConsoleLog(const Config& config, const std::string& output) {
  const std::string path = platform::CombinePath(*config.StagingFolder, "last_accore.log");
  try {
    platform::WriteAllBytes(path, output);
  } catch (const platform::PlatformError& error) {
    shared::ScopedRemoval::File(path).Remove();  // no cut-off copy passed off as the console's text
    platform::WriteLine("警告: last_accore.log を書き込めません: " + path);
    platform::WriteLine(std::string("  ") + error.what() + AccessHint::For(error));
  }
}

// A document of the drawing beyond the expected count means some layout
// printed more than one, so the pairing by position cannot be trusted.
bool ReportSurplus(const WatchSnapshot& snapshot, const std::vector<CapturedFile>& taken, std::size_t expected,
                   const std::string& dwg) {
  if (taken.size() < expected) return false;
  const std::vector<std::string> left = DocumentsLeftBehind(snapshot, taken, dwg);
  for (const std::string& path : left) {
    platform::WriteLine("  警告: 期待数を回収した後にも図面名と一致する .xdw が現れました（レイアウトより文書が多い）: " +
                        text::OnOneLine(platform::FileNameOf(path)));
  }
  return !left.empty();
}

// Prepare: the command line, the drawing, the settings, the folders.

Step<CommandLine> ReadLine(const std::vector<std::string>& args) {
  if (args.empty()) return Fail(ExitCode::kFailed, {kUsage});
  CommandLine line = ReadCommandLine(args);
  if (line.Drawing.empty()) return Fail(ExitCode::kFailed, {"DWG が指定されていません（最初の引数が空です）。", kUsage});
  return line;
}

Step<std::string> FindDrawing(const CommandLine& line) {
  Step<std::string> dwg = MakeFullPath(line.Drawing, "DWG ");
  if (dwg.Ends()) return dwg;
  // Only a regular file is a drawing: a device or a pipe would be read for ever.
  if (!platform::RegularFileExists(*dwg)) return Fail(ExitCode::kFailed, {"DWG が見つかりません: " + text::OnOneLine(*dwg)});
  return dwg;
}

Step<Config> ReadSettings(const CommandLine& line) {
  const std::string configPath = line.ConfigPath ? *line.ConfigPath : DefaultConfigPath();
  if (!platform::FileExists(configPath)) {
    return Fail(ExitCode::kFailed,
                {"設定ファイルがありません: " + configPath,
                 "  UI（QuillmateUi）の⚙で保存するか、--config <appsettings.json> で指定してください。"});
  }
  Config config;
  try {
    config = LoadConfig(configPath);
  } catch (const ConfigError& error) {
    ReportConfigError(configPath, error);
    return RunEnd{ExitCode::kFailed};
  }
  if (line.Staging && text::IsBlank(*line.Staging)) return Fail(ExitCode::kFailed, {"--staging のフォルダが空です。"});
  if (line.Staging) {
    Step<std::string> staging = MakeFullPath(*line.Staging, "ステージングフォルダ");
    if (staging.Ends()) return staging.End();
  }
  config = WithRunStagingFolder(config, line.Staging);

  const std::optional<std::string>& console = config.AccoreConsole;
  if (!console || text::IsBlank(*console) || !platform::FileExists(*console)) {
    return Fail(ExitCode::kFailed,
                {"accoreconsole.exe が設定されていません（現在: \"" + text::OnOneLine(console.value_or("")) + "\"）。",
                 "  QuillmateUi の⚙で「自動検出」→「保存」するか、appsettings.json の accoreConsole を設定してください。"});
  }
  return config;
}

// The manifest records the bytes the console is about to read, not what the
// drawing holds by the time the capture ends.
Step<std::optional<PrintedDrawing>> FixPrintedDrawing(const CommandLine& line, const std::string& dwg) {
  if (line.ScanOnly) return std::optional<PrintedDrawing>();
  try {
    return std::optional<PrintedDrawing>(ReadPrintedDrawing(dwg));
  } catch (const platform::PlatformError& error) {
    return Fail(ExitCode::kFailed, "DWG を読み取れません: " + text::OnOneLine(dwg), error);
  }
}

StepEnd MakeFolders(const Config& config, RunState& run) {
  const std::string& staging = *config.StagingFolder;
  try {
    platform::CreateDirectories(staging);
  } catch (const platform::PlatformError& error) {
    return FailWriting(ExitCode::kFailed, "ステージングフォルダを作成できません: " + staging, error);
  }
  ImportLedger::SweepLeftovers();
  ImportLedger::SweepOldWorkDirs();

  run.workDir = shared::ScopedRemoval::Folder(
      platform::CombinePath(platform::CombinePath(platform::TempFolder(), "Sheetgrab"), platform::NewGuid()));
  const std::string& work = run.workDir->Path();
  try {
    platform::CreateDirectories(work);
  } catch (const platform::PlatformError& error) {
    return FailWriting(ExitCode::kFailed, "作業フォルダを作成できません: " + work, error);
  }
  return std::nullopt;
}

Step<Request> Prepare(const std::vector<std::string>& args, RunState& run) {
  Step<CommandLine> line = ReadLine(args);
  if (line.Ends()) return line.End();
  Step<std::string> dwg = FindDrawing(*line);
  if (dwg.Ends()) return dwg.End();
  Step<Config> config = ReadSettings(*line);
  if (config.Ends()) return config.End();
  Step<std::optional<PrintedDrawing>> printed = FixPrintedDrawing(*line, *dwg);
  if (printed.Ends()) return printed.End();
  if (StepEnd end = MakeFolders(*config, run)) return *end;
  return Request{std::move(*line), std::move(*dwg), std::move(*config), std::move(*printed)};
}

// Scan: the layouts the console lists.

Step<LayoutScan> Scan(const Console& console) {
  platform::WriteLine("走査中: " + text::OnOneLine(platform::FileNameOf(console.dwg)));
  std::string script;
  try {
    script = WriteScript(console.workDir, /*plot=*/false, /*device=*/"", /*paper=*/std::nullopt, /*plotType=*/5,
                         /*tabs=*/std::nullopt, console.config.FileDiaRestore);
  } catch (const platform::PlatformError& error) {
    return FailWriting(ExitCode::kFailed, "走査スクリプトを書き込めません: " + console.workDir, error);
  }
  Step<AccoreRun> scan = RunConsole(console, script, console.config.ScanTimeoutSec);
  if (scan.Ends()) return scan.End();
  if (!scan->ExitedInTime) platform::WriteLine("警告: レイアウト走査がタイムアウトしました。");
  LayoutScan listed = ScanLayouts(scan->Output);
  for (const std::string& warning : UnreadableMarkerWarnings(console.dwg, listed)) platform::WriteLine(warning);
  if (listed.Layouts.empty()) return Fail(ExitCode::kFailed, {"ペーパー空間レイアウトが1つも見つかりませんでした。"});
  return listed;
}

// Plot and collect: the layouts to print, their devices, the plot runs.

Step<PlotPlan> PlanPlot(const Request& request, const LayoutScan& listed, RunState& run) {
  PlotPlan plan;
  plan.layouts = listed.Layouts;
  if (request.line.Layouts) {
    plan.layouts = SelectLayouts(listed.Layouts, *request.line.Layouts);
    if (plan.layouts.empty()) return Fail(ExitCode::kFailed, {"指定されたレイアウトが 1 つも見つかりませんでした。"});
  }
  run.ledger = ImportLedger::Begin();
  if (!ResolveResources(request.config, request.dwg, plan.layouts, run.borrowed, run.ledger ? &*run.ledger : nullptr,
                        plan.device, plan.paper)) {
    return Fail(ExitCode::kNoDevice, {"\n出力デバイスを決められないため印刷を中止しました（詳細は上の [NG] 行）。",
                                      "レイアウトの出力デバイスに DocuWorks Printer を設定すると確実です。"});
  }
  plan.plotType = plan.layouts.front().PlotType;
  // "All layouts" would also plot the ones whose marker could not be read, and
  // their sheets would shift the pairing.
  if (request.line.Layouts || !listed.Unreadable.empty()) plan.tabs = TabsOf(plan.layouts);
  return plan;
}

Step<AccoreRun> Plot(const Console& console, const PlotPlan& plan, const std::optional<std::vector<std::int32_t>>& tabs) {
  std::string script;
  try {
    script = WriteScript(console.workDir, /*plot=*/true, plan.device, plan.paper, plan.plotType, tabs,
                         console.config.FileDiaRestore);
  } catch (const ScriptNameError& error) {
    return Fail(ExitCode::kNoDevice, {error.what()});  // the device or paper cannot be named to the console
  } catch (const platform::PlatformError& error) {
    return FailWriting(ExitCode::kFailed, "印刷スクリプトを書き込めません: " + console.workDir, error);
  }
  Step<AccoreRun> run = RunConsole(console, script, console.config.PlotTimeoutSec);
  if (!run.Ends() && !run->ExitedInTime) platform::WriteLine("警告: accoreconsole がタイムアウトしたため強制終了しました。");
  return run;
}

void HintAtNothingCollected(bool sawForeign) {
  platform::WriteLine(sawForeign
                          ? "ヒント: 新しい .xdw は現れましたが、どれも図面名と一致しませんでした。\n"
                            "自分の出力ではない可能性が高いため取り込んでいません。上の「見送り」をご確認ください。"
                          : "ヒント: 出力が監視フォルダに見つかりません。DocuWorks Desk で今表示しているフォルダ\n"
                            "（DocuWorks Printer の出力が落ちる場所）を、詳細設定の「監視フォルダ」に追加してください。");
}

// Re-plots the layouts still missing until they arrive, the retries run out
// or one retry collects nothing.
StepEnd Retry(const Console& console, const PlotPlan& plan, Collection& collection, PathSet& skipped) {
  const Config& config = console.config;
  const int expected = static_cast<int>(plan.layouts.size());
  for (int attempt = 1; static_cast<int>(collection.files.size()) < expected && attempt <= config.PlotRetries;
       ++attempt) {
    // The i-th document belongs to the i-th layout, so the missing ones are the last.
    const std::vector<LayoutInfo> remaining(
        plan.layouts.begin() + static_cast<std::ptrdiff_t>(collection.files.size()), plan.layouts.end());
    platform::WriteLine("リトライ " + std::to_string(attempt) + "/" + std::to_string(config.PlotRetries) + ": " +
                        text::OnOneLine(NamesOf(remaining)) + " を再印刷します");
    WatchSnapshot retrySnapshot = SnapshotWatchFolders(config);
    Step<AccoreRun> replot = Plot(console, plan, TabsOf(remaining));
    if (replot.Ends()) return replot.End();
    std::vector<CapturedFile> more =
        Capture(config, retrySnapshot, static_cast<int>(remaining.size()), console.dwg, skipped, console.clock);
    platform::WriteLine("回収: +" + std::to_string(more.size()) + " / 期待 " + std::to_string(remaining.size()));
    collection.surplus = ReportSurplus(retrySnapshot, more, remaining.size(), console.dwg) || collection.surplus;
    ReportSkipped(skipped);
    if (more.empty()) break;
    collection.files.insert(collection.files.end(), more.begin(), more.end());
  }
  return std::nullopt;
}

Step<Collection> PlotAndCollect(const Console& console, const PlotPlan& plan) {
  const Config& config = console.config;
  const int expected = static_cast<int>(plan.layouts.size());
  WatchSnapshot snapshot = SnapshotWatchFolders(config);
  PathSet skipped;
  platform::WriteLine("\n印刷開始: " + text::OnOneLine(platform::FileNameOf(console.dwg)));
  platform::WriteLine("  作業中は他の DocuWorks をエクスポートや移動操作は避けてください。");

  Step<AccoreRun> firstPlot = Plot(console, plan, plan.tabs);
  if (firstPlot.Ends()) return firstPlot.End();
  SaveConsoleLog(config, firstPlot->Output);

  Collection collection;
  collection.files = Capture(config, snapshot, expected, console.dwg, skipped, console.clock);
  platform::WriteLine("\n回収: " + std::to_string(collection.files.size()) + " / 期待 " + std::to_string(expected));
  collection.surplus = ReportSurplus(snapshot, collection.files, plan.layouts.size(), console.dwg);
  const bool sawForeign = !skipped.empty();
  ReportSkipped(skipped);
  if (collection.files.empty()) HintAtNothingCollected(sawForeign);

  if (StepEnd end = Retry(console, plan, collection, skipped)) return *end;
  return collection;
}

// Stage and write: the documents under their page names, then the manifest.
// Returns the run's exit code.
int StageAndWrite(const Request& request, const PlotPlan& plan, const Collection& collection) {
  const Config& config = request.config;
  const std::string& staging = *config.StagingFolder;
  const std::vector<StagedPage> staged = Stage(config, request.dwg, plan.layouts, collection.files);
  platform::WriteLine("ステージング: " + std::to_string(staged.size()) + " 件 -> " + staging);
  std::string manifest;
  try {
    manifest = WriteManifest(config, request.dwg, *request.printed, plan.layouts, staged);
  } catch (const platform::PlatformError& error) {
    return FailWriting(ExitCode::kFailed, "マニフェストを書き込めません: " + text::OnOneLine(ManifestPath(staging, request.dwg)), error)
        .code;
  }
  platform::WriteLine("マニフェスト: " + text::OnOneLine(platform::FileNameOf(manifest)));

  // A document that did not reach the staging folder is a layout missing from
  // the capture, just as one that never arrived.
  return !collection.surplus && collection.files.size() == plan.layouts.size() &&
                 staged.size() == collection.files.size()
             ? ExitCode::kComplete
             : ExitCode::kCountMismatch;
}

int Run(const std::vector<std::string>& args, RunState& run, shared::WaitClock& clock) {
  Step<Request> request = Prepare(args, run);
  if (request.Ends()) return request.End().code;
  const Console console{request->config, request->dwg, run.workDir->Path(), clock};

  Step<LayoutScan> listed = Scan(console);
  if (listed.Ends()) return listed.End().code;
  if (request->line.ScanOnly) {
    platform::WriteLine(Json(ScanListing(request->dwg, listed->Layouts)));
    return ExitCode::kComplete;
  }

  Step<PlotPlan> plan = PlanPlot(*request, *listed, run);
  if (plan.Ends()) return plan.End().code;
  Step<Collection> collection = PlotAndCollect(console, *plan);
  if (collection.Ends()) return collection.End().code;
  return StageAndWrite(*request, *plan, *collection);
}

}  // namespace

int Main(const std::vector<std::string>& args, shared::WaitClock& clock) {
  platform::InitConsole();
  RunState run;
  try {
    return Run(args, run, clock);
  } catch (const std::exception& error) {
    return FailUnexpectedly(ExitCode::kFailed, error).code;
  } catch (...) {
    platform::WriteLine("予期しないエラーのため中止しました。");
  }
  return ExitCode::kFailed;
}

}  // namespace sheetgrab::Program
