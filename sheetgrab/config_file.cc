/*
 * Turns the settings file into a Config. The bytes are read, decoded and parsed as JSON, then each
 * known key is checked and converted in a fixed order. Every failure becomes a ConfigError whose
 * kind and Japanese message name the key and the problem. It also picks the default settings path
 * and fills in the staging folder for a run.
 */
#include "sheetgrab/config_file.h"

#include <exception>
#include <string_view>

#include "platform/error.h"
#include "platform/filesystem.h"
#include "platform/folders.h"
#include "platform/path.h"
#include "sheetgrab/config_text.h"
#include "text/json.h"
#include "text/white_space.h"

namespace sheetgrab::Program {

namespace {

using text::JsonValue;
using Kind = ConfigError::Kind;

std::string Quoted(std::string_view key) {
  std::string quoted(1, '"');
  quoted += key;
  quoted += '"';
  return quoted;
}

// Names the value's JSON kind in a message; the final return is reached only for a value outside
// the listed kinds.
std::string KindName(const JsonValue& v) {
  switch (v.GetKind()) {
    case JsonValue::Kind::Null: return "null";
    case JsonValue::Kind::False: return "false";
    case JsonValue::Kind::True: return "true";
    case JsonValue::Kind::Number: return "数値";
    case JsonValue::Kind::String: return "文字列";
    case JsonValue::Kind::Array: return "配列";
    case JsonValue::Kind::Object: return "オブジェクト";
  }
  return "?";
}

[[noreturn]] void WrongType(const std::string& what, const std::string& wanted, const JsonValue& v) {
  throw ConfigError(Kind::Type, what + " は" + wanted + "で書いてください（いまは " + KindName(v) + "）。");
}

std::string Item(std::string_view key) { return "項目 " + Quoted(key); }

// A key that is present but null passes here; TextOrNull then turns it into an unset value.
const JsonValue& Required(const JsonValue& root, std::string_view key) {
  const JsonValue* v = root.Find(key);
  if (v == nullptr) throw ConfigError(Kind::NotFound, Item(key) + " がありません。");
  return *v;
}

std::optional<std::string> TextOrNull(const JsonValue& v, const std::string& what) {
  if (v.IsNull()) return std::nullopt;
  if (!v.IsString()) WrongType(what, "文字列か null", v);
  return v.AsString();
}

// A non-number is a Type error. A number that AsInt32 cannot give as a 32-bit integer is a Format
// error that quotes the number as written.
std::int32_t Int32(const JsonValue& v, std::string_view key) {
  if (!v.IsNumber()) WrongType(Item(key) + " の値", "整数", v);
  std::optional<std::int32_t> n = v.AsInt32();
  if (!n)
    throw ConfigError(Kind::Format,
                      Item(key) + " の値 " + v.NumberText() + " は 32 ビットの整数として読めません（小数点や指数は書けません）。");
  return *n;
}

std::vector<std::optional<std::string>> WatchFolders(const JsonValue& v) {
  if (!v.IsArray()) WrongType(Item("watchFolders") + " の値", "配列", v);
  std::vector<std::optional<std::string>> folders;
  for (const JsonValue& item : v.Items())
    folders.push_back(TextOrNull(item, Item("watchFolders") + " の " + std::to_string(folders.size() + 1) + " 番目"));
  return folders;
}

DeviceSubstitutionMap DeviceSubstitutions(const JsonValue* v) {
  DeviceSubstitutionMap map;
  if (v == nullptr) return map;
  const std::string item = Item("deviceSubstitutions");
  if (!v->IsObject()) WrongType(item + " の値", "オブジェクト", *v);
  for (const auto& [name, value] : v->Members()) {
    // The value is converted before emplace, so a wrong-typed value throws a Type error even for a
    // duplicate name. The map ignores case, so "PDF" after "pdf" is a duplicate and both spellings
    // are quoted.
    auto [at, added] = map.emplace(name, TextOrNull(value, item + " の " + Quoted(name) + " の値"));
    if (!added)
      throw ConfigError(Kind::DuplicateKey, item + " に大文字と小文字を区別せずに同じ名前が 2 つあります: " + Quoted(at->first) +
                                                " と " + Quoted(name) + "。");
  }
  return map;
}

// Any number other than 0 switches the restore on, and so does anything that
// is not a number at all.
std::int32_t FileDiaRestore(const JsonValue* v) {
  // A number still goes through Int32, so one that does not fit stops the load with a Format error
  // instead of switching the restore on.
  if (v == nullptr || !v->IsNumber()) return 1;
  return Int32(*v, "fileDiaRestore") != 0 ? 1 : 0;
}

// Keys are checked in this order, and the first failure stops the load. deviceSubstitutions,
// plotRetries and fileDiaRestore may be absent; all others are required, and keys not named here
// are never read.
Config FromDocument(const JsonValue& root) {
  if (!root.IsObject()) WrongType("設定ファイル全体", " { } で囲んだオブジェクト", root);
  Config c;
  c.AccoreConsole = TextOrNull(Required(root, "accoreConsole"), Item("accoreConsole") + " の値");
  c.PlotStylesFolder = TextOrNull(Required(root, "plotStylesFolder"), Item("plotStylesFolder") + " の値");
  c.PlottersFolder = TextOrNull(Required(root, "plottersFolder"), Item("plottersFolder") + " の値");
  c.WatchFolders = WatchFolders(Required(root, "watchFolders"));
  c.StagingFolder = TextOrNull(Required(root, "stagingFolder"), Item("stagingFolder") + " の値");
  c.DeviceSubstitutions = DeviceSubstitutions(root.Find("deviceSubstitutions"));
  c.ScanTimeoutSec = Int32(Required(root, "scanTimeoutSec"), "scanTimeoutSec");
  c.PlotTimeoutSec = Int32(Required(root, "plotTimeoutSec"), "plotTimeoutSec");
  c.CaptureTimeoutSec = Int32(Required(root, "captureTimeoutSec"), "captureTimeoutSec");
  c.StableMs = Int32(Required(root, "stableMs"), "stableMs");
  const JsonValue* retries = root.Find("plotRetries");
  c.PlotRetries = retries == nullptr ? 0 : Int32(*retries, "plotRetries");
  c.FileDiaRestore = FileDiaRestore(root.Find("fileDiaRestore"));
  return c;
}

std::string ReadSettingsText(const std::string& path) {
  std::string bytes;
  try {
    bytes = platform::ReadAllBytes(path);
  } catch (const platform::PlatformError& e) {
    throw ConfigError(Kind::Read, e.what());
  }
  return DecodeSettingsText(bytes);
}

JsonValue Parse(const std::string& text) {
  try {
    return text::ParseJson(text);
  } catch (const text::JsonError& e) {
    std::optional<long> line;
    // A negative line means the parser does not know it, so no line hint is reported.
    if (e.Line() >= 0) line = e.Line();
    throw ConfigError(Kind::Syntax, e.what(), line);
  }
}

}  // namespace

// The roaming copy wins when it exists. When it is missing, or the roaming folder cannot be found,
// the path in the program's folder is returned whether or not that file exists.
std::string DefaultConfigPath() {
  try {
    std::string roaming =
        platform::CombinePath(platform::CombinePath(platform::RoamingAppDataFolder(), "Quillmate"), "appsettings.json");
    if (platform::FileExists(roaming)) return roaming;
  } catch (const platform::PlatformError&) {
    // No roaming folder to be had: the file beside the program is the answer.
  }
  return platform::CombinePath(platform::ProgramFolder(), "appsettings.json");
}

Config LoadConfig(const std::string& path) {
  try {
    return FromDocument(Parse(ReadSettingsText(path)));
  } catch (const ConfigError&) {
    throw;
  } catch (const std::exception& e) {
    // Out of memory on a huge file and the like: still a report, not a crash.
    throw ConfigError(Kind::Read, e.what());
  }
}

Config WithRunStagingFolder(const Config& config, const std::optional<std::string>& stagingArgument) {
  Config run = config;
  // The argument overrides the setting and is made a full path. After that, a setting that is
  // unset or blank falls back to the local staging folder.
  if (stagingArgument) run.StagingFolder = platform::FullPath(*stagingArgument);
  if (!run.StagingFolder || text::IsBlank(*run.StagingFolder))
    run.StagingFolder =
        platform::CombinePath(platform::CombinePath(platform::LocalAppDataFolder(), "Quillmate"), "staging");
  return run;
}

}  // namespace sheetgrab::Program
