#include "sheetgrab/capture_run.h"

#include <optional>

#include "platform/console.h"
#include "platform/error.h"
#include "platform/filesystem.h"
#include "platform/folders.h"
#include "platform/path.h"
#include "platform/system.h"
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
#include "sheetgrab/shared_helpers.h"
#include "sheetgrab/staging.h"
#include "text/white_space.h"

namespace sheetgrab::Program {

namespace {

constexpr const char* kUsage = "使い方: Sheetgrab <DWGファイル> [--config <appsettings.json>]";

// Ends the run with `code` once its message has been printed.
struct RunEnd {
  int code;
};

// What the run made that has to go again, whatever way it ends.
struct RunState {
  std::optional<std::string> workDir;
  std::vector<std::string> borrowed;
  std::optional<ImportLedger> ledger;
};

void CleanUp(RunState& run) noexcept {
  std::vector<std::string> remaining;
  for (const std::string& path : run.borrowed) {
    try {
      try {
        platform::DeleteFile(path);
        platform::WriteLine("  一時取り込みを削除: " + platform::FileNameOf(path));
      } catch (const std::exception& error) {
        remaining.push_back(path);
        platform::WriteLine("  削除失敗 " + platform::FileNameOf(path) + ": " + error.what());
      }
    } catch (...) {
    }
  }
  try {
    if (run.ledger) run.ledger->DisposeKeeping(remaining);  // the next start removes what is left
  } catch (...) {
  }
  try {
    if (run.workDir) platform::DeleteTree(*run.workDir);
  } catch (...) {
  }
}

[[noreturn]] void Fail(int code, std::initializer_list<std::string> lines) {
  for (const std::string& line : lines) platform::WriteLine(line);
  throw RunEnd{code};
}

// The run's own message, then the error's description with the access hint.
[[noreturn]] void Fail(int code, const std::string& message, const std::exception& error) {
  Fail(code, {message, std::string("  ") + error.what() + AccessHint::For(error)});
}

std::string MakeFullPath(const std::string& path, const char* what) {
  try {
    return platform::FullPath(path);
  } catch (const platform::PlatformError& error) {
    Fail(ExitCode::kFailed, std::string(what) + "のパスを解釈できません: " + path, error);
  }
}

AccoreRun RunConsole(const Config& config, const std::string& dwg, const std::string& script, std::int32_t limit) {
  try {
    return RunAccore(config, dwg, script, limit);
  } catch (const platform::PlatformError& error) {
    Fail(ExitCode::kFailed, "accoreconsole.exe を起動できません: " + config.AccoreConsole.value_or(""), error);
  }
}

std::string PlotScript(const std::string& workDir, const std::string& device, const std::optional<std::string>& paper,
                       std::int32_t plotType, const std::optional<std::vector<std::int32_t>>& tabs,
                       std::int32_t fileDia) {
  try {
    return WriteScript(workDir, /*plot=*/true, device, paper, plotType, tabs, fileDia);
  } catch (const ScriptNameError& error) {
    Fail(ExitCode::kNoDevice, {error.what()});  // the device or paper cannot be named to the console
  }
}

AccoreRun Plot(const Config& config, const std::string& dwg, const std::string& script) {
  AccoreRun run = RunConsole(config, dwg, script, config.PlotTimeoutSec);
  if (!run.ExitedInTime) platform::WriteLine("警告: accoreconsole がタイムアウトしたため強制終了しました。");
  return run;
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

// The log is a diagnostic: a viewer holding it open must not cost the capture.
void SaveConsoleLog(const Config& config, const std::string& output) {
  const std::string path = platform::CombinePath(*config.StagingFolder, "last_accore.log");
  try {
    platform::WriteAllBytes(path, output);
  } catch (const platform::PlatformError& error) {
    try {
      platform::DeleteFile(path);  // no cut-off copy passed off as the console's text
    } catch (const platform::PlatformError&) {
    }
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
                        platform::FileNameOf(path));
  }
  return !left.empty();
}

int Run(const std::vector<std::string>& args, RunState& run) {
  if (args.empty()) Fail(ExitCode::kFailed, {kUsage});
  const CommandLine line = ReadCommandLine(args);
  if (line.Drawing.empty()) Fail(ExitCode::kFailed, {"DWG が指定されていません（最初の引数が空です）。", kUsage});
  const std::string dwg = MakeFullPath(line.Drawing, "DWG ");
  if (!platform::FileExists(dwg)) Fail(ExitCode::kFailed, {"DWG が見つかりません: " + dwg});

  const std::string configPath = line.ConfigPath ? *line.ConfigPath : DefaultConfigPath();
  if (!platform::FileExists(configPath)) {
    Fail(ExitCode::kFailed, {"設定ファイルがありません: " + configPath,
                             "  UI（QuillmateUi）の⚙で保存するか、--config <appsettings.json> で指定してください。"});
  }
  Config config;
  try {
    config = LoadConfig(configPath);
  } catch (const ConfigError& error) {
    ReportConfigError(configPath, error);
    throw RunEnd{ExitCode::kFailed};
  }
  if (line.Staging && text::IsBlank(*line.Staging)) Fail(ExitCode::kFailed, {"--staging のフォルダが空です。"});
  if (line.Staging) MakeFullPath(*line.Staging, "ステージングフォルダ");
  config = WithRunStagingFolder(config, line.Staging);

  const std::optional<std::string>& console = config.AccoreConsole;
  if (!console || text::IsBlank(*console) || !platform::FileExists(*console)) {
    Fail(ExitCode::kFailed, {"accoreconsole.exe が設定されていません（現在: \"" + console.value_or("") + "\"）。",
                             "  QuillmateUi の⚙で「自動検出」→「保存」するか、appsettings.json の accoreConsole を設定してください。"});
  }

  // The manifest records the bytes the console is about to read, not what the
  // drawing holds by the time the capture ends.
  std::optional<PrintedDrawing> printed;
  if (!line.ScanOnly) {
    try {
      printed = ReadPrintedDrawing(dwg);
    } catch (const platform::PlatformError& error) {
      Fail(ExitCode::kFailed, "DWG を読み取れません: " + dwg, error);
    }
  }

  const std::string& staging = *config.StagingFolder;
  try {
    platform::CreateDirectories(staging);
  } catch (const platform::PlatformError& error) {
    Fail(ExitCode::kFailed, "ステージングフォルダを作成できません: " + staging, error);
  }
  ImportLedger::SweepLeftovers();
  ImportLedger::SweepOldWorkDirs();

  run.workDir = platform::CombinePath(platform::CombinePath(platform::TempFolder(), "Sheetgrab"), platform::NewGuid());
  try {
    platform::CreateDirectories(*run.workDir);
  } catch (const platform::PlatformError& error) {
    Fail(ExitCode::kFailed, "作業フォルダを作成できません: " + *run.workDir, error);
  }
  const std::string& workDir = *run.workDir;

  platform::WriteLine("走査中: " + platform::FileNameOf(dwg));
  const std::string scanScript =
      WriteScript(workDir, /*plot=*/false, /*device=*/"", /*paper=*/std::nullopt, /*plotType=*/5,
                  /*tabs=*/std::nullopt, config.FileDiaRestore);
  AccoreRun scan = RunConsole(config, dwg, scanScript, config.ScanTimeoutSec);
  if (!scan.ExitedInTime) platform::WriteLine("警告: レイアウト走査がタイムアウトしました。");
  const LayoutScan listed = ScanLayouts(scan.Output);
  const std::vector<LayoutInfo>& layouts = listed.Layouts;
  if (layouts.empty()) Fail(ExitCode::kFailed, {"ペーパー空間レイアウトが1つも見つかりませんでした。"});

  if (line.ScanOnly) {
    platform::WriteLine(Json(ScanListing(dwg, layouts)));
    return ExitCode::kComplete;
  }

  std::vector<LayoutInfo> toPlot = layouts;
  if (line.Layouts) {
    toPlot = SelectLayouts(layouts, *line.Layouts);
    if (toPlot.empty()) Fail(ExitCode::kFailed, {"指定されたレイアウトが 1 つも見つかりませんでした。"});
  }
  const int expected = static_cast<int>(toPlot.size());

  run.ledger = ImportLedger::Begin();
  std::string device;
  std::optional<std::string> paper;
  if (!ResolveResources(config, dwg, toPlot, run.borrowed, run.ledger ? &*run.ledger : nullptr, device, paper)) {
    Fail(ExitCode::kNoDevice, {"\n出力デバイスを決められないため印刷を中止しました（詳細は上の [NG] 行）。",
                               "レイアウトの出力デバイスに DocuWorks Printer を設定すると確実です。"});
  }

  WatchSnapshot snapshot = SnapshotWatchFolders(config);
  PathSet skipped;
  platform::WriteLine("\n印刷開始: " + platform::FileNameOf(dwg));
  platform::WriteLine("  作業中は他の DocuWorks をエクスポートや移動操作は避けてください。");

  const std::int32_t plotType = toPlot.front().PlotType;
  std::optional<std::vector<std::int32_t>> tabs;
  // "All layouts" would also plot the ones whose marker could not be read, and
  // their sheets would shift the pairing.
  if (line.Layouts || listed.SkippedMarker) tabs = TabsOf(toPlot);
  AccoreRun firstPlot = Plot(config, dwg, PlotScript(workDir, device, paper, plotType, tabs, config.FileDiaRestore));
  SaveConsoleLog(config, firstPlot.Output);

  std::vector<CapturedFile> collected = Capture(config, snapshot, expected, dwg, skipped);
  platform::WriteLine("\n回収: " + std::to_string(collected.size()) + " / 期待 " + std::to_string(expected));
  bool surplus = ReportSurplus(snapshot, collected, toPlot.size(), dwg);
  const bool sawForeign = !skipped.empty();
  ReportSkipped(skipped);
  if (collected.empty()) {
    platform::WriteLine(sawForeign
                            ? "ヒント: 新しい .xdw は現れましたが、どれも図面名と一致しませんでした。\n"
                              "自分の出力ではない可能性が高いため取り込んでいません。上の「見送り」をご確認ください。"
                            : "ヒント: 出力が監視フォルダに見つかりません。DocuWorks Desk で今表示しているフォルダ\n"
                              "（DocuWorks Printer の出力が落ちる場所）を、詳細設定の「監視フォルダ」に追加してください。");
  }

  for (int attempt = 1; static_cast<int>(collected.size()) < expected && attempt <= config.PlotRetries; ++attempt) {
    // The i-th document belongs to the i-th layout, so the missing ones are the last.
    const std::vector<LayoutInfo> remaining(toPlot.begin() + static_cast<std::ptrdiff_t>(collected.size()),
                                            toPlot.end());
    platform::WriteLine("リトライ " + std::to_string(attempt) + "/" + std::to_string(config.PlotRetries) + ": " +
                        NamesOf(remaining) + " を再印刷します");
    WatchSnapshot retrySnapshot = SnapshotWatchFolders(config);
    Plot(config, dwg, PlotScript(workDir, device, paper, plotType, TabsOf(remaining), config.FileDiaRestore));
    std::vector<CapturedFile> more =
        Capture(config, retrySnapshot, static_cast<int>(remaining.size()), dwg, skipped);
    platform::WriteLine("回収: +" + std::to_string(more.size()) + " / 期待 " + std::to_string(remaining.size()));
    surplus = ReportSurplus(retrySnapshot, more, remaining.size(), dwg) || surplus;
    ReportSkipped(skipped);
    if (more.empty()) break;
    collected.insert(collected.end(), more.begin(), more.end());
  }

  const std::vector<StagedPage> staged = Stage(config, dwg, toPlot, collected);
  platform::WriteLine("ステージング: " + std::to_string(staged.size()) + " 件 -> " + staging);
  std::string manifest;
  try {
    manifest = WriteManifest(config, dwg, *printed, toPlot, staged);
  } catch (const platform::PlatformError& error) {
    Fail(ExitCode::kFailed, "マニフェストを書き込めません: " + ManifestPath(staging, dwg), error);
  }
  platform::WriteLine("マニフェスト: " + platform::FileNameOf(manifest));

  // A document that did not reach the staging folder is a layout missing from
  // the capture, just as one that never arrived.
  return !surplus && collected.size() == toPlot.size() && staged.size() == collected.size()
             ? ExitCode::kComplete
             : ExitCode::kCountMismatch;
}

}  // namespace

int Main(const std::vector<std::string>& args) {
  platform::InitConsole();
  RunState run;
  int code;
  try {
    code = Run(args, run);
  } catch (const RunEnd& end) {
    code = end.code;
  } catch (const std::exception& error) {
    platform::WriteLine(std::string("予期しないエラーのため中止しました: ") + error.what() + AccessHint::For(error));
    code = ExitCode::kFailed;
  } catch (...) {
    platform::WriteLine("予期しないエラーのため中止しました。");
    code = ExitCode::kFailed;
  }
  CleanUp(run);
  return code;
}

}  // namespace sheetgrab::Program
