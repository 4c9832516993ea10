#include "platform/error.h"
#include "platform/filesystem.h"

namespace platform {

void RequireRegularFile(const std::string& path) {
  if (RegularFileExists(path)) return;
  if (!Exists(path)) throw MissingFileError(path);
  throw PlatformError(ErrorKind::NotFound, "通常のファイルではありません（フォルダ・デバイス・パイプは読みません） : " + path);
}

}  // namespace platform
