/*
 * Returns the program's arguments as UTF-8, split from the wide command line rather than taken
 * from argv, without the program name.
 */
#include <windows.h>
#include <shellapi.h>

#include "platform/arguments.h"
#include "text/utf.h"

namespace platform {

std::vector<std::string> CommandLineArguments(int, char**) {
  int count = 0;
  LPWSTR* wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  std::vector<std::string> out;
  // If CommandLineToArgvW fails, the list is simply empty.
  for (int i = 1; wide && i < count; ++i) out.push_back(text::Narrow(wide[i]));
  if (wide) ::LocalFree(wide);
  return out;
}

}  // namespace platform
