#include <gtest/gtest.h>
#include <zlib.h>

#include <regex>

#include "folioset/testsupport/binder_fixture.h"
#include "folioset/testsupport/command_run.h"
#include "folioset/testsupport/file_holder.h"
#include "folioset/testsupport/instant_patience.h"
#include "folioset/commands/common/commands.h"
#include "folioset/core/cache/built_cache.h"
#include "folioset/core/json/app_json.h"
#include "folioset/core/operation_error.h"
#include "folioset/core/shared_helpers.h"
#include "folioset/core/tags/attribute_names.h"
#include "platform/console.h"
#include "platform/error.h"
#include "platform/filesystem.h"
#include "platform/path.h"
#include "platform/system.h"
#include "standins/xdwapi/format/file_io.h"
#include "standins/xdwapi/tools/fixture_maker.h"
#include "testsupport/capture_script.h"
#include "testsupport/temp_folder.h"
#include "testsupport/user_folders.h"
#include "text/compare.h"
#include "text/json.h"

namespace folioset {
namespace {

using fixture::FixturePage;
using fixture::Outcome;

// What a PNG file holds, read back the long way: every chunk's CRC checked
// and the image data inflated.
struct Png {
  // Taken from IHDR; both stay 0 if no IHDR chunk was read.
  std::uint32_t width = 0, height = 0;
  // Stays -1 until IHDR is read. The tests expect 0 (greyscale) for single-side and resized
  // renders and 2 (truecolour) for paired pages.
  int colourType = -1;
  // Each row keeps the filter byte PNG puts in front of it, so row offsets skip one byte per row.
  std::string raw;  // inflated image data
  // Empty when every check passed. Otherwise it names the first check that failed, and the other
  // fields may be only partly filled.
  std::string fault;
};

// Reads the four bytes at at..at+3 as an unsigned big-endian number, the byte order PNG uses for
// lengths, sizes and CRCs. This function makes no bounds check.
std::uint32_t BigEndian(const std::string& b, std::size_t at) {
  return std::uint32_t(std::uint8_t(b[at])) << 24 | std::uint32_t(std::uint8_t(b[at + 1])) << 16 |
         std::uint32_t(std::uint8_t(b[at + 2])) << 8 | std::uint8_t(b[at + 3]);
}

// Walks chunks framed as a 4-byte length, a 4-byte type, the data and a 4-byte CRC, which is 12
// bytes around each payload. It returns at the first failed check, with fault set and the fields
// read so far.
Png ReadPng(const std::string& path) {
  Png png;
  const std::string b = platform::ReadAllBytes(path);
  // The comma expression sets fault and then returns png; the same pattern is used below.
  if (b.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0) return png.fault = "signature", png;
  std::string idat;
  std::vector<std::string> order;
  // The loop stops when fewer than 12 bytes remain, so a trailing tail shorter than a chunk frame
  // is ignored.
  for (std::size_t at = 8; at + 12 <= b.size();) {
    std::uint32_t length = BigEndian(b, at);
    // Rejects a length whose data and CRC would reach past the file before anything is read from
    // them.
    if (at + 12 + length > b.size()) return png.fault = "chunk runs past the end", png;
    std::string type = b.substr(at + 4, 4);
    std::string data = b.substr(at + 8, length);
    // The CRC covers the type and the data but not the length, so it starts at at+4 and spans
    // length+4 bytes.
    uLong crc = crc32(0, reinterpret_cast<const Bytef*>(b.data() + at + 4), uInt(length + 4));
    if (crc != BigEndian(b, at + 8 + length)) return png.fault = "CRC of " + type, png;
    order.push_back(type);
    if (type == "IHDR") {
      png.width = BigEndian(data, 0);
      png.height = BigEndian(data, 4);
      png.colourType = std::uint8_t(data[9]);
    }
    if (type == "IDAT") idat += data;
    at += 12 + length;
  }
  // Only the exact sequence IHDR, IDAT, IEND passes. A second IDAT or any extra chunk is reported
  // as chunk order.
  if (order != std::vector<std::string>{"IHDR", "IDAT", "IEND"}) return png.fault = "chunk order", png;
  // Colour type 2 is read as three bytes per pixel; every other type is read as one.
  const int channels = png.colourType == 2 ? 3 : 1;
  // Room for the expected bytes plus one. uncompress fails when the data does not fit, and a
  // result that is short or one byte long is caught as inflated size below. For example, a grey
  // image 827 wide and 585 high expects (827+1)*585 = 484380 bytes.
  png.raw.resize(std::size_t(png.width * channels + 1) * png.height + 1);
  uLongf size = png.raw.size();
  // size goes in as the buffer's capacity and comes back as the number of bytes inflated.
  if (uncompress(reinterpret_cast<Bytef*>(png.raw.data()), &size, reinterpret_cast<const Bytef*>(idat.data()),
                 idat.size()) != Z_OK)
    return png.fault = "inflate", png;
  png.raw.resize(size);
  if (size != std::size_t(png.width * channels + 1) * png.height) png.fault = "inflated size";
  return png;
}

// The last line, which is the JSON one with "--json"; checked to be one line of valid JSON.
text::JsonValue JsonOf(const Outcome& run) { return text::ParseJson(run.Lines().back()); }

// Every test gets a fresh folder holding the binder book.xbd, the drawing A-101.dwg and the output
// folder out, all as full paths.
class ViewDiffTest : public ::testing::Test {
 protected:
  ViewDiffTest()
      : users(folder.Path()),
        script(folder.Path()),
        binder(platform::FullPath(folder / "book.xbd")),
        dwg(platform::FullPath(folder / "A-101.dwg")),
        out(platform::FullPath(folder / "out")) {
    // The drawing only has to exist with fixed bytes, because its Sha256 goes into the page tags
    // and the manifests built here.
    platform::WriteAllBytes(dwg, "drawing A-101");
  }
  void TearDown() override { platform::SetEnv("QM_XDW_FAULTS", ""); }

