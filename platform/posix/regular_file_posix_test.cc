#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

#include <gtest/gtest.h>

#include "platform/error.h"
#include "platform/filesystem.h"
#include "testsupport/temp_folder.h"
#include "testsupport/unread_fifo.h"

namespace platform {
namespace {

// A Unix socket bound at `path`; -1 when none could be made.
int BoundSocket(const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof address.sun_path) return -1;
  int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
  if (s < 0) return -1;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  if (::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(s);
    return -1;
  }
  return s;
}

// What a received binder's tag may name: opening a pipe for reading waits for
// a writer, and a link leads to whatever it names.
TEST(RegularFile, APipeASocketAndALinkToADeviceAreNone) {
  testsupport::TempFolder temp;
  testsupport::UnreadFifo pipe{temp / "pipe.dwg"};
  const std::string& fifo = pipe.Path();
  EXPECT_TRUE(FileExists(fifo));
  EXPECT_FALSE(RegularFileExists(fifo));
  EXPECT_THROW(RequireRegularFile(fifo), PlatformError);

  const std::string socketPath = temp / "s.dwg";
  const int s = BoundSocket(socketPath);
  ASSERT_GE(s, 0);
  EXPECT_FALSE(RegularFileExists(socketPath));
  ::close(s);

  const std::string toDevice = temp / "zero.dwg";
  ASSERT_EQ(::symlink("/dev/zero", toDevice.c_str()), 0);
  EXPECT_FALSE(RegularFileExists(toDevice));
  const std::string toFile = temp / "plan.dwg";
  ASSERT_EQ(::symlink(temp.Write("real.dwg", "drawing").c_str(), toFile.c_str()), 0);
  EXPECT_TRUE(RegularFileExists(toFile));
  EXPECT_FALSE(pipe.Opened());
}

// What a setting, a listing or a manifest may be replaced by: the read opens
// without waiting and refuses what the descriptor leads to, a link followed.
TEST(RegularFile, AWholeFileReadRefusesAPipeASocketAndADeviceBehindALink) {
  testsupport::TempFolder temp;
  testsupport::UnreadFifo pipe{temp / "pipe.json"};  // a regression reads its end instead
  const std::string socketPath = temp / "s.json";
  const int s = BoundSocket(socketPath);
  ASSERT_GE(s, 0);
  const std::string toDevice = temp / "null.json";
  ASSERT_EQ(::symlink("/dev/null", toDevice.c_str()), 0);
  const std::string toPipe = temp / "to-pipe.json";
  ASSERT_EQ(::symlink(pipe.Path().c_str(), toPipe.c_str()), 0);
  for (const std::string& path : {pipe.Path(), socketPath, toDevice, toPipe}) {
    try {
      ReadAllBytes(path);
      ADD_FAILURE() << "read " << path;
    } catch (const PlatformError& e) {
      EXPECT_EQ(std::string(e.what()), NotRegularFileError(path).what());
    }
    EXPECT_TRUE(NonRegularFileExists(path)) << path;
  }
  ::close(s);
  const std::string toFile = temp / "settings.json";
  ASSERT_EQ(::symlink(temp.Write("real.json", "{}").c_str(), toFile.c_str()), 0);
  EXPECT_EQ(ReadAllBytes(toFile), "{}");
}

}  // namespace
}  // namespace platform
