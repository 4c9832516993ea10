// The whole chain: Folioset starts the real Sheetgrab, which drives the console
// and printer stand-ins, and builds a binder from what it staged.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "folioset/core/build/build_document.h"
#include "folioset/core/build/capture.h"
#include "folioset/core/build/capture_manifest.h"
#include "folioset/core/build/create_binder.h"
#include "folioset/core/shared_helpers.h"
#include "platform/console.h"
#include "platform/filesystem.h"
#include "platform/path.h"
#include "standins/xdwapi/format/file_io.h"
#include "testsupport/sheetgrab_copy.h"
#include "testsupport/temp_folder.h"
#include "testsupport/user_folders.h"
#include "text/json.h"

namespace folioset {
namespace {

using text::JsonValue;

// Runs the whole chain once: clears the manifest, starts Sheetgrab on a drawing with four layouts
// asking for two, takes the manifest it staged, builds one document from it, binds that into a new
// binder, then checks page order, the document's name and the last page's tag.
TEST(CaptureChain, SheetgrabStartedByFoliosetStagesWhatTheBinderIsBuiltFrom) {
  ::testsupport::TempFolder temp;
  ::testsupport::UserFolders folders(temp.Path());
  // The test is skipped rather than failed when a user settings file exists, since Sheetgrab would
  // read that file instead of the copy's own settings and the run would no longer be the one this
  // test sets up.
  if (auto own = ::testsupport::SheetgrabCopy::UserSettingsInTheWay()) {
    GTEST_SKIP() << "a roaming settings file would be read instead: " << *own;
  }
  platform::CreateDirectories(temp / "図面");
  ::testsupport::SheetgrabCopy copy(temp.Path(), /*staging=*/"");  // "--staging" decides
  const std::string& printer = ::testsupport::DocumentPrinter();

  // Each block names a layout and its tab index, prints to the test's document printer on A3 with
  // a monochrome style table, and gives the sheet as 420 by 297.
  auto layout = [&](const std::string& name, int tab) {
    return "layout " + name + "\ntab " + std::to_string(tab) + "\ndevice " + printer +
           "\npaper A3\nctb mono.ctb\nwidth 420\nheight 297\n";
  };
  const std::string dwg = platform::CombinePath(temp / "図面", "A-101 平面図.dwg");
  // There are four layouts in tab order. The request below asks for only "断面" and "平面図", and in
  // the reverse of their tab order.
  platform::WriteAllBytes(dwg, "QMDWG 1\n" + layout("Model", 0) + layout("平面図", 1) + layout("立面 A", 2) +
                                   layout("断面", 3));
  const std::string staging = temp / "staging";
  platform::CreateDirectories(staging);

  platform::ConsoleCapture console;
  // Cleared first, so that the only manifest that can be taken afterwards is one this capture
  // wrote.
  Program::ClearCaptureManifest(staging, dwg);
  ASSERT_TRUE(Program::RunCapture(copy.Program(), dwg, std::vector<std::string>{"断面", "平面図"}, staging));
  std::optional<std::string> manifest = Program::CaptureManifest(staging, dwg);
  ASSERT_TRUE(manifest) << console.Text();
  const std::string binder = temp / "book.xbd";
  Program::BuildResult built = Program::BuildDocument(*manifest, temp / "work", binder, nullptr, "abs");
  Program::CreateBinder(binder, {{built.Path, built.Dwg}});

  // There are two pages out of four layouts, and they come in tab order, 平面図 (tab 1) before 断面
  // (tab 3), even though the list passed to RunCapture named them the other way round.
  ASSERT_EQ(built.Pages.size(), 2u) << console.Text();
  EXPECT_EQ(built.Pages[0].Layout, "平面図");
  EXPECT_EQ(built.Pages[1].Layout, "断面");
  xdwformat::Binder made = xdwformat::ReadFile(binder)->binder;
  ASSERT_EQ(made.documents.size(), 1u);
  // The binder document is named after the drawing's file name without its extension.
  EXPECT_EQ(made.documents[0].name, "A-101 平面図");
  ASSERT_EQ(made.documents[0].pages.size(), 2u);
  // The second page's first user attribute is JSON that ties the page to the drawing's full path,
  // its layout and the drawing's SHA-256 as Program::Sha256 computes it.
  JsonValue tag = text::ParseJson(made.documents[0].pages[1].userAttributes[0].value);
  EXPECT_EQ(tag.Find("dwg")->AsString(), dwg);
  EXPECT_EQ(tag.Find("layout")->AsString(), "断面");
  EXPECT_EQ(tag.Find("dwgSha256")->AsString(), Program::Sha256(dwg));
}

}  // namespace
}  // namespace folioset
