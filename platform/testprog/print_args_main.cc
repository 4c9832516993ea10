// Prints each argument it was given as one line of hexadecimal UTF-8 bytes, so
// that a test can compare them byte for byte. On Windows a second list follows
// the line "crt": the arguments as the C runtime's own parser reads them.
#include <string>

#include "platform/arguments.h"
#include "platform/testprog/raw_stdout.h"
#include "text/utf.h"

#ifdef _WIN32
extern "C" int __wgetmainargs(int* argc, wchar_t*** argv, wchar_t*** env, int glob, void* startInfo);
#endif

namespace {
std::string Hex(const std::string& bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  for (unsigned char b : bytes) {
    out += digits[b >> 4];
    out += digits[b & 15];
  }
  return out.empty() ? "-" : out;  // an empty line would be easy to lose
}
}  // namespace

int main(int argc, char** argv) {
  for (const std::string& argument : platform::CommandLineArguments(argc, argv)) testprog::WriteUtf16Line(Hex(argument));
#ifdef _WIN32
  int count = 0;
  wchar_t** wide = nullptr;
  wchar_t** env = nullptr;
  int startInfo[4] = {0, 0, 0, 0};
  if (__wgetmainargs(&count, &wide, &env, 0, startInfo) == 0) {
    testprog::WriteUtf16Line("crt");
    for (int i = 1; i < count; ++i) testprog::WriteUtf16Line(Hex(text::Narrow(wide[i])));
  }
#endif
  return 0;
}
