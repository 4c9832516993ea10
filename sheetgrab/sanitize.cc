#include "sheetgrab/sanitize.h"

namespace sheetgrab::Program {

namespace {
// All of them are ASCII, so a byte-wise pass never touches a multi-byte
// character.
bool ForbiddenInFileName(unsigned char c) {
  if (c < 0x20) return true;
  switch (c) {
    case '"': case '<': case '>': case '|': case ':': case '*': case '?': case '\\': case '/':
      return true;
    default:
      return false;
  }
}
}  // namespace

std::string Sanitize(std::string_view name) {
  std::string out(name);
  for (char& c : out) {
    if (ForbiddenInFileName(static_cast<unsigned char>(c))) c = '_';
  }
  return out;
}

}  // namespace sheetgrab::Program
