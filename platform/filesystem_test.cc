/*
 * Tests the whole-file and folder operations against real files in a temporary folder that each
 * test makes for itself: existence checks by kind, listing, reading, times, copies, moves,
 * deletions and the read-only attribute. Every check goes through the public functions, and errors
 * are judged by the ErrorKind, message or code of the PlatformError they throw. Tests that hold a
 * file open use File from platform/file.h, so the outcome of each rename, replace or delete
 * depends on the access and sharing that holder asked for. Windows-only and POSIX-only cases sit
 * behind _WIN32.
 */
#include "platform/filesystem.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/error.h"
#include "platform/file.h"
#include "platform/folders.h"
#include "platform/path.h"
#include "testsupport/temp_folder.h"

namespace platform {
namespace {

using testing::UnorderedElementsAre;

// Runs the action and returns the kind of the PlatformError it throws. When nothing is thrown, a
// non-fatal failure is recorded and Other is returned, so a caller's EXPECT_EQ still fails unless
// Other was the expected kind; an exception of any other type passes straight out of the test.
ErrorKind KindOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const PlatformError& e) {
    return e.Kind();
  }
  ADD_FAILURE() << "no PlatformError";
  return ErrorKind::Other;
}

TEST(Filesystem, JapaneseNamesAreCreatedListedAndRead) {
  testsupport::TempFolder temp;
  const std::string content = "図面の中身\n";
  temp.Write("図面_テスト.txt", content);
  // The nested folder is made in one call, so its missing parent is created along the way; the
  // listing below then shows the parent as a folder holding only the child.
  CreateDirectories(temp / "フォルダ" + std::string(1, kPathSeparator) + "下");
  EXPECT_THAT(ListDirectory(temp.Path()),
              UnorderedElementsAre(DirEntry{"図面_テスト.txt", false}, DirEntry{"フォルダ", true}));
  EXPECT_THAT(ListDirectory(temp / "フォルダ"), UnorderedElementsAre(DirEntry{"下", true}));
  EXPECT_EQ(ReadAllBytes(temp / "図面_テスト.txt"), content);
  EXPECT_EQ(FileSize(temp / "図面_テスト.txt"), std::int64_t(content.size()));
  EXPECT_TRUE(FileExists(temp / "図面_テスト.txt"));
}

// Sizes at the edges of the exact read and of the probe for more bytes after it.
TEST(Filesystem, WholeFilesOfEverySizeReadBackByteForByte) {
  testsupport::TempFolder temp;
  for (std::size_t size : {0, 1, 4095, 4096, 4097, 65536, 65537, 300001}) {
    std::string content(size, '\0');
    // The i / 251 term keeps the pattern from repeating every 256 bytes: byte 0 is 0, while byte
    // 256 is 1792 + 1 = 1793, which is 1 as a char, so a block read back at the wrong offset would
    // differ.
    for (std::size_t i = 0; i < size; ++i) content[i] = static_cast<char>(i * 7 + i / 251);
    const std::string path = temp.Write("f" + std::to_string(size), content);
    EXPECT_EQ(ReadAllBytes(path), content) << size;
  }
}

TEST(Filesystem, ExistenceByKind) {
  testsupport::TempFolder temp;
  std::string file = temp.Write("f", "");
  std::string folder = temp / "d";
  CreateDirectories(folder);
  CreateDirectories(folder);  // again: no error
  struct {
    std::string path;
    bool exists, isFile, isFolder, isRegular;
  } cases[] = {{file, true, true, false, true},
               {folder, true, false, true, false},
               {temp / "missing", false, false, false, false},
               {temp / "f" + std::string(1, kPathSeparator) + "g", false, false, false, false}};
  for (const auto& c : cases) {
    EXPECT_EQ(Exists(c.path), c.exists) << c.path;
    EXPECT_EQ(FileExists(c.path), c.isFile) << c.path;
    EXPECT_EQ(DirectoryExists(c.path), c.isFolder) << c.path;
    EXPECT_EQ(RegularFileExists(c.path), c.isRegular) << c.path;
  }
  // A folder cannot be made under a file, and this is reported as an error, unlike an existing
  // folder.
  EXPECT_THROW(CreateDirectories(file + std::string(1, kPathSeparator) + "sub"), PlatformError);
#ifdef _WIN32
  EXPECT_TRUE(RegularFileExists("\\\\?\\" + FullPath(file)));  // the long form of a file on a drive
#endif
}

