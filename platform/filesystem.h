#pragma once
// Whole-file and folder operations. Paths are UTF-8; every failure throws
// PlatformError with its kind and the platform's message.
#include <cstdint>
#include <string>
#include <vector>

#include "text/datetime.h"

// <windows.h> turns these names into macros; include it before this header.
#ifdef DeleteFile
#undef DeleteFile
#endif
#ifdef RemoveDirectory
#undef RemoveDirectory
#endif

namespace platform {

bool Exists(const std::string& path);  // file or folder
bool FileExists(const std::string& path);
// A file of data, to be read as such: never a folder, device, pipe or socket.
// Nothing is opened to tell, since opening a pipe for reading waits for a
// writer; a link counts as what it leads to (on Windows only a handle opened
// with no access tells what a link leads to).
bool RegularFileExists(const std::string& path);
// Something that is no file of data is at `path` (a folder, device, pipe or
// socket, also at the end of a link); false when nothing is there. For a name
// that another program opens: nothing is opened to tell.
bool NonRegularFileExists(const std::string& path);
// The check before reading a file of data: throws PlatformError(NotFound)
// unless RegularFileExists, with the platform's own text when nothing is there.
void RequireRegularFile(const std::string& path);
bool DirectoryExists(const std::string& path);
// A symbolic link or a junction (looked at itself, never followed), or a file
// that has other names too (a hard link): a name that leads to a file which
// is also somewhere else. Other reparse points (a cloud placeholder, a
// deduplicated file) are files.
bool IsLink(const std::string& path);
// The file or folder at `path`, looked at itself, belongs to another user
// than the one this process runs as. False when that cannot be told.
bool OwnedByAnotherUser(const std::string& path);

// Absolute and normalised against the current folder ("." and ".." resolved).
std::string FullPath(const std::string& path);

struct DirEntry {
  std::string name;  // the bare name, not the path
  bool isDirectory = false;
  bool operator==(const DirEntry&) const = default;
};
// Entries of one folder, "." and ".." left out, in the platform's order.
std::vector<DirEntry> ListDirectory(const std::string& path);

std::int64_t FileSize(const std::string& path);
text::Ticks LastWriteTimeUtc(const std::string& path);
void SetLastWriteTimeUtc(const std::string& path, text::Ticks utc);

void CreateDirectories(const std::string& path);  // no error when it exists
void RemoveDirectory(const std::string& path);    // empty folder only
// No error when missing. A read-only file is refused, as Windows does.
void DeleteFile(const std::string& path);
// Sets or clears the read-only attribute (on POSIX: every write permission,
// or the owner's).
void SetReadOnly(const std::string& path, bool readOnly);
// Deletes a folder and everything in it; links and junctions are removed,
// never followed. A file inside that somebody holds open makes it fail (that
// file and what is left stay). Nothing to do when the path is missing.
void DeleteTree(const std::string& path);
// The copy is made anew, and a link at `to` is never followed; its mode and
// time are set on the open copy.
void CopyFileNoOverwrite(const std::string& from, const std::string& to);
void CopyFileOverwrite(const std::string& from, const std::string& to);
// A rename that refuses an existing target (across volumes: copy, then delete).
void MoveNoOverwrite(const std::string& from, const std::string& to);
// A rename onto `to` that replaces it in one step (a saved file put into place).
void MoveReplace(const std::string& from, const std::string& to);

// Raw bytes; text is UTF-8 without byte-order mark. Only a regular file is
// read (File::OpenRegularForReading): a folder, device, pipe or socket, also
// at the end of a link, is refused at once.
std::string ReadAllBytes(const std::string& path);
void WriteAllBytes(const std::string& path, const std::string& bytes);

}  // namespace platform
