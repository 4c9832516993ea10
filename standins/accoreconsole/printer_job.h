#pragma once
// What the console hands the DocuWorks Printer stand-in: the documents of one
// plot run, written as a small text file that the printer reads and deletes.
#include <cstdint>
#include <string>
#include <vector>

#include "standins/xdwapi/format/model.h"

namespace accorestandin {

struct PrintedPage {
  enum class Mode { Normal, Empty, Growing } mode = Mode::Normal;
  std::int32_t width = 0, height = 0;  // 1/100 mm
  std::vector<xdwformat::Stroke> strokes;
  bool operator==(const PrintedPage&) const = default;
};

struct PrinterJob {
  std::string folder;  // where the documents go
  std::string stem;    // what they are named after
  std::int32_t delayMs = 0, writeMs = 0, growMs = 0;
  std::vector<PrintedPage> pages;
  bool operator==(const PrinterJob&) const = default;
};

std::string FormatJob(const PrinterJob& job);
PrinterJob ParseJob(const std::string& text);  // throws std::runtime_error

// The name the printer gives its next document: "<stem>.xdw", else
// "<stem>-2.xdw", "<stem>-3.xdw", ..., the first that is free.
std::string NextDocumentPath(const std::string& folder, const std::string& stem);

// Writes every page of the job as one document, created empty and filled
// over `writeMs`, held open without sharing while it is written.
void PrintJob(const PrinterJob& job);

}  // namespace accorestandin
