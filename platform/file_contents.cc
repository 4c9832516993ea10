#include "platform/file.h"
#include "platform/filesystem.h"

namespace platform {

std::string ReadAllBytes(const std::string& path) {
  File file = File::OpenRegularForReading(path, Share::All);
  // Exactly the size the file has now; growing the buffer to look for the end
  // would double its capacity and copy every byte.
  std::string bytes(std::size_t(file.Size()), '\0');
  std::size_t have = 0;
  while (have < bytes.size()) {
    std::size_t n = file.Read(bytes.data() + have, bytes.size() - have);
    if (n == 0) break;  // it shrank meanwhile
    have += n;
  }
  if (have < bytes.size()) {
    bytes.resize(have);
  } else {
    // It may have grown since its size was taken.
    char more[4096];
    for (std::size_t n; (n = file.Read(more, sizeof more)) != 0;) bytes.append(more, n);
  }
  return bytes;
}

void WriteAllBytes(const std::string& path, const std::string& bytes) {
  File file = File::Open(path, Access::Write, Share::Read, Disposition::CreateAlways);
  file.Write(bytes);
  file.Close();
}

}  // namespace platform
