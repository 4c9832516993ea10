// Names that others may plant where a file is to be written: a link, a second
// name of another file, a folder, a device or a pipe. None is written through.
#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#endif

#include <gtest/gtest.h>

#include "platform/error.h"
#include "platform/file.h"
#include "platform/filesystem.h"
#include "platform/path.h"
#include "testsupport/links.h"
#include "testsupport/temp_folder.h"
#include "text/utf.h"

namespace platform {
namespace {

using testsupport::MakeHardLink;
using testsupport::MakeSymlink;
using testsupport::RemoveSymlink;

enum class Planted { PlainFile, LinkToFile, DanglingLink, LinkToFolder, HardLink, Folder, Pipe, Device };

struct PlantCase {
  const char* name;
  Planted planted;
  bool isLink;  // what IsLink answers
};

// A dangling link is nothing to Wine: it creates the link's target when asked
// to open the name, before anything can tell.
const PlantCase kPlantCases[] = {
    {"plain_file", Planted::PlainFile, false},
    {"link_to_a_file", Planted::LinkToFile, true},
#ifndef _WIN32
    {"dangling_link", Planted::DanglingLink, true},
    {"pipe", Planted::Pipe, false},
#else
    {"device", Planted::Device, false},
#endif
    {"link_to_a_folder", Planted::LinkToFolder, true},
    {"hard_link", Planted::HardLink, true},
    {"folder", Planted::Folder, false},
};

// The side file `at` and what the plant must never change: a file outside,
// and a folder outside with a file in it.
class PlantedName : public testing::TestWithParam<PlantCase> {
 protected:
  void SetUp() override {
    CreateDirectories(outsideFolder);
    WriteAllBytes(CombinePath(outsideFolder, "keep.txt"), "kept");
    WriteAllBytes(outside, "not to be touched");
    switch (GetParam().planted) {
      case Planted::PlainFile: WriteAllBytes(at, "own"); break;
      case Planted::LinkToFile: linked_ = MakeSymlink(outside, at); break;
      case Planted::DanglingLink: linked_ = MakeSymlink(missing, at); break;
      case Planted::LinkToFolder: linked_ = MakeSymlink(outsideFolder, at); break;
      case Planted::HardLink: ASSERT_TRUE(MakeHardLink(outside, at)); break;
      case Planted::Folder: CreateDirectories(at); break;
      case Planted::Device: at = temp / "NUL.dbuk-run"; break;
      case Planted::Pipe:
#ifndef _WIN32
        ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0);
#endif
        break;
    }
    if (!linked_) GTEST_SKIP() << "no symbolic link can be made here";
  }
  void TearDown() override {
    const Planted planted = GetParam().planted;
    if (planted == Planted::LinkToFile || planted == Planted::DanglingLink || planted == Planted::LinkToFolder)
      RemoveSymlink(at);
  }

  void ExpectOutsideUntouched() {
    EXPECT_EQ(ReadAllBytes(outside), "not to be touched");
    EXPECT_EQ(ReadAllBytes(CombinePath(outsideFolder, "keep.txt")), "kept");
    EXPECT_EQ(ListDirectory(outsideFolder).size(), 1u);
    EXPECT_FALSE(Exists(missing));
  }

  testsupport::TempFolder temp;
  const std::string outside = temp / "outside.txt";
  const std::string outsideFolder = temp / "outside";
  const std::string missing = temp / "missing.txt";
  std::string at = temp / "book.xbd.dbuk-run";

 private:
  bool linked_ = true;
};

TEST_P(PlantedName, IsLinkLooksAtTheNameItself) {
  EXPECT_EQ(IsLink(at), GetParam().isLink);
  ExpectOutsideUntouched();
}

TEST_P(PlantedName, AnOpenRefusingLinksWritesNothingButAPlainFileOfItsOwn) {
  const bool plain = GetParam().planted == Planted::PlainFile;
  for (Disposition disposition : {Disposition::OpenExisting, Disposition::OpenAlways, Disposition::CreateAlways}) {
    SCOPED_TRACE(int(disposition));
    try {
      File file = File::OpenRefusingLinks(at, Access::ReadWrite, Share::Read, disposition, /*deletable=*/true);
      EXPECT_TRUE(plain) << "opened";
      file.Write("marker");
    } catch (const PlatformError& e) {
      EXPECT_FALSE(plain) << e.what();
      EXPECT_EQ(e.Kind(), ErrorKind::LinkOrSpecialFile) << e.what();
      EXPECT_NE(std::string(e.what()).find(at), std::string::npos) << e.what();
    }
    ExpectOutsideUntouched();
  }
  if (plain) {
    EXPECT_EQ(ReadAllBytes(at), "marker");  // cut by the last open, then written
  }
}

INSTANTIATE_TEST_SUITE_P(Filesystem, PlantedName, testing::ValuesIn(kPlantCases),
                         [](const testing::TestParamInfo<PlantCase>& info) { return info.param.name; });

// A link at the copy's name before the copy: the copy is refused, and the file
// it leads to keeps its content and its mode.
TEST(Filesystem, ACopyOntoALinkLeavesWhatItLeadsToAlone) {
  testsupport::TempFolder temp;
  const std::string source = temp.Write("book.xbd", "binder");
  const std::string outside = temp.Write("outside.txt", "not to be touched");
  SetReadOnly(outside, /*readOnly=*/true);
#ifndef _WIN32
  ASSERT_EQ(::chmod(outside.c_str(), 0400), 0);
#endif
  const std::string temporary = temp / "book.xbd.dbuk-tmp";
  if (!MakeSymlink(outside, temporary)) GTEST_SKIP() << "no symbolic link can be made here";
  EXPECT_THROW(CopyFileNoOverwrite(source, temporary), PlatformError);
  RemoveSymlink(temporary);
  EXPECT_EQ(ReadAllBytes(outside), "not to be touched");
#ifndef _WIN32
  struct stat st;
  ASSERT_EQ(::stat(outside.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0400u);
#else
  EXPECT_TRUE(::GetFileAttributesW(text::Widen(outside).c_str()) & FILE_ATTRIBUTE_READONLY);
#endif
  SetReadOnly(outside, /*readOnly=*/false);
}

}  // namespace
}  // namespace platform
