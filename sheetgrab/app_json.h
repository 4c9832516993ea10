#pragma once
// How Sheetgrab writes its records as JSON: members in declaration order under
// their fixed names, relaxed escaping; compact for the scan listing, indented
// for the manifest.
#include <string>

#include "sheetgrab/manifest_json.h"
#include "sheetgrab/scan_json.h"
#include "text/json_writer.h"

namespace sheetgrab {

void WriteJson(text::JsonWriter& out, const ScanLayoutJson& layout);
void WriteJson(text::JsonWriter& out, const ScanJson& scan);
void WriteJson(text::JsonWriter& out, const ManifestPageJson& page);
void WriteJson(text::JsonWriter& out, const ManifestJson& manifest);

namespace Program {

template <typename Record>
std::string Json(const Record& record) {
  text::JsonWriter out(false);
  WriteJson(out, record);
  return out.Text();
}

template <typename Record>
std::string JsonIndented(const Record& record) {
  text::JsonWriter out(true);
  WriteJson(out, record);
  return out.Text();
}

}  // namespace Program

}  // namespace sheetgrab