  // A binder whose pages are the stand-in's sheets with the given marks (the
  // capture stand-in marks its n-th page n, so mark n matches fresh page n).
  void WriteBinder(const std::vector<std::vector<std::pair<std::optional<std::string>, int>>>& docs,
                   int width = 42000, int height = 29700) {
    // Each inner vector is one document, named doc1, doc2 and so on by position. Each pair is a
    // page with an optional layout and a mark. A page with a layout gets a source tag naming dwg,
    // that layout and dwg's current digest. A page without one has no tag, which is how a
    // hand-added page is made, as document 2 of FrontRefusals shows.
    std::vector<xdwformat::Document> written;
    for (const auto& pages : docs) {
      // The name is taken before the push, so the first document is doc1.
      xdwformat::Document doc = fixture::Doc("doc" + std::to_string(written.size() + 1), {});
      for (const auto& [layout, mark] : pages) {
        xdwformat::Page page = xdwtools::FixturePage(width, height, mark);
        if (layout)
          page.userAttributes.push_back(
              {Program::kSrcTagAttribute, fixture::TagBytes({dwg, *layout, Program::Sha256(dwg)})});
        doc.pages.push_back(page);
      }
      written.push_back(doc);
    }
    fixture::WriteBinder(binder, written);
  }
  Outcome Do(std::vector<std::string> args) {
    if (args.size() > 1 && args[0] == "diff") {
      args.push_back("--capture");
      args.push_back(testsupport::CaptureScript::Program());
    }
    return fixture::RunHandler(args[0] == "view" ? fixture::Handler(Program::View) : Program::Diff, args);
  }
  // Full path of a file the command wrote into out.
  std::string Out(const std::string& name) const { return platform::CombinePath(out, name); }
  // Writes a run marker beside the binder that names another machine's update. As a plain file on
  // disk it is stale; the Busy test shows it only stops a command while a Holder keeps it open.
  void WriteMarker() {
    platform::WriteAllBytes(binder + ".dbuk-run",
                            "{\"command\":\"update\",\"startedAt\":\"2025-03-01 14:05:00\",\"pid\":7,"
                            "\"machine\":\"PC1\",\"user\":\"taro\"}");
  }

