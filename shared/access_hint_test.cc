/*
 * Checks that the hint appears for a write refused as access denied and for nothing else. The
 * cases include a null error, a refused read, other platform error kinds and standard exceptions.
 */
#include "shared/access_hint.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/error.h"

namespace {

using platform::ErrorKind;
using platform::PlatformError;

TEST(AccessHint, IsEmptyForEverythingButAccessDenied) {
  const PlatformError other(ErrorKind::Other, "disk full");
  const PlatformError missing(ErrorKind::NotFound, "not found");
  const PlatformError sharing(ErrorKind::SharingViolation, "in use");
  const std::invalid_argument argument("bad argument");
  // A runtime_error whose message is "denied" still gets nothing: the type and kind decide, not
  // the message.
  const std::runtime_error plain("denied");
  // The hint is about writes; a refused read gets none.
  const PlatformError readDenied = PlatformError(ErrorKind::AccessDenied, "Access is denied.", 5).AsRead();
  for (const std::exception* error : {static_cast<const std::exception*>(nullptr),
                                      static_cast<const std::exception*>(&readDenied),
                                      static_cast<const std::exception*>(&other),
                                      static_cast<const std::exception*>(&missing),
                                      static_cast<const std::exception*>(&sharing),
                                      static_cast<const std::exception*>(&argument),
                                      static_cast<const std::exception*>(&plain)}) {
    // The failure message names the error, or gives "none" for the null entry, since what() cannot
    // be called on null.
    EXPECT_EQ(shared::AccessHint::For(error), "") << (error ? error->what() : "none");
  }
}

TEST(AccessHint, AccessDeniedGivesTheHintOnLinesOfItsOwn) {
  // The code 5 and the message are only carried along; the kind and the absence of AsRead decide.
  const PlatformError denied(ErrorKind::AccessDenied, "Access is denied.", 5);
  EXPECT_EQ(shared::AccessHint::For(denied),
            "\n"
            "  書き込みを拒否されました。フォルダの権限のほか、Windows セキュリティの\n"
            "  「制御されたフォルダー アクセス」（ランサムウェアの防止）でブロックされている\n"
            "  可能性があります。その場合は「許可されたアプリ」に本ソフトを追加してください。");
}

}  // namespace
