/*
 * These tests read cache metadata back through ReadCacheJson. They check that written text reads
 * back as an equal record, that missing, null, unknown and repeated members are handled, and that
 * text not fitting the record's types throws text::JsonError. Most cases build on one shared entry
 * from Meta and compare the result with Expected, changing only pathMode and hashes.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "folioset/core/json/app_json.h"
#include "text/datetime.h"
#include "text/json.h"

namespace folioset {
namespace {

using BuiltCache::CacheJson;

// Everything but "pathMode" and "hashes"; a case adds what it needs.
std::string Meta(const std::string& more = "") {
  // Meta is built without a closing brace before `more`, so a case can add members that begin with
  // a comma.
  return R"({"binder":"C:\\b\\束.xdw","doc":3,"dwg":"C:\\d\\A.dwg","dwgSha256":"AB","selection":["L1"],)"
         R"("rotates":{"L1":90},"pages":["L1","L2"],"builtUtc":"2026-12-14T02:27:05.12Z")" +
         more + "}";
}

// This matches Meta. The .12 fraction reads back as 1'200'000, and pathMode and hashes are empty
// because Meta leaves them out.
CacheJson Expected() {
  return CacheJson{R"(C:\b\束.xdw)",
                   3,
                   R"(C:\d\A.dwg)",
                   "AB",
                   std::vector<std::string>{"L1"},
                   BuiltCache::IntMap{{"L1", 90}},
                   std::vector<std::string>{"L1", "L2"},
                   text::FromCivil({2026, 12, 14, 2, 27, 5, 1'200'000}),
                   "",
                   std::nullopt};
}

TEST(ReadCacheJson, WhatIsWrittenReadsBackTheSame) {
  CacheJson cache = Expected();
  cache.PathMode = "rel";
  cache.Hashes = BuiltCache::TextMap{{"doc", "01"}, {"p1", "02"}, {"p2", "03"}};
  // The record is written with Program::Json and read back, and it must compare equal member for
  // member.
  EXPECT_EQ(BuiltCache::ReadCacheJson(Program::Json(cache)), cache);
}

TEST(ReadCacheJson, MissingAndUnknownMembers) {
  struct Case {
    const char* name;
    std::string text;
    std::string pathMode;
    std::optional<BuiltCache::TextMap> hashes;
  };
  // Each case gives its expected pathMode and hashes. Names are matched exactly, so PathMode and
  // Hashes with capitals are unknown and are skipped. Unknown members are not checked, so values
  // beyond a double and half a surrogate pair are allowed in them.
  const Case cases[] = {
      {"neither pathMode nor hashes", Meta(), "", std::nullopt},
      {"pathMode and hashes given", Meta(R"(,"pathMode":"same","hashes":{"doc":"01"})"), "same",
       BuiltCache::TextMap{{"doc", "01"}}},
      {"PathMode with a capital is not pathMode", Meta(R"(,"PathMode":"rel","Hashes":{"doc":"01"})"), "",
       std::nullopt},
      {"unknown members of any value are skipped",
       Meta(R"(,"extra":{"a":[1,2.5e3,null,{"deep":true}]},"more":"x","n":null)"), "", std::nullopt},
      {"members in another order, white space around", "\r\n " + Meta(R"(,"pathMode":"abs")") + " \n", "abs",
       std::nullopt},
      {"null text and an explicit null map", Meta(R"(,"pathMode":null,"hashes":null)"), "", std::nullopt},
      {"numbers beyond a double and half a surrogate pair in unknown members",
       Meta(R"(,"big":1e400,"tiny":-1e-400,"long":)" + std::string(400, '9') + R"(,"note":"\ud800")"), "",
       std::nullopt},
      {"a key given twice keeps its place and its last value",
       Meta(R"(,"hashes":{"doc":"01","p1":"02","doc":"09"})"), "", BuiltCache::TextMap{{"doc", "09"}, {"p1", "02"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CacheJson expected = Expected();
    expected.PathMode = c.pathMode;
    expected.Hashes = c.hashes;
    EXPECT_EQ(BuiltCache::ReadCacheJson(c.text), expected);
  }
}

TEST(ReadCacheJson, MissingArraysAndScalarsTakeTheirDefaults) {
  // Every member except pages is missing or null and takes its default. The null inside pages
  // reads as "".
  CacheJson read = *BuiltCache::ReadCacheJson(R"({"selection":null,"pages":[null,"L2"]})");
  EXPECT_EQ(read, (CacheJson{"", 0, "", "", std::nullopt, std::nullopt, std::vector<std::string>{"", "L2"}, 0, "",
                             std::nullopt}));
}

TEST(ReadCacheJson, NullLiteralGivesNoRecord) {
  // White space around the null is allowed.
  EXPECT_EQ(BuiltCache::ReadCacheJson(" null "), std::nullopt);
}

TEST(ReadCacheJson, RefusesWhatDoesNotFit) {
  struct Case {
    const char* name;
    std::string text;
  };
  // The refused cases fall into three groups: text that strict JSON does not allow (comments,
  // trailing commas, two values, empty text), a known member of the wrong type or range, and a
  // root that is not an object.
  const Case cases[] = {
      {"a comment", R"({"doc":3 /* third */})"},
      {"a line comment", "{\"doc\":3 // third\n}"},
      {"a trailing comma", R"({"doc":3,})"},
      {"doc as the string 3", R"({"doc":"3"})"},
      {"doc as null", R"({"doc":null})"},
      {"doc as 3.0", R"({"doc":3.0})"},
      {"doc as 3e0", R"({"doc":3e0})"},
      {"doc beyond 32 bits", R"({"doc":2147483648})"},
      {"doc beyond a double", R"({"doc":1e400})"},
      {"doc of 400 digits", R"({"doc":)" + std::string(400, '9') + "}"},
      {"rotates holding a number beyond a double", R"({"rotates":{"L1":-1e400}})"},
      {"builtUtc as null", R"({"builtUtc":null})"},
      {"builtUtc not a date-time", R"({"builtUtc":"yesterday"})"},
      {"binder as a number", R"({"binder":1})"},
      {"selection as a string", R"({"selection":"L1"})"},
      {"pages holding a number", R"({"pages":["L1",2]})"},
      {"rotates holding a string", R"({"rotates":{"L1":"90"}})"},
      {"rotates holding null", R"({"rotates":{"L1":null}})"},
      {"a root that is an array", R"([{"doc":3}])"},
      {"a root that is a number", "3"},
      {"two values", R"({} {})"},
      {"empty text", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      BuiltCache::ReadCacheJson(c.text);
      ADD_FAILURE() << "read without an error";
    } catch (const text::JsonError& error) {
      // The test checks only that the error carries a message, not what the message says.
      EXPECT_STRNE(error.what(), "");
    }
  }
}

}  // namespace
}  // namespace folioset
