#pragma once
// An open file with the share modes of Windows. On POSIX the share modes are
// emulated with OFD locks, so a conflicting open is refused within one process
// as well as between processes (only among openers that use this class); the
// deletes and moves of filesystem.h honour a holder's refusal of Share::Delete.
#include <cstddef>
#include <cstdint>
#include <string>

#include "text/datetime.h"

namespace platform {

class File;
#ifndef _WIN32
namespace posix {
// For the calls of this layer that change the open file itself (its mode,
// its times) rather than whatever its name leads to by then.
int DescriptorOf(const File& file);
}  // namespace posix
#endif

enum class Access { Read, Write, ReadWrite };

// What other openers may do while this handle is open.
enum class Share : unsigned { None = 0, Read = 1, Write = 2, Delete = 4, ReadWrite = 3, All = 7 };
constexpr Share operator|(Share a, Share b) { return Share(unsigned(a) | unsigned(b)); }
constexpr bool Has(Share s, Share bit) { return (unsigned(s) & unsigned(bit)) != 0; }

enum class Disposition {
  OpenExisting,   // fails with NotFound when missing
  CreateNew,      // fails when it exists
  CreateAlways,   // creates or truncates
  OpenAlways,     // opens or creates, keeps content
};

class File {
 public:
  // Throws PlatformError; a conflicting share mode gives ErrorKind::SharingViolation.
  // `deletable`: the handle may delete the file while it holds it (DeleteAndClose).
  static File Open(const std::string& path, Access access, Share share, Disposition disposition,
                   bool deletable = false);
  // Open for a file that others may replace by a link at any moment: a link
  // at `path` is opened as itself, never followed, and anything but a plain
  // file of one name (a link, a file with other names, a folder, a device) is
  // refused with ErrorKind::LinkOrSpecialFile before a byte of it changes.
  // Nothing is made through a link: a file is created only where no name is.
  static File OpenRefusingLinks(const std::string& path, Access access, Share share, Disposition disposition,
                                bool deletable = false);
  // Open for reading a file of data that its name may reach through a link:
  // nothing is waited for (a pipe's writer, a device), and what the handle
  // turns out to be decides, not a look at the name before. Anything but a
  // regular file (a folder, a device, a pipe, a socket) is refused with
  // NotRegularFileError; a missing file is the platform's own error.
  static File OpenRegularForReading(const std::string& path, Share share);

  File() = default;
  File(File&& other) noexcept;
  File& operator=(File&& other) noexcept;
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  ~File();

  bool IsOpen() const;
  // Reads up to `size` bytes at the current position; 0 means end of file.
  std::size_t Read(void* buffer, std::size_t size);
  void Write(const void* data, std::size_t size);
  void Write(const std::string& bytes) { Write(bytes.data(), bytes.size()); }
  void Seek(std::int64_t offset);
  void Truncate();  // cuts the file at the current position
  void Flush();
  std::int64_t Size() const;
  text::Ticks LastWriteTimeUtc() const;
  void SetLastWriteTimeUtc(text::Ticks utc);
  // The name leads to this very file now, looked at itself (a link there is
  // not followed): after a move, that what was written is what is there.
  bool IsAt(const std::string& path) const;
  void Close();
  // Removes the file's name while this handle still holds it, then closes, so
  // nobody can open the file between the two. Needs an open made `deletable`
  // (POSIX: any open). False, with the handle closed, when the name stays.
  bool DeleteAndClose() noexcept;

 private:
  // Which files an open accepts; the two that refuse some never wait for the
  // other end of a pipe or for a device.
  enum class Takes { Anything, RegularFile, PlainFileOfOneName };
  static File OpenWith(const std::string& path, Access access, Share share, Disposition disposition,
                       bool deletable, Takes takes);

  std::string path_;  // for the messages of later failures
#ifdef _WIN32
  void* handle_ = nullptr;
#else
  friend int posix::DescriptorOf(const File& file);
  int fd_ = -1;
#endif
};

// What `from` holds from where it stands, copied into a file made new at
// `to` (refused when anything has that name, a link never followed), with
// the last-write time of `from`. The copy comes back open for reading and
// writing at its end, others allowed to read it and to move or delete it, so
// that its bytes are judged and moved through this one open. A copy that
// fails is removed. One file step, a copy to `to`. Throws PlatformError.
File CopyIntoNewFile(File& from, const std::string& to);

}  // namespace platform
