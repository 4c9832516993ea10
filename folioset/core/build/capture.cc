/*
 * Finds and runs the Sheetgrab capture program. ResolveCapture picks its path from a "--capture"
 * argument, the program's own folder or a build tree. RunCaptureForExitCode checks that the
 * program exists and refuses a drawing path or layout name Sheetgrab would misread. It then builds
 * the arguments and waits for the exit code, which RunCapture counts as success only when it is 0.
 * ScanLayouts runs the program with "--scan-only" into a listing file and reads layout names from
 * its last line's JSON.
 */
#include "folioset/core/build/capture.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "platform/console.h"
#include "platform/filesystem.h"
#include "platform/folders.h"
#include "platform/path.h"
#include "platform/process.h"
#include "text/json.h"
#include "text/one_line.h"

namespace folioset::Program {

namespace {

std::string SheetgrabFile() { return "Sheetgrab" + std::string(platform::kExecutableSuffix); }

// Sheetgrab looks for these anywhere in its arguments, exactly as written.
bool IsSheetgrabOption(std::string_view argument) {
  static constexpr std::array<std::string_view, 4> kOptions = {"--config", "--scan-only", "--layouts", "--staging"};
  return std::find(kOptions.begin(), kOptions.end(), argument) != kOptions.end();
}

// Prints the reason and returns true when the capture must not start: a drawing path spelled as an
// option, or, when layouts are given, any unsafe layout name.
bool Refuses(const std::string& dwg, const std::optional<std::vector<std::string>>& layouts) {
  if (IsSheetgrabOption(dwg)) {
    platform::WriteLine("  図面のパス「" + text::OnOneLine(dwg) + "」は Sheetgrab のオプションと同じ綴りのため、印刷を始められません。");
    return true;
  }
  if (!layouts) return false;
  if (std::optional<std::string> name = UnsafeLayoutName(*layouts)) {
    platform::WriteLine("  " + UnsafeLayoutReason(*name) + "、印刷を始められません。");
    return true;
  }
  return false;
}

// Returns the last non-empty line without its line ending. For "a\nb\r\n", end stops at 'b' (2)
// and start at the newline (1), giving "b". Empty text, or text of line breaks only, gives
// nullopt.
std::optional<std::string> LastLine(const std::string& text) {
  std::size_t end = text.find_last_not_of("\r\n");
  if (end == std::string::npos) return std::nullopt;
  std::size_t start = text.find_last_of('\n', end);
  return text.substr(start == std::string::npos ? 0 : start + 1, end + 1 - (start == std::string::npos ? 0 : start + 1));
}

// Expects {"layouts": [{"name": ...}, ...]}. Bad JSON, a missing array or any element without a
// string name rejects the whole listing rather than returning part of it.
std::optional<std::vector<std::string>> ListedLayouts(const std::string& line) {
  text::JsonValue root;
  try {
    root = text::ParseJson(line);
  } catch (const text::JsonError&) {
    return std::nullopt;
  }
  const text::JsonValue* layouts = root.IsObject() ? root.Find("layouts") : nullptr;
  if (!layouts || !layouts->IsArray()) return std::nullopt;
  std::vector<std::string> names;
  for (const text::JsonValue& layout : layouts->Items()) {
    const text::JsonValue* name = layout.IsObject() ? layout.Find("name") : nullptr;
    if (!name || !name->IsString()) return std::nullopt;
    names.push_back(name->AsString());
  }
  return names;
}

// The drawing comes first. Layout names are joined with "|" into one argument, so ["A","B"]
// becomes "A|B", which is why UnsafeLayoutName refuses names containing it. An empty list sends no
// --layouts at all.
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
  // An explicit "--capture" wins only when a value follows it; a trailing "--capture" is ignored.
  if (option != args.end() && option + 1 != args.end()) return *(option + 1);
  const std::string folder = platform::ProgramFolder();
  std::string beside = platform::CombinePath(folder, SheetgrabFile());
  if (platform::FileExists(beside)) return beside;
  std::string devTree = folder;
  // Otherwise the path inside a build tree under the program folder, returned even when absent so
  // that a run reports it as missing.
  for (std::string_view part : {"Sheetgrab", "bin", "Release", QM_BUILD_TARGET}) devTree = platform::CombinePath(devTree, part);
  return platform::CombinePath(devTree, SheetgrabFile());
}

bool RunCapture(const std::string& capture, const std::string& dwg,
                const std::optional<std::vector<std::string>>& layouts, const std::optional<std::string>& staging) {
  // A program that was not started (nullopt) counts as failure, like any nonzero exit code.
  return RunCaptureForExitCode(capture, dwg, layouts, staging) == 0;
}

std::optional<int> RunCaptureForExitCode(const std::string& capture, const std::string& dwg,
                                         const std::optional<std::vector<std::string>>& layouts,
                                         const std::optional<std::string>& staging) {
  // Both early returns print their reason and give nullopt, which callers can tell apart from an
  // exit code.
  if (!platform::FileExists(capture)) {
    platform::WriteLine("  Sheetgrab が見つかりません: " + capture);
    return std::nullopt;
  }
  if (Refuses(dwg, layouts)) return std::nullopt;
  platform::ProcessOptions options;
  options.program = capture;
  options.arguments = CaptureArguments(dwg, layouts, staging);
  // A command that is killed takes its print along, so that a rerun does not
  // race it for the printer's output.
  options.endsWithCaller = true;
  return platform::Process::Start(options).WaitForExit();
}

std::optional<std::string> UnsafeLayoutName(const std::vector<std::string>& layouts) {
  for (const std::string& name : layouts)
    if (IsSheetgrabOption(name) || name.find_first_of(std::string_view("|\0", 2)) != std::string::npos) return name;
  return std::nullopt;
}

std::string UnsafeLayoutReason(const std::string& name) {
  // The NUL check picks the message; any other unsafe name gets the option-or-bar reason.
  const std::string why = name.find('\0') != std::string::npos ? "NUL 文字を含む"
                                                              : "Sheetgrab のオプションと同じ綴りか「|」を含む";
  return "レイアウト名「" + text::OnOneLine(name) + "」は " + why + "ため";
}

std::optional<std::vector<std::string>> ScanLayouts(const std::string& capture, const std::string& dwg,
                                                    const std::string& listing) {
  // Gives nullopt without starting the program, and prints nothing, when the program is missing or
  // the drawing path would be read as an option.
  if (!platform::FileExists(capture) || IsSheetgrabOption(dwg)) return std::nullopt;
  platform::ProcessOptions options;
  options.program = capture;
  options.arguments = {dwg, "--scan-only"};
  // Made anew: the scan's open of its output would write through a link put
  // at the name, or wait at a pipe for a reader.
  platform::DeleteFile(listing);
  options.stdoutFile = listing;
  // A nonzero exit, an empty listing or an unreadable last line all give nullopt.
  if (platform::Process::Start(options).WaitForExit() != 0) return std::nullopt;
  std::optional<std::string> line = LastLine(platform::ReadAllBytes(listing));
  if (!line) return std::nullopt;
  return ListedLayouts(*line);
}

}  // namespace folioset::Program
