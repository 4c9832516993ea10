/*
 * Tests the digest against known values for empty, short and buffer-sized contents. It also checks
 * the sharing and file-type rules of the path form. Other readers are allowed, and a writer makes
 * the hash fail with a sharing violation. A missing path, a folder, a device or a pipe is reported
 * as not found.
 */
#include "shared/file_sha256.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/error.h"
#include "platform/file.h"
#include "testsupport/temp_folder.h"
#ifndef _WIN32
#include "testsupport/unread_fifo.h"
#endif

namespace {

using platform::Access, platform::Disposition, platform::Share;

std::string Pattern(std::size_t size) {
  std::string bytes(size, '\0');
  // Deterministic bytes that change from one to the next: i = 0 gives 7, i = 1 gives 38, and i = 9
  // gives 286 & 0xFF = 30.
  for (std::size_t i = 0; i < size; ++i) bytes[i] = char((i * 31 + 7) & 0xFF);
  return bytes;
}

struct DigestCase {
  const char* name;
  std::string content;
  const char* digest;
};

TEST(Sha256, FixedFilesGiveTheirKnownDigestsInUpperCase) {
  testsupport::TempFolder folder;
  // The sizes sit on the 4096-byte read buffer: exactly one read, exactly three, and 10000, which
  // ends in a partial read of 1808 bytes.
  const DigestCase cases[] = {
      {"empty", "", "E3B0C44298FC1C149AFBF4C8996FB92427AE41E4649B934CA495991B7852B855"},
      {"abc", "abc", "BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD"},
      {"one buffer", Pattern(4096), "D41D438C379110C7F7B2C561B1F04F26C1B4549110791F8E022F48974280C13E"},
      {"three buffers", Pattern(3 * 4096), "80BF6647E11BD54735A84A3670FE2EB7F9C9933871275FE932192CBD87FC8ABC"},
      {"not a multiple of the buffer", Pattern(10000),
       "470B2CD71BFF57CE8BE0BE3FC23DF273052C4BB10A1235FDDB8F158D6F928546"},
  };
  for (const auto& c : cases) {
    std::string path = folder.Write(std::string(c.name) + ".bin", c.content);
    EXPECT_EQ(shared::Sha256(path), c.digest) << c.name;
  }
}

TEST(Sha256, ReadersMayShareTheFile) {
  testsupport::TempFolder folder;
  std::string path = folder.Write("drawing.dwg", "abc");
  // The open reader shares reading only, which the hash's own read-sharing open still allows.
  platform::File reader = platform::File::Open(path, Access::Read, Share::Read, Disposition::OpenExisting);
  EXPECT_EQ(shared::Sha256(path), "BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD");
}

TEST(Sha256, RefusesAFileThatIsOpenForWriting) {
  testsupport::TempFolder folder;
  std::string path = folder.Write("drawing.dwg", "abc");
  // The writer grants read sharing, yet the hash fails, because its own open shares reading only
  // and so cannot coexist with a writer.
  platform::File writer = platform::File::Open(path, Access::Write, Share::ReadWrite, Disposition::OpenExisting);
  try {
    shared::Sha256(path);
    FAIL() << "a file held for writing was hashed";
  } catch (const platform::PlatformError& e) {
    EXPECT_EQ(e.Kind(), platform::ErrorKind::SharingViolation) << e.what();
  }
  writer.Close();
  // Once the writer closes, the same path hashes normally, so the failure came from the open
  // handle alone.
  EXPECT_EQ(shared::Sha256(path), "BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD");
}

// A device or a pipe would be read for ever: only a file is hashed.
TEST(Sha256, AMissingFileAndWhatIsNoFileAreNotFound) {
  testsupport::TempFolder folder;
  std::vector<std::string> paths = {folder / "missing.dwg", folder.Path()};
#ifdef _WIN32
  // COM1 is a reserved device name on Windows, even inside a folder.
  paths.push_back(folder / "COM1");
#else
  paths.push_back("/dev/null");  // a device that a regression would read to its end at once
  testsupport::UnreadFifo fifo{folder / "pipe.dwg"};
  paths.push_back(fifo.Path());
#endif
  for (const std::string& path : paths) {
    try {
      shared::Sha256(path);
      ADD_FAILURE() << "no error for " << path;
    } catch (const platform::PlatformError& e) {
      EXPECT_EQ(e.Kind(), platform::ErrorKind::NotFound) << e.what();
    }
  }
#ifndef _WIN32
  // The pipe must never have been opened, so it was refused before any read could block on it.
  EXPECT_FALSE(fifo.Opened());
#endif
}

}  // namespace
