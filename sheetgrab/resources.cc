/*
 * Checks before plotting that every layout's output device and plot-style table can be used,
 * printing one report line per distinct value. A device is a .pc3 file looked up in the plotters
 * folder or a printer looked up among the installed ones; a missing file may be copied from the
 * drawing's folder, and a missing device may be replaced by a configured or default substitute.
 * ResolveResources checks all devices, then lets CheckSubstitution settle the one substitute and
 * its paper, then checks the plot styles, which only warn.
 */
#include "sheetgrab/resources.h"

#include <cstdio>

#include "platform/console.h"
#include "platform/error.h"
#include "platform/filesystem.h"
#include "platform/path.h"
#include "platform/printers.h"
#include "sheetgrab/paper.h"
#include "text/one_line.h"
#include "text/white_space.h"

namespace sheetgrab::Program {

namespace {

constexpr const char* kDefaultSubstitute = "DocuWorks Printer";
// Nearest accepts a paper whose two side differences sum to at most twice this, 4 mm.
constexpr double kPaperTolerance = 2.0;

void Print(const std::string& line) { platform::WriteLine(line); }

// Compares without case, so "x.PC3" counts; a name under four bytes can't end with the suffix.
bool EndsWithPc3(const std::string& name) {
  return name.size() >= 4 && text::EqualsIgnoreCase(std::string_view(name).substr(name.size() - 4), ".pc3");
}

// A name with a root (a leading separator, or a drive on Windows) stands for
// itself; any other reaches into `folder`.
std::string InFolder(const std::string& folder, const std::string& name) {
  bool rooted = !name.empty() && platform::IsPathSeparator(name[0]);
  bool drive = platform::IsPathSeparator('\\') && name.size() >= 2 && name[1] == ':';
  return rooted || drive ? name : platform::CombinePath(folder, name);
}

// No folder configured: nothing can be found there.
bool ExistsIn(const std::optional<std::string>& folder, const std::string& name) {
  return folder && platform::FileExists(InFolder(*folder, name));
}

std::string OneDecimal(double v) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.1f", v);
  return buffer;
}

// Distinct values in the order of first occurrence, compared without case.
template <typename Get>
std::vector<std::string> Distinct(const std::vector<LayoutInfo>& layouts, Get get) {
  std::vector<std::string> values;
  // Folds case, so "mono.ctb" then "MONO.ctb" give one value, kept in the first spelling.
  NameSet seen;
  for (const LayoutInfo& l : layouts)
    if (seen.insert(get(l)).second) values.push_back(get(l));
  return values;
}

// The text after the last separator or drive prefix, whatever the platform.
std::string BareName(const std::string& name) {
  std::size_t start = 0;
  for (std::size_t i = 0; i < name.size(); ++i)
    if (name[i] == '\\' || name[i] == '/' || (name[i] == ':' && i == 1)) start = i + 1;
  return name.substr(start);
}

// Returns true when the device is found, borrowed or substituted; each failure prints its own NG
// line, and an unset device (blank, or "none" in any case) fails before any lookup.
bool CheckDevice(const Config& cfg, const std::string& dwgDir, const std::string& d, const NameSet& printers,
                 NameSet& substitutes, std::vector<std::string>& imported, ImportLedger* ledger) {
  if (text::IsBlank(d) || text::EqualsIgnoreCase(d, "none")) {
    Print("  [NG] 出力デバイス未設定のレイアウトがあります");
    return false;
  }
  if (EndsWithPc3(d)) {
    if (ExistsIn(cfg.PlottersFolder, d)) {
      Print("  [OK] pc3 " + text::OnOneLine(d));
      return true;
    }
    if (TryImport(dwgDir, cfg.PlottersFolder, d, imported, ledger)) {
      Print("  [取込] pc3 " + text::OnOneLine(d) + "  ← DWG と同じフォルダから");
      return true;
    }
    if (TrySubstitute(cfg, d, printers, substitutes)) return true;
    Print("  [NG] pc3 " + text::OnOneLine(d) + " が見つかりません");
    return false;
  }
  // printers compares without case, so a differently cased layout spelling still counts as
  // installed.
  if (printers.count(d)) {
    Print("  [OK] プリンタ " + text::OnOneLine(d));
    return true;
  }
  if (TrySubstitute(cfg, d, printers, substitutes)) return true;
  Print("  [NG] プリンタ " + text::OnOneLine(d) + " が未インストールです");
  return false;
}

// Nothing to settle without substitutes, and device stays empty. Otherwise one substitute must
// serve every layout, so all layouts need one plot type and one sheet size; a plot-type mismatch
// is reported but the size check still runs.
bool CheckSubstitution(const std::vector<LayoutInfo>& layouts, const NameSet& substitutes, std::string& device,
                       std::optional<std::string>& paper) {
  if (substitutes.empty()) return true;
  if (substitutes.size() > 1) {
    Print("  [NG] 代替デバイスが複数必要です。1 回の実行では 1 種類しか差し替えられません。");
    return false;
  }
  device = *substitutes.begin();
  Print("  → 出力デバイスを " + text::OnOneLine(device) + " に差し替えます");
  bool ok = true;
  std::set<std::int32_t> plotTypes;
  std::set<std::pair<double, double>> sizes;
  for (const LayoutInfo& l : layouts) {
    plotTypes.insert(l.PlotType);
    sizes.insert({l.PaperW, l.PaperH});
  }
  if (plotTypes.size() > 1) {
    Print("  [NG] レイアウトごとにプロット領域の種別が異なります。代替印刷はできません。");
    ok = false;
  }
  // Sizes compare as exact pairs, so 420 x 297 and 297 x 420 count as two.
  if (sizes.size() != 1) {
    Print("  [NG] レイアウトごとに用紙寸法が異なります。1 回の実行では 1 種類しか指定できません。");
    return false;
  }
  auto [w, h] = *sizes.begin();
  std::string size = OneDecimal(w) + "x" + OneDecimal(h) + "mm";
  // A 0 x 0 sheet gives none here, since Nearest refuses non-positive sizes.
  paper = Paper::Match(device, w, h, kPaperTolerance);
  if (paper) {
    Print("  → 用紙を " + text::OnOneLine(*paper) + " に決定 (DWG の指定 " + size + " より)");
    return ok;
  }
  Print("  [NG] " + size + " に相当する用紙が " + text::OnOneLine(device) + " にありません");
  return false;
}

}  // namespace

