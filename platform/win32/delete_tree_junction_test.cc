/*
 * Tests that DeleteTree removes a junction found inside a tree without deleting the files in the
 * folder it leads to. MakeJunction builds a mount-point reparse buffer by hand and applies it with
 * FSCTL_SET_REPARSE_POINT; the test skips where the file system refuses.
 */
#include <windows.h>
#include <winioctl.h>

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/filesystem.h"
#include "platform/path.h"
#include "testsupport/temp_folder.h"
#include "text/utf.h"

namespace platform {
namespace {

// Turns the empty folder `link` into a junction to `target`; the error where
// the file system does not take one (Wine 8 answers ERROR_NOT_SUPPORTED).
DWORD MakeJunction(const std::string& link, const std::string& target) {
  std::wstring substitute = L"\\??\\" + text::Widen(FullPath(target));
  std::wstring print = text::Widen(FullPath(target));
  USHORT subBytes = USHORT(substitute.size() * sizeof(wchar_t));
  USHORT printBytes = USHORT(print.size() * sizeof(wchar_t));
  // Header, four offsets and lengths, then both names with their terminators.
  std::vector<BYTE> buffer(8 + 8 + subBytes + printBytes + 4, 0);
  auto put16 = [&](std::size_t at, USHORT v) { std::memcpy(&buffer[at], &v, 2); };
  DWORD tag = IO_REPARSE_TAG_MOUNT_POINT;
  std::memcpy(&buffer[0], &tag, 4);
  // The data length leaves out the 8-byte header: 100 in that example.
  put16(4, USHORT(buffer.size() - 8));
  put16(8, 0);
  put16(10, subBytes);
  // The print name starts after the substitute and its 2-byte terminator.
  put16(12, USHORT(subBytes + 2));
  put16(14, printBytes);
  std::memcpy(&buffer[16], substitute.data(), subBytes);
  std::memcpy(&buffer[16 + subBytes + 2], print.data(), printBytes);
  // FILE_FLAG_OPEN_REPARSE_POINT with backup semantics opens the folder itself, which must already
  // exist.
  HANDLE h = ::CreateFileW(text::Widen(link).c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                           FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (h == INVALID_HANDLE_VALUE) return ::GetLastError();
  DWORD returned = 0;
  BOOL ok = ::DeviceIoControl(h, FSCTL_SET_REPARSE_POINT, buffer.data(), DWORD(buffer.size()), nullptr, 0,
                              &returned, nullptr);
  DWORD error = ok ? ERROR_SUCCESS : ::GetLastError();
  ::CloseHandle(h);
  return error;
}

TEST(DeleteTree, RemovesAJunctionToAFolderOutsideWithoutTouchingIt) {
  testsupport::TempFolder temp;
  std::string outside = temp / "outside";
  CreateDirectories(outside);
  WriteAllBytes(CombinePath(outside, "keep.txt"), "keep");
  std::string tree = temp / "tree";
  std::string link = CombinePath(tree, "junction");
  CreateDirectories(link);
  if (DWORD error = MakeJunction(link, outside))
    GTEST_SKIP() << "no junction can be made here (error " << error << ")";
  // These checks confirm that the link took effect and that the outside file shows through it, so
  // the checks after DeleteTree mean something.
  ASSERT_TRUE(::GetFileAttributesW(text::Widen(link).c_str()) & FILE_ATTRIBUTE_REPARSE_POINT);
  ASSERT_TRUE(FileExists(CombinePath(link, "keep.txt")));
  DeleteTree(tree);
  EXPECT_FALSE(Exists(tree));
  // The outside file keeps its bytes only if the junction was removed as a link and not emptied.
  EXPECT_EQ(ReadAllBytes(CombinePath(outside, "keep.txt")), "keep");
}

}  // namespace
}  // namespace platform
