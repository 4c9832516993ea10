#pragma once
// How Sheetgrab writes its records as JSON: members in declaration order under
// their fixed names, relaxed escaping; compact for the scan listing, indented
// for the manifest.
#include <string>

#include "sheetgrab/manifest_json.h"
#include "sheetgrab/scan_json.h"
#include "text/json_writer.h"
#include "text/record_json.h"

namespace sheetgrab {

void WriteJson(text::JsonWriter& out, const ScanLayoutJson& layout);
void WriteJson(text::JsonWriter& out, const ScanJson& scan);
void WriteJson(text::JsonWriter& out, const ManifestPageJson& page);
void WriteJson(text::JsonWriter& out, const ManifestJson& manifest);

namespace Program {

using text::Json;          // the scan listing
using text::JsonIndented;  // the manifest

}  // namespace Program

}  // namespace sheetgrab
