/*
 * Checks a console script against the exact text the program writes, and pulls out the parts that
 * vary: the tab filter, the plot form with its device, paper and count of empty answers, and the
 * FILEDIA value. A Reader walks the bytes with one cursor. Each fixed piece must match exactly,
 * and each variable piece is parsed where it stands. Any other byte raises ScriptError, naming the
 * line and byte at the cursor.
 */
#include "standins/accoreconsole/script_check.h"

#include <charconv>
#include <string_view>

namespace accorestandin {

namespace {

// Kept apart from the program's own copy on purpose: a wrong byte there must
// show up here.
constexpr std::string_view kPrelude =
    "\n"
    "(setq mk (strcat \"@@@\" \"L|\"))\n"
    "(setq dl (dictsearch (namedobjdict) \"ACAD_LAYOUT\"))\n"
    "(setq cur \"\" lst nil)\n"
    "(foreach p dl\n"
    "  (progn\n"
    "    (if (= (car p) 3) (setq cur (cdr p)))\n"
    "    (if (= (car p) 350)\n"
    "      (progn\n"
    "        (setq e (entget (cdr p)))\n"
    "        (if (> (cdr (assoc 71 e)) 0)\n"
    "          (setq lst (cons (list cur (cdr (assoc 71 e)) (cdr (assoc 2 e)) (cdr (assoc 4 e)) (cdr (assoc 7 e))\n"
    "                               (if (assoc 44 e) (rtos (cdr (assoc 44 e)) 2 2) \"0\")\n"
    "                               (if (assoc 45 e) (rtos (cdr (assoc 45 e)) 2 2) \"0\")\n"
    "                               (if (assoc 74 e) (itoa (cdr (assoc 74 e))) \"5\")) lst)))))))\n"
    "(setq lst (vl-sort lst '(lambda (a b) (< (cadr a) (cadr b)))))\n"
    "(foreach x lst\n"
    "  (princ (strcat \"\\n\" mk (car x) \"|\" (itoa (cadr x)) \"|\" (caddr x) \"|\" (cadddr x) \"|\" (nth 4 x)\n"
    "                 \"|\" (nth 5 x) \"|\" (nth 6 x) \"|\" (nth 7 x) \"|end\")))\n";

// The plot line for a layout's own page setup: one fixed string with no variable part.
constexpr std::string_view kOwnSetup =
    "(foreach x lst (if (or (null only) (member (cadr x) only)) (progn (command \"_.-plot\" \"_N\" (car x) \"\" \"\" "
    "\"_N\" \"_N\" \"_Y\") (command \"_.DELAY\" 1000))))";
// The device form is split around its variable parts. kDeviceHead ends at the device's opening
// quote; after it come the two quoted names, the empty answers, then kDeviceEnd.
constexpr std::string_view kDeviceHead =
    "(foreach x lst (if (or (null only) (member (cadr x) only)) (progn (command \"_.-plot\" \"_Y\" (car x) \"";
constexpr std::string_view kDeviceEnd = " \"_N\" \"_N\" \"_Y\") (command \"_.DELAY\" 1000))))";
// Matched once per empty answer, so the loop that takes it counts them.
constexpr std::string_view kEmptyAnswer = " \"\"";

class Reader {
 public:
  explicit Reader(std::string_view s) : s_(s) {}
  // Moves the cursor only on a full match. A remainder shorter than `expected` cannot match.
  bool Take(std::string_view expected) {
    if (s_.substr(pos_, expected.size()) != expected) return false;
    pos_ += expected.size();
    return true;
  }
  void Expect(std::string_view expected, const char* what) {
    if (!Take(expected)) Fail(std::string("expected ") + what);
  }
  // from_chars accepts a leading minus but no plus sign or space, and reports overflow as an
  // error. On any failure the cursor stays where it was.
  std::optional<std::int32_t> Int() {
    std::int32_t v = 0;
    auto [end, error] = std::from_chars(s_.data() + pos_, s_.data() + s_.size(), v);
    if (error != std::errc()) return std::nullopt;
    pos_ = std::size_t(end - s_.data());
    return v;
  }
  // A name written between double quotes with every backslash doubled; the
  // opening quote is already taken, the closing one is taken here.
  std::string QuotedName(const char* what) {
    std::string out;
    for (;;) {
      // A line break or the end of the script before the closing quote fails, so a name cannot
      // span lines.
      if (pos_ >= s_.size() || s_[pos_] == '\n' || s_[pos_] == '\r')
        Fail(std::string("unterminated ") + what);
      char c = s_[pos_++];
      if (c == '"') return out;
      // Each doubled backslash yields one backslash in the result. A lone one fails, so "a\b" is
      // refused.
      if (c == '\\') {
        if (pos_ >= s_.size() || s_[pos_] != '\\') Fail(std::string("a single backslash in the ") + what);
        ++pos_;
      }
      out += c;
    }
  }
  bool AtEnd() const { return pos_ == s_.size(); }
  [[noreturn]] void Fail(const std::string& why) const {
    std::size_t line = 1;
    for (std::size_t i = 0; i < pos_ && i < s_.size(); ++i) line += s_[i] == '\n';
    throw ScriptError("script line " + std::to_string(line) + " (byte " + std::to_string(pos_) + "): " + why);
  }

