#pragma once
// The checks that the binder edits share, made before anything is written.
#include <string>

namespace folioset::commands {

// True, after printing "バインダーがありません: " + the path, when no file is there.
bool ReportMissingBinder(const std::string& binder);

// The binder's number of documents, read on a read-only view.
int DocumentCount(const std::string& binder);

// "文書番号は 1〜" + count + " で指定してください" (the caller ends the sentence).
std::string DocNumberRange(int count);

}  // namespace folioset::commands
