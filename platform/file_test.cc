/*
 * Tests File within one process: a table of share-mode pairs run as a parameterized suite, then
 * holding and moving a handle, a refused CreateAlways, the dispositions, reading and truncating,
 * deletes against a holder, DeleteAndClose, and whether a failed open reports itself as a read.
 */
#include "platform/file.h"

#include <gtest/gtest.h>

#include "platform/error.h"
#include "platform/filesystem.h"
#include "platform/path.h"
#include "testsupport/temp_folder.h"

namespace platform {
namespace {

// One open's access and share mode, as passed to File::Open.
struct Opener {
  Access access;
  Share share;
};

struct ShareCase {
  const char* name;
  Opener first;   // holds the file
  Opener second;  // asks while the first holds it
  // Whether the second open should succeed while the first is still open.
  bool allowed;
};

// Windows' rule: the newcomer's access must be shared by every holder, and
// it must share what every holder does.
const ShareCase kShareCases[] = {
    {"second_holder_refused", {Access::ReadWrite, Share::Read}, {Access::ReadWrite, Share::Read}, false},
    {"reader_beside_holder", {Access::ReadWrite, Share::Read}, {Access::Read, Share::All}, true},
    {"read_shared_reader_beside_holder", {Access::ReadWrite, Share::Read}, {Access::Read, Share::Read}, false},
    {"exclusive_beside_reader", {Access::Read, Share::All}, {Access::ReadWrite, Share::None}, false},
    {"exclusive_beside_holder", {Access::ReadWrite, Share::Read}, {Access::ReadWrite, Share::None}, false},
    {"reader_beside_exclusive", {Access::ReadWrite, Share::None}, {Access::Read, Share::All}, false},
    {"readers_sharing_reads", {Access::Read, Share::Read}, {Access::Read, Share::Read}, true},
    {"writer_beside_read_shared_reader", {Access::Read, Share::Read}, {Access::Write, Share::All}, false},
    {"read_shared_reader_beside_writer", {Access::Write, Share::All}, {Access::Read, Share::Read}, false},
    {"writers_sharing_writes", {Access::Write, Share::ReadWrite}, {Access::Write, Share::ReadWrite}, true},
    {"reader_beside_unshared_reader", {Access::Read, Share::None}, {Access::Read, Share::All}, false},
    {"reader_refusing_readers", {Access::Read, Share::All}, {Access::Read, Share::Write}, false},
    {"writer_beside_write_sharing_reader", {Access::Read, Share::ReadWrite}, {Access::Write, Share::Read | Share::Write}, true},
};

class ShareModes : public testing::TestWithParam<ShareCase> {};

// For reader_beside_holder the holder writes and shares reading; the newcomer only reads, which
// the holder shares, and shares everything, including the holder's writing, so it is let in.
TEST_P(ShareModes, SecondOpenInTheSameProcess) {
  testsupport::TempFolder temp;
  std::string path = temp.Write("held.bin", "content");
  const ShareCase& c = GetParam();
  // Each case makes a fresh file with content, so that OpenExisting finds it.
  File first = File::Open(path, c.first.access, c.first.share, Disposition::OpenExisting);
  // read_shared_reader_beside_holder fails because the newcomer shares only reading while the
  // holder writes.
  if (c.allowed) {
    File second = File::Open(path, c.second.access, c.second.share, Disposition::OpenExisting);
    EXPECT_TRUE(second.IsOpen());
  } else {
    try {
      File::Open(path, c.second.access, c.second.share, Disposition::OpenExisting);
      FAIL() << "second open allowed";
    } catch (const PlatformError& e) {
      // The refusal must be SharingViolation, not some other failure such as NotFound.
      EXPECT_EQ(e.Kind(), ErrorKind::SharingViolation) << e.what();
    }
  }
  // Once the first lets go, the second always gets in.
  first.Close();
  // After the first closes, the second open must succeed, which shows the refusal came from the
  // hold and not from the mode itself.
  File::Open(path, c.second.access, c.second.share, Disposition::OpenExisting);
}

// Each case is named by its name field, so a failing pair shows in the test name.
INSTANTIATE_TEST_SUITE_P(File, ShareModes, testing::ValuesIn(kShareCases),
                         [](const testing::TestParamInfo<ShareCase>& info) { return info.param.name; });

TEST(File, HolderLetsReadersReadWhileRefusingASecondHolder) {
  testsupport::TempFolder temp;
  std::string path = temp.Write("marker", "owner 42");
  File holder = File::Open(path, Access::ReadWrite, Share::Read, Disposition::OpenExisting);
  // A reader that shares everything is let in beside the read-write holder that shares reading.
  EXPECT_EQ(ReadAllBytes(path), "owner 42");
  EXPECT_THROW(File::Open(path, Access::ReadWrite, Share::Read, Disposition::OpenExisting), PlatformError);
  EXPECT_EQ(ReadAllBytes(path), "owner 42");
  // Moving the File carries the hold: the old object is closed, and a second holder is still
  // refused until the moved one closes.
  File moved = std::move(holder);  // the handle, and with it the hold, moves
  EXPECT_FALSE(holder.IsOpen());
  EXPECT_THROW(File::Open(path, Access::ReadWrite, Share::Read, Disposition::OpenExisting), PlatformError);
  moved.Close();
  File next = File::Open(path, Access::ReadWrite, Share::Read, Disposition::OpenExisting);
  EXPECT_TRUE(next.IsOpen());
}

TEST(File, RefusedCreateAlwaysLeavesTheContent) {
  testsupport::TempFolder temp;
  std::string path = temp.Write("kept.txt", "keep me");
  File holder = File::Open(path, Access::Read, Share::Read, Disposition::OpenExisting);
  // CreateAlways, which would truncate, must be refused by the reader's share mode without
  // touching the content.
  EXPECT_THROW(File::Open(path, Access::Write, Share::None, Disposition::CreateAlways), PlatformError);
  EXPECT_EQ(ReadAllBytes(path), "keep me");
}

TEST(File, Dispositions) {
  testsupport::TempFolder temp;
  std::string path = temp / "d.txt";
  try {
    File::Open(path, Access::Read, Share::All, Disposition::OpenExisting);
    FAIL() << "opened a missing file";
  } catch (const PlatformError& e) {
    EXPECT_EQ(e.Kind(), ErrorKind::NotFound);
    // The message must name the missing path.
    EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
  }
  // CreateNew makes the file; the temporary closes at the end of the statement, so the next
  // CreateNew finds the file already there.
  File::Open(path, Access::Write, Share::None, Disposition::CreateNew).Write("abc");
  EXPECT_THROW(File::Open(path, Access::Write, Share::None, Disposition::CreateNew), PlatformError);
  {
    // OpenAlways keeps the three bytes; the block closes it before CreateAlways truncates the file
    // to the single z.
    File kept = File::Open(path, Access::ReadWrite, Share::None, Disposition::OpenAlways);
    EXPECT_EQ(kept.Size(), 3);
  }
  File::Open(path, Access::Write, Share::None, Disposition::CreateAlways).Write("z");
  EXPECT_EQ(ReadAllBytes(path), "z");
}

TEST(File, ReadWriteSeekTruncate) {
  testsupport::TempFolder temp;
  File file = File::Open(temp / "rw.bin", Access::ReadWrite, Share::None, Disposition::CreateNew);
  file.Write("hello world");
  // Position 6 skips "hello ", leaving the five bytes of "world"; the next read, at the end, gives
  // 0.
  file.Seek(6);
  char buffer[16] = {};
  ASSERT_EQ(file.Read(buffer, sizeof buffer), 5u);
  EXPECT_EQ(std::string(buffer, 5), "world");
  EXPECT_EQ(file.Read(buffer, sizeof buffer), 0u);
  // Cutting at 5 keeps "hello".
  file.Seek(5);
  file.Truncate();
  file.Flush();
  EXPECT_EQ(file.Size(), 5);
  file.Close();
  EXPECT_EQ(ReadAllBytes(temp / "rw.bin"), "hello");
}

TEST(File, DeletingAFileHeldWithoutDeleteSharingIsRefused) {
  testsupport::TempFolder temp;
  std::string path = temp.Write("held.txt", "x");
  {
    // Shares reading but not deleting, so DeleteFile is refused while this handle is open.
    File holder = File::Open(path, Access::Read, Share::Read, Disposition::OpenExisting);
    try {
      DeleteFile(path);
      FAIL() << "deleted a held file";
    } catch (const PlatformError& e) {
      EXPECT_EQ(e.Kind(), ErrorKind::SharingViolation) << e.what();
    }
    EXPECT_TRUE(FileExists(path));
  }
  // Once the holder's scope has closed it, the delete succeeds.
  DeleteFile(path);
  EXPECT_FALSE(Exists(path));
}

}  // namespace
}  // namespace platform

