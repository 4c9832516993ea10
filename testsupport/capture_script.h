#pragma once
// The script of the capture stand-in (standins/capture) for one test: its
// settings file in the test's folder, named by the environment variable the
// stand-in reads, and the log of the argument lists it was started with.
#include <string>
#include <vector>

#include "text/json.h"

namespace testsupport {

class CaptureScript {
 public:
  // Writes the settings (a complete capture, logging its arguments) and
  // points the variable at them; the destructor clears the variable.
  explicit CaptureScript(const std::string& folder);
  ~CaptureScript();
  CaptureScript(const CaptureScript&) = delete;
  CaptureScript& operator=(const CaptureScript&) = delete;

  // A member of the settings (README.md lists them), written at once.
  void Set(const std::string& member, text::JsonValue value);
  // The stand-in's executable.
  static std::string Program();
  // One entry per run since the script was made: the arguments it received.
  std::vector<std::vector<std::string>> Runs() const;

 private:
  void Save();
  std::string path_;
  std::string log_;
  text::JsonValue root_ = text::JsonValue::Object();
};

}  // namespace testsupport
