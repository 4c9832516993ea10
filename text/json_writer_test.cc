/*
 * Tests the JSON writer and its two free helpers against exact expected text. EscapeJsonString and
 * FormatJsonDouble are checked case by case from tables, while JsonWriter is driven through its
 * chained calls, in compact and in indented form, and its whole Text() is compared. The last two
 * tests parse text with ParseJson and write the tree back, so they also fix how a parsed or edited
 * JsonValue keeps member order and number spelling.
 */
#include "text/json_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>

#include "text/json.h"

namespace text {
namespace {

// One row of the escaping table; `what` names the row in the failure message, since the strings
// themselves may not be readable on a console.
struct EscapeCase {
  const char* what;
  std::string in;
  std::string out;
};

TEST(EscapeJsonString, FollowsTheRelaxedTable) {
  const EscapeCase cases[] = {
      {"full-width space", "A\u3000B", "A\\u3000B"},
      {"ordinary space", "A B", "A B"},
      {"quotation mark", "say \"hi\"", "say \\\"hi\\\""},
      {"backslashes doubled", "C:\\Users\\図面", "C:\\\\Users\\\\図面"},
      {"tab, line feed, U+001F", "a\tb\nc\x1F", "a\\tb\\nc\\u001F"},
      {"short escapes", "\b\f\r", "\\b\\f\\r"},
      {"NUL", std::string("a\0b", 3), "a\\u0000b"},
      {"DEL and C1 controls", "\x7F\u0085\u009F", "\\u007F\\u0085\\u009F"},
      {"emoji as surrogate halves", "\U0001F600", "\\uD83D\\uDE00"},
      {"other spaces", "\u00A0\u1680\u2000\u200A\u202F\u205F", "\\u00A0\\u1680\\u2000\\u200A\\u202F\\u205F"},
      {"line and paragraph separators, BOM", "\u2028\u2029\uFEFF", "\\u2028\\u2029\\uFEFF"},
      {"private use", "\uE000\uF8FF", "\\uE000\\uF8FF"},
      {"unassigned", "\u0378", "\\u0378"},
      {"noncharacter", "\uFFFF", "\\uFFFF"},
      {"format characters as themselves", "\u00AD\u200B", "\u00AD\u200B"},
      {"kana and kanji", "あいう漢字カナ", "あいう漢字カナ"},
      {"full-width forms and punctuation", "ＡＢ「」（）・", "ＡＢ「」（）・"},
      {"symbols", "■✘⚠°", "■✘⚠°"},
      {"HTML-sensitive ASCII", "<a href='x'>&+`/</a>", "<a href='x'>&+`/</a>"},
      {"accented Latin", "Café", "Café"},
      {"malformed UTF-8", "a\xFF" "b", "a\uFFFDb"},
  };
  for (const auto& c : cases) EXPECT_EQ(EscapeJsonString(c.in), c.out) << c.what;
}

// The values sit at and beside the switch points: 0.0001 is the lower bound and stays fixed,
// 1.2e-5 lies below it and gets a two-digit exponent, and 999999999999999.9 stays fixed while 1e15
// becomes "1E+15"; 5e-324 and the largest double check both extremes.
TEST(FormatJsonDouble, ShortestTextInFixedOrExponentForm) {
  const std::pair<double, const char*> cases[] = {
      {100, "100"},
      {3.5, "3.5"},
      {0, "0"},
      {-0.5, "-0.5"},
      {1e15, "1E+15"},
      {1.2e-5, "1.2E-05"},
      {0.0001, "0.0001"},
      {123456789012345, "123456789012345"},
      {999999999999999.9, "999999999999999.9"},
      {0.1, "0.1"},
      {1.0 / 3, "0.3333333333333333"},
      {12.25, "12.25"},
      {-2.5e20, "-2.5E+20"},
      {1.5e300, "1.5E+300"},
      {5e-324, "5E-324"},
      {std::numeric_limits<double>::max(), "1.7976931348623157E+308"},
  };
  for (const auto& [value, text] : cases) {
    EXPECT_EQ(FormatJsonDouble(value), text) << text;
    // What is written must read back as the very same value.
    EXPECT_EQ(ParseJson(FormatJsonDouble(value)).AsDouble(), value) << text;
  }
}

TEST(FormatJsonDouble, RefusesValuesThatAreNotFinite) {
  EXPECT_THROW(FormatJsonDouble(std::numeric_limits<double>::infinity()), std::domain_error);
  EXPECT_THROW(FormatJsonDouble(-std::numeric_limits<double>::infinity()), std::domain_error);
  EXPECT_THROW(FormatJsonDouble(std::nan("")), std::domain_error);
  // Double() goes through the same formatting, so it throws as well; BeginArray comes first to
  // give the value a place to go.
  JsonWriter w;
  w.BeginArray();
  EXPECT_THROW(w.Double(std::nan("")), std::domain_error);
}

// Every value kind appears once, along with an absent and a present OptString and empty
// containers, which close with nothing between the brackets.
TEST(JsonWriter, CompactHasNoWhiteSpace) {
  JsonWriter w;
  std::string path = "C:\\図面\\a b.dwg";
  w.BeginObject()
      .Key("dwg").String(path)
      .Key("missing").OptString(nullptr)
      .Key("present").OptString(&path)
      .Key("rotate").Int(-90)
      .Key("pct").Double(3.5)
      .Key("ok").Bool(true)
      .Key("no").Bool(false)
      .Key("empty").BeginArray().EndArray()
      .Key("map").BeginObject().EndObject()
      .Key("list").BeginArray().Int(1).String("x").Null().EndArray()
      .EndObject();
  EXPECT_EQ(w.Text(),
            "{\"dwg\":\"C:\\\\図面\\\\a b.dwg\",\"missing\":null,\"present\":\"C:\\\\図面\\\\a b.dwg\","
            "\"rotate\":-90,\"pct\":3.5,\"ok\":true,\"no\":false,\"empty\":[],\"map\":{},"
            "\"list\":[1,\"x\",null]}");
}

// Each value inside a container starts its own line, a key is followed by ": ", an empty container
// stays "[]" or "{}" on its key's line, and the root ends without CRLF.
TEST(JsonWriter, IndentedByTwoSpacesWithCrLf) {
  JsonWriter w(/*indented=*/true);
  w.BeginObject()
      .Key("dwg").String("a.dwg")
      .Key("pages").BeginArray()
          .BeginObject().Key("index").Int(1).Key("layouts").BeginArray().EndArray().EndObject()
          .BeginObject().Key("index").Int(2).Key("none").BeginObject().EndObject().EndObject()
      .EndArray()
      .Key("names").BeginArray().String("A").String("B").EndArray()
      .EndObject();
  EXPECT_EQ(w.Text(),
            "{\r\n"
            "  \"dwg\": \"a.dwg\",\r\n"
            "  \"pages\": [\r\n"
            "    {\r\n"
            "      \"index\": 1,\r\n"
            "      \"layouts\": []\r\n"
            "    },\r\n"
            "    {\r\n"
            "      \"index\": 2,\r\n"
            "      \"none\": {}\r\n"
            "    }\r\n"
            "  ],\r\n"
            "  \"names\": [\r\n"
            "    \"A\",\r\n"
            "    \"B\"\r\n"
            "  ]\r\n"
            "}");
}

// With nothing inside, the indented root gets no line break at all.
TEST(JsonWriter, IndentedEmptyRootStaysOnOneLine) {
  JsonWriter w(true);
  w.BeginObject().EndObject();
  EXPECT_EQ(w.Text(), "{}");
}

TEST(JsonWriter, MemberNamesAreEscapedToo) {
  JsonWriter w;
  w.BeginObject().Key("a\"b\u3000").Int(1).EndObject();
  EXPECT_EQ(w.Text(), "{\"a\\\"b\\u3000\":1}");
}

// Tick 0 is written as the first moment of year 1, in UTC with a Z suffix.
TEST(JsonWriter, DateTimeIsAnIsoString) {
  JsonWriter w;
  w.BeginArray().DateTime(0).EndArray();
  EXPECT_EQ(w.Text(), "[\"0001-01-01T00:00:00Z\"]");
}

TEST(JsonWriter, TreeWrittenBackKeepsOrderAndNumberText) {
  const char* stored =
      "{ \"zeta\" : 1.50,\n\t\"alpha\": [1e5, -0, 12345678901234567890123, true, null],\r\n"
      "  \"name\": \"\\u3042\\t\\/x\", \"nested\": {\"b\": {}, \"a\": []} }";
  JsonWriter w;
  w.Value(ParseJson(stored));
  EXPECT_EQ(w.Text(),
            "{\"zeta\":1.50,\"alpha\":[1e5,-0,12345678901234567890123,true,null],"
            "\"name\":\"あ\\t/x\",\"nested\":{\"b\":{},\"a\":[]}}");
}

// Set on an existing name keeps that member in its place, a new name goes to the end, and Remove
// reports false once the member is gone.
TEST(JsonWriter, EditedTreeReplacesInPlaceAndAppendsNew) {
  JsonValue tag = ParseJson("{\"dwg\":\"a\",\"rotate\":0,\"pathMode\":\"abs\",\"keep\":2.50}");
  tag.Set("rotate", JsonValue::Int(90));
  tag.Set("dwgRel", JsonValue::String("..\\a.dwg"));
  EXPECT_TRUE(tag.Remove("pathMode"));
  EXPECT_FALSE(tag.Remove("pathMode"));
  JsonWriter w;
  w.Value(tag);
  EXPECT_EQ(w.Text(), "{\"dwg\":\"a\",\"rotate\":90,\"keep\":2.50,\"dwgRel\":\"..\\\\a.dwg\"}");
}

}  // namespace
}  // namespace text
