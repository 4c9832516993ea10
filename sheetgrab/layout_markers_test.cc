/*
 * Tests ReadLayouts and ScanLayouts, which pick marker records from console output. A record
 * starts "@@@L|", holds eight bar-separated fields and ends at "|end". The tests also check
 * ReadDouble. Each case traces one rule: where a record begins and ends, which field counts make
 * it readable, which tab wins, and how passed-over lines are reported once.
 */
#include "sheetgrab/layout_markers.h"

#include <gtest/gtest.h>

#include "sheetgrab/number_text.h"

namespace sheetgrab {
namespace {

using Program::ReadLayouts;

TEST(ReadLayouts, ReadsTheFieldsOfAMarkerLine) {
  // The CRLF after "|end" lies outside the record, so no field carries it.
  auto layouts = ReadLayouts("@@@L|Plan|1|MyPlotter.pc3|ISO A1|mono.ctb|841.00|594.00|5|end\r\n");
  ASSERT_EQ(layouts.size(), 1u);
  EXPECT_EQ(layouts[0], (LayoutInfo{"Plan", 1, "MyPlotter.pc3", "ISO A1", "mono.ctb", 841.0, 594.0, 5}));
}

// The echoed command builds the marker from two halves, so it holds no "@@@L|" and is ignored.
// Spaces around numbers still read, the second line for tab 3 and the tab-1 line inside other text
// lose to the first ones, and the last line needs no line end.
TEST(ReadLayouts, ConsoleNoiseAroundTheMarkers) {
  std::string output =
      "Redirect stdout\r\n"
      "Command: (setq mk (strcat \"@@@\" \"L|\"))\r\n"
      "\r\n"
      "@@@L|B|3|DocuWorks Printer|A3|| 420.00 | 297.00 |5|end\r\n"
      "noise before @@@L|A|1|P.pc3|A4|a.ctb|297.00|210.00|4|end trailing noise\r\n"
      "@@@L|B|3|Other|A3||1|1|1|end\r\n"            // the first line for a tab wins
      "Command: @@@L|A|1|x|y|z|1|1|1|end\r\n"      // the same tab again inside other text
      "@@@L|C|2|  spaced  | paper |  |0|0|3|end";  // no line end on the last line
  auto layouts = ReadLayouts(output);
  // Three layouts, A, C and B, come out sorted by tab, 1, 2 and 3; string fields keep their
  // spaces.
  ASSERT_EQ(layouts.size(), 3u);
  EXPECT_EQ(layouts[0], (LayoutInfo{"A", 1, "P.pc3", "A4", "a.ctb", 297.0, 210.0, 4}));
  EXPECT_EQ(layouts[1], (LayoutInfo{"C", 2, "  spaced  ", " paper ", "  ", 0.0, 0.0, 3}));
  EXPECT_EQ(layouts[2], (LayoutInfo{"B", 3, "DocuWorks Printer", "A3", "", 420.0, 297.0, 5}));
}

TEST(ReadLayouts, LinesThatDoNotFollowTheProtocolAreSkipped) {
  struct Case {
    const char* line;
    bool read;
  };
  // Worked example for "endless.pc3": the search finds "|end" at "|endless", so the record is
  // "A|1", only two fields, and nothing is read. For "end1" the search starts after the marker's
  // bar, so the first "|end" found is the real terminator. Tabs accept a sign and surrounding
  // spaces but must be whole and fit in 32 bits.
  const Case cases[] = {
      {"", false},
      {"no marker at all", false},
      {"@@@L|A|1|d|p|c|1|1|5", false},             // no terminator
      {"@@@L|A|1|d|p|c|1|1|end", false},           // seven fields
      {"@@@L|A|1|d|p|c|1|1|5|x|end", false},       // nine fields
      {"@@@L|A|one|d|p|c|1|1|5|end", false},       // tab not a number
      {"@@@L|A|1.0|d|p|c|1|1|5|end", false},       // tab not whole
      {"@@@L|A|2147483648|d|p|c|1|1|5|end", false}, // tab beyond 32 bits
      {"@@@L|A||d|p|c|1|1|5|end", false},          // tab empty
      {"@@@L|A|1|endless.pc3|p|c|1|1|5|end", false},  // a field starting "end" cuts the record
      {"@@@L|A| -7 |d|p|c|1|1|5|end", true},
      {"@@@L|A|+2147483647|d|p|c|1|1|5|end", true},
      {"@@@L|A|-2147483648|d|p|c|1|1|5|end", true},
      {"@@@L|end1|1|d|p|c|1|1|5|end", true},       // the bar of the marker is not a terminator
      {"@@L|A|1|d|p|c|1|1|5|end", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(ReadLayouts(c.line).size(), c.read ? 1u : 0u);
  }
  EXPECT_EQ(ReadLayouts("@@@L|end1|1|d|p|c|1|1|5|end")[0].Name, "end1");
}

TEST(ReadLayouts, FieldsThatDoNotReadGiveZero) {
  // The eight fields end with "abc", "" and "  ", none of which reads as a number, so each falls
  // back to 0.
  auto l = ReadLayouts("@@@L|A|1|d|p|c|abc||  |end\n")[0];
  EXPECT_EQ(l.PaperW, 0);
  EXPECT_EQ(l.PaperH, 0);
  EXPECT_EQ(l.PlotType, 0);
}

TEST(ReadLayouts, OutOfOrderTabsAreSortedAndCarriageReturnsStayInPieces) {
  // Tab -1 sorts first. The CRs after "|end" lie outside the record, but the CR inside X's device
  // stays because only LF splits lines.
  auto layouts = ReadLayouts("@@@L|Z|9|d|p|c|1|1|5|end\n@@@L|Y|-1|d|p|c|1|1|5|end\r\r\n@@@L|X|4|d\r|p|c|1|1|5|end\n");
  ASSERT_EQ(layouts.size(), 3u);
  EXPECT_EQ(layouts[0].Name, "Y");
  EXPECT_EQ(layouts[1].Device, "d\r");
  EXPECT_EQ(layouts[2].Tab, 9);
}

// Unreadable holds each passed-over marker line from its marker on. It runs through "|end" when
// there is one, so noise before and after is dropped, or to the line's end without a trailing CR
// when there is not. A record cut at "endmono.ctb" is shown as "@@@L|C|2|d|p|end". An identical
// repeat is an echo and is not reported; a different record on a known tab is.
TEST(ScanLayouts, TellsWhichMarkerLinesWerePassedOver) {
  const std::string a = "@@@L|A|1|d|p|c|1|1|5|end\r\n";
  struct Case {
    std::string output;
    std::vector<std::string> unreadable;
  } cases[] = {
      {"", {}},
      {"Command: (setq mk (strcat \"@@@\" \"L|\"))\r\nplain noise\r\n" + a, {}},
      {a + "echo: " + a, {}},                                                       // the same line again
      {a + "@@@L|A|B|1|d|p|c|1|1|5|end\r\n", {"@@@L|A|B|1|d|p|c|1|1|5|end"}},      // a bar in the name
      {a + "@@@L|C|2|d|p|endmono.ctb|1|1|5|end\r\n", {"@@@L|C|2|d|p|end"}},        // a field beginning "end"
      {a + "@@@L|C|2|DocuWorks Printer\r\n", {"@@@L|C|2|DocuWorks Printer"}},       // cut off
      {a + "@@@L|C|2|DocuWorks Printer", {"@@@L|C|2|DocuWorks Printer"}},             // cut off at the end
      {a + "noise @@@L|C|x|d|p|c|1|1|5|end trailing\r\n", {"@@@L|C|x|d|p|c|1|1|5|end"}},  // tab not a number
      {a + "@@@L|B|1|d|p|c|1|1|5|end\r\n", {"@@@L|B|1|d|p|c|1|1|5|end"}},          // another layout on tab 1
      {"@@@L|X|Y|1|d|p|c|1|1|5|end\r\nCommand: @@@L|X|Y|1|d|p|c|1|1|5|end nil\r\n@@@L|C|2\r\n",
       {"@@@L|X|Y|1|d|p|c|1|1|5|end", "@@@L|C|2"}},                                 // an echo counts once
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.output);
    Program::LayoutScan scan = Program::ScanLayouts(c.output);
    EXPECT_EQ(scan.Unreadable, c.unreadable);
    // ScanLayouts and ReadLayouts must always agree on the layouts.
    EXPECT_EQ(scan.Layouts, ReadLayouts(c.output));
  }
}

TEST(ReadLayouts, EmptyOutputGivesNothing) { EXPECT_TRUE(ReadLayouts("").empty()); }

TEST(NumberText, Doubles) {
  struct Case {
    const char* text;
    std::optional<double> value;
  };
  // Commas are dropped as grouping once a digit comes before them and before the point ("1,2,,3"
  // gives 123), but not at the start or after the point. Exponents read, and trailing units such
  // as "mm" fail.
  const Case cases[] = {
      {"841.00", 841.0}, {" 420.5 ", 420.5}, {"-3", -3.0}, {"+3.", 3.0}, {".5", 0.5},
      {"1,189.00", 1189.0}, {"1e3", 1000.0}, {"2.5E-1", 0.25}, {"", std::nullopt}, {"abc", std::nullopt},
      {"1,2,,3", 123.0}, {",5", std::nullopt}, {"-,5", std::nullopt}, {"1.5,0", std::nullopt},
      {"1.2.3", std::nullopt}, {"1e", std::nullopt}, {".", std::nullopt}, {"12mm", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ReadDouble(c.text), c.value);
  }
}

}  // namespace
}  // namespace sheetgrab
