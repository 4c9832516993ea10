#include "standins/accoreconsole/standin_config.h"

#include <stdexcept>

#include "platform/filesystem.h"
#include "platform/printers.h"
#include "platform/system.h"
#include "text/compare.h"
#include "text/json.h"

namespace accorestandin {

namespace {

// An absent key leaves `out` unchanged, so the default stays.
void ReadString(const text::JsonValue& root, const char* key, std::string& out) {
  if (const text::JsonValue* v = root.Find(key)) {
    if (!v->IsString()) throw std::runtime_error(std::string("\"") + key + "\" must be a string");
    out = v->AsString();
  }
}

// Fails unless the value is a number for which AsInt32 gives a value.
void ReadInt(const text::JsonValue& root, const char* key, std::int32_t& out) {
  if (const text::JsonValue* v = root.Find(key)) {
    auto i = v->AsInt32();
    if (!v->IsNumber() || !i) throw std::runtime_error(std::string("\"") + key + "\" must be a whole number");
    out = *i;
  }
}

// Appends to `out` rather than replacing it. A single non-string item fails the whole key.
void ReadNames(const text::JsonValue& root, const char* key, std::vector<std::string>& out) {
  if (const text::JsonValue* v = root.Find(key)) {
    if (!v->IsArray()) throw std::runtime_error(std::string("\"") + key + "\" must be an array of names");
    for (const text::JsonValue& item : v->Items()) {
      if (!item.IsString()) throw std::runtime_error(std::string("\"") + key + "\" must be an array of names");
      out.push_back(item.AsString());
    }
  }
}

}  // namespace

StandinConfig LoadStandinConfig() {
  StandinConfig cfg;
  auto path = platform::GetEnv(platform::kStandinSettingsVariable);
  // No variable, or an empty one, yields the defaults without reading any file.
  if (!path || path->empty()) return cfg;
  text::JsonValue root = text::ParseJson(platform::ReadAllBytes(*path));
  if (!root.IsObject()) throw std::runtime_error("the settings must be a JSON object");
  ReadString(root, "outputFolder", cfg.outputFolder);
  ReadString(root, "plottersFolder", cfg.plottersFolder);
  ReadString(root, "documentPrinter", cfg.documentPrinter);
  ReadString(root, "documentName", cfg.documentName);
  ReadInt(root, "exitDelayMs", cfg.exitDelayMs);
  ReadInt(root, "printDelayMs", cfg.printDelayMs);
  ReadInt(root, "writeMs", cfg.writeMs);
  ReadInt(root, "growMs", cfg.growMs);
  ReadNames(root, "missingLayouts", cfg.missingLayouts);
  ReadNames(root, "emptyLayouts", cfg.emptyLayouts);
  ReadNames(root, "growingLayouts", cfg.growingLayouts);
  ReadNames(root, "doubledLayouts", cfg.doubledLayouts);
  ReadNames(root, "brokenMarkers", cfg.brokenMarkers);
  // AsBool's result is used as it is, with no type check.
  if (const text::JsonValue* v = root.Find("duplicateMarkers")) cfg.duplicateMarkers = v->AsBool();
  if (const text::JsonValue* v = root.Find("printBeforeExit")) cfg.printBeforeExit = v->AsBool();
  ReadString(root, "hang", cfg.hang);
  ReadInt(root, "hangMs", cfg.hangMs);
  ReadString(root, "holdFile", cfg.holdFile);
  // A missing or non-array "printers" is ignored, and a printer without a string name is skipped.
  // A paper needs a string name plus both width and height keys. A width or height for which
  // AsDouble gives no value becomes 0.
  if (const text::JsonValue* list = root.Find("printers"); list && list->IsArray()) {
    for (const text::JsonValue& p : list->Items()) {
      const text::JsonValue* name = p.Find("name");
      if (!name || !name->IsString()) continue;
      std::vector<PaperSize> papers;
      if (const text::JsonValue* ps = p.Find("papers"); ps && ps->IsArray())
        for (const text::JsonValue& paper : ps->Items()) {
          const text::JsonValue* n = paper.Find("name");
          const text::JsonValue* w = paper.Find("width");
          const text::JsonValue* h = paper.Find("height");
          if (n && n->IsString() && w && h)
            papers.push_back({n->AsString(), w->AsDouble().value_or(0), h->AsDouble().value_or(0)});
        }
      // A printer whose papers all fail the checks is still listed, with an empty list.
      cfg.printers.push_back({name->AsString(), std::move(papers)});
    }
  }
  return cfg;
}

// Matches case-insensitively with text::EqualsIgnoreCase. An empty list never matches.
bool Lists(const std::vector<std::string>& names, const std::string& name) {
  for (const std::string& n : names)
    if (text::EqualsIgnoreCase(n, name)) return true;
  return false;
}

}  // namespace accorestandin
