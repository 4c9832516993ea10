#include "folioset/core/build/capture.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "platform/console.h"
#include "platform/filesystem.h"
#include "platform/folders.h"
#include "platform/path.h"
#include "platform/process.h"

namespace folioset::Program {

namespace {

std::string SheetgrabFile() { return "Sheetgrab" + std::string(platform::kExecutableSuffix); }

// Sheetgrab looks for these anywhere in its arguments, exactly as written.
bool IsSheetgrabOption(std::string_view argument) {
  static constexpr std::array<std::string_view, 4> kOptions = {"--config", "--scan-only", "--layouts", "--staging"};
  return std::find(kOptions.begin(), kOptions.end(), argument) != kOptions.end();
}

bool Refuses(const std::string& dwg, const std::optional<std::vector<std::string>>& layouts) {
  if (IsSheetgrabOption(dwg)) {
    platform::WriteLine("  図面のパス「" + dwg + "」は Sheetgrab のオプションと同じ綴りのため、印刷を始められません。");
    return true;
  }
  if (!layouts) return false;
  for (const std::string& name : *layouts) {
    if (IsSheetgrabOption(name) || name.find('|') != std::string::npos) {
      platform::WriteLine("  レイアウト名「" + name +
                          "」は Sheetgrab のオプションと同じ綴りか「|」を含むため、印刷を始められません。");
      return true;
    }
  }
  return false;
}

std::vector<std::string> CaptureArguments(const std::string& dwg, const std::optional<std::vector<std::string>>& layouts,
                                          const std::optional<std::string>& staging) {
  std::vector<std::string> args{dwg};
  if (layouts && !layouts->empty()) {
    std::string joined;
    for (const std::string& name : *layouts) joined += (joined.empty() ? "" : "|") + name;
    args.push_back("--layouts");
    args.push_back(joined);
  }
  if (staging) {
    args.push_back("--staging");
    args.push_back(*staging);
  }
  return args;
}

}  // namespace

std::string ResolveCapture(const std::vector<std::string>& args) {
  auto option = std::find(args.begin(), args.end(), "--capture");
  if (option != args.end() && option + 1 != args.end()) return *(option + 1);
  const std::string folder = platform::ProgramFolder();
  std::string beside = platform::CombinePath(folder, SheetgrabFile());
  if (platform::FileExists(beside)) return beside;
  std::string devTree = folder;
  for (std::string_view part : {"Sheetgrab", "bin", "Release", QM_BUILD_TARGET}) devTree = platform::CombinePath(devTree, part);
  return platform::CombinePath(devTree, SheetgrabFile());
}

bool RunCapture(const std::string& capture, const std::string& dwg,
                const std::optional<std::vector<std::string>>& layouts, const std::optional<std::string>& staging) {
  if (!platform::FileExists(capture)) {
    platform::WriteLine("  Sheetgrab が見つかりません: " + capture);
    return false;
  }
  if (Refuses(dwg, layouts)) return false;
  platform::ProcessOptions options;
  options.program = capture;
  options.arguments = CaptureArguments(dwg, layouts, staging);
  // A command that is killed takes its print along, so that a rerun does not
  // race it for the printer's output.
  options.endsWithCaller = true;
  return platform::Process::Start(options).WaitForExit() == 0;
}

}  // namespace folioset::Program
