/*
 * Tests the helpers of xdw.cc and the Document owner on documents written by the xdwformat writer
 * and on binders made with XDW_CreateBinderW. Faults come from QM_XDW_FAULTS, whose entries name a
 * call, the number of the call that fails, and an outcome: a code returned, after: and a code for
 * a call that does its work and then fails, or die for a call whose reaching ends the process.
 * TearDown clears the variable so no fault reaches the next test. Most checks compare whole
 * messages, so they pin Check's wording.
 */
#include "folioset/core/xdw/xdw.h"

#include <gtest/gtest.h>

#include "folioset/core/operation_error.h"
#include "folioset/core/xdw/document.h"
#include "platform/ansi.h"
#include "platform/filesystem.h"
#include "platform/system.h"
#include "standins/xdwapi/format/file_io.h"
#include "standins/xdwapi/format/one_page.h"
#include "testsupport/temp_folder.h"

namespace folioset {
namespace {

// Gives the what() of an OperationError, or "(no error)" when none is thrown, so that messages
// compare as strings; other exceptions reach the test.
std::string MessageOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const OperationError& e) {
    return e.what();
  }
  return "(no error)";
}

class XdwTest : public ::testing::Test {
 protected:
  void TearDown() override { platform::SetEnv("QM_XDW_FAULTS", ""); }
  std::string Doc(const std::string& name, int pages = 1) {
    xdwformat::Content c = xdwformat::OnePageDocument(29700, 21000, {xdwformat::Line(0, 0, 29700, 21000)});
    // Later pages are copies of the first, so `pages` only sets the count.
    for (int p = 1; p < pages; ++p) c.document.pages.push_back(c.document.pages[0]);
    std::string path = folder / name;
    xdwformat::WriteFile(path, c);
    return path;
  }
  std::string Binder(const std::string& name) {
    std::string path = folder / name;
    Xdw::BinderInitialData data;
    Xdw::Check(Xdw::XDW_CreateBinderW(Xdw::Wide(path).c_str(), &data, nullptr), "XDW_CreateBinderW");
    return path;
  }
  testsupport::TempFolder folder;
};

TEST_F(XdwTest, CheckPassesNonNegativeCodesAndWordsNegativeOnes) {
  EXPECT_NO_THROW(Xdw::Check(0, "XDW_SaveDocument"));
  EXPECT_NO_THROW(Xdw::Check(7, "XDW_SaveDocument"));
  // -1 and INT32_MIN show the hexadecimal form of negative codes, and 0x80070071 shows that only
  // the two disk codes get the note.
  struct Case {
    int code;
    const char* message;
  } cases[] = {
      {-1, "XDW_SaveDocument 失敗 rc=-1 (0xFFFFFFFF)"},
      {-2147467259, "XDW_SaveDocument 失敗 rc=-2147467259 (0x80004005)"},
      {INT32_MIN, "XDW_SaveDocument 失敗 rc=-2147483648 (0x80000000)"},
      {-255, "XDW_SaveDocument 失敗 rc=-255 (0xFFFFFF01)"},
      // A full disk is told in words: the disk full and the handle disk full of Win32.
      {-2147024784,
       "XDW_SaveDocument 失敗 rc=-2147024784 (0x80070070)\n  ディスクの空き容量が足りません。空きを作ってからやり直してください。"},
      {-2147024857,
       "XDW_SaveDocument 失敗 rc=-2147024857 (0x80070027)\n  ディスクの空き容量が足りません。空きを作ってからやり直してください。"},
      {-2147024783, "XDW_SaveDocument 失敗 rc=-2147024783 (0x80070071)"},  // the code beside it
  };
  for (const Case& c : cases) EXPECT_EQ(MessageOf([&] { Xdw::Check(c.code, "XDW_SaveDocument"); }), c.message);
  EXPECT_EQ(MessageOf([] { Xdw::Check(-1, "XDW_RotatePage(p3)"); }), "XDW_RotatePage(p3) 失敗 rc=-1 (0xFFFFFFFF)");
}

TEST_F(XdwTest, OpenAndInfo) {
  std::string doc = Doc("図面.xdw", 3);
  Xdw::Handle h = Xdw::Open(doc, false);
  Xdw::DocInfo info = Xdw::Info(h);
  EXPECT_EQ(info.Pages, 3);
  // Type is 1 only for a binder, so a plain document must show another value.
  EXPECT_NE(info.Type, 1);
  Xdw::XDW_CloseDocumentHandle(h, nullptr);

  std::string missing = folder / "無い.xdw";
  // Open puts the path after the code and " : "; the decimal and hexadecimal forms are the same
  // code.
  EXPECT_EQ(MessageOf([&] { Xdw::Open(missing, true); }),
            "XDW_OpenDocumentHandleW 失敗 rc=-2147024894 (0x80070002) : " + missing);
}

