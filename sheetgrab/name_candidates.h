#pragma once
// Which new printer documents belong to the drawing being printed: those whose
// name begins with the drawing's name, or with the part after its last dash
// (printers that were given "A-101 Plan" may name the job "101 Plan").
#include <string>
#include <string_view>
#include <vector>

namespace sheetgrab::Program {

// The drawing's base name (file name without folder and extension), then, when
// it has a dash and the trimmed text after the last one is at least three
// characters and not the base name itself, that text.
std::vector<std::string> NameCandidates(std::string_view baseName);

// Index of the first candidate that the document's base name begins with
// (ignoring case), or -1.
int MatchKind(std::string_view documentPath, const std::vector<std::string>& candidates);

// MatchKind with the candidates upper-cased once, for the many documents of
// one collection.
class NameMatcher {
 public:
  explicit NameMatcher(const std::vector<std::string>& candidates);
  int KindOf(std::string_view documentPath) const;

 private:
  std::vector<std::string> upperCandidates_;
};

}  // namespace sheetgrab::Program
