/*
 * Checks that DwgLink::Normalize and Program::ModeLabel read each mode alike: only the exact words
 * "abs", "rel" and "same" keep their meaning, while other letter cases, spaces, full-width
 * letters, longer words, the empty string and none fall back to "abs" and its label.
 */
#include <gtest/gtest.h>

#include "folioset/core/links/dwg_link.h"
#include "folioset/core/links/mode_label.h"

namespace folioset {
namespace {

using Text = std::optional<std::string>;

TEST(DwgLinkMode, NormalizeAndLabelAgreeOnEveryMode) {
  struct Case {
    Text mode;
    std::string normalized, label;
  } cases[] = {
      {"abs", "abs", "絶対パス"},
      {"rel", "rel", "バインダーからの相対パス"},
      {"same", "same", "バインダーと同一フォルダ"},
      // Only the exact words count.
      {"Rel", "abs", "絶対パス"},
      {"REL", "abs", "絶対パス"},
      {"Same", "abs", "絶対パス"},
      {"ABS", "abs", "絶対パス"},
      {" rel", "abs", "絶対パス"},
      {"rel ", "abs", "絶対パス"},
      {"ｒｅｌ", "abs", "絶対パス"},
      {"relative", "abs", "絶対パス"},
      {"", "abs", "絶対パス"},
      {std::nullopt, "abs", "絶対パス"},
  };
  // The streamed mode names the failing row, with "(none)" for an empty optional.
  for (const Case& c : cases) {
    EXPECT_EQ(DwgLink::Normalize(c.mode), c.normalized) << c.mode.value_or("(none)");
    EXPECT_EQ(Program::ModeLabel(c.mode), c.label) << c.mode.value_or("(none)");
  }
}

}  // namespace
}  // namespace folioset
