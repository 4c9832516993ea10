/*
 * Builds a staging folder for tests. The constructor makes the folder and starts the manifest
 * tree. Each AddPage writes one page document and appends its entry under "pages". Write
 * serializes the tree as it stands, including pages added so far and edits made through Root, and
 * can be called again.
 */
#include "testsupport/staged_capture.h"

#include "platform/filesystem.h"
#include "platform/path.h"
#include "standins/xdwapi/format/file_io.h"
#include "standins/xdwapi/format/one_page.h"
#include "text/json_writer.h"

namespace testsupport {

StagedCapture::StagedCapture(const std::string& folder, const std::string& dwg, const std::string& digest)
    : folder_(folder) {
  platform::CreateDirectories(folder_);
  root_.Set("dwg", text::JsonValue::String(dwg));
  root_.Set("dwgSha256", text::JsonValue::String(digest));
  root_.Set("pages", text::JsonValue::Array());
}

std::string StagedCapture::AddPage(std::int32_t index, const std::optional<std::string>& layout,
                                   const std::string& file, int pages) {
  // The pre-increment makes the first document WidthOf(1) = 20100 wide, the second 20200, and so
  // on.
  const std::int32_t width = WidthOf(++added_);
  xdwformat::Content content = xdwformat::OnePageDocument(width, kHeight, {xdwformat::Line(0, 0, width, kHeight)});
  // Copies the first page until there are `pages` pages; 0 empties the list.
  content.document.pages.resize(std::size_t(pages), content.document.pages[0]);
  std::string path = platform::CombinePath(folder_, file);
  xdwformat::WriteFile(path, content);
  text::JsonValue page = text::JsonValue::Object();
  page.Set("index", text::JsonValue::Int(index));
  page.Set("layout", layout ? text::JsonValue::String(*layout) : text::JsonValue());
  page.Set("file", text::JsonValue::String(file));
  root_.Find("pages")->Push(std::move(page));
  return path;
}

std::string StagedCapture::Write(const std::string& name) const {
  text::JsonWriter out(true);
  out.Value(root_);
  std::string path = platform::CombinePath(folder_, name);
  platform::WriteAllBytes(path, out.Text());
  return path;
}

}  // namespace testsupport