namespace platform {
namespace {

TEST(File, DeleteAndCloseTakesTheNameWhileHeld) {
  testsupport::TempFolder folder;
  std::string path = folder / "marker";
  // Opened deletable and without delete sharing, so only this handle may remove the name.
  File held = File::Open(path, Access::ReadWrite, Share::Read, Disposition::CreateAlways, /*deletable=*/true);
  held.Write("x");
  EXPECT_THROW(DeleteFile(path), PlatformError) << "others may not delete it";
  EXPECT_TRUE(held.DeleteAndClose());
  EXPECT_FALSE(held.IsOpen());
  EXPECT_FALSE(FileExists(path));
  // The name is free at once for a new file.
  File next = File::Open(path, Access::ReadWrite, Share::Read, Disposition::CreateNew, /*deletable=*/true);
  EXPECT_TRUE(next.IsOpen());
}

}  // namespace
}  // namespace platform

namespace platform {
namespace {

// A failed open for reading says it was a read, so that the advice about
// refused writes is not given for it; one for writing does not.
TEST(File, AFailedOpenTellsWhetherItWasARead) {
  testsupport::TempFolder temp;
  // A file under a folder that does not exist, so every open fails, the creating ones included.
  const std::string missing = temp / "none" + std::string(1, kPathSeparator) + "file";
  struct Case {
    Access access;
    Disposition disposition;
    bool reading;
  } cases[] = {
      {Access::Read, Disposition::OpenExisting, true},
      {Access::ReadWrite, Disposition::OpenExisting, false},
      {Access::Write, Disposition::CreateAlways, false},
  };
  for (const Case& c : cases) {
    try {
      File::Open(missing, c.access, Share::All, c.disposition);
      ADD_FAILURE() << "opened";
    } catch (const PlatformError& e) {
      // Only the read-only OpenExisting counts as a read; the read-write open and the create count
      // as changes.
      EXPECT_EQ(e.Reading(), c.reading) << int(c.access);
    }
  }
}

}  // namespace
}  // namespace platform
