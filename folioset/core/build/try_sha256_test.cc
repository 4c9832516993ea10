/*
 * Checks TrySha256 on a readable file, a missing path, a folder and a file held open by another
 * handle.
 */
#include "folioset/core/build/try_sha256.h"

#include <gtest/gtest.h>

#include "folioset/core/shared_helpers.h"
#include "platform/file.h"
#include "testsupport/temp_folder.h"

namespace folioset {
namespace {

TEST(TrySha256, TheDigestOfAReadableFileAndNoneOtherwise) {
  testsupport::TempFolder temp;
  const std::string dwg = temp.Write("A-101.dwg", "QMDWG 1\n");
  EXPECT_EQ(Program::TrySha256(dwg), Program::Sha256(dwg));
  EXPECT_EQ(Program::TrySha256(temp / "missing.dwg"), std::nullopt);
  EXPECT_EQ(Program::TrySha256(temp.Path()), std::nullopt);  // a folder
  // The handle is opened for read-write with no sharing and stays open until the test ends, so the
  // next read is refused and gives none.
  platform::File held = platform::File::Open(dwg, platform::Access::ReadWrite, platform::Share::None,
                                             platform::Disposition::OpenExisting);
  EXPECT_EQ(Program::TrySha256(dwg), std::nullopt);
}

}  // namespace
}  // namespace folioset