 private:
  std::string_view s_;
  std::size_t pos_ = 0;
};

}  // namespace

// Plot type 3 needs 11, type 4 needs 12, and any other type needs 10. CheckScript accepts exactly
// this range, 10 to 12.
int ExtraAnswersFor(std::int32_t plotType) { return plotType == 3 ? 11 : plotType == 4 ? 12 : 10; }

ScriptRequest CheckScript(const std::string& bytes) {
  Reader r(bytes);
  ScriptRequest req;
  if (!r.Take(kPrelude)) {
    std::size_t i = 0;
    while (i < bytes.size() && i < kPrelude.size() && bytes[i] == kPrelude[i]) ++i;
    throw ScriptError("the layout-listing prelude differs from the expected text at byte " + std::to_string(i));
  }
  // "nil" leaves `only` empty, which means every layout.
  if (r.Take("(setq only nil)")) {
  } else if (r.Take("(setq only '(")) {
    // A filter list needs one or more numbers, each separated by exactly one space. So "'()" fails
    // at the first Int, and "'(1  2))" fails at the second space.
    req.only.emplace();
    for (;;) {
      auto tab = r.Int();
      if (!tab) r.Fail("expected a tab number in the filter line");
      req.only->push_back(*tab);
      if (r.Take("))")) break;
      r.Expect(" ", "one space or \"))\" in the filter line");
    }
  } else {
    r.Fail("expected the filter line");
  }
  r.Expect("\n", "a line feed after the filter line");
  // Having no plot line is allowed. When neither form matches, plot stays None and the cursor
  // stays on the line feed that the FILEDIA text starts with.
  if (r.Take(kOwnSetup)) {
    req.plot = ScriptRequest::Plot::OwnSetup;
  } else if (r.Take(kDeviceHead)) {
    req.plot = ScriptRequest::Plot::Device;
    req.device = r.QuotedName("device name");
    r.Expect(" \"", "the paper after the device");
    req.paper = r.QuotedName("paper name");
    int answers = 0;
    while (r.Take(kEmptyAnswer)) ++answers;
    r.Expect(kDeviceEnd, "the end of the plot line after the empty answers");
    // The last two empty answers belong to the fixed ending. For example, 12 answers give 10
    // extra, and only 12 to 14 answers pass.
    req.extraAnswers = answers - 2;
    if (req.extraAnswers < 10 || req.extraAnswers > 12)
      r.Fail("a plot line with " + std::to_string(answers) + " empty answers (12, 13 or 14 expected)");
  }
  r.Expect("\n(setvar \"FILEDIA\" ", "the FILEDIA line");
  auto fileDia = r.Int();
  if (!fileDia) r.Fail("expected the FILEDIA value");
  req.fileDia = *fileDia;
  r.Expect(")\n(princ)\n", "\")\" and the closing (princ) line");
  // Any trailing text, even a single line feed, is refused.
  if (!r.AtEnd()) r.Fail("text after the closing (princ) line");
  return req;
}

}  // namespace accorestandin