// What is read as a file of data is asked for first: a missing file is the
// system's own not-found error, anything else that is no file is named.
TEST(Filesystem, RequireRegularFileRefusesAllButAFile) {
  testsupport::TempFolder temp;
  RequireRegularFile(temp.Write("f", "data"));
  const std::string missing = temp / "missing";
  try {
    RequireRegularFile(missing);
    ADD_FAILURE() << "no error for a missing file";
  } catch (const PlatformError& e) {
    EXPECT_EQ(e.Kind(), ErrorKind::NotFound);
    // The text of a missing file must equal what MissingFileError builds for the same path, so
    // both routes give one message.
    EXPECT_EQ(std::string(e.what()), MissingFileError(missing).what());
  }
  try {
    RequireRegularFile(temp.Path());
    ADD_FAILURE() << "no error for a folder";
  } catch (const PlatformError& e) {
    // A folder is reported with the same NotFound kind as a missing file, only its message
    // differs.
    EXPECT_EQ(e.Kind(), ErrorKind::NotFound);
    EXPECT_EQ(std::string(e.what()), "通常のファイルではありません（フォルダ・デバイス・パイプは読みません） : " + temp.Path());
  }
}

// Reading one of these would wait for ever or never end: none is a file of data.
TEST(Filesystem, ADeviceIsNoRegularFile) {
#ifdef _WIN32
  testsupport::TempFolder temp;
  // A reserved name is the device in any folder, with any extension; the
  // device namespace holds devices and pipes only.
  const std::string devices[] = {"COM1",           "NUL", "CON", temp / "COM1.dwg", temp / "AUX.xdw",
                                 temp / "CONIN$", "\\\\.\\pipe\\qm-none", "\\\\?\\COM1"};
#else
  // Each of these opens but is a character device, so none counts as a regular file.
  const std::string devices[] = {"/dev/zero", "/dev/null", "/dev/tty"};
#endif
  for (const std::string& device : devices) EXPECT_FALSE(RegularFileExists(device)) << device;
}

// A whole-file read judges what it opened, not the name looked at before:
// none of these is read, and each is refused at once.
TEST(Filesystem, ReadAllBytesReadsNothingButARegularFile) {
  testsupport::TempFolder temp;
#ifdef _WIN32
  // AUX.json inside the temporary folder still names the AUX device, because a reserved name
  // applies in any folder and with any extension.
  const std::string others[] = {temp.Path(), "NUL", "COM1", temp / "AUX.json", "\\\\.\\pipe\\qm-none"};
#else
  const std::string others[] = {temp.Path(), "/dev/null"};  // a regression reads the device's end at once
#endif
  for (const std::string& path : others) {
    try {
      ReadAllBytes(path);
      ADD_FAILURE() << "read " << path;
    } catch (const PlatformError& e) {
      EXPECT_EQ(e.Kind(), ErrorKind::NotFound) << path;
      // The error is also marked as coming from a read, as well as carrying the NotFound kind.
      EXPECT_TRUE(e.Reading()) << path;
      EXPECT_EQ(std::string(e.what()), NotRegularFileError(path).what());
    }
    // Each refused path is still something that is there, so NonRegularFileExists answers true for
    // it.
    EXPECT_TRUE(NonRegularFileExists(path)) << path;
  }
  // The escape byte 0x1B in a path is shown in the message as the visible symbol ␛, so the message
  // holds no raw control character.
  EXPECT_EQ(std::string(NotRegularFileError(temp / "a\x1B[2J.json").what()),
            "通常のファイルではありません（フォルダ・デバイス・パイプは読みません） : " + (temp / "a␛[2J.json"));
  const std::string file = temp.Write("f.json", "{}");
  EXPECT_EQ(ReadAllBytes(file), "{}");
  EXPECT_FALSE(NonRegularFileExists(file));
  EXPECT_FALSE(NonRegularFileExists(temp / "missing"));
}

