#pragma once
// Page order from the "-N" numbers that the DocuWorks Printer appends to the
// documents of one job ("Plan", "Plan-2", "Plan-3").
#include <optional>
#include <vector>

#include "sheetgrab/captured_file.h"

namespace sheetgrab::Program {

// The documents sorted by their number, or nothing (after a warning) when the
// names are not one series with distinct numbers. A name without a number
// counts as number 1 of the series named by the whole name.
std::optional<std::vector<CapturedFile>> OrderByDocuWorksSuffix(const std::vector<CapturedFile>& arrivals);

}  // namespace sheetgrab::Program
