#include "platform/file.h"
#include "platform/filesystem.h"

namespace platform {

std::string ReadAllBytes(const std::string& path) {
  File file = File::Open(path, Access::Read, Share::All, Disposition::OpenExisting);
  std::string bytes;
  bytes.resize(std::size_t(file.Size()));
  std::size_t have = 0;
  for (;;) {
    if (have == bytes.size()) bytes.resize(have + 65536);  // it may still grow
    std::size_t n = file.Read(bytes.data() + have, bytes.size() - have);
    if (n == 0) break;
    have += n;
  }
  bytes.resize(have);
  return bytes;
}

void WriteAllBytes(const std::string& path, const std::string& bytes) {
  File file = File::Open(path, Access::Write, Share::Read, Disposition::CreateAlways);
  file.Write(bytes);
  file.Close();
}

}  // namespace platform
