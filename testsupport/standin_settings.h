#pragma once
// The settings file of the console stand-in for one test: written into the
// test's folder and named by the environment variable that the stand-ins and
// the POSIX printer list read. Printers added here are also registered in the
// registry on Windows (and removed again at the end), so that the spooler's
// list shows them too.
#include <string>
#include <vector>

#include "text/json.h"

namespace testsupport {

struct StandinPaperSize {
  std::string name;
  double width = 0;  // millimetres
  double height = 0;
};

class StandinSettings {
 public:
  explicit StandinSettings(const std::string& folder);
  ~StandinSettings();
  StandinSettings(const StandinSettings&) = delete;
  StandinSettings& operator=(const StandinSettings&) = delete;

  // The members of the file other than "printers"; written by Save.
  text::JsonValue& Root() { return root_; }
  void Set(const std::string& member, text::JsonValue value) { root_.Set(member, std::move(value)); }
  void AddPrinter(const std::string& name, const std::vector<StandinPaperSize>& papers = {});
  // Writes the file (again) and points the environment variable at it.
  void Save();
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
  text::JsonValue root_ = text::JsonValue::Object();
  std::vector<std::string> registered_;
};

// Registers a printer name in the machine's printer list (Windows only).
void RegisterPrinter(const std::string& name);
void UnregisterPrinter(const std::string& name);

}  // namespace testsupport