// The calls below would stop at the NUL and find the file before it.
TEST(Filesystem, APathHoldingNulNamesNoFile) {
  testsupport::TempFolder temp;
  const std::string file = temp.Write("a.dwg", "");
  const std::string folder = temp / "d";
  CreateDirectories(folder);
  for (const std::string& path : {file + std::string(1, '\0') + "b.dwg", folder + std::string(1, '\0'),
                                  file + std::string(1, '\0')}) {
    EXPECT_FALSE(Exists(path));
    EXPECT_FALSE(FileExists(path));
    EXPECT_FALSE(RegularFileExists(path));
    EXPECT_FALSE(DirectoryExists(path));
    // An absolute path with a NUL in it comes back unchanged rather than cut at the NUL.
    EXPECT_EQ(FullPath(path), path);  // already full: kept whole, the NUL included
  }
  const std::string relative = std::string("a.dwg") + '\0' + "b";
  // A relative path with a NUL is joined to the current folder only for its part before the NUL;
  // the NUL and the tail follow unchanged.
  EXPECT_EQ(FullPath(relative), CombinePath(CurrentFolder(), "a.dwg") + '\0' + "b");
}

TEST(Filesystem, MissingThingsAreNotFoundWithThePathInTheMessage) {
  testsupport::TempFolder temp;
  std::string missing = temp / "nothing.txt";
  // Reading, sizing, timing and listing a missing name all report NotFound rather than an empty or
  // zero result.
  EXPECT_EQ(KindOf([&] { ReadAllBytes(missing); }), ErrorKind::NotFound);
  EXPECT_EQ(KindOf([&] { FileSize(missing); }), ErrorKind::NotFound);
  EXPECT_EQ(KindOf([&] { LastWriteTimeUtc(missing); }), ErrorKind::NotFound);
  EXPECT_EQ(KindOf([&] { ListDirectory(missing); }), ErrorKind::NotFound);
  try {
    ReadAllBytes(missing);
  } catch (const PlatformError& e) {
    // The message ends with " : " and then the path, and the platform's error code is kept
    // non-zero beside it.
    EXPECT_THAT(e.what(), testing::EndsWith(" : " + missing));
    EXPECT_NE(e.Code(), 0);
  }
  // Deleting a missing file and a missing tree are both quiet, which lets cleanup code run without
  // checking first.
  DeleteFile(missing);  // no error
  DeleteTree(temp / "no-folder");
}

TEST(Filesystem, FullPathResolvesDotsAgainstTheCurrentFolder) {
  std::string sep(1, kPathSeparator);
  // "a/./b/../c" drops the "." step and lets ".." cancel "b", leaving the current folder followed
  // by a and c.
  EXPECT_EQ(FullPath("a" + sep + "." + sep + "b" + sep + ".." + sep + "c"),
            CombinePath(CombinePath(CurrentFolder(), "a"), "c"));
  std::string base = FullPath(".");
  EXPECT_TRUE(IsAbsolutePath(base));
  // A trailing "x" and ".." cancel each other, so the absolute base comes back exactly, with no
  // separator added.
  EXPECT_EQ(FullPath(CombinePath(base, "x" + sep + "..")), base);
}

