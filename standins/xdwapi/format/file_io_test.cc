/*
 * Round-trips a document through a file with a non-ASCII name. Checks that Refuse leaves an
 * existing file alone and Replace overwrites it, that a foreign file decodes to nothing with a
 * reason, and that a missing file throws.
 */
#include "standins/xdwapi/format/file_io.h"

#include <gtest/gtest.h>

#include "platform/error.h"
#include "platform/filesystem.h"
#include "standins/xdwapi/format/one_page.h"
#include "testsupport/temp_folder.h"

namespace xdwformat {
namespace {

TEST(FileIo, WritesAndReadsBackUnderAJapaneseName) {
  testsupport::TempFolder folder;
  // The Japanese file name exercises the UTF-8 path handling.
  std::string path = folder / "図面_01.xdw";
  Content doc = OnePageDocument(42000, 29700, {Line(0, 0, 42000, 29700)});
  WriteFile(path, doc);
  EXPECT_EQ(ReadFile(path), doc);
  EXPECT_EQ(platform::ListDirectory(folder.Path()).size(), 1u);  // no temporary file left
}

TEST(FileIo, ReplacesOrRefusesAnExistingTarget) {
  testsupport::TempFolder folder;
  std::string path = folder / "a.xdw";
  WriteFile(path, OnePageDocument(100, 100));
  Content other = OnePageDocument(200, 300);
  EXPECT_THROW(WriteFile(path, other, Existing::Refuse), platform::PlatformError);
  // The refused write must leave the first content intact.
  EXPECT_EQ(ReadFile(path), OnePageDocument(100, 100));
  WriteFile(path, other, Existing::Replace);
  EXPECT_EQ(ReadFile(path), other);
}

TEST(FileIo, ForeignFileGivesNothingAndMissingFileThrows) {
  testsupport::TempFolder folder;
  std::string why;
  // A readable file with the wrong bytes gives nothing, not an exception.
  EXPECT_FALSE(ReadFile(folder.Write("x.xdw", "hello"), &why));
  EXPECT_FALSE(why.empty());
  EXPECT_THROW(ReadFile(folder / "missing.xdw"), platform::PlatformError);
}

}  // namespace
}  // namespace xdwformat
