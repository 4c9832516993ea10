#include "testsupport/capture_script.h"

#include "platform/filesystem.h"
#include "platform/path.h"
#include "platform/system.h"
#include "testsupport/build_paths.h"
#include "text/json_writer.h"

namespace testsupport {

namespace {
constexpr const char* kVariable = "QM_CAPTURE_STANDIN";
}

CaptureScript::CaptureScript(const std::string& folder)
    : path_(platform::CombinePath(folder, "capture-standin.json")),
      log_(platform::CombinePath(folder, "capture-standin.log")) {
  root_.Set("log", text::JsonValue::String(log_));
  // A run without "--staging" stages here, never in the current folder.
  root_.Set("stagingFolder", text::JsonValue::String(platform::CombinePath(folder, "standin-staging")));
  Save();
}

CaptureScript::~CaptureScript() { platform::SetEnv(kVariable, ""); }

void CaptureScript::Set(const std::string& member, text::JsonValue value) {
  root_.Set(member, std::move(value));
  Save();
}

std::string CaptureScript::Program() { return ExecutablePath(StandinsFolder(), "capture"); }

std::vector<std::vector<std::string>> CaptureScript::Runs() const {
  std::vector<std::vector<std::string>> runs;
  if (!platform::FileExists(log_)) return runs;
  std::string text = platform::ReadAllBytes(log_);
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    std::vector<std::string> args;
    const text::JsonValue line = text::ParseJson(text.substr(start, end - start));
    for (const text::JsonValue& arg : line.Items())
      args.push_back(arg.AsString());
    runs.push_back(args);
    start = end + 1;
  }
  return runs;
}

void CaptureScript::Save() {
  text::JsonWriter writer(true);
  writer.Value(root_);
  platform::WriteAllBytes(path_, writer.Text());
  platform::SetEnv(kVariable, path_);
}

}  // namespace testsupport
