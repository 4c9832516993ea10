#pragma once
// XDW_MergeXdwFilesW over UTF-8 paths, checked under the caller's label.
#include <string>
#include <vector>

namespace folioset::Program {

void MergeFiles(const std::vector<std::string>& inputs, const std::string& output, const std::string& label);

}  // namespace folioset::Program
