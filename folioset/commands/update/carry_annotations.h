#pragma once
// Carrying a replaced document's annotations over to its fresh print, page by
// page, pairing the pages by layout name; and the two annotation counters it
// works with.
#include <cstdint>
#include <string>
#include <vector>

#include "folioset/core/staged_page.h"

namespace folioset::Program {

struct AnnotationSummary {
  std::int32_t Total = 0;  // annotations on every readable page
  std::int32_t Pages = 0;
  std::int32_t Width = 0;  // of page 1, 1/100 mm; 0 when page 1 cannot be read
  std::int32_t Height = 0;
  bool operator==(const AnnotationSummary&) const = default;
};

// Opens the document read-only; a page that cannot be read counts 0.
std::vector<std::int32_t> PerPageAnnotations(const std::string& document);
AnnotationSummary CountAnnotations(const std::string& document);

// Gives each new page the annotations of the first unused old page of the same
// layout. Returns the orphans (annotated old pages that no new page takes),
// described for the user; then, and only without allowShrink, the new
// document is left untouched. With allowShrink orphans are given up with a
// warning and docNumber joins `dropped` (when given) once. Operation errors
// of the DocuWorks calls pass to the caller; every handle is closed.
std::vector<std::string> CarryAnnotations(const std::string& oldDocument, const std::string& newDocument,
                                          const std::vector<std::string>& oldLayouts,
                                          const std::vector<StagedPage>& newPages, const std::string& workDir,
                                          bool allowShrink, std::int32_t docNumber,
                                          std::vector<std::int32_t>* dropped);

}  // namespace folioset::Program