TEST(Filesystem, LastWriteTimeIsSetAndReadBackToTheTick) {
  testsupport::TempFolder temp;
  std::string path = temp.Write("t.txt", "x");
  // 2024-05-06T07:08:09.1234567Z and a time before 1970.
  for (text::Ticks t : {text::Ticks(638'505'640'891'234'567), text::Ticks(621'355'968'000'000'000 - 12'345'678'901)}) {
    SetLastWriteTimeUtc(path, t);
    // Each value must come back equal, so no precision is lost between setting the time and
    // reading it.
    EXPECT_EQ(LastWriteTimeUtc(path), t);
  }
  // Folders too: an old work folder is told by its time.
  std::string folder = temp / "folder";
  CreateDirectories(folder);
  SetLastWriteTimeUtc(folder, 638'505'640'891'234'567);
  EXPECT_EQ(LastWriteTimeUtc(folder), 638'505'640'891'234'567);
}

TEST(Filesystem, MoveNoOverwriteRefusesAnExistingTarget) {
  testsupport::TempFolder temp;
  std::string from = temp.Write("from.txt", "new");
  std::string to = temp.Write("to.txt", "old");
  // The refused move must leave both files as they were, neither content swapped nor the source
  // removed.
  EXPECT_THROW(MoveNoOverwrite(from, to), PlatformError);
  EXPECT_EQ(ReadAllBytes(to), "old");
  EXPECT_EQ(ReadAllBytes(from), "new");
  std::string free = temp / "free.txt";
  MoveNoOverwrite(from, free);
  EXPECT_FALSE(Exists(from));
  EXPECT_EQ(ReadAllBytes(free), "new");
  // Folders move too.
  CreateDirectories(temp / "dir");
  // A folder is renamed the same way as a file.
  MoveNoOverwrite(temp / "dir", temp / "dir2");
  EXPECT_TRUE(DirectoryExists(temp / "dir2"));
}

TEST(Filesystem, MoveReplacePutsTheFileInPlace) {
  testsupport::TempFolder temp;
  std::string saved = temp.Write("saved.tmp", "new");
  std::string target = temp.Write("target.txt", "old");
  MoveReplace(saved, target);
  EXPECT_FALSE(Exists(saved));
  EXPECT_EQ(ReadAllBytes(target), "new");
}

TEST(Filesystem, CopyNoOverwriteRefusesAnExistingTarget) {
  testsupport::TempFolder temp;
  // The content has a NUL in the middle, so a copy that stopped at the first zero byte would fail
  // the checks.
  std::string from = temp.Write("from.bin", std::string("a\0b", 3));
  std::string to = temp.Write("to.bin", "old");
  EXPECT_THROW(CopyFileNoOverwrite(from, to), PlatformError);
  EXPECT_EQ(ReadAllBytes(to), "old");
  std::string copy = temp / "copy.bin";
  CopyFileNoOverwrite(from, copy);
  EXPECT_EQ(ReadAllBytes(copy), std::string("a\0b", 3));
  CopyFileOverwrite(from, to);
  EXPECT_EQ(ReadAllBytes(to), std::string("a\0b", 3));
}

TEST(Filesystem, CopyKeepsTheLastWriteTime) {
  testsupport::TempFolder temp;
  std::string from = temp.Write("from.txt", "x");
  SetLastWriteTimeUtc(from, 638'505'640'890'000'000);
  CopyFileNoOverwrite(from, temp / "copy.txt");
  // The copy is compared with the source's time as read back, not with the value that was set.
  EXPECT_EQ(LastWriteTimeUtc(temp / "copy.txt"), LastWriteTimeUtc(from));
}

TEST(Filesystem, DeleteTreeRemovesNestedFoldersAndFiles) {
  testsupport::TempFolder temp;
  std::string root = temp / "root";
  // Two levels of folders, the inner one with a Japanese name, each holding a file, so the
  // deletion must go down before it can remove root.
  std::string deep = CombinePath(CombinePath(root, "a"), "図");
  CreateDirectories(deep);
  WriteAllBytes(CombinePath(deep, "f.txt"), "x");
  WriteAllBytes(CombinePath(root, "g.txt"), "y");
  DeleteTree(root);
  EXPECT_FALSE(Exists(root));
}

TEST(Filesystem, DeleteTreeFailsWhileAFileInsideIsHeld) {
  testsupport::TempFolder temp;
  std::string root = temp / "busy";
  CreateDirectories(root);
  std::string held = CombinePath(root, "held.txt");
  WriteAllBytes(held, "x");
  {
    // The holder asks for read and write access but shares only reading, so a deletion of the file
    // inside is refused while it is open.
    File holder = File::Open(held, Access::ReadWrite, Share::Read, Disposition::OpenExisting);
    EXPECT_THROW(DeleteTree(root), PlatformError);
    // After the failed deletion the held file is still there.
    EXPECT_TRUE(FileExists(held));
  }
  // Leaving the block destroys holder, after which the same DeleteTree succeeds.
  DeleteTree(root);
  EXPECT_FALSE(Exists(root));
}

// What a viewer does to a file: holds it without letting anybody delete it.
TEST(Filesystem, HeldFilesAreNeitherMovedNorReplaced) {
  testsupport::TempFolder temp;
  std::string held = temp.Write("held.txt", "held");
  std::string other = temp.Write("other.txt", "other");
  // Shared for reading only, without delete sharing, so renaming the file or replacing it is
  // refused.
  File holder = File::Open(held, Access::Read, Share::Read, Disposition::OpenExisting);
  EXPECT_EQ(KindOf([&] { MoveNoOverwrite(held, temp / "moved.txt"); }), ErrorKind::SharingViolation);
  EXPECT_EQ(KindOf([&] { MoveReplace(held, other); }), ErrorKind::SharingViolation);
  // Replacing the held file with another fails with AccessDenied, not SharingViolation, while
  // moving the held file away fails with SharingViolation.
  EXPECT_EQ(KindOf([&] { MoveReplace(other, held); }), ErrorKind::AccessDenied);  // as Windows says
  EXPECT_EQ(ReadAllBytes(held), "held");
  EXPECT_EQ(ReadAllBytes(other), "other");
  EXPECT_FALSE(Exists(temp / "moved.txt"));
  holder.Close();
  // Once the holder is closed, the same replace goes through.
  MoveReplace(other, held);
  EXPECT_EQ(ReadAllBytes(held), "other");
}

TEST(Filesystem, FilesHeldWithDeleteSharingMayBeMoved) {
  testsupport::TempFolder temp;
  std::string held = temp.Write("held.txt", "held");
  // With delete sharing added, the open file can be renamed while it is still held.
  File holder = File::Open(held, Access::Read, Share::Read | Share::Delete, Disposition::OpenExisting);
  MoveNoOverwrite(held, temp / "moved.txt");
  EXPECT_EQ(ReadAllBytes(temp / "moved.txt"), "held");
}

TEST(Filesystem, AReadOnlyFileIsNotDeletedButItsCopyKeepsTheAttributeAndTheTreeGoes) {
  testsupport::TempFolder temp;
  std::string file = temp.Write("locked.ctb", "ctb");
  SetReadOnly(file, /*readOnly=*/true);
  SetReadOnly(file, /*readOnly=*/true);  // already so: nothing changes
  // The read-only file is refused with AccessDenied and stays in place.
  EXPECT_EQ(KindOf([&] { DeleteFile(file); }), ErrorKind::AccessDenied);
  EXPECT_TRUE(FileExists(file));

  std::string copy = temp / "copy.ctb";
  CopyFileNoOverwrite(file, copy);
  // The copy is read-only too, so it is refused the same way until the attribute is cleared.
  EXPECT_EQ(KindOf([&] { DeleteFile(copy); }), ErrorKind::AccessDenied);
  SetReadOnly(copy, /*readOnly=*/false);
  DeleteFile(copy);
  EXPECT_FALSE(Exists(copy));

  EXPECT_EQ(ReadAllBytes(file), "ctb");  // still readable
  // Changing the attribute of a missing name is NotFound, not silently ignored.
  EXPECT_EQ(KindOf([&] { SetReadOnly(temp / "missing", false); }), ErrorKind::NotFound);
  std::string folder = temp / "tree";
  CreateDirectories(folder);
  SetReadOnly(temp.Write("tree/f", "x"), /*readOnly=*/true);
  // A read-only file inside does not stop the whole tree from being deleted.
  DeleteTree(folder);
  EXPECT_FALSE(Exists(folder));
}

TEST(Filesystem, RemoveDirectoryOnlyWhenEmpty) {
  testsupport::TempFolder temp;
  std::string folder = temp / "d";
  CreateDirectories(folder);
  WriteAllBytes(CombinePath(folder, "f"), "");
  // A folder that still holds a file is refused; once the file is deleted, the same call removes
  // it.
  EXPECT_THROW(RemoveDirectory(folder), PlatformError);
  DeleteFile(CombinePath(folder, "f"));
  RemoveDirectory(folder);
  EXPECT_FALSE(Exists(folder));
}

TEST(Filesystem, WriteAllBytesReplacesTheWholeContent) {
  testsupport::TempFolder temp;
  std::string path = temp.Write("w.txt", "a long first content");
  WriteAllBytes(path, "short");
  EXPECT_EQ(ReadAllBytes(path), "short");
  // Writing a shorter or empty content cuts the file to that length, so nothing of the older,
  // longer content is left.
  WriteAllBytes(path, "");
  EXPECT_EQ(ReadAllBytes(path), "");
}

}  // namespace
}  // namespace platform
