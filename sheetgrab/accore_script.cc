/*
 * Builds the text of the console scripts and writes them to disk. ScriptText always begins with
 * the layout listing and the `only` filter line, adds a plot line only for plot scripts, and ends
 * by setting FILEDIA and calling princ. PlotLine chooses between plotting each layout with its own
 * setup and answering the plot prompts with a named device and paper. Each device and paper name
 * goes through LispString, which throws before any text is returned, so WriteScript never writes a
 * script that holds a refused name.
 */
#include "sheetgrab/accore_script.h"

#include <string_view>

#include "platform/filesystem.h"
#include "platform/path.h"
#include "text/one_line.h"

namespace sheetgrab::Program {

namespace {

// Lists every paper-space layout as one marker line; the marker is assembled
// at run time so that the script's own echo never looks like a layout.
constexpr std::string_view kLayoutListing =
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

// Answers "_N" at the detailed-setup prompt, so each selected layout plots with the setup stored
// in it. A layout is selected when `only` is nil or holds its tab number, the second item of its
// list entry. A one-second DELAY follows each plot.
constexpr std::string_view kPlotOwnSetup =
    "(foreach x lst (if (or (null only) (member (cadr x) only)) (progn (command \"_.-plot\" \"_N\" "
    "(car x) \"\" \"\" \"_N\" \"_N\" \"_Y\") (command \"_.DELAY\" 1000))))";

// The device name goes right after the open quote that the head ends with. The tail adds two more
// empty answers of its own before "_N" "_N" "_Y".
constexpr std::string_view kPlotDeviceHead =
    "(foreach x lst (if (or (null only) (member (cadr x) only)) (progn (command \"_.-plot\" \"_Y\" "
    "(car x) \"";
constexpr std::string_view kPlotDeviceTail =
    " \"\" \"\" \"_N\" \"_N\" \"_Y\") (command \"_.DELAY\" 1000))))";

// The plot-area types 3 and 4 ask further questions before the last answers.
int ExtraAnswers(std::int32_t plotType) {
  // Sets the empty answers placed before the tail: 10 for most types, 11 for type 3 and 12 for
  // type 4. With the tail's two, type 3 gets 13 in all.
  if (plotType == 3) return 11;
  if (plotType == 4) return 12;
  return 10;
}

// For example {2, 5} gives (setq only '(2 5)). An empty vector gives '(), which Lisp reads as nil,
// so it selects every layout, just as an absent filter does.
std::string FilterLine(const std::optional<std::vector<std::int32_t>>& tabs) {
  if (!tabs) return "(setq only nil)";
  std::string line = "(setq only '(";
  for (std::size_t i = 0; i < tabs->size(); ++i) {
    if (i > 0) line += ' ';
    line += std::to_string((*tabs)[i]);
  }
  return line + "))";
}

std::string PlotLine(const std::optional<std::string>& device, const std::optional<std::string>& paper,
                     std::int32_t plotType) {
  // An empty or absent device ignores `paper` and `plotType` entirely.
  if (!device || device->empty()) return std::string(kPlotOwnSetup);
  std::string line(kPlotDeviceHead);
  line += LispString(*device, "出力デバイス名");
  line += "\" \"";
  // An absent paper becomes an empty quoted answer.
  line += LispString(paper.value_or(""), "用紙名");
  line += '"';
  for (int i = ExtraAnswers(plotType); i > 0; --i) line += " \"\"";
  line += kPlotDeviceTail;
  return line;
}

}  // namespace

// Only a double quote, LF or CR is refused; each backslash is doubled and every other byte,
// non-ASCII text included, passes unchanged. The error message starts with the label and shows the
// value through OnOneLine.
std::string LispString(const std::string& value, const std::string& label) {
  if (value.find_first_of("\"\n\r") != std::string::npos)
    throw ScriptNameError(label + "に印刷スクリプトで使えない文字（引用符・改行）が含まれています: " + text::OnOneLine(value));
  std::string out;
  out.reserve(value.size());
  for (char c : value) {
    if (c == '\\') out += '\\';
    out += c;
  }
  return out;
}

// A scan script still gets the filter line and an empty line where the plot line would go.
// `fileDia` is written as given, negative values included.
std::string ScriptText(bool plot, const std::optional<std::string>& device,
                       const std::optional<std::string>& paper, std::int32_t plotType,
                       const std::optional<std::vector<std::int32_t>>& tabs, std::int32_t fileDia) {
  std::string text(kLayoutListing);
  text += FilterLine(tabs);
  text += '\n';
  if (plot) text += PlotLine(device, paper, plotType);
  text += "\n(setvar \"FILEDIA\" ";
  text += std::to_string(fileDia);
  text += ")\n(princ)\n";
  return text;
}

std::string WriteScript(const std::string& workDir, bool plot, const std::optional<std::string>& device,
                        const std::optional<std::string>& paper, std::int32_t plotType,
                        const std::optional<std::vector<std::int32_t>>& tabs, std::int32_t fileDia) {
  // The text is built before anything is written, so a ScriptNameError leaves no file behind.
  std::string text = ScriptText(plot, device, paper, plotType, tabs, fileDia);
  // A scan is always "scan.scr", even with tabs; only a plot script with tabs becomes
  // "plot_retry.scr".
  const char* name = !plot ? "scan.scr" : tabs ? "plot_retry.scr" : "plot.scr";
  std::string path = platform::FullPath(platform::CombinePath(workDir, name));
  platform::WriteAllBytes(path, text);
  return path;
}

}  // namespace sheetgrab::Program