TEST_F(XdwTest, DocumentOwnerClosesItsHandleOnEveryWayOut) {
  std::string doc = Doc("a.xdw");
  Xdw::Handle seen = nullptr;
  platform::SetEnv("QM_XDW_FAULTS", "XDW_GetDocumentInformation:1:-1");
  // Info throws inside the block, so the owner goes while the exception leaves; the handle it held
  // must no longer answer.
  EXPECT_THROW(
      {
        Xdw::Document owned = Xdw::Document::Open(doc, true);
        seen = owned.Get();
        Xdw::Info(owned.Get());
      },
      OperationError);
  platform::SetEnv("QM_XDW_FAULTS", "");
  Xdw::DocInfo info;
  EXPECT_LT(Xdw::XDW_GetDocumentInformation(seen, &info), 0) << "the handle outlived its owner";

  // Moved owners close once; Release hands the handle over unclosed.
  Xdw::Document first = Xdw::Document::Open(doc, false);
  Xdw::Document second = std::move(first);
  // The move empties `first`, so only `second` could close the handle.
  EXPECT_FALSE(first);
  Xdw::Handle kept = second.Release();
  EXPECT_FALSE(second);
  EXPECT_GE(Xdw::XDW_GetDocumentInformation(kept, &info), 0);
  // A temporary owner takes the released handle and Close ends it; its destructor then finds
  // nothing left to close.
  Xdw::Document{kept}.Close();
  EXPECT_LT(Xdw::XDW_GetDocumentInformation(kept, &info), 0);
}

TEST_F(XdwTest, InfoFailureHasTheShortForm) {
  std::string doc = Doc("a.xdw");
  Xdw::Handle h = Xdw::Open(doc, false);
  platform::SetEnv("QM_XDW_FAULTS", "XDW_GetDocumentInformation:1:-1");
  EXPECT_EQ(MessageOf([&] { Xdw::Info(h); }), "XDW_GetDocumentInformation 失敗 rc=-1");
  Xdw::XDW_CloseDocumentHandle(h, nullptr);
}

TEST_F(XdwTest, FitsInAnsiCountsBestFitAsNotFitting) {
  // With the ANSI code page cp932 that these cases expect, Japanese text and the circled digit
  // convert exactly, é and the yen sign only by best fit, and an emoji or Hangul not at all.
  struct Case {
    const char* text;
    bool fits;
  } cases[] = {
      {"", false},
      {"C:\\work\\A-101.xdw", true},
      {"C:\\作業\\図面①.xdw", true},
      {"C:\\caf\xc3\xa9\\a.xdw", false},       // é: only a best fit
      {"C:\\\xc2\xa5\\a.xdw", false},           // the yen sign: only a best fit
      {"C:\\\xe4\xb8\xad\xf0\x9f\x98\x80", false},  // an emoji
      {"C:\\\xed\x95\x9c\xea\xb8\x80", false},  // Hangul
  };
  for (const Case& c : cases) EXPECT_EQ(Xdw::FitsInAnsi(c.text), c.fits) << c.text;
}

TEST_F(XdwTest, AnsiSafePathKeepsFittingPathsAndShortensOrRefusesOthers) {
  std::string plain = folder / "図面_A.xdw";
  EXPECT_EQ(Xdw::AnsiSafePath(plain), plain);

  // é has only a best fit and Hangul none, so this long path never fits.
  std::string odd = folder / "caf\xc3\xa9_\xed\x95\x9c";
  platform::CreateDirectories(odd);
  std::string doc = Doc("caf\xc3\xa9_\xed\x95\x9c/a.xdw");
  std::optional<std::string> shortForm = platform::ShortPath(doc);
  // Whether a short form exists depends on the file system, so the test takes either outcome: the
  // short path when it fits, otherwise the refusal.
  if (shortForm && Xdw::FitsInAnsi(*shortForm)) {
    std::string safe = Xdw::AnsiSafePath(doc);
    EXPECT_EQ(safe, *shortForm);
    EXPECT_TRUE(platform::FileExists(safe));
  } else {
    EXPECT_EQ(MessageOf([&] { Xdw::AnsiSafePath(doc); }),
              "作業用ファイルの置き場に、DocuWorks のバインダー機能が扱えない文字が含まれています。\n  " + doc +
                  "\n  （バインダーへ文書を入れる API に Unicode 版が無いため、日本語環境では cp932 "
                  "の範囲に限られます）\n  一時フォルダ (%TEMP%) の場所を、英数字だけのパスに変えてお試しください。");
    // Refused before the API is called: a call would end this process.
    std::string binder = Binder("b.xbd");
    // The binder itself opens for editing, so only the path can bring the throw.
    Xdw::Handle h = Xdw::Open(binder, true);
    platform::SetEnv("QM_XDW_FAULTS", "XDW_InsertDocumentToBinder:1:die");
    EXPECT_THROW(Xdw::InsertDocument(h, 1, doc), OperationError);
    Xdw::XDW_CloseDocumentHandle(h, nullptr);
  }
}

