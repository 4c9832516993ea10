/*
 * Checks that ParseDrawing keeps values exactly as written, skips comments and blank lines and
 * accepts CR LF, and that MarkerRecord fills defaults.
 */
#include "standins/accoreconsole/drawing.h"

#include <gtest/gtest.h>

namespace accorestandin {
namespace {

TEST(ParseDrawing, LayoutsWithTheirSetupAndLines) {
  Drawing d = ParseDrawing(
      "QMDWG 1\r\n"
      "# comment\n"
      "layout Model\n"
      "tab 0\n"
      "\n"
      "layout Plan 1|x\n"
      "tab 2\n"
      "device  DocuWorks Printer \n"
      "paper A3\n"
      "ctb mono.ctb\n"
      "width 420\n"
      "height 297.126\n"
      "plottype 4\n"
      "line 0 0 420 297\n"
      "line 10.5 -1 2 3\n"
      "layout Bare\n"
      "tab 1\n");
  ASSERT_EQ(d.layouts.size(), 3u);
  EXPECT_EQ(d.layouts[0], (Layout{.name = "Model"}));
  // The spaces around the device name are kept, and 297.126 is stored unrounded.
  EXPECT_EQ(d.layouts[1], (Layout{"Plan 1|x", 2, " DocuWorks Printer ", "A3", "mono.ctb", 420.0, 297.126, 4,
                                  {{0, 0, 420, 297}, {10.5, -1, 2, 3}}}));
  EXPECT_EQ(MarkerRecord(d.layouts[1]), "Plan 1|x|2| DocuWorks Printer |A3|mono.ctb|420.00|297.13|4");
  EXPECT_EQ(MarkerRecord(d.layouts[2]), "Bare|1||||0|0|5");
}

TEST(ParseDrawing, RefusesWhatIsNotADrawing) {
  // Empty text, a wrong magic line, a missing magic line, a key before any layout, bad numbers and
  // unknown keys are all refused.
  for (const char* text : {"", "QMDWG 2\n", "layout A\n", "QMDWG 1\ntab 1\n", "QMDWG 1\nlayout A\ntab x\n",
                           "QMDWG 1\nlayout A\nwidth 4 2\n", "QMDWG 1\nlayout A\nline 1 2 3\n",
                           "QMDWG 1\nlayout A\ncolour red\n"})
    EXPECT_THROW(ParseDrawing(text), DrawingError) << text;
}

}  // namespace
}  // namespace accorestandin