// Names differing only in case collapse to the first one listed.
NameSet InstalledPrinters() {
  std::vector<std::string> names = platform::InstalledPrinterNames();
  return NameSet(names.begin(), names.end());
}

// A configured entry wins only when it holds a value. Availability is judged as for a device: a
// pc3 must already be in the plotters folder, anything else must be installed. substitutes is a
// set, so several devices resolved to one substitute count once.
bool TrySubstitute(const Config& cfg, const std::string& device, const NameSet& printers, NameSet& substitutes) {
  std::string s = kDefaultSubstitute;
  if (auto it = cfg.DeviceSubstitutions.find(device); it != cfg.DeviceSubstitutions.end() && it->second)
    s = *it->second;
  bool available = EndsWithPc3(s) ? ExistsIn(cfg.PlottersFolder, s) : printers.count(s) > 0;
  if (!available) return false;
  Print("  [代替] " + text::OnOneLine(device) + " が無いため " + text::OnOneLine(s) + " を使用します（用紙・線幅が本来と異なる可能性あり）");
  substitutes.insert(s);
  return true;
}

bool TryImport(const std::string& dwgDir, const std::optional<std::string>& folder, const std::string& name,
               std::vector<std::string>& imported, ImportLedger* ledger) {
  std::string bare = BareName(name);
  // An empty name, or one with a folder or drive part, is refused before any file is touched,
  // whatever the platform.
  if (bare.empty() || bare != name) {
    Print("  [NG] 図面が指す名前にフォルダ区切りが含まれています。取り込みません: " + text::OnOneLine(name));
    return false;
  }
  std::string source = platform::CombinePath(dwgDir, name);
  // Returns false with no line; the caller prints the NG line or the warning.
  if (!platform::FileExists(source) || !folder) return false;
  std::string target = platform::CombinePath(*folder, name);
  // Already present counts as success and is neither recorded nor listed again.
  if (platform::FileExists(target)) return true;
  try {
    platform::CreateDirectories(*folder);
    target = platform::FullPath(target);
    // Recorded before copying, so the target is in the ledger even when the copy then fails.
    if (ledger) ledger->Record(target);
    platform::CopyFileNoOverwrite(source, target);
    imported.push_back(target);
    // A copy keeps the source's read-only attribute, which would refuse the
    // delete at the end of the run.
    platform::SetReadOnly(target, /*readOnly=*/false);
    return true;
  } catch (const platform::PlatformError& e) {
    Print("  取り込み失敗 " + text::OnOneLine(name) + ": " + e.what());
    return false;
  }
}

bool ResolveResources(const Config& cfg, const std::string& dwg, const std::vector<LayoutInfo>& layouts,
                      std::vector<std::string>& imported, ImportLedger* ledger, std::string& device,
                      std::optional<std::string>& paper) {
  // Cleared first, so a caller's earlier values never survive a run without a substitute or paper.
  device.clear();
  paper.reset();
  std::string dwgDir = platform::ParentOf(dwg);
  NameSet printers = InstalledPrinters();
  NameSet substitutes;

  Print("\nレイアウト " + std::to_string(layouts.size()) + " 件:");
  for (const LayoutInfo& l : layouts)
    Print(text::OnOneLine("  [" + std::to_string(l.Tab) + "] " + l.Name + "  dev=" + l.Device + "  paper=" + l.Paper +
                          "  ctb=" + l.Ctb));

  Print("\n資材の確認:");
  bool ok = true;
  // &= keeps checking after a failure, so the report names every problem device.
  for (const std::string& d : Distinct(layouts, [](const LayoutInfo& l) { return l.Device; }))
    ok &= CheckDevice(cfg, dwgDir, d, printers, substitutes, imported, ledger);
  // Runs after every device, since only then is the substitute set complete.
  ok &= CheckSubstitution(layouts, substitutes, device, paper);

  for (const std::string& c : Distinct(layouts, [](const LayoutInfo& l) { return l.Ctb; })) {
    if (text::IsBlank(c)) continue;
    if (ExistsIn(cfg.PlotStylesFolder, c)) {
      Print("  [OK] 印刷スタイル " + text::OnOneLine(c));
    } else if (TryImport(dwgDir, cfg.PlotStylesFolder, c, imported, ledger)) {
      Print("  [取込] 印刷スタイル " + text::OnOneLine(c) + "  ← DWG と同じフォルダから");
    } else {
      Print("  [警告] 印刷スタイル " + text::OnOneLine(c) + " が見つかりません。既定のペン設定で印刷されます。");
    }
  }
  return ok;
}

}  // namespace sheetgrab::Program
