/*
 * These tests check the compact text that Program::Json and Program::JsonBytes produce for each
 * record. They cover how strings are escaped, where null members go, the order of map entries and
 * record members, how numbers and date-times are formatted, and how a stored or edited JSON tree
 * is written again. Most tests compare the whole expected text. The escaping test searches only
 * for the layout member.
 */
#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>
#include <string>

#include "folioset/core/json/app_json.h"
#include "text/datetime.h"
#include "text/json.h"

namespace folioset {
namespace {

// Every member except layout gets a fixed value, so only the layout string changes between cases.
SrcTagJson TagWithLayout(std::string layout) {
  return SrcTagJson{"d", std::move(layout), "00", 0, 0, std::nullopt, std::nullopt, "abs"};
}

TEST(FoliosetJsonStrings, EscapedByTheRelaxedRules) {
  struct Case {
    const char* name;
    std::string value, written;
  };
  const Case cases[] = {
      {"full-width space", "平面\u3000図", R"(平面\u3000図)"},
      {"ordinary space", "平面 図", "平面 図"},
      {"backslashes doubled, accents and kanji as is", R"(C:\図面\Été\A-101.dwg)", R"(C:\\図面\\Été\\A-101.dwg)"},
      {"tab, line feed, U+001F", "a\tb\nc\x1F", R"(a\tb\nc\u001F)"},
      {"emoji as a surrogate pair", "配置\U0001F600", R"(配置\uD83D\uDE00)"},
      {"quotation mark and markup characters", "\"<1>&'+`", R"(\"<1>&'+`)"},
      {"full-width punctuation and symbols", "「図」（１）・■✘⚠°", "「図」（１）・■✘⚠°"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string json = Program::Json(TagWithLayout(c.value));
    // The search includes the opening key and the closing quote and comma, so a value that only
    // starts with the expected text does not match.
    EXPECT_NE(json.find("\"layout\":\"" + c.written + "\","), std::string::npos) << json;
  }
}

// Absent members stay in their declared places as null instead of being dropped or moved.
TEST(SrcTagJsonText, NullMembersStayInTheirPlace) {
  SrcTagJson tag{R"(C:\d\A.dwg)",
                 std::nullopt,
                 std::string(64, 'F'),
                 90,
                 text::FromCivil({2026, 12, 14, 2, 27, 5, 1'200'000}),
                 std::nullopt,
                 R"(..\d\A.dwg)",
                 "rel"};
  // The fraction 1'200'000 becomes ".12", with trailing zeros dropped.
  EXPECT_EQ(Program::JsonBytes(tag),
            R"({"dwg":"C:\\d\\A.dwg","layout":null,"dwgSha256":")" + std::string(64, 'F') +
                R"(","rotate":90,"stampedUtc":"2026-12-14T02:27:05.12Z","dwgUnc":null,"dwgRel":"..\\d\\A.dwg","pathMode":"rel"})");
}

// The rotates entries stay in insertion order, Z before A. The Hashes member, left as nullopt, is
// written as null.
TEST(CacheJsonText, EveryMemberInOrderWithMapsInTheirOwnOrder) {
  BuiltCache::CacheJson cache{
      R"(C:\b\束.xdw)",
      3,
      R"(C:\d\A.dwg)",
      "AB",
      std::vector<std::string>{},
      BuiltCache::IntMap{{"Z", 270}, {"A", -90}},
      std::vector<std::string>{"配置1", "Z"},
      text::FromCivil({2026, 12, 14, 2, 27, 5, 0}),
      "same",
      std::nullopt,
  };
  EXPECT_EQ(Program::Json(cache),
            R"({"binder":"C:\\b\\束.xdw","doc":3,"dwg":"C:\\d\\A.dwg","dwgSha256":"AB","selection":[],)"
            R"("rotates":{"Z":270,"A":-90},"pages":["配置1","Z"],"builtUtc":"2026-12-14T02:27:05Z",)"
            R"("pathMode":"same","hashes":null})");

  // The record is changed so that Selection is absent (null), Rotates is present but empty ({}),
  // and Hashes holds two entries.
  cache.Selection.reset();
  cache.Rotates = BuiltCache::IntMap{};
  cache.Hashes = BuiltCache::TextMap{{"doc", "01"}, {"p1", "02"}};
  std::string json = Program::Json(cache);
  EXPECT_NE(json.find(R"("selection":null,"rotates":{},)"), std::string::npos) << json;
  EXPECT_NE(json.find(R"("hashes":{"doc":"01","p1":"02"}})"), std::string::npos) << json;
}

// The marker's keys come from ForEachMember, and the output confirms that their names and order
// match the listed values one for one.
TEST(MarkerAndPageNumberJsonText, CompactInDeclarationOrder) {
  EXPECT_EQ(Program::JsonBytes(MarkerJson{"update", "2026-12-14 11:27:05", 4242, "PC-01", "山田", true, false,
                                         ".dbuk-undo", "AB12", true, ".dbuk-older", "9A0B", ".dbuk-found", ".dbuk",
                                         "CD34", ".dbuk-old-new", "EF56", true}),
            R"({"command":"update","startedAt":"2026-12-14 11:27:05","pid":4242,"machine":"PC-01","user":"山田",)"
            R"("wrote":true,"writesDone":false,"before":".dbuk-undo","beforeSha256":"AB12","keep":true,)"
            R"("older":".dbuk-older","olderSha256":"9A0B",)"
            R"("found":".dbuk-found","source":".dbuk","sourceSha256":"CD34","setAside":".dbuk-old-new",)"
            R"("setAsideSha256":"EF56","placed":true})");
  // The optional shape, left absent, is written as null at the end.
  EXPECT_EQ(Program::JsonBytes(Program::PgnCfgJson{"{n}/{N}", 2, 1, 10, true, "br", "ＭＳ ゴシック", std::nullopt}),
            R"({"format":"{n}/{N}","startPage":2,"startNum":1,"sizePt":10,"bold":true,"pos":"br",)"
            R"("font":"ＭＳ ゴシック","shape":null})");
}

// Doubles use their shortest form: 100 has no ".0" and 0 is written as 0.
TEST(DiffJsonText, ChangedPercentagesInShortestForm) {
  Program::DiffJson diff{2, R"(C:\d\A.dwg)", false,
                         {
                             {"配置1", "both", "a.png", "b.png", "c.png", 100, false},
                             {"配置2", "both", "d.png", "e.png", "f.png", 3.5, false},
                             {"配置3", "added", "", "g.png", "", 0, false},
                         },
                         "evidence.xdw"};
  EXPECT_EQ(Program::Json(diff),
            R"({"doc":2,"dwg":"C:\\d\\A.dwg","samePaper":false,"pages":[)"
            R"({"layout":"配置1","kind":"both","old":"a.png","new":"b.png","diff":"c.png","changedPercent":100,"identical":false},)"
            R"({"layout":"配置2","kind":"both","old":"d.png","new":"e.png","diff":"f.png","changedPercent":3.5,"identical":false},)"
            R"({"layout":"配置3","kind":"added","old":"","new":"g.png","diff":"","changedPercent":0,"identical":false}],)"
            R"("evidence":"evidence.xdw"})");
}

// A NaN has no JSON form, so the whole write throws instead of producing text.
TEST(DiffJsonText, PercentageThatIsNotFiniteFailsTheWrite) {
  Program::DiffJson diff{1, "d", true, {{"L", "both", "", "", "", std::numeric_limits<double>::quiet_NaN(), false}}, ""};
  EXPECT_THROW(Program::Json(diff), std::domain_error);
}

// Members that are never set keep their defaults, as the output shows: name "", rotate 0, pathMode
// "abs", dwgRel "" and canRel false. The empty {} for PageNum is written as null.
TEST(StatusJsonText, DocumentDefaultsAndAbsentPageNumbersAreWritten) {
  StatusDocJson doc;
  doc.Index = 1;
  doc.Dwg = R"(C:\d\A.dwg)";
  doc.Pages = 2;
  doc.State = "ok";
  doc.FirstPage = 1;
  doc.Layouts = {"L1", ""};
  StatusJson status{R"(C:\b\x.xdw)", false, {doc}, {}, true, false, "", false, false, ""};
  EXPECT_EQ(Program::Json(status),
            R"({"binder":"C:\\b\\x.xdw","locked":false,"docs":[{"index":1,"dwg":"C:\\d\\A.dwg","pages":2,)"
            R"("state":"ok","name":"","firstPage":1,"layouts":["L1",""],"rotate":0,"pathMode":"abs","dwgRel":"",)"
            R"("canRel":false,"inBinderFolder":false}],"pagenum":null,"interrupted":true,"hasBackup":false,)"
            R"("backupAt":"","pgnStale":false,"running":false,"runningBy":""})");
}

TEST(StatusJsonText, StoredPageNumberSettingsCarriedAsStored) {
  // The compact form and the spaced form below hold the same stored tree.
  const char* compact =
      R"({"format":"- {n} -","startPage":1,"startNum":1.50,"sizePt":10,"bold":false,"pos":"xx",)"
      R"("font":"明朝","shape":null,"extra":[1E2,{"b":1,"a":"\u3000\/"}]})";
  const char* stored[] = {
      compact,
      "{ \"format\" : \"- {n} -\" ,\r\n \"startPage\":1,\"startNum\":1.50,\"sizePt\":10,\n\t\"bold\":false,"
      "\"pos\":\"xx\",\"font\":\"\\u660e\\u671d\",\"shape\":null,\"extra\":[ 1E2 , { \"b\" : 1 , \"a\" : "
      "\"\u3000/\" } ] }\r\n",
  };
  std::string expected = R"(,"pagenum":{"format":"- {n} -","startPage":1,"startNum":1.50,"sizePt":10,"bold":false,)"
                         R"("pos":"xx","font":"明朝","shape":null,"extra":[1E2,{"b":1,"a":"\u3000/"}]},)";
  for (const char* text : stored) {
    SCOPED_TRACE(text);
    StatusJson status{"b", false, {}, text::ParseJson(text), false, false, "", false, false, ""};
    std::string json = Program::Json(status);
    EXPECT_NE(json.find(expected), std::string::npos) << json;
  }
}

TEST(RelaxedJson, EditedTreeKeepsOrderAndNumberTextAndEscapesAgain) {
  text::JsonValue tag = text::ParseJson(
      "{ \"dwg\" : \"C:\\\\d\\\\A.dwg\", \"rotate\": 9.0e1, \"x\\u3000\": \"\\u00e9\", \"pathMode\":\"abs\" }");
  tag.Set("pathMode", text::JsonValue::String("rel"));
  tag.Set("dwgRel", text::JsonValue::String("..\\A.dwg"));
  EXPECT_EQ(Program::RelaxedJson(tag),
            R"({"dwg":"C:\\d\\A.dwg","rotate":9.0e1,"x\u3000":"é","pathMode":"rel","dwgRel":"..\\A.dwg"})");
}

}  // namespace
}  // namespace folioset
