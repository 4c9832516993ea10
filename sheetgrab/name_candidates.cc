#include "sheetgrab/name_candidates.h"

#include "platform/path.h"
#include "text/compare.h"
#include "text/utf.h"
#include "text/white_space.h"

namespace sheetgrab::Program {

namespace {

// U+2011 and U+2012 are left out on purpose: printers never put them in names.
bool IsDash(char32_t c) {
  switch (c) {
    case U'\u002D': case U'\u2010': case U'\u2013': case U'\u2014':
    case U'\u2015': case U'\u2212': case U'\uFF0D':
      return true;
    default:
      return false;
  }
}

}  // namespace

std::vector<std::string> NameCandidates(std::string_view baseName) {
  std::vector<std::string> candidates{std::string(baseName)};
  std::size_t afterDash = std::string_view::npos;
  for (std::size_t pos = 0; pos < baseName.size();) {
    if (IsDash(text::NextCodePoint(baseName, pos))) afterDash = pos;
  }
  if (afterDash == std::string_view::npos) return candidates;
  std::string_view tail = text::TrimWhiteSpace(baseName.substr(afterDash));
  // Length as Windows counts it, in UTF-16 code units.
  if (text::Utf8ToUtf16(tail).size() >= 3 && !text::EqualsIgnoreCase(tail, baseName)) {
    candidates.emplace_back(tail);
  }
  return candidates;
}

int MatchKind(std::string_view documentPath, const std::vector<std::string>& candidates) {
  return NameMatcher(candidates).KindOf(documentPath);
}

NameMatcher::NameMatcher(const std::vector<std::string>& candidates) {
  for (const std::string& candidate : candidates) upperCandidates_.push_back(text::ToUpperOrdinal(candidate));
}

// Upper-cased UTF-8 keeps code point boundaries, so a byte prefix of the
// upper-cased texts is a character prefix.
int NameMatcher::KindOf(std::string_view documentPath) const {
  const std::string name = text::ToUpperOrdinal(platform::StemOf(documentPath));
  for (std::size_t i = 0; i < upperCandidates_.size(); ++i) {
    if (name.starts_with(upperCandidates_[i])) return static_cast<int>(i);
  }
  return -1;
}

}  // namespace sheetgrab::Program
