#pragma once
// What a handle opened without following a reparse point turns out to be:
// the plain file its name gave, or a link, a file of several names, a folder
// or a device.
#include <windows.h>

#include <string>

namespace platform::win32 {

// The reparse points that lead to another place. Every other one (a cloud
// placeholder, a deduplicated or compressed file) holds its own data here.
constexpr bool IsLinkTag(DWORD tag) { return tag == IO_REPARSE_TAG_SYMLINK || tag == IO_REPARSE_TAG_MOUNT_POINT; }

enum class Opened { PlainFile, Link, ManyNames, Folder, Other };

// `handle` was opened at `path` with FILE_FLAG_OPEN_REPARSE_POINT and at
// least FILE_READ_ATTRIBUTES.
Opened WhatIsOpen(HANDLE handle, const std::string& path);

// Whether what an open (through any links) reached is a file of data on a
// disk: no device, pipe, console or folder.
bool IsFileOfData(HANDLE handle);

}  // namespace platform::win32