  // Declared first, so the folder exists before users and script are built from its path. Members
  // are initialised in declaration order, not in the order of the initializer list.
  testsupport::TempFolder folder;
  testsupport::UserFolders users;
  testsupport::CaptureScript script;
  std::string binder, dwg, out;
};

// Document 2 has three pages. Its untagged second page shows as "2 ページ目" through PageLabel, and
// the tagged ones show their layouts.
TEST_F(ViewDiffTest, ViewWritesOneGreyPngPerPage) {
  WriteBinder({{{"L1", 1}}, {{"配置1", 1}, {std::nullopt, 2}, {"L3", 3}}});
  // The document number is also taken with spaces around it or with a plus sign; each form must
  // give the same output.
  for (const char* number : {"2", " 2 ", "+2"}) {
    SCOPED_TRACE(number);
    Outcome run = Do({"view", binder, number, "--json", "--out", out, "--dpi", "50"});
    ASSERT_EQ(run.code, 0) << run.out;
    EXPECT_EQ(run.Lines().front(), "■ 文書2 の中身を出します（50dpi・印刷はしません）");
    EXPECT_TRUE(run.HasLine("  配置1"));
    EXPECT_TRUE(run.HasLine("  2 ページ目"));
    text::JsonValue json = JsonOf(run);
    // A view page has kind single. Only old is named, as doc<n>_v<p>_old.png; new and diff are
    // empty, changedPercent is 0 and evidence is empty.
    EXPECT_EQ(Program::RelaxedJson(json),
              "{\"doc\":2,\"dwg\":" + Program::RelaxedJson(text::JsonValue::String(dwg)) +
                  ",\"samePaper\":true,\"pages\":["
                  "{\"layout\":\"配置1\",\"kind\":\"single\",\"old\":\"doc2_v1_old.png\",\"new\":\"\",\"diff\":\"\",\"changedPercent\":0,\"identical\":false},"
                  "{\"layout\":\"2 ページ目\",\"kind\":\"single\",\"old\":\"doc2_v2_old.png\",\"new\":\"\",\"diff\":\"\",\"changedPercent\":0,\"identical\":false},"
                  "{\"layout\":\"L3\",\"kind\":\"single\",\"old\":\"doc2_v3_old.png\",\"new\":\"\",\"diff\":\"\",\"changedPercent\":0,\"identical\":false}],"
                  "\"evidence\":\"\"}");
  }
  for (int p = 1; p <= 3; ++p) {
    Png png = ReadPng(Out("doc2_v" + std::to_string(p) + "_old.png"));
    EXPECT_EQ(png.fault, "");
    EXPECT_EQ(png.colourType, 0);
    // Size in pixels is the page size times dpi over 2540, rounded to the nearest by adding 1270
    // first: (42000*50+1270)/2540 = 827 and (29700*50+1270)/2540 = 585.
    EXPECT_EQ(png.width, (42000u * 50 + 1270) / 2540);
    EXPECT_EQ(png.height, (29700u * 50 + 1270) / 2540);
  }
  // "--dpi" without a value keeps 100.
  Outcome last = Do({"view", binder, "1", "--out", out, "--dpi"});
  ASSERT_EQ(last.code, 0) << last.out;
  EXPECT_EQ(last.Lines().front(), "■ 文書1 の中身を出します（100dpi・印刷はしません）");
  // At the default 100 dpi the width is (4200000+1270)/2540 = 1654.
  EXPECT_EQ(ReadPng(Out("doc1_v1_old.png")).width, (42000u * 100 + 1270) / 2540);
}

// Every case ends with exit code 1 and prints exactly its own single line.
TEST_F(ViewDiffTest, FrontRefusals) {
  WriteBinder({{{"L1", 1}}, {{std::nullopt, 1}}});
  const std::string usage = "使い方: Folioset view <binder.xbd> <文書番号> --out <フォルダ> [--dpi N]";
  const std::string dpi = "--dpi は 50〜300 の範囲で指定してください。";
  struct Case {
    std::vector<std::string> args;
    std::string line;
  } cases[] = {
      {{"view", binder}, usage},
      {{"view", binder, "0", "--out", out}, usage},
      {{"view", binder, "-1", "--out", out}, usage},
      {{"view", binder, "two", "--out", out}, usage},
      {{"view", binder, "4294967297", "--out", out}, usage},  // would wrap to 1
      {{"view", binder, "1"}, "--out に画像の書き出し先フォルダを指定してください。"},
      {{"view", binder, "1", "--out"}, "--out に画像の書き出し先フォルダを指定してください。"},
      {{"view", binder, "1", "--out", ""}, "--out に画像の書き出し先フォルダを指定してください。"},
      {{"view", binder, "1", "--out", out, "--dpi", "49"}, dpi},
      {{"view", binder, "1", "--out", out, "--dpi", "301"}, dpi},
      {{"view", binder, "1", "--out", out, "--dpi", "high"}, dpi},
      {{"view", binder, "1", "--out", out, "--dpi", "4294967396"}, dpi},  // would wrap to 100
      {{"view", binder, "3", "--out", out}, "文書3 がありません（内部文書 2 件）。"},
      {{"diff", binder, "3", "--out", out}, "文書3 がありません（内部文書 2 件）。"},
      {{"diff", binder, "2", "--out", out}, "文書2 は手動で追加された文書のため、図面と見比べられません。"},
      {{"view", folder / "none.xbd", "1", "--out", out}, "バインダーがありません: " + platform::FullPath(folder / "none.xbd")},
  };
  for (const Case& c : cases) {
    // The trace joins the document number with the last argument; a case with only two arguments
    // is traced as short.
    SCOPED_TRACE(c.args.size() > 2 ? c.args[2] + " " + c.args.back() : "short");
    Outcome run = Do(c.args);
    EXPECT_EQ(run.code, 1);
    EXPECT_EQ(run.out, c.line + "\n");
  }
  // A bad "--dpi" is found after the folder was made.
  std::string made = folder / "made";
  Do({"view", binder, "1", "--out", made, "--dpi", "49"});
  EXPECT_TRUE(platform::DirectoryExists(made));

  // With the drawing deleted, diff stops on the missing DWG, which it names by its full path.
  platform::DeleteFile(dwg);
  Outcome gone = Do({"diff", binder, "1", "--out", out});
  EXPECT_EQ(gone.code, 1);
  EXPECT_EQ(gone.out, "DWG が見つかりません: " + dwg + "\n");

  // A document where a binder is expected is refused with its own error.
  std::string plain = folder / "plain.xdw";
  fixture::WriteDocument(plain, fixture::Pages({FixturePage{}}));
  EXPECT_THROW(Do({"view", plain, "1", "--out", out}), OperationError);
}

// What the build could not turn is refused before the print, in the words of
// "update", not with the failed call of the build.
TEST_F(ViewDiffTest, DiffRefusesARecordedRotationThatNoPageCanTakeBeforeThePrint) {
  // L1 records a rotation of 90, a multiple of 90, and L2 records 45. Only L2 is named in the
  // refusal.
  xdwformat::Document doc = fixture::Doc("doc1", {});
  for (const auto& [layout, rotate] : {std::pair{"L1", 90}, std::pair{"L2", 45}}) {
    xdwformat::Page page = xdwtools::FixturePage(42000, 29700, int(doc.pages.size()) + 1);
    page.userAttributes.push_back({Program::kSrcTagAttribute, fixture::TagBytes({.dwg = dwg,
                                                                                 .layout = layout,
                                                                                 .digest = Program::Sha256(dwg),
                                                                                 .rotate = rotate})});
    doc.pages.push_back(page);
  }
  fixture::WriteBinder(binder, {doc});
  Outcome run = Do({"diff", binder, "1", "--out", out});
  EXPECT_EQ(run.code, 1);
  EXPECT_EQ(run.out, "文書1 レイアウト「L2」に記録された回転 45° は 90° の倍数でないため、ページを回せません。\n");
  // The capture script never ran, so the refusal came before any print.
  EXPECT_TRUE(script.Runs().empty());
}

// A marker file on its own is stale and the view runs. Only while the marker is held open does
// each command stop with exit code 4, quoting the machine, user, command and start time written in
// the marker.
TEST_F(ViewDiffTest, BusyWhileAnotherCommandHoldsTheMarkerButNotForAStaleOne) {
  WriteBinder({{{"L1", 1}}});
  WriteMarker();
  Outcome stale = Do({"view", binder, "1", "--out", out, "--dpi", "50"});
  EXPECT_EQ(stale.code, 0) << stale.out;

  // The marker stays open until marker leaves scope at the end of the test.
  fixture::Holder marker(binder + ".dbuk-run", "read");
  ASSERT_TRUE(marker.Held());
  for (const char* command : {"view", "diff"}) {
    Outcome run = Do({command, binder, "1", "--out", out});
    EXPECT_EQ(run.code, 4);
    EXPECT_EQ(run.out,
              "✘ このバインダーは別の処理が更新中です（PC: PC1 / 利用者: taro / 処理: update / 開始: 2025-03-01 14:05:00）。\n"
              "  終わってからお試しください。\n");
  }
  EXPECT_TRUE(script.Runs().empty());  // nothing was printed
}

TEST_F(ViewDiffTest, OnlyASharingRefusalWhileTheBinderIsOpenElsewhereBecomesOneLine) {
  WriteBinder({{{"L1", 1}}});
  // With no one holding the binder, the injected failure of the binder read stays an exception.
  platform::SetEnv("QM_XDW_FAULTS", "XDW_GetDocumentFromBinderW:1:-5");
  EXPECT_THROW(Do({"view", binder, "1", "--out", out}), OperationError);

  fixture::Holder viewer(binder, "read");
  ASSERT_TRUE(viewer.Held());
  // A sharing or lock violation is the other program's doing.
  for (const char* code : {"-2147024864", "-2147024863"}) {
    // While the binder is held, each of these two codes turns into the single close line with exit
    // code 1.
    platform::SetEnv("QM_XDW_FAULTS", std::string("XDW_GetDocumentFromBinderW:1:") + code);
    Outcome run = Do({"view", binder, "1", "--out", out});
    EXPECT_EQ(run.code, 1) << code;
    EXPECT_EQ(run.Lines().back(), "「book.xbd」を閉じてください（DocuWorks などで開かれています）。") << code;
  }
  // Any other failure keeps its own message, the binder held or not.
  platform::SetEnv("QM_XDW_FAULTS", "XDW_GetDocumentFromBinderW:1:-5;");
  // The fault list here ends with a semicolon and still takes effect. The message gives rc in
  // decimal and as 32-bit hex.
  try {
    Do({"view", binder, "1", "--out", out});
    ADD_FAILURE() << "no error";
  } catch (const OperationError& e) {
    EXPECT_EQ(std::string(e.what()), "XDW_GetDocumentFromBinderW 失敗 rc=-5 (0xFFFFFFFB)");
  }
  platform::SetEnv("QM_XDW_FAULTS", "");
  // Open elsewhere but readable: the command simply works.
  EXPECT_EQ(Do({"view", binder, "1", "--out", out, "--dpi", "50"}).code, 0);
}

// The user may read the binder but not write it: viewing reads only, so the
// check for another program's hold asks for nothing more.
TEST_F(ViewDiffTest, AReadOnlyBinderIsViewed) {
  // RunMain goes through the program's whole entry. The read-only flag is reset right after the
  // run, before any check can stop the test.
  WriteBinder({{{"L1", 1}}});
  platform::SetReadOnly(binder, /*readOnly=*/true);
  Outcome run = fixture::RunMain({"view", binder, "1", "--out", out, "--dpi", "50"});
  platform::SetReadOnly(binder, /*readOnly=*/false);
  EXPECT_EQ(run.code, 0) << run.out;
  // The entire output is the header line and one layout line.
  EXPECT_EQ(run.out, "■ 文書1 の中身を出します（50dpi・印刷はしません）\n  L1\n");
  EXPECT_TRUE(platform::FileExists(Out("doc1_v1_old.png")));
}

// Held without read sharing, the binder refuses the front's own reading of
// its documents already: that refusal gets the same one line.
TEST_F(ViewDiffTest, ABinderHeldWithoutReadSharingGetsTheCloseLineAlone) {
  WriteBinder({{{"L1", 1}}});
  fixture::InstantPatience patience;  // each open gives up on the holder at once
  fixture::Holder viewer(binder, "none");
  ASSERT_TRUE(viewer.Held());
  // Through RunMain, both view and diff print only the close line, end with exit code 1, and never
  // start the capture script.
  for (const char* command : {"view", "diff"}) {
    Outcome run = fixture::RunMain({command, binder, "1", "--out", out, "--capture",
                                    testsupport::CaptureScript::Program()});
    EXPECT_EQ(run.code, 1) << command;
    EXPECT_EQ(run.out, "「book.xbd」を閉じてください（DocuWorks などで開かれています）。\n") << command;
  }
  EXPECT_TRUE(script.Runs().empty());
}

TEST_F(ViewDiffTest, DiffPairsByLayoutAndWritesPicturesRecordAndCache) {
  // Binder copy: L1 as printed now (with a sticky note), L2 printed with another
  // mark, and a page added by hand. The fresh print has L1, then L2 twice.
  WriteBinder({{{"L1", 1}, {"L2", 5}, {std::nullopt, 9}}});
  {
    // A sticky note is put on page 1 of the binder copy. Diff strips it from its copy, reports one
    // removed, and L1 still compares as unchanged.
    auto content = xdwformat::ReadFile(binder);
    xdwformat::Annotation note;
    note.x = 1000;
    note.y = 1000;
    note.attributes.push_back({"%Text", xdwformat::ValueType::String, 0, "memo"});
    content->binder.documents[0].pages[0].annotations.push_back(note);
    xdwformat::WriteFile(binder, *content);
  }
  // The print lists L2 twice (the same staged page), as a drawing with a second L2 sheet would.
  script.Set("manifestText",
             text::JsonValue::String("{\"dwg\":" + Program::RelaxedJson(text::JsonValue::String(dwg)) +
                                     ",\"dwgSha256\":\"" + Program::Sha256(dwg) + "\",\"pages\":["
                                     "{\"index\":1,\"layout\":\"L1\",\"file\":\"A-101__01_L1.xdw\"},"
                                     "{\"index\":2,\"layout\":\"L2\",\"file\":\"A-101__02_L2.xdw\"},"
                                     "{\"index\":3,\"layout\":\"l2\",\"file\":\"A-101__02_L2.xdw\"}]}"));

  Outcome run = Do({"diff", binder, "1", "--out", out, "--dpi", "50", "--json"});
  ASSERT_EQ(run.code, 0) << run.out;
  EXPECT_EQ(run.Lines().front(), "■ 文書1 A-101.dwg を印刷し直して見比べます（50dpi）");
  ASSERT_EQ(script.Runs().size(), 1u);
  EXPECT_EQ(script.Runs()[0][1], "--layouts");
  // The layouts asked for are the binder's tagged layouts joined with |; the untagged third page
  // adds none.
  EXPECT_EQ(script.Runs()[0][2], "L1|L2");
  EXPECT_TRUE(run.HasLine("  比較用の控えから注釈 1 件を外しました（付箋や頁番号を差分に混ぜないため）"));
  EXPECT_TRUE(run.HasLine("  L1: 図面内容に差異は確認できません"));
  // Binder L2 is already paired with fresh L2, so fresh l2 is left over as added, and the untagged
  // binder page 3 is reported as removed.
  EXPECT_TRUE(run.HasLine("  l2: 図面側で増えたレイアウトです"));
  EXPECT_TRUE(run.HasLine("  3 ページ目: 図面側から無くなったレイアウトです"));
  EXPECT_TRUE(run.HasLine("  変更内容を残す文書を作りました（2 ページ）"));

  text::JsonValue json = JsonOf(run);
  EXPECT_EQ(json.Find("doc")->AsInt32(), 1);
  EXPECT_EQ(json.Find("dwg")->AsString(), dwg);
  EXPECT_TRUE(json.Find("samePaper")->AsBool());
  const auto& pages = json.Find("pages")->Items();
  // Here the pages come in the order L1, L2, the added l2, then the removed page 3.
  ASSERT_EQ(pages.size(), 4u);
  struct Expected {
    const char *layout, *kind, *old, *fresh, *diff;
  } expected[] = {
      {"L1", "both", "doc1_p1_old.png", "doc1_p1_new.png", "doc1_p1_diff.png"},
      {"L2", "both", "doc1_p2_old.png", "doc1_p2_new.png", "doc1_p2_diff.png"},
      {"l2", "added", "", "doc1_p3_new.png", ""},
      {"3 ページ目", "removed", "doc1_gone3_old.png", "", ""},
  };
  // Here paired and added pages are named p plus the fresh page's index, and the removed binder
  // page is named gone plus its binder page number.
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(pages[i].Find("layout")->AsString(), expected[i].layout);
    EXPECT_EQ(pages[i].Find("kind")->AsString(), expected[i].kind);
    EXPECT_EQ(pages[i].Find("old")->AsString(), expected[i].old);
    EXPECT_EQ(pages[i].Find("new")->AsString(), expected[i].fresh);
    EXPECT_EQ(pages[i].Find("diff")->AsString(), expected[i].diff);
    for (const char* name : {expected[i].old, expected[i].fresh, expected[i].diff}) {
      if (!*name) continue;
      Png png = ReadPng(Out(name));
      EXPECT_EQ(png.fault, "") << name;
      // For a both page, old, new and diff are all truecolour. The added and removed pages are
      // greyscale.
      EXPECT_EQ(png.colourType, std::string(expected[i].kind) == "both" ? 2 : 0) << name;
    }
  }
  EXPECT_TRUE(pages[0].Find("identical")->AsBool());
  // An identical page's percentage is written as the integer text 0.
  EXPECT_EQ(pages[0].Find("changedPercent")->NumberText(), "0");
  EXPECT_FALSE(pages[1].Find("identical")->AsBool());
  double changed = *pages[1].Find("changedPercent")->AsDouble();
  EXPECT_GT(changed, 0);
  char line[64];
  // The console line shows the same value as the JSON, to two decimals.
  std::snprintf(line, sizeof line, "  L2: 差異オブジェクト %.2f%%", changed);
  EXPECT_TRUE(run.HasLine(line)) << run.out;

