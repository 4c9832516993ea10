/*
 * Pins the exact JSON text: the manifest indented by two spaces with CR LF line ends and no final
 * line break, and the scan listing compact.
 */
#include "sheetgrab/app_json.h"

#include <gtest/gtest.h>

#include "text/datetime.h"

namespace sheetgrab {
namespace {

TEST(ManifestJsonText, IndentedWithCrLfAndEveryMemberInOrder) {
  // The two timestamps differ only in the last civil field. A value of 1'200'000 there prints as
  // ".12" in generatedUtc, while 0 prints no fraction at all.
  ManifestJson manifest{
      R"(C:\図面\A-101.dwg)",
      std::string(64, 'A'),
      text::FromCivil({2024, 5, 1, 3, 4, 5, 0}),
      text::FromCivil({2024, 5, 1, 3, 4, 5, 1'200'000}),
      {
          {1, "平面図", "A-101__01_平面図.xdw", "DocuWorks Printer", "A3", "mono.ctb"},
          {2, "unknown2", "A-101__03_unknown2.xdw", "", "", ""},
      },
  };
  EXPECT_EQ(Program::JsonIndented(manifest),
            "{\r\n"
            "  \"dwg\": \"C:\\\\図面\\\\A-101.dwg\",\r\n"
            "  \"dwgSha256\": \"" + std::string(64, 'A') + "\",\r\n"
            "  \"dwgLastWriteUtc\": \"2024-05-01T03:04:05Z\",\r\n"
            "  \"generatedUtc\": \"2024-05-01T03:04:05.12Z\",\r\n"
            "  \"pages\": [\r\n"
            "    {\r\n"
            "      \"index\": 1,\r\n"
            "      \"layout\": \"平面図\",\r\n"
            "      \"file\": \"A-101__01_平面図.xdw\",\r\n"
            "      \"device\": \"DocuWorks Printer\",\r\n"
            "      \"paper\": \"A3\",\r\n"
            "      \"ctb\": \"mono.ctb\"\r\n"
            "    },\r\n"
            "    {\r\n"
            "      \"index\": 2,\r\n"
            "      \"layout\": \"unknown2\",\r\n"
            "      \"file\": \"A-101__03_unknown2.xdw\",\r\n"
            "      \"device\": \"\",\r\n"
            "      \"paper\": \"\",\r\n"
            "      \"ctb\": \"\"\r\n"
            "    }\r\n"
            "  ]\r\n"
            "}");
}

TEST(ManifestJsonText, NoPagesIsAnEmptyArrayOnTheMemberLine) {
  // Zero timestamps print as 0001-01-01T00:00:00Z.
  ManifestJson manifest{"/d/x.dwg", "00", 0, 0, {}};
  EXPECT_EQ(Program::JsonIndented(manifest),
            "{\r\n"
            "  \"dwg\": \"/d/x.dwg\",\r\n"
            "  \"dwgSha256\": \"00\",\r\n"
            "  \"dwgLastWriteUtc\": \"0001-01-01T00:00:00Z\",\r\n"
            "  \"generatedUtc\": \"0001-01-01T00:00:00Z\",\r\n"
            "  \"pages\": []\r\n"
            "}");
}

TEST(ScanJsonText, CompactWithShortestNumbers) {
  // Backslashes and double quotes are escaped, while <, &, ' and non-ASCII text are written as is.
  // Numbers print in their shortest form: 420 and 841.0 with no decimal point, and 297.5
  // unchanged.
  ScanJson scan{R"(C:\d\"q".dwg)",
                {{"配置<1>&'", 1, "X.pc3", "ISO A1", "", 420, 297.5},
                 {"L2", 2, "None", "", "mono.ctb", 0, 841.0}}};
  EXPECT_EQ(Program::Json(scan),
            R"({"dwg":"C:\\d\\\"q\".dwg","layouts":[)"
            R"({"name":"配置<1>&'","tab":1,"device":"X.pc3","paper":"ISO A1","ctb":"","paperW":420,"paperH":297.5},)"
            R"({"name":"L2","tab":2,"device":"None","paper":"","ctb":"mono.ctb","paperW":0,"paperH":841}]})");
  // No layouts still gives the "layouts" key with an empty array.
  EXPECT_EQ(Program::Json(ScanJson{"d", {}}), R"({"dwg":"d","layouts":[]})");
}

}  // namespace
}  // namespace sheetgrab