TEST_F(XdwTest, InsertDocumentAndNames) {
  std::string binder = Binder("b.xbd");
  std::string doc = Doc("平面図.xdw");
  Xdw::Handle h = Xdw::Open(binder, true);
  EXPECT_EQ(Xdw::InsertDocument(h, 1, doc), 0);
  EXPECT_LT(Xdw::InsertDocument(h, 5, doc), 0);  // the code comes back unchecked
  // A document inserted from a file takes the file's name without the extension.
  EXPECT_EQ(Xdw::GetDocName(h, 1, Program::FailedRead::Throws), "平面図");
  Xdw::Check(Xdw::XDW_SetDocumentNameInBinderW(h, 1, Xdw::Wide("A-101 配置図").c_str(), Xdw::kUnicodeText,
                                               Xdw::kCodePage932, nullptr),
             "XDW_SetDocumentNameInBinderW");
  EXPECT_EQ(Xdw::GetDocName(h, 1, Program::FailedRead::Throws), "A-101 配置図");
  Xdw::XDW_CloseDocumentHandle(h, nullptr);
}

// A name that cannot be read, at the size query or at the read itself: empty
// for the listings, the error naming the call for a command about to write.
TEST_F(XdwTest, ANameThatCannotBeReadIsEmptyOrTheError) {
  std::string binder = Binder("b.xbd");
  Xdw::Handle h = Xdw::Open(binder, true);
  ASSERT_EQ(Xdw::InsertDocument(h, 1, Doc("平面図.xdw")), 0);
  // Position 2 fails without any fault, since the binder holds one document; :1: fails the size
  // query and :2: the read that follows it.
  struct Case {
    const char* faults;
    int position;
    const char* error;  // how the message begins
  } cases[] = {
      {"", 2, "XDW_GetDocumentNameInBinderW(2) 失敗 rc="},  // no such document
      {"XDW_GetDocumentNameInBinderW:1:-1", 1, "XDW_GetDocumentNameInBinderW(1) 失敗 rc=-1 (0xFFFFFFFF)"},
      {"XDW_GetDocumentNameInBinderW:2:-5", 1, "XDW_GetDocumentNameInBinderW(1) 失敗 rc=-5 (0xFFFFFFFB)"},
  };
  for (const Case& c : cases) {
    for (Program::FailedRead failed : {Program::FailedRead::ReadsAsNone, Program::FailedRead::Throws}) {
      // Read once without faults, so that the count of calls starts again.
      platform::SetEnv("QM_XDW_FAULTS", "");
      ASSERT_EQ(Xdw::GetDocName(h, 1, failed), "平面図");
      platform::SetEnv("QM_XDW_FAULTS", c.faults);
      if (failed == Program::FailedRead::ReadsAsNone) {
        // ReadsAsNone gives an empty name for each of the three failures.
        EXPECT_EQ(Xdw::GetDocName(h, c.position, failed), "") << c.faults;
        continue;
      }
      try {
        Xdw::GetDocName(h, c.position, failed);
        ADD_FAILURE() << "read: " << c.faults;
      } catch (const OperationError& e) {
        // Only the beginning is compared, since the first case's code comes from the library and
        // is not fixed here.
        EXPECT_EQ(std::string(e.what()).rfind(c.error, 0), 0u) << e.what();
      }
    }
  }
  Xdw::XDW_CloseDocumentHandle(h, nullptr);
}

// Byte 28 of a BMP file is the low byte of its bits-per-pixel field, which tells which colour mode
// wrote the image.
int BitsOf(const std::string& bmp) { return static_cast<unsigned char>(platform::ReadAllBytes(bmp)[28]); }

