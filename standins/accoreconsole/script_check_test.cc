/*
 * Tests CheckScript on scripts made by sheetgrab's ScriptText, so the checker and the writer must
 * agree. One test reads each form back, one changes or drops every byte in turn, and one tries
 * near misses.
 */
#include "standins/accoreconsole/script_check.h"

#include <gtest/gtest.h>

#include "sheetgrab/accore_script.h"

namespace accorestandin {
namespace {

using sheetgrab::Program::ScriptText;
using Plot = ScriptRequest::Plot;

// Wraps a list in an optional so the case tables can write Tabs({2, 5}).
std::optional<std::vector<std::int32_t>> Tabs(std::vector<std::int32_t> t) { return t; }

TEST(CheckScript, AcceptsEveryFormTheProgramWrites) {
  struct Case {
    std::string script;
    ScriptRequest expected;
  };
  // The fourth ScriptText argument lines up with ExtraAnswersFor: 5 gives 10 extra answers, 3
  // gives 11 and 4 gives 12.
  const Case cases[] = {
      {ScriptText(false, "", std::nullopt, 5, std::nullopt, 1), {std::nullopt, Plot::None, "", "", 0, 1}},
      {ScriptText(false, "", std::nullopt, 5, Tabs({2, 5}), 0), {Tabs({2, 5}), Plot::None, "", "", 0, 0}},
      {ScriptText(true, "", std::nullopt, 5, std::nullopt, 1), {std::nullopt, Plot::OwnSetup, "", "", 0, 1}},
      {ScriptText(true, "", std::nullopt, 5, Tabs({3}), 1), {Tabs({3}), Plot::OwnSetup, "", "", 0, 1}},
      {ScriptText(true, "DocuWorks Printer", "A3", 5, std::nullopt, 1),
       {std::nullopt, Plot::Device, "DocuWorks Printer", "A3", 10, 1}},
      {ScriptText(true, "C:\\Plot\\X.pc3", std::nullopt, 3, Tabs({1, 2}), 1),
       {Tabs({1, 2}), Plot::Device, "C:\\Plot\\X.pc3", "", 11, 1}},
      {ScriptText(true, "\\\\srv\\P 用紙", "B4 (JIS)", 4, std::nullopt, 7),
       {std::nullopt, Plot::Device, "\\\\srv\\P 用紙", "B4 (JIS)", 12, 7}},
  };
  for (const Case& c : cases) {
    // Traces from the filter line on, so a failure shows the varying tail rather than the long
    // prelude.
    SCOPED_TRACE(c.script.substr(c.script.find("(setq only")));
    EXPECT_EQ(CheckScript(c.script), c.expected);
  }
}

TEST(CheckScript, AnyChangedOrMissingByteIsRefused) {
  std::string good = ScriptText(true, "DocuWorks Printer", "A3", 5, Tabs({2}), 1);
  ASSERT_NO_THROW(CheckScript(good));
  for (std::size_t i = 0; i < good.size(); ++i) {
    std::string changed = good;
    // Writing 'x', or 'y' where the byte already is 'x', guarantees the byte really changes.
    changed[i] = changed[i] == 'x' ? 'y' : 'x';
    std::string dropped = good;
    dropped.erase(i, 1);
    // Inside a name a change only renames; everything else must be refused.
    bool inName = good.compare(i, 1, "x") != 0 && (good.find("DocuWorks Printer") <= i && i < good.find("DocuWorks Printer") + 17);
    // The two bytes inside the quotes around A3: one and two past the opening quote.
    bool inPaper = good.find("\"A3\"") + 1 == i || good.find("\"A3\"") + 2 == i;
    if (inName || inPaper) continue;
    EXPECT_THROW(CheckScript(changed), ScriptError) << "changed byte " << i;
    EXPECT_THROW(CheckScript(dropped), ScriptError) << "dropped byte " << i;
  }
}

TEST(CheckScript, RefusesNearMisses) {
  std::string plot = ScriptText(true, "P", "A3", 5, std::nullopt, 1);
  auto replaced = [&](const std::string& from, const std::string& to) {
    std::string s = plot;
    s.replace(s.find(from), from.size(), to);
    return s;
  };
  // Each entry breaks one rule: an empty script, an empty or double-spaced filter, too many or too
  // few empty answers, a lone backslash, an extra or missing final line feed, a missing FILEDIA
  // number, or a carriage return before the FILEDIA line.
  const std::string bad[] = {
      "",
      replaced("(setq only nil)", "(setq only '())"),
      replaced("(setq only nil)", "(setq only '(1  2))"),
      replaced("\"A3\"", "\"A3\" \"\" \"\" \"\""),  // 15 empty answers
      replaced("\"A3\" \"\"", "\"A3\""),             // 11
      replaced("\"P\"", "\"a\\b\""),                 // a backslash not doubled
      plot + "\n",
      replaced("(princ)\n", "(princ)"),
      replaced("(setvar \"FILEDIA\" 1)", "(setvar \"FILEDIA\" )"),
      replaced("\n(setvar", "\r\n(setvar"),
  };
  // Prints at most the last 300 bytes, so the message skips the prelude.
  for (const std::string& s : bad) EXPECT_THROW(CheckScript(s), ScriptError) << s.substr(s.size() > 300 ? s.size() - 300 : 0);
}

}  // namespace
}  // namespace accorestandin
