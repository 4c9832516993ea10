/*
 * Writes the scan and manifest records as JSON objects through a JsonWriter, each member under a
 * fixed key and in the order shown. The two record overloads call the layout and page overloads
 * inside their arrays, and the timestamps go through DateTime. Whether the result is compact or
 * indented is not decided here.
 */
#include "sheetgrab/app_json.h"

namespace sheetgrab {

void WriteJson(text::JsonWriter& out, const ScanLayoutJson& layout) {
  out.BeginObject();
  out.Key("name").String(layout.Name);
  out.Key("tab").Int(layout.Tab);
  out.Key("device").String(layout.Device);
  out.Key("paper").String(layout.Paper);
  out.Key("ctb").String(layout.Ctb);
  out.Key("paperW").Double(layout.PaperW);
  out.Key("paperH").Double(layout.PaperH);
  out.EndObject();
}

void WriteJson(text::JsonWriter& out, const ScanJson& scan) {
  out.BeginObject();
  out.Key("dwg").String(scan.Dwg);
  out.Key("layouts").BeginArray();
  // An empty Layouts list is written as [].
  for (const ScanLayoutJson& layout : scan.Layouts) WriteJson(out, layout);
  out.EndArray();
  out.EndObject();
}

void WriteJson(text::JsonWriter& out, const ManifestPageJson& page) {
  out.BeginObject();
  out.Key("index").Int(page.Index);
  out.Key("layout").String(page.Layout);
  out.Key("file").String(page.File);
  out.Key("device").String(page.Device);
  out.Key("paper").String(page.Paper);
  out.Key("ctb").String(page.Ctb);
  out.EndObject();
}

void WriteJson(text::JsonWriter& out, const ManifestJson& manifest) {
  out.BeginObject();
  out.Key("dwg").String(manifest.Dwg);
  out.Key("dwgSha256").String(manifest.DwgSha256);
  out.Key("dwgLastWriteUtc").DateTime(manifest.DwgLastWriteUtc);
  out.Key("generatedUtc").DateTime(manifest.GeneratedUtc);
  out.Key("pages").BeginArray();
  // An empty Pages list is written as [], which the indented form keeps on the "pages" line.
  for (const ManifestPageJson& page : manifest.Pages) WriteJson(out, page);
  out.EndArray();
  out.EndObject();
}

}  // namespace sheetgrab
