#include "platform/win32/opened_file.h"

#include <gtest/gtest.h>

namespace platform::win32 {
namespace {

// Which reparse points lead elsewhere; none but a link is refused as one.
TEST(OpenedFile, OnlySymbolicLinksAndMountPointsAreLinkTags) {
  const struct {
    const char* what;
    DWORD tag;
    bool link;
  } cases[] = {
      {"symbolic link", IO_REPARSE_TAG_SYMLINK, true},
      {"junction", IO_REPARSE_TAG_MOUNT_POINT, true},
      {"cloud placeholder", 0x9000001A, false},
      {"cloud placeholder, another provider", 0x9000601A, false},
      {"deduplicated file", 0x80000013, false},
      {"compressed system file", 0x80000017, false},
      {"file in remote storage", 0xC0000004, false},
      {"no tag", 0, false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsLinkTag(c.tag), c.link) << c.what;
}

}  // namespace
}  // namespace platform::win32
