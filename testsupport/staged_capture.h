#pragma once
// A staging folder as a capture leaves it, for Folioset's tests: page
// documents of the DocuWorks stand-in's format and the manifest listing them.
#include <cstdint>
#include <optional>
#include <string>

#include "text/json.h"

namespace testsupport {

class StagedCapture {
 public:
  // The manifest records `dwg` and `digest`; pages are added in array order.
  StagedCapture(const std::string& folder, const std::string& dwg, const std::string& digest = std::string(64, 'A'));

  // Writes a document of `pages` pages (0 for none) under `file` and lists it
  // with `index` and `layout` (null when none). The k-th document added is
  // WidthOf(k) wide, so merged pages show where they came from.
  std::string AddPage(std::int32_t index, const std::optional<std::string>& layout, const std::string& file,
                      int pages = 1);
  static std::int32_t WidthOf(int k) { return 20000 + 100 * k; }
  static constexpr std::int32_t kHeight = 29700;

  // The manifest tree, for tests that break it.
  text::JsonValue& Root() { return root_; }
  // Writes the manifest as "<name>" in the folder and returns its path.
  std::string Write(const std::string& name = "capture.manifest.json") const;
  const std::string& Folder() const { return folder_; }

 private:
  std::string folder_;
  text::JsonValue root_ = text::JsonValue::Object();
  int added_ = 0;
};

}  // namespace testsupport
