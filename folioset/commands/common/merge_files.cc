/*
 * Merges DocuWorks files into one output by turning each UTF-8 path into the library's wide string
 * and checking the result under the caller's label.
 */
#include "folioset/commands/common/merge_files.h"

#include "folioset/core/xdw/xdw.h"

namespace folioset::Program {

void MergeFiles(const std::vector<std::string>& inputs, const std::string& output, const std::string& label) {
  std::vector<Xdw::WString> wide;
  for (const std::string& input : inputs) wide.push_back(Xdw::Wide(input));
  // The pointers are taken only after every wide string is in place, since a later push_back on
  // wide could move the strings they point into.
  std::vector<const Xdw::Char*> pointers;
  for (const Xdw::WString& w : wide) pointers.push_back(w.c_str());
  Xdw::Check(Xdw::XDW_MergeXdwFilesW(pointers.data(), static_cast<int>(pointers.size()), Xdw::Wide(output).c_str(),
                                     nullptr),
             label);
}

}  // namespace folioset::Program
