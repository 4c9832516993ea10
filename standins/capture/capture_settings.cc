#include "standins/capture/capture_settings.h"

#include <stdexcept>

#include "platform/filesystem.h"
#include "platform/system.h"
#include "text/json.h"

namespace capturestandin {

namespace {

// Builds the message from the key and the expectation, e.g. "exitCode" must be a whole number.
[[noreturn]] void Refuse(const char* key, const char* what) {
  throw std::runtime_error(std::string("\"") + key + "\" must be " + what);
}

// A value is refused when it is not a number or when AsInt32 gives nothing for it, so the stored
// field is always a valid 32-bit integer.
std::int32_t Int(const text::JsonValue& v, const char* key) {
  auto i = v.AsInt32();
  if (!v.IsNumber() || !i) Refuse(key, "a whole number");
  return *i;
}

std::string Text(const text::JsonValue& v, const char* key) {
  if (!v.IsString()) Refuse(key, "a string");
  return v.AsString();
}

}  // namespace

CaptureSettings LoadCaptureSettings() {
  CaptureSettings s;
  auto path = platform::GetEnv(kSettingsVariable);
  if (!path || path->empty()) return s;
  text::JsonValue root = text::ParseJson(platform::ReadAllBytes(*path));
  if (!root.IsObject()) throw std::runtime_error("the settings must be a JSON object");
  if (const auto* v = root.Find("exitCode")) s.exitCode = Int(*v, "exitCode");
  if (const auto* v = root.Find("writeManifest")) {
    if (!v->IsBool()) Refuse("writeManifest", "true or false");
    s.writeManifest = v->AsBool();
  }
  if (const auto* v = root.Find("manifestRuns")) s.manifestRuns = Int(*v, "manifestRuns");
  // An explicit null stores an empty inner optional, which is not the same as leaving the key out:
  // the outer optional is then set, and the manifest's "dwg" is written as null.
  if (const auto* v = root.Find("manifestDwg"))
    s.manifestDwg = v->IsNull() ? std::optional<std::string>() : Text(*v, "manifestDwg");
  if (const auto* v = root.Find("manifestText")) s.manifestText = Text(*v, "manifestText");
  if (const auto* v = root.Find("layouts")) {
    if (!v->IsArray()) Refuse("layouts", "an array of names");
    // emplace() runs before the loop, so an empty array still sets layouts, which is not the same
    // as omitting the key.
    s.layouts.emplace();
    for (const auto& item : v->Items()) s.layouts->push_back(Text(item, "layouts"));
  }
  if (const auto* v = root.Find("scanExitCode")) s.scanExitCode = Int(*v, "scanExitCode");
  if (const auto* v = root.Find("scanText")) s.scanText = Text(*v, "scanText");
  if (const auto* v = root.Find("pagesPerLayout")) s.pagesPerLayout = Int(*v, "pagesPerLayout");
  if (const auto* v = root.Find("pages")) {
    if (!v->IsObject()) Refuse("pages", "an object of page counts");
    // Page counts are kept as name and count pairs in the order Members() yields them, and every
    // count must be a whole number.
    for (const auto& [name, count] : v->Members()) s.pages.emplace_back(name, Int(count, "pages"));
  }
  if (const auto* v = root.Find("stagingFolder")) s.stagingFolder = Text(*v, "stagingFolder");
  if (const auto* v = root.Find("log")) s.log = Text(*v, "log");
  return s;
}

}  // namespace capturestandin
