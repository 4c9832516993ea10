/*
 * Prints each line to the console and returns the exit code as a RunEnd; the other three forms
 * build those lines from a message and an exception's description.
 */
#include "sheetgrab/run_end.h"

#include "platform/console.h"
#include "sheetgrab/shared_helpers.h"

namespace sheetgrab::Program {

RunEnd Fail(int code, std::initializer_list<std::string> lines) {
  for (const std::string& line : lines) platform::WriteLine(line);
  return RunEnd{code};
}

RunEnd Fail(int code, const std::string& message, const std::exception& error) {
  // The description is indented two spaces under the message, so the two print as separate lines.
  return Fail(code, {message, std::string("  ") + error.what()});
}

RunEnd FailWriting(int code, const std::string& message, const std::exception& error) {
  return Fail(code, {message, std::string("  ") + error.what() + AccessHint::For(error)});
}

RunEnd FailUnexpectedly(int code, const std::exception& error) {
  // Only one line: the prefix, the description and any hint run together.
  return Fail(code, {std::string("予期しないエラーのため中止しました: ") + error.what() + AccessHint::For(error)});
}

}  // namespace sheetgrab::Program