  const std::string evidence = json.Find("evidence")->AsString();
  // The evidence name holds the drawing's name followed by groups of eight and four digits; the
  // digits themselves are not fixed by the test.
  EXPECT_TRUE(std::regex_match(evidence, std::regex("変更内容_A-101_\\d{8}_\\d{4}\\.xdw"))) << evidence;
  auto record = xdwformat::ReadFile(Out(evidence));
  ASSERT_TRUE(record);
  EXPECT_EQ(record->document.pages.size(), 2u);
  // Ink that differs shows red or blue in the overlay; identical ink only black.
  Png same = ReadPng(Out("doc1_p1_diff.png")), moved = ReadPng(Out("doc1_p2_diff.png"));
  // Scans every RGB pixel, skipping each row's filter byte, and reports whether any pixel's three
  // channels differ, that is, whether it is not grey.
  auto coloured = [](const Png& png) {
    for (std::size_t row = 0; row < png.height; ++row)
      for (std::size_t x = 0; x < png.width; ++x) {
        // The row stride is width*3+1. At width 827, row 1 starts at byte 2482, and pixel x of
        // that row at 2482+1+3x.
        const char* p = png.raw.data() + row * (png.width * 3 + 1) + 1 + x * 3;
        if (p[0] != p[1] || p[1] != p[2]) return true;
      }
    return false;
  };
  EXPECT_FALSE(coloured(same));
  EXPECT_TRUE(coloured(moved));