TEST_F(XdwTest, RenderFallsBackAndLeavesOnlyTheSuccessfulFile) {
  std::string doc = Doc("a.xdw", 3);
  Xdw::Handle h = Xdw::Open(doc, false);
  std::string bmp = folder / "r.bmp";

  EXPECT_EQ(Xdw::RenderPageToBmp(h, 1, bmp, 100, 2), 2);
  EXPECT_EQ(BitsOf(bmp), 24);
  platform::DeleteFile(bmp);

  // Mode 2 writes its file and still fails; mode 0 must start from nothing.
  platform::SetEnv("QM_XDW_FAULTS", "XDW_ConvertPageToImageFileW:1:after:-5");
  // The fallback to mode 0 writes a 1-bit image.
  EXPECT_EQ(Xdw::RenderPageToBmp(h, 1, bmp, 100, 2), 0);
  EXPECT_EQ(BitsOf(bmp), 1);
  platform::DeleteFile(bmp);

  // Colour 1 tries mode 1 once; a second call would end this process.
  platform::SetEnv("QM_XDW_FAULTS", "XDW_ConvertPageToImageFileW:1:after:-5;XDW_ConvertPageToImageFileW:2:die");
  // Colour 1 has no fallback, so its one failure is the error, with page 3 and 150 dpi, and the
  // file it wrote is gone.
  EXPECT_EQ(MessageOf([&] { Xdw::RenderPageToBmp(h, 3, bmp, 150, 1); }),
            "XDW_ConvertPageToImageFileW 失敗 rc=-5 (0xFFFFFFFB) : 3 ページ目 / 150dpi");
  EXPECT_FALSE(platform::Exists(bmp));

  // All three modes of colour 2 fail with different codes and the message carries the last, -6; a
  // fourth call would end the process.
  platform::SetEnv("QM_XDW_FAULTS",
                   "XDW_ConvertPageToImageFileW:1:-3;XDW_ConvertPageToImageFileW:2:-4;"
                   "XDW_ConvertPageToImageFileW:3:-6;XDW_ConvertPageToImageFileW:4:die");
  EXPECT_EQ(MessageOf([&] { Xdw::RenderPageToBmp(h, 2, bmp, 100, 2); }),
            "XDW_ConvertPageToImageFileW 失敗 rc=-6 (0xFFFFFFFA) : 2 ページ目 / 100dpi");
  platform::SetEnv("QM_XDW_FAULTS", "XDW_ConvertPageToImageFileW:1:-3;XDW_ConvertPageToImageFileW:3:die");
  // die on the third call proves that colour 0 stops once its fallback succeeds.
  EXPECT_EQ(Xdw::RenderPageToBmp(h, 2, bmp, 100, 0), 1);  // 0, then 1
  EXPECT_EQ(BitsOf(bmp), 8);
  Xdw::XDW_CloseDocumentHandle(h, nullptr);
}

TEST_F(XdwTest, AnnotationAttributesAreSetInTheAnsiCodePage) {
  std::string doc = Doc("a.xdw");
  Xdw::Handle h = Xdw::Open(doc, true);
  Xdw::AnnHandle a = nullptr;
  Xdw::Check(Xdw::XDW_AddAnnotation(h, Xdw::kTextAnnotation, 1, 200, 300, nullptr, &a, nullptr), "XDW_AddAnnotation");
  Program::SetAnnString(h, a, "%Text", "3 / 12");
  Program::SetAnnString(h, a, "%FontName", "ＭＳ ゴシック");
  Program::SetAnnInt(h, a, "%FontSize", 70);
  Program::SetAnnInt(h, a, "%BackColor", 0x010101);
  Program::SetAnnString(h, a, "%Text", "caf\xc3\xa9 \xf0\x9f\x98\x80");  // no exact form: never an error
  // An integer for %Text is refused with the invalid-argument code, and Check words it with no
  // disk note.
  EXPECT_EQ(MessageOf([&] { Program::SetAnnInt(h, a, "%Text", 1); }),
            "XDW_SetAnnotationAttribute(%Text) 失敗 rc=-2147024809 (0x80070057)");
  platform::SetEnv("QM_XDW_FAULTS", "XDW_SetAnnotationAttribute(%FontName):1:-5");
  EXPECT_EQ(MessageOf([&] { Program::SetAnnString(h, a, "%FontName", "x"); }),
            "XDW_SetAnnotationAttribute(%FontName) 失敗 rc=-5 (0xFFFFFFFB)");
  platform::SetEnv("QM_XDW_FAULTS", "");
  Xdw::Check(Xdw::XDW_SaveDocument(h, nullptr), "XDW_SaveDocument");
  Xdw::XDW_CloseDocumentHandle(h, nullptr);

  xdwformat::Annotation stored = xdwformat::ReadFile(doc)->document.pages[0].annotations.at(0);
  // Four attributes remain: the second %Text replaced the first, and neither failed set stored
  // anything.
  ASSERT_EQ(stored.attributes.size(), 4u);
  EXPECT_EQ(stored.attributes[1].text, *platform::ToAnsi("ＭＳ ゴシック"));
  EXPECT_EQ(stored.attributes[2].integer, 70);
  // Only the prefix is compared, since the best-fit form of é and the emoji is left to the
  // conversion.
  EXPECT_EQ(stored.attributes[0].text.substr(0, 3), "caf");
}

}  // namespace
}  // namespace folioset
