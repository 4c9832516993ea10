/*
 * Reads the printer list from the JSON file that an environment variable names and answers
 * DeviceCapabilities-style queries from it. Entries of the wrong JSON type are skipped or become
 * empty names and zero sizes, rather than failing the whole list. Each query rereads and reparses
 * the file, so edits to it show up on the next call.
 */
#include "platform/standin_printers.h"

#include <cmath>
#include <cstring>

#include "platform/error.h"
#include "platform/filesystem.h"
#include "platform/printers.h"
#include "platform/system.h"
#include "text/compare.h"
#include "text/json.h"
#include "text/utf.h"

namespace platform {

namespace {

// Millimetres to rounded tenths; a missing or non-numeric value gives 0. For example, 210 gives
// 2100 and 0.25 gives 2.5, which lround takes to 3.
std::int32_t Tenths(const text::JsonValue* mm) {
  if (!mm || !mm->IsNumber()) return 0;
  return std::int32_t(std::lround(mm->AsDouble().value_or(0) * 10.0));
}

std::string StringOf(const text::JsonValue* v) { return v && v->IsString() ? v->AsString() : std::string(); }

}  // namespace

std::vector<StandinPrinter> ReadStandinPrinters() {
  std::vector<StandinPrinter> printers;
  try {
    auto path = GetEnv(kStandinSettingsVariable);
    if (!path || path->empty()) return printers;
    text::JsonValue root = text::ParseJson(ReadAllBytes(*path));
    const text::JsonValue* list = root.IsObject() ? root.Find("printers") : nullptr;
    if (!list || !list->IsArray()) return printers;
    for (const text::JsonValue& p : list->Items()) {
      if (!p.IsObject()) continue;
      // A printer without a string "name" keeps an empty name and can still be matched by an empty
      // query.
      StandinPrinter printer{StringOf(p.Find("name")), {}};
      if (const text::JsonValue* papers = p.Find("papers"); papers && papers->IsArray())
        for (const text::JsonValue& paper : papers->Items())
          if (paper.IsObject())
            printer.papers.push_back(
                {StringOf(paper.Find("name")), Tenths(paper.Find("width")), Tenths(paper.Find("height"))});
      printers.push_back(std::move(printer));
    }
  } catch (const PlatformError&) {
    return {};  // an unreadable list lists nothing
  } catch (const text::JsonError&) {
    return {};
  }
  return printers;
}

// The first printer whose name matches case-insensitively answers. A null output gives only the
// paper count, so the caller can size its buffer first. An unknown capability, or no matching
// printer, gives -1.
int StandinDeviceCapabilities(const std::string& printer, int capability, void* output) {
  for (const StandinPrinter& p : ReadStandinPrinters()) {
    if (!text::EqualsIgnoreCase(p.name, printer)) continue;
    int count = int(p.papers.size());
    if (!output) return count;
    if (capability == kDcPaperNames) {
      auto* names = static_cast<char16_t*>(output);
      for (const StandinPaper& paper : p.papers) {
        std::u16string name = text::Utf8ToUtf16(paper.name);
        // Each name takes exactly kPaperNameUnits units, so the buffer must hold count times that
        // many; a name that fills them all has no terminating NUL.
        name.resize(kPaperNameUnits, u'\0');  // cut or padded, as the spooler does
        std::memcpy(names, name.data(), kPaperNameUnits * sizeof(char16_t));
        names += kPaperNameUnits;
      }
      return count;
    }
    if (capability == kDcPaperSize) {
      // Width then height per paper, in tenths of a millimetre, so the buffer needs two int32
      // values per paper.
      auto* points = static_cast<std::int32_t*>(output);
      for (const StandinPaper& paper : p.papers) {
        *points++ = paper.width;
        *points++ = paper.height;
      }
      return count;
    }
    return -1;
  }
  return -1;
}

}  // namespace platform
