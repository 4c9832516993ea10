/*
 * Picks the Japanese permission hint for an error, returning it only for a platform access-denied
 * error that was not raised while reading.
 */
#include "shared/access_hint.h"

#include "platform/error.h"

namespace shared::AccessHint {

std::string For(const std::exception* error) {
  // dynamic_cast yields null both for a null pointer and for an exception of any other type, so
  // both fall through to the empty text.
  auto* platformError = dynamic_cast<const platform::PlatformError*>(error);
  if (platformError == nullptr || platformError->Kind() != platform::ErrorKind::AccessDenied ||
      platformError->Reading())
    return "";
  return "\n"
         "  書き込みを拒否されました。フォルダの権限のほか、Windows セキュリティの\n"
         "  「制御されたフォルダー アクセス」（ランサムウェアの防止）でブロックされている\n"
         "  可能性があります。その場合は「許可されたアプリ」に本ソフトを追加してください。";
}

}  // namespace shared::AccessHint
