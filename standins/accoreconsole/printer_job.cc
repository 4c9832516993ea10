#include "standins/accoreconsole/printer_job.h"

#include <chrono>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "platform/error.h"
#include "platform/file.h"
#include "platform/filesystem.h"
#include "platform/path.h"
#include "standins/xdwapi/format/codec.h"
#include "standins/xdwapi/format/one_page.h"

namespace accorestandin {

namespace {

// Gives the word FormatJob writes and ParseJob reads back. Any mode other than Empty or Growing is
// written as "normal".
const char* ModeName(PrintedPage::Mode m) {
  return m == PrintedPage::Mode::Empty ? "empty" : m == PrintedPage::Mode::Growing ? "growing" : "normal";
}

// Zero and negative durations skip the sleep entirely.
void Sleep(std::int64_t ms) {
  if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// NextDocumentPath only checks that a name exists, so another writer can take it before the open.
// CreateNew then throws, and the loop asks for the next free name. It rethrows once attempt
// reaches 100, that is after 101 tries.
platform::File CreateDocument(const std::string& folder, const std::string& stem) {
  for (int attempt = 0;; ++attempt) {
    std::string path = NextDocumentPath(folder, stem);
    try {
      return platform::File::Open(path, platform::Access::Write, platform::Share::None,
                                  platform::Disposition::CreateNew);
    } catch (const platform::PlatformError&) {
      if (attempt >= 100) throw;  // someone else keeps taking the names
    }
  }
}

void Print(const PrinterJob& job, const PrintedPage& page) {
  // The file is created before the mode is checked, so an Empty page still leaves a zero-byte
  // document under its name.
  platform::File file = CreateDocument(job.folder, job.stem);
  if (page.mode == PrintedPage::Mode::Empty) return;
  std::string bytes = xdwformat::Encode(xdwformat::OnePageDocument(page.width, page.height, page.strokes));
  constexpr int kSteps = 8;
  // Rounds up so eight chunks cover every byte. For example, 1001 bytes gives a step of 126:
  // chunks start at 0, 126, ..., 882, and the last one holds 119 bytes.
  std::size_t step = (bytes.size() + kSteps - 1) / kSteps;
  for (std::size_t at = 0; at < bytes.size(); at += step) {
    // Waits writeMs/8 before each chunk, so the file fills over about writeMs. For example,
    // writeMs 800 waits 100 ms per chunk. Integer division drops a remainder below 8 ms.
    Sleep(job.writeMs / kSteps);
    file.Write(bytes.data() + at, std::min(step, bytes.size() - at));
  }
  if (page.mode != PrintedPage::Mode::Growing) return;
  // Appends 512 zero bytes every 100 ms until growMs has passed. The file grows past a whole
  // document while the unshared handle stays open.
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(job.growMs);
  while (std::chrono::steady_clock::now() < end) {
    Sleep(100);
    file.Write(std::string(512, '\0'));
  }
}

}  // namespace

// Writes one "key value" line per field and one "page" line per page. A page line holds the mode,
// width, height, then the x and y of every stroke point, flattened. ParseJob rebuilds every four
// of those numbers as one xdwformat::Line.
std::string FormatJob(const PrinterJob& job) {
  std::ostringstream out;
  out << "folder " << job.folder << "\n"
      << "stem " << job.stem << "\n"
      << "delay " << job.delayMs << "\n"
      << "write " << job.writeMs << "\n"
      << "grow " << job.growMs << "\n";
  for (const PrintedPage& p : job.pages) {
    out << "page " << ModeName(p.mode) << " " << p.width << " " << p.height;
    for (const xdwformat::Stroke& s : p.strokes)
      for (const xdwformat::Point& pt : s.points) out << " " << pt.x << " " << pt.y;
    out << "\n";
  }
  return out.str();
}

PrinterJob ParseJob(const std::string& text) {
  PrinterJob job;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    std::size_t space = line.find(' ');
    // Splits at the first space only, so a folder or stem containing spaces stays whole. A line
    // with no space gets an empty value.
    std::string key = line.substr(0, space), value = space == std::string::npos ? "" : line.substr(space + 1);
    if (key == "folder") {
      job.folder = value;
    } else if (key == "stem") {
      job.stem = value;
    } else if (key == "delay") {
      // std::stoi throws on a value that does not start with a number, and ignores any text after
      // the number.
      job.delayMs = std::stoi(value);
    } else if (key == "write") {
      job.writeMs = std::stoi(value);
    } else if (key == "grow") {
      job.growMs = std::stoi(value);
    } else if (key == "page") {
      std::istringstream parts(value);
      std::string mode;
      PrintedPage p;
      parts >> mode >> p.width >> p.height;
      // An unrecognised mode word falls back to Normal rather than failing.
      p.mode = mode == "empty" ? PrintedPage::Mode::Empty
               : mode == "growing" ? PrintedPage::Mode::Growing
                                   : PrintedPage::Mode::Normal;
      // Reads coordinates four at a time. A trailing group of fewer than four numbers is dropped.
      std::int32_t x1, y1, x2, y2;
      while (parts >> x1 >> y1 >> x2 >> y2) p.strokes.push_back(xdwformat::Line(x1, y1, x2, y2));
      job.pages.push_back(std::move(p));
    } else if (!key.empty()) {
      throw std::runtime_error("unknown job line: " + line);
    }
  }
  return job;
}

std::string NextDocumentPath(const std::string& folder, const std::string& stem) {
  std::string path = platform::CombinePath(folder, stem + ".xdw");
  // Counts from 2 and takes the first free number, so gaps are filled. With Plan.xdw and
  // Plan-3.xdw present, it yields Plan-2.xdw.
  for (int n = 2; platform::Exists(path); ++n) path = platform::CombinePath(folder, stem + "-" + std::to_string(n) + ".xdw");
  return path;
}

void PrintJob(const PrinterJob& job) {
  // The folder must exist before CreateDocument opens files in it. The delay comes before the
  // first document, so none appears until delayMs has passed.
  platform::CreateDirectories(job.folder);
  Sleep(job.delayMs);
  for (const PrintedPage& page : job.pages) Print(job, page);
}

}  // namespace accorestandin
