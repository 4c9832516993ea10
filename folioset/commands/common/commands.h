#pragma once
// The handlers of Folioset's command words. Each takes the whole argument
// list (the command word at position 0) and returns the exit code; the
// command table of Program::Main runs the writing ones under the guard.
#include <string>
#include <vector>

namespace folioset::Program {

int Update(const std::vector<std::string>& args);
int Status(const std::vector<std::string>& args);
int Diff(const std::vector<std::string>& args);
int View(const std::vector<std::string>& args);
int Create(const std::vector<std::string>& args);
int Add(const std::vector<std::string>& args);
int Remove(const std::vector<std::string>& args);
int Rotate(const std::vector<std::string>& args);
int Rename(const std::vector<std::string>& args);
int Relink(const std::vector<std::string>& args);
int PathMode(const std::vector<std::string>& args);
int Order(const std::vector<std::string>& args);
int PageNum(const std::vector<std::string>& args);
int PgnAlign(const std::vector<std::string>& args);

}  // namespace folioset::Program
