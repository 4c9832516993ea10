/*
 * Tests ParseJson and JsonValue: tree shape and member order, exact and duplicate name lookup, and
 * number text kept verbatim and converted only on request. Also covered are string escapes
 * including lone surrogate halves, the strict grammar with its list of refused inputs, the nesting
 * limit, and the zero-based line and byte position carried by JsonError.
 */
#include "text/json.h"

#include <gtest/gtest.h>

#include <string>

namespace text {
namespace {

// Returns the thrown error so tests can check its position; when nothing is thrown, the test is
// marked failed and a sentinel with line -1 is returned.
JsonError ParseError(const std::string& text) {
  try {
    ParseJson(text);
  } catch (const JsonError& e) {
    return e;
  }
  ADD_FAILURE() << "no error for: " << text;
  return JsonError("", -1, -1);
}

// Nested(3) is [[[]]]: that many arrays inside one another.
std::string Nested(int depth) { return std::string(depth, '[') + std::string(depth, ']'); }

TEST(ParseJson, BuildsTheTreeInStoredOrder) {
  // The leading blank and trailing CRLF are white space; members stay in source order, b then a,
  // not sorted.
  JsonValue v = ParseJson(" {\"b\": [1, \"x\", null, true, false], \"a\": {\"c\": -2.5e3}}\r\n");
  ASSERT_TRUE(v.IsObject());
  ASSERT_EQ(v.Members().size(), 2u);
  EXPECT_EQ(v.Members()[0].first, "b");
  EXPECT_EQ(v.Members()[1].first, "a");
  const JsonValue* b = v.Find("b");
  ASSERT_TRUE(b && b->IsArray());
  ASSERT_EQ(b->Items().size(), 5u);
  EXPECT_EQ(b->Items()[0].AsInt32(), 1);
  EXPECT_EQ(b->Items()[1].AsString(), "x");
  EXPECT_TRUE(b->Items()[2].IsNull());
  EXPECT_TRUE(b->Items()[3].IsBool() && b->Items()[3].AsBool());
  EXPECT_TRUE(b->Items()[4].IsBool() && !b->Items()[4].AsBool());
  EXPECT_EQ(v.Find("a")->Find("c")->NumberText(), "-2.5e3");
  // NumberText keeps -2.5e3 as written, while AsDouble gives -2500.
  EXPECT_EQ(v.Find("a")->Find("c")->AsDouble(), -2500.0);
}

TEST(ParseJson, NamesMatchExactly) {
  JsonValue v = ParseJson("{\"pathMode\":\"rel\"}");
  EXPECT_NE(v.Find("pathMode"), nullptr);
  EXPECT_EQ(v.Find("PathMode"), nullptr);
  EXPECT_EQ(v.Find("pathmode"), nullptr);
}

TEST(ParseJson, EscapedNamesAreResolved) {
  JsonValue v = ParseJson("{\"\\u0061ccore\":1}");
  EXPECT_NE(v.Find("accore"), nullptr);
}

TEST(ParseJson, DuplicateNameIsKeptAndTheLastOneCounts) {
  // Three members are kept; Find sees the last a, Set replaces only that one, and Remove drops
  // both members named a.
  JsonValue v = ParseJson("{\"a\":1,\"b\":2,\"a\":{\"x\":3}}");
  ASSERT_EQ(v.Members().size(), 3u);
  EXPECT_EQ(v.Members()[2].first, "a");
  EXPECT_EQ(v.Find("a")->Find("x")->AsInt32(), 3);
  v.Set("a", JsonValue::Int(4));
  EXPECT_EQ(v.Members()[0].second.AsInt32(), 1);
  EXPECT_EQ(v.Find("a")->AsInt32(), 4);
  EXPECT_TRUE(v.Remove("a"));
  ASSERT_EQ(v.Members().size(), 1u);
  EXPECT_EQ(v.Members()[0].first, "b");
}

TEST(ParseJson, ScalarRoots) {
  EXPECT_TRUE(ParseJson("null").IsNull());
  EXPECT_EQ(ParseJson(" \"s\" ").AsString(), "s");
  EXPECT_EQ(ParseJson("7").AsInt32(), 7);
}

TEST(ParseJson, KeepsNumberText) {
  // Each text must come back unchanged at the root, inside an array and as a member value,
  // including values no machine type holds.
  const std::string texts[] = {"1.50", "1e5", "-0", "0", "-12", "1E+2", "18446744073709551615",
                               "123456789012345678901234567890", "0.000", "0.10", "-0.0", "1e-0", "2E-07",
                               "-9223372036854775809", "1e400", "-1E-400", std::string(400, '7'),
                               "-" + std::string(400, '1') + ".5e+999"};
  for (const std::string& t : texts) {
    EXPECT_EQ(ParseJson(t).NumberText(), t);
    EXPECT_EQ(ParseJson(std::string("[") + t + "]").Items()[0].NumberText(), t);
    EXPECT_EQ(ParseJson(std::string("{\"n\": ") + t + " }").Find("n")->NumberText(), t);
  }
}

TEST(JsonValue, AsInt32OnlyForIntegerTextInRange) {
  const std::pair<const char*, std::optional<std::int32_t>> cases[] = {
      {"0", 0},           {"-0", 0},           {"2147483647", 2147483647}, {"-2147483648", -2147483647 - 1},
      {"2147483648", {}}, {"-2147483649", {}}, {"3000000000", {}},         {"60.0", {}},
      {"6e1", {}},        {"1.5", {}},         {"1E2", {}},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(ParseJson(text).AsInt32(), expected) << text;
  EXPECT_EQ(ParseJson("\"3\"").AsInt32(), std::nullopt);
  EXPECT_EQ(ParseJson("null").AsInt32(), std::nullopt);
  EXPECT_EQ(ParseJson("9223372036854775807").AsInt64(), INT64_MAX);
  EXPECT_EQ(ParseJson("9223372036854775808").AsInt64(), std::nullopt);
}

TEST(JsonValue, AsDouble) {
  EXPECT_EQ(ParseJson("3.5").AsDouble(), 3.5);
  EXPECT_EQ(ParseJson("-1e-3").AsDouble(), -0.001);
  EXPECT_EQ(ParseJson("100").AsDouble(), 100.0);
  EXPECT_EQ(ParseJson("\"1\"").AsDouble(), std::nullopt);
}

// Valid JSON whatever its size; refused only by the reader that asks for a value.
TEST(JsonValue, ANumberBeyondEveryMachineTypeReadsButHasNoValue) {
  const std::string texts[] = {"1e400", "-1e400", "1e-400", std::string(400, '9'), "-" + std::string(400, '9')};
  for (const std::string& t : texts) {
    // A number that fits no type must not stop the rest of the document from being read.
    JsonValue v = ParseJson("{\"unread\": " + t + ", \"n\": 5}");
    EXPECT_EQ(v.Find("n")->AsInt32(), 5) << t;
    const JsonValue& big = *v.Find("unread");
    EXPECT_TRUE(big.IsNumber()) << t;
    EXPECT_EQ(big.AsInt32(), std::nullopt) << t;
    EXPECT_EQ(big.AsInt64(), std::nullopt) << t;
    EXPECT_EQ(big.AsDouble(), std::nullopt) << t;
  }
}

TEST(ParseJson, EscapesOfTheBasicPlaneAndPairsBeyondIt) {
  const std::pair<const char*, std::string> cases[] = {
      {R"("\u0041\u00e9\u3042")", "A\u00E9\u3042"},
      {R"("\ud83d\ude00")", "\U0001F600"},
      {R"("\uD83D\uDE00")", "\U0001F600"},
      {R"("\"\\\/\b\f\n\r\t")", "\"\\/\b\f\n\r\t"},
      {R"("\u0000")", std::string(1, '\0')},
      {"\"\xEF\xBF\xBD \x7F\"", "\xEF\xBF\xBD \x7F"},
      // Half a pair alone is valid JSON; no UTF-8 text can hold it.
      {R"("\ud800")", "\uFFFD"},
      {R"("\udc00x")", "\uFFFDx"},
      {R"("\ud800\u0041")", "\uFFFDA"},
      {R"("\ude00\ud83d")", "\uFFFD\uFFFD"},
      {R"("\ud800\ud83d\ude00")", "\uFFFD\U0001F600"},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(ParseJson(text).AsString(), expected) << text;
  // Lone halves may also stand in member names, which then become U+FFFD and are found by that
  // character.
  JsonValue v = ParseJson(R"({"note": "\ud800", "\udbff": [1], "n": 2})");
  EXPECT_EQ(v.Find("n")->AsInt32(), 2);
  EXPECT_NE(v.Find("\uFFFD"), nullptr);
}

TEST(JsonValue, SetReplacesInPlaceOrAppends) {
  JsonValue o = JsonValue::Object();
  o.Set("a", JsonValue::Int(1));
  o.Set("b", JsonValue::Int(2));
  o.Set("a", JsonValue::String("x"));
  ASSERT_EQ(o.Members().size(), 2u);
  EXPECT_EQ(o.Members()[0], JsonValue::Member("a", JsonValue::String("x")));
  EXPECT_EQ(o.Members()[1].first, "b");
  EXPECT_TRUE(o.Remove("a"));
  EXPECT_EQ(o.Find("a"), nullptr);
  ASSERT_EQ(o.Members().size(), 1u);
}

TEST(ParseJson, RejectsWhatStrictJsonForbids) {
  // Each entry must throw: comments, trailing commas, several values, single quotes, bare names,
  // leading zeros or plus signs, bad fractions and exponents, raw controls in strings, bad
  // escapes, and malformed UTF-8, raw surrogates and code points above U+10FFFF included.
  const char* bad[] = {
      "",
      "   ",
      "{\"a\":1} // note",
      "// note\n{}",
      "/* note */ {}",
      "{\"a\":1,}",
      "[1,2,]",
      "1 2",
      "{} {}",
      "{'a':1}",
      "{a:1}",
      "[01]",
      "[1.]",
      "[.5]",
      "[+1]",
      "[NaN]",
      "[Infinity]",
      "\"tab\tinside\"",
      "\"\\x41\"",
      "\"\\u12\"",
      "\"\\u12G4\"",
      "\"\\uD800\\u12\"",
      "\"unclosed",
      "\"raw surrogate \xED\xA0\x80\"",
      "\"beyond U+10FFFF \xF4\x90\x80\x80\"",
      "[1e]",
      "[1e+]",
      "[-]",
      "[-01]",
      "[1.e5]",
      "[tru]",
      "nul",
      "[1 2]",
      "{\"a\" 1}",
      "{\"a\":}",
      "{,}",
      "[,1]",
      "\"bad \xC3\x28 utf8\"",
      "\"overlong \xC0\xAF\"",
      "\"cut \xE3\x81\"",
      "[1] \xFF",
  };
  for (const char* text : bad) EXPECT_THROW(ParseJson(text), JsonError) << text;
}

// Only white space may stand around the value: not a NUL, nor a byte-order
// mark (a file format that allows one strips it before reading).
TEST(ParseJson, NothingButWhiteSpaceAroundTheValue) {
  using namespace std::string_literals;
  // Built with the s suffix so that an embedded NUL stays part of the text instead of ending it.
  const std::string bad[] = {
      "{}\0"s, "{}\0garbage"s, "1\0"s, "\"s\" \0 \"t\""s, "\0{}"s, "{}\xEF\xBB\xBF"s, "\xEF\xBB\xBF{}"s,
      "\xEF\xBB\xBF\xEF\xBB\xBF{}"s, "{}\f"s, "\u00A0{}"s,
  };
  for (const std::string& text : bad) EXPECT_THROW(ParseJson(text), JsonError) << text;
  EXPECT_TRUE(ParseJson(" \t\r\n{}\r\n\t ").IsObject());

  JsonError e = ParseError("{\n}\0x"s);
  EXPECT_EQ(e.Line(), 1);
  EXPECT_EQ(e.BytePositionInLine(), 1);
}

TEST(ParseJson, NestingAtMost64) {
  // 64 nested arrays are the limit; the 65th [ at offset 64 is where reading fails.
  EXPECT_NO_THROW(ParseJson(Nested(64)));
  JsonError e = ParseError(Nested(65));
  EXPECT_EQ(e.Line(), 0);
  EXPECT_EQ(e.BytePositionInLine(), 64);

  std::string objects;
  // 64 objects, each holding the next as member a, reach the limit, so one more empty object
  // inside exceeds it.
  for (int i = 0; i < 64; ++i) objects += "{\"a\":";
  EXPECT_NO_THROW(ParseJson(objects + "1" + std::string(64, '}')));
  EXPECT_THROW(ParseJson(objects + "{}" + std::string(64, '}')), JsonError);
}

TEST(ParseJson, ErrorCarriesZeroBasedLineAndBytePosition) {
  struct Case {
    std::string text;
    long line, byte;
  };
  const Case cases[] = {
      {"{\n  \"a\": 1,\n}", 2, 0},
      {"{\n  \"a\": 1\n  // c\n}", 2, 2},
      {"{\r\n  \"a\": 1,\r\n  /* c */\r\n}", 2, 2},
      {"{\"a\": tru}", 0, 9},
      {"\n\n\n[1,,2]", 3, 3},
      {"", 0, 0},
      {"{\n\"a\":", 1, 4},
  };
  for (const auto& c : cases) {
    JsonError e = ParseError(c.text);
    EXPECT_EQ(e.Line(), c.line) << c.text;
    EXPECT_EQ(e.BytePositionInLine(), c.byte) << c.text;
    // Every error must also carry a message.
    EXPECT_FALSE(std::string(e.what()).empty());
  }
}

TEST(ParseJson, MessageOfMalformedInputIsValidUtf8) {
  JsonError e = ParseError("\"bad \xC3\x28\"");
  std::string message = e.what();
  // The invalid byte must be shown as hex rather than copied, since a copy would make the message
  // invalid UTF-8.
  EXPECT_EQ(message.find('\xC3'), std::string::npos) << message;
}

}  // namespace
}  // namespace text