  // The fresh build waits in the cache for an "update" that forms the same request.
  std::optional<BuiltCache::Reused> reused =
      BuiltCache::TryReuse({binder, 1, dwg, Program::Sha256(dwg), {"L1", "L2"}, {{"L1", 0}, {"L2", 0}}, "abs"},
                           folder / "reuse", [](std::string_view a, std::string_view b) {
                             return text::EqualsIgnoreCase(a, b);
                           });
  // TryReuse, given the same binder, document, drawing digest and layouts L1 and L2, each with
  // rotation 0, and a case-insensitive compare, finds the build diff left. It holds all 3 fresh
  // pages, the l2 entry included.
  ASSERT_TRUE(reused);
  EXPECT_EQ(reused->Pages.size(), 3u);
}

TEST_F(ViewDiffTest, PagesOfAnotherSizeAreNotOverlaid) {
  // The binder pages are written portrait, while the re-print comes back 827x585 at 50 dpi, so the
  // pair becomes resized.
  WriteBinder({{{"L1", 1}}}, 29700, 42000);
  Outcome run = Do({"diff", binder, "1", "--out", out, "--dpi", "50", "--json"});
  ASSERT_EQ(run.code, 0) << run.out;
  EXPECT_TRUE(run.HasLine("  L1: 用紙の大きさが変わったため重ね合わせは作れません（585x827 → 827x585 画素）"))
      << run.out;
  text::JsonValue json = JsonOf(run);
  EXPECT_FALSE(json.Find("samePaper")->AsBool());
  EXPECT_EQ(json.Find("pages")->Items()[0].Find("kind")->AsString(), "resized");
  EXPECT_EQ(json.Find("evidence")->AsString(), "");
  // Both sides of a resized pair are greyscale, no overlay is written, and no evidence document is
  // made.
  EXPECT_EQ(ReadPng(Out("doc1_p1_old.png")).colourType, 0);
  EXPECT_EQ(ReadPng(Out("doc1_p1_new.png")).colourType, 0);
  EXPECT_FALSE(platform::Exists(Out("doc1_p1_diff.png")));
  for (const auto& entry : platform::ListDirectory(out)) EXPECT_EQ(entry.name.find("変更内容"), std::string::npos);
}

// For each case a new CaptureScript is made in the folder with one member changed. The run ends
// with exit code 2, its last line starts with the case's text, and no cache folder exists for
// document 1.
TEST_F(ViewDiffTest, CaptureFailuresEndWithTwoAndNothingIsCached) {
  WriteBinder({{{"L1", 1}}});
  const std::string manifest = "  マニフェストが見つかりません: ";
  struct Case {
    const char* what;
    const char* member;
    text::JsonValue value;
    std::string last;
  } cases[] = {
      {"capture failed", "exitCode", text::JsonValue::Int(1), "  再印刷に失敗しました。中止します。"},
      {"no manifest", "writeManifest", text::JsonValue::Bool(false), manifest},
      {"manifest of another drawing", "manifestDwg", text::JsonValue::String(folder / "other.dwg"), manifest},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testsupport::CaptureScript fresh(folder.Path());
    fresh.Set(c.member, c.value);
    Outcome run = Do({"diff", binder, "1", "--out", out, "--json"});
    EXPECT_EQ(run.code, 2);
    // rfind(prefix, 0) == 0 tests that the line starts with the prefix; the manifest line goes on
    // with a path that is not fixed here.
    EXPECT_EQ(run.Lines().back().rfind(c.last, 0), 0u) << run.out;
    EXPECT_FALSE(platform::Exists(BuiltCache::DirFor(binder, 1)));
  }
}

TEST_F(ViewDiffTest, PrintOfOtherContentThanTheDrawingNowIsNotCached) {
  // The manifest records a digest other than the drawing's own.
  WriteBinder({{{"L1", 1}}});
  // The drawing was saved again between the print and the digest: the manifest
  // records other content than the file holds now.
  script.Set("manifestText",
             text::JsonValue::String("{\"dwg\":" + Program::RelaxedJson(text::JsonValue::String(dwg)) +
                                     ",\"dwgSha256\":\"" + std::string(64, '0') +
                                     "\",\"pages\":[{\"index\":1,\"layout\":\"L1\",\"file\":\"A-101__01_L1.xdw\"}]}"));
  Outcome run = Do({"diff", binder, "1", "--out", out});
  ASSERT_EQ(run.code, 0) << run.out;
  // The comparison still runs and reports L1 unchanged; only the caching is left out.
  EXPECT_TRUE(run.HasLine("  L1: 図面内容に差異は確認できません"));
  // No build is found for the current digest, and no meta.json exists in document 1's cache
  // folder.
  EXPECT_FALSE(BuiltCache::TryReuse({binder, 1, dwg, Program::Sha256(dwg), {"L1"}, {{"L1", 0}}, "abs"},
                                    folder / "reuse"));
  EXPECT_FALSE(platform::Exists(platform::CombinePath(BuiltCache::DirFor(binder, 1), "meta.json")));
}

}  // namespace
}  // namespace folioset
