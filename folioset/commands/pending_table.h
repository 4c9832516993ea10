#pragma once
// Until the command table lands: the handlers of this family.
#include <string>
#include <vector>

namespace folioset::Program {
int Status(const std::vector<std::string>& args);
int View(const std::vector<std::string>& args);
int Diff(const std::vector<std::string>& args);
}  // namespace folioset::Program
