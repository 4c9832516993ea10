#include "platform/error.h"

#include "text/one_line.h"

namespace platform {

PlatformError ErrorFromCode(long code, const std::string& subject) {
  std::string message = SystemMessage(code);
  // The subject is often a name read from a file, and the message is printed.
  if (!subject.empty()) message += " : " + text::OnOneLine(subject);
  return PlatformError(KindOfCode(code), message, code);
}

PlatformError NotRegularFileError(const std::string& path) {
  return PlatformError(ErrorKind::NotFound,
                       "通常のファイルではありません（フォルダ・デバイス・パイプは読みません） : " + text::OnOneLine(path))
      .AsRead();
}

PlatformError LinkOrSpecialFileError(const std::string& path) {
  return PlatformError(ErrorKind::LinkOrSpecialFile, "リンクまたは通常のファイルではないため開きませんでした : " + path);
}

}  // namespace platform
