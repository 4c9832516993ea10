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
  int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(s, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  ASSERT_LT(socketPath.size(), sizeof address.sun_path);
  std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
  ASSERT_EQ(::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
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

}  // namespace
}  // namespace platform
