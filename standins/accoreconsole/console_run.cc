#include "standins/accoreconsole/console_run.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "platform/file.h"
#include "platform/filesystem.h"
#include "platform/folders.h"
#include "platform/path.h"
#include "platform/printers.h"
#include "platform/process.h"
#include "platform/std_streams.h"
#include "platform/system.h"
#include "standins/accoreconsole/drawing.h"
#include "standins/accoreconsole/printer_job.h"
#include "standins/accoreconsole/script_check.h"
#include "standins/accoreconsole/standin_config.h"
#include "standins/xdwapi/format/one_page.h"
#include "testsupport/start_failure.h"
#include "text/compare.h"
#include "text/utf.h"
#include "text/white_space.h"

namespace accorestandin {

namespace {

// One line of console output: UTF-16LE with CR LF, written at once so that
// a reader sees it even when the console hangs afterwards.
void Say(const std::string& line) {
  std::u16string wide = text::Utf8ToUtf16(line) + u"\r\n";
  std::string bytes;
  for (char16_t c : wide) {
    bytes += char(c & 0xFF);
    bytes += char(c >> 8);
  }
  platform::WriteStdoutBytes(bytes);
}

int Refuse(int code, const std::string& why) {
  platform::WriteStderrBytes("accoreconsole stand-in: " + why + "\n");
  return code;
}

// A start the system refuses is tried again, as a loaded machine refuses one
// now and then; the last refusal is said on standard error and the run goes
// on without the process.
bool StartOrSay(const platform::ProcessOptions& options) {
  try {
    testsupport::StartRetrying(options);
    return true;
  } catch (const testsupport::StartFailure& e) {
    platform::WriteStderrBytes(std::string("accoreconsole stand-in: ") + e.what() + "\n");
    return false;
  }
}

std::string ProgramBesideMe(const std::string& name) {
  return platform::CombinePath(platform::ProgramFolder(), name + std::string(platform::kExecutableSuffix));
}

void Sleep(std::int64_t ms) {
  if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

bool EndsWithPc3(const std::string& d) {
  return d.size() >= 4 && text::EqualsIgnoreCase(std::string_view(d).substr(d.size() - 4), ".pc3");
}

bool Installed(const std::string& printer) {
  for (const std::string& name : platform::InstalledPrinterNames())
    if (text::EqualsIgnoreCase(name, printer)) return true;
  return false;
}

// Why `device` cannot plot, or empty when it can.
std::string Unavailable(const StandinConfig& cfg, const std::string& device) {
  if (text::IsBlank(device) || text::EqualsIgnoreCase(device, "none")) return "no plotter is selected";
  if (EndsWithPc3(device)) {
    if (!cfg.plottersFolder.empty() && platform::FileExists(platform::CombinePath(cfg.plottersFolder, device)))
      return "";
    return "plotter configuration " + device + " not found in the plotters folder";
  }
  return Installed(device) ? "" : "printer " + device + " is not installed";
}

// The sheet in 1/100 mm: the substitute's paper when it is listed, turned
// the way the layout's sheet lies, else the layout's own sheet, else A4.
std::pair<std::int32_t, std::int32_t> PageSize(const StandinConfig& cfg, const Layout& l,
                                               const ScriptRequest& req) {
  double w = l.width.value_or(0), h = l.height.value_or(0);
  if (req.plot == ScriptRequest::Plot::Device)
    for (const auto& [printer, papers] : cfg.printers)
      if (text::EqualsIgnoreCase(printer, req.device))
        for (const PaperSize& p : papers)
          if (text::EqualsIgnoreCase(p.name, req.paper)) {
            bool landscape = w > h;
            w = landscape ? std::max(p.width, p.height) : std::min(p.width, p.height);
            h = landscape ? std::min(p.width, p.height) : std::max(p.width, p.height);
          }
  if (w <= 0 || h <= 0) w = 210, h = 297;
  return {std::int32_t(w * 100 + 0.5), std::int32_t(h * 100 + 0.5)};
}

PrintedPage PageOf(const StandinConfig& cfg, const Layout& l, const ScriptRequest& req) {
  PrintedPage page;
  std::tie(page.width, page.height) = PageSize(cfg, l, req);
  if (Lists(cfg.emptyLayouts, l.name)) page.mode = PrintedPage::Mode::Empty;
  if (Lists(cfg.growingLayouts, l.name)) page.mode = PrintedPage::Mode::Growing;
  // Drawing y runs up from the bottom, the page's down from the top.
  auto at = [&](double mm) { return std::int32_t(mm * 100 + 0.5); };
  for (const Line& line : l.lines)
    page.strokes.push_back(xdwformat::Line(at(line.x1), page.height - at(line.y1), at(line.x2), page.height - at(line.y2)));
  if (page.strokes.empty())  // a frame, so that no page is blank
    page.strokes.push_back(xdwformat::Line(1000, 1000, page.width - 1000, page.height - 1000));
  return page;
}

void SayMarkers(const StandinConfig& cfg, const std::vector<Layout>& lst) {
  Say("Command: (foreach x lst (princ ...))");
  for (const Layout& l : lst) {
    std::string marker = "@@@L|" + MarkerRecord(l) + "|end";
    if (Lists(cfg.brokenMarkers, l.name)) marker = "@@@L|" + l.name + "|" + std::to_string(l.tab) + "|" + l.device;
    Say(marker);
    if (cfg.duplicateMarkers) Say("Command: " + marker + " nil");
  }
  Say("nil");
}

// Plots the selected layouts; the document printer's pages go into `job`.
void Plot(const StandinConfig& cfg, const std::vector<Layout>& lst, const ScriptRequest& req, PrinterJob& job) {
  for (const Layout& l : lst) {
    if (req.only && std::find(req.only->begin(), req.only->end(), l.tab) == req.only->end()) continue;
    Say("Command: _.-plot");
    Say("Detailed plot configuration? [Yes/No] <No>: " + std::string(req.plot == ScriptRequest::Plot::Device ? "_Y" : "_N"));
    Say("Enter a layout name or [?] <" + l.name + ">: " + l.name);
    std::string device = req.plot == ScriptRequest::Plot::Device ? req.device : l.device;
    if (req.plot == ScriptRequest::Plot::Device && req.extraAnswers != ExtraAnswersFor(l.plotType.value_or(5))) {
      Say("; error: the plot command got the wrong answers for plot type " + std::to_string(l.plotType.value_or(5)));
      continue;
    }
    if (std::string why = Unavailable(cfg, device); !why.empty()) {
      Say("; error: cannot plot layout " + l.name + ": " + why);
      continue;
    }
    Say("Plotting layout " + l.name + " to " + device + "...");
    if (!text::EqualsIgnoreCase(device, cfg.documentPrinter) || Lists(cfg.missingLayouts, l.name)) continue;
    job.pages.push_back(PageOf(cfg, l, req));
    if (Lists(cfg.doubledLayouts, l.name)) job.pages.push_back(job.pages.back());
  }
}

bool Hangs(const StandinConfig& cfg, bool plot) {
  return cfg.hang == "both" || cfg.hang == (plot ? "plot" : "scan");
}

}  // namespace

int RunConsole(const std::vector<std::string>& args) {
  if (args.size() == 3 && args[0] == "--hold") {  // the grandchild of a hang
    platform::File held;
    if (!args[2].empty()) {
      held = platform::File::Open(args[2], platform::Access::ReadWrite, platform::Share::None,
                                  platform::Disposition::OpenAlways);
      platform::WriteAllBytes(args[2] + ".ready", "");
    }
    Sleep(std::stoll(args[1]));
    return 0;
  }
  if (args.size() != 4 || args[0] != "/i" || args[2] != "/s")
    return Refuse(2, "usage: accoreconsole /i <drawing> /s <script> (exactly these four arguments)");
  StandinConfig cfg;
  try {
    cfg = LoadStandinConfig();
  } catch (const std::exception& e) {
    return Refuse(2, std::string("unreadable settings: ") + e.what());
  }
  const std::string& dwgPath = args[1];
  Say("CAD core console stand-in 1.0");
  Say("Opening drawing " + dwgPath);

  ScriptRequest req;
  try {
    req = CheckScript(platform::ReadAllBytes(args[3]));
  } catch (const std::exception& e) {
    return Refuse(3, "script refused: " + args[3] + ": " + e.what());
  }
  Drawing drawing;
  try {
    drawing = ParseDrawing(platform::ReadAllBytes(dwgPath));
  } catch (const std::exception& e) {
    return Refuse(4, "cannot open the drawing " + dwgPath + ": " + e.what());
  }
  Say("Regenerating model.");
  Say("Command: _SCRIPT");

  std::vector<Layout> lst;
  for (const Layout& l : drawing.layouts)
    if (l.tab > 0) lst.push_back(l);
  std::stable_sort(lst.begin(), lst.end(), [](const Layout& a, const Layout& b) { return a.tab < b.tab; });
  SayMarkers(cfg, lst);

  bool plot = req.plot != ScriptRequest::Plot::None;
  PrinterJob job;
  if (plot) {
    Plot(cfg, lst, req, job);
    job.folder = cfg.outputFolder;
    job.stem = cfg.documentName.empty() ? platform::StemOf(dwgPath) : cfg.documentName;
    job.delayMs = cfg.printDelayMs;
    job.writeMs = cfg.writeMs;
    job.growMs = cfg.growMs;
  }
  Say("Command: (setvar \"FILEDIA\" " + std::to_string(req.fileDia) + ")");
  Say("Command: (princ)");

  if (!job.pages.empty()) {
    if (job.folder.empty()) return Refuse(2, "no \"outputFolder\" in the settings for the DocuWorks Printer stand-in");
    if (cfg.printBeforeExit) {
      try {
        PrintJob(job);
      } catch (const std::exception& e) {  // reported as the printer stand-in reports it
        platform::WriteStderrBytes(std::string("dwprinter: ") + e.what() + "\n");
      }
    } else {
      std::string jobPath = platform::CombinePath(platform::TempFolder(), "dwprinter-" + platform::NewGuid() + ".job");
      platform::WriteAllBytes(jobPath, FormatJob(job));
      // The printer outlives a kill of the console's tree and holds none of
      // its streams, so that a reader of the console's output sees its end.
      platform::ProcessOptions printer{ProgramBesideMe("dwprinter"), {jobPath}};
      printer.detached = true;
      StartOrSay(printer);
    }
  }
  if (Hangs(cfg, plot)) {
    // Shares the console's output and dies with the console's tree.
    platform::ProcessOptions spooler{ProgramBesideMe("accoreconsole"), {"--hold", std::to_string(cfg.hangMs), cfg.holdFile}};
    spooler.inCallerTree = true;
    if (StartOrSay(spooler) && !cfg.holdFile.empty()) {
      // Say so only once the grandchild holds its file, so that a test knows
      // it was alive before the kill.
      for (int i = 0; i < 400 && !platform::FileExists(cfg.holdFile + ".ready"); ++i) Sleep(50);
      if (platform::FileExists(cfg.holdFile + ".ready")) Say("Spooler holding " + cfg.holdFile);
    }
    Sleep(cfg.hangMs);
  }
  Sleep(cfg.exitDelayMs);
  return 0;
}

}  // namespace accorestandin
