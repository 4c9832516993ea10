#include "platform/error.h"

namespace platform {

PlatformError ErrorFromCode(long code, const std::string& subject) {
  std::string message = SystemMessage(code);
  if (!subject.empty()) message += " : " + subject;
  return PlatformError(KindOfCode(code), message, code);
}

PlatformError LinkOrSpecialFileError(const std::string& path) {
  return PlatformError(ErrorKind::LinkOrSpecialFile, "リンクまたは通常のファイルではないため開きませんでした : " + path);
}

}  // namespace platform
