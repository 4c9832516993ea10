#pragma once
// The Windows share modes among the openers of one file, kept as OFD locks on
// fixed bytes far beyond any content. Every open file description that has the
// file open holds a shared lock on the bytes that say what it does (reads,
// writes) and what it refuses others (reading, writing, deleting); a newcomer
// asks whether anybody else holds the byte it would conflict with. OFD locks
// belong to the open file description, so a second open in the same process
// is refused too, and closing the descriptor lets the next one in.
#include <string>

#include "platform/error.h"
#include "platform/file.h"

namespace platform::posix {

// Takes this descriptor's share locks, or throws SharingViolation when an
// existing opener and this request exclude each other. `fd` must be open for
// reading; `writable` when it is also open for writing.
void TakeShareLocks(int fd, bool writable, Access access, Share share, const std::string& path);

// Whether some opener of the file at `path` refuses its deletion (or, with
// `anyOpener`, has it open at all). A file that cannot be opened to ask counts
// as not held.
bool HeldAgainstDelete(const std::string& path, bool anyOpener = false);
bool HeldAgainstDeleteAt(int dirFd, const char* name, bool anyOpener);

PlatformError SharingViolation(const std::string& path);

}  // namespace platform::posix
