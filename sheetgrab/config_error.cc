/*
 * Prints the report for unreadable settings. A syntax error gets a line hint and an escaping tip,
 * other kinds get the error's trimmed text, and all end with the same closing hint.
 */
#include "sheetgrab/config_error.h"

#include "platform/console.h"
#include "text/white_space.h"

namespace sheetgrab::Program {

void ReportConfigError(const std::string& path, const ConfigError& error) {
  if (error.GetKind() == ConfigError::Kind::Syntax) {
    std::string where;
    if (error.Line()) where = "（" + std::to_string(*error.Line() + 1) + " 行目あたり）";
    platform::WriteLine("設定ファイルの書き方が正しくありません" + where + ": " + path);
    platform::WriteLine("  フォルダのパスは円記号を 2 つ重ねて書いてください（例: \"C:\\\\Users\\\\...\"）。");
  } else {
    platform::WriteLine("設定ファイルを読めません: " + path);
    std::string description = "  ";
    description += text::TrimWhiteSpace(error.what());
    platform::WriteLine(description);
  }
  platform::WriteLine("  QuillmateUi の⚙で「自動検出」→「保存」しても作り直せます。");
}

}  // namespace sheetgrab::Program
