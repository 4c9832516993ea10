/*
 * Reads the QM_FILE_STEP_* switches once into file-scope globals and installs a hook. The hook
 * counts the steps on paths under the prefix, appends each to the trace, and at the chosen count
 * exits, cuts the copy short or throws.
 */
#include "folioset/testsupport/file_step_switches.h"

#include <cstdlib>
#include <string>

#include "platform/error.h"
#include "platform/file.h"
#include "platform/file_steps.h"
#include "platform/system.h"

namespace folioset::fixture {
namespace {

constexpr int kDied = 99;  // as the DocuWorks stand-in's deaths

std::string g_prefix;
std::string g_trace;
int g_faultAt = 0;
bool g_dies = false;
bool g_cuts = false;
int g_seen = 0;
bool g_tracing = false;  // the trace's own writes are no steps of the program

void Trace(platform::FileStep step, const std::string& path) {
  if (g_trace.empty()) return;
  // While this is set, any step raised by the trace's own open and write returns at once in
  // OnStep, so it is neither counted nor traced.
  g_tracing = true;
  platform::File file = platform::File::Open(g_trace, platform::Access::Write, platform::Share::All,
                                             platform::Disposition::OpenAlways);
  file.Seek(file.Size());
  file.Write(std::string(platform::FileStepName(step)) + " " + path + "\n");
  file.Close();
  g_tracing = false;
}

void OnStep(platform::FileStep step, const std::string& path) {
  // Steps are numbered from 1 across all matching paths, so "3:die" exits at the third one, after
  // tracing it.
  if (g_tracing || path.compare(0, g_prefix.size(), g_prefix) != 0) return;
  ++g_seen;
  Trace(step, path);
  if (g_seen != g_faultAt) return;
  if (g_dies) std::_Exit(kDied);
  if (g_cuts) return platform::CutThisCopyShort();
  throw platform::PlatformError(platform::ErrorKind::Other, "テストが止めた操作です: " + path);
}

}  // namespace

void InstallFileStepSwitches() {
  g_prefix = platform::GetEnv("QM_FILE_STEP_PREFIX").value_or("");
  if (g_prefix.empty()) return;
  g_trace = platform::GetEnv("QM_FILE_STEP_TRACE").value_or("");
  std::string fault = platform::GetEnv("QM_FILE_STEP_FAULT").value_or("");
  std::size_t colon = fault.find(':');
  if (colon != std::string::npos) {
    // A fault without a colon leaves g_faultAt at 0, which g_seen never equals once incremented.
    // "N:fail" sets neither flag and so throws.
    g_faultAt = std::atoi(fault.substr(0, colon).c_str());
    g_dies = fault.substr(colon + 1) == "die";
    g_cuts = fault.substr(colon + 1) == "cut";
  }
  platform::SetFileStepHook(OnStep);
}

}  // namespace folioset::fixture
