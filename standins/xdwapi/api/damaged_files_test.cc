// Every way a file enters the stand-in, fed truncated and bit-flipped copies:
// each must be refused with a negative result, never crash or be accepted.
#include <gtest/gtest.h>

#include <functional>

#include "platform/filesystem.h"
#include "standins/xdwapi/api/api_test_fixture.h"
#include "standins/xdwapi/format/codec.h"

namespace xdwapi::testing {
namespace {

// One way a file enters the API; call returns that API's result code for the damaged file at the
// given path.
struct Entry {
  const char* name;
  std::function<int(const std::string& damaged, const testsupport::TempFolder& folder)> call;
};

// good is an intact document, used as the first merge input and as the document a succeed call
// edits; binder is the empty binder each insert case opens.
std::vector<Entry> Entries(const std::string& good, const std::string& binder) {
  return {
      {"open read-only", [](const std::string& p, auto&) { return TryOpen(p, false); }},
      {"open for editing", [](const std::string& p, auto&) { return TryOpen(p, true); }},
      {"merge input",
       [good](const std::string& p, const testsupport::TempFolder& f) {
         WString a = W(good), b = W(p);
         const XdwChar* in[] = {a.c_str(), b.c_str()};
         std::string out = f / "merged.xdw";
         // A merge refuses an existing output, so an output left by an earlier case would mask a
         // damaged input that gets accepted.
         platform::DeleteFile(out);
         return XDW_MergeXdwFilesW(in, 2, W(out).c_str(), nullptr);
       }},
      {"insert into binder",
       [binder](const std::string& p, auto&) {
         XdwDocument h = Open(binder, true);
         int rc = XDW_InsertDocumentToBinder(h, 1, Ansi(p).c_str(), nullptr);
         // The handle is closed without a save, so nothing an insert did could reach the binder
         // file.
         XDW_CloseDocumentHandle(h, nullptr);
         return rc;
       }},
      {"succeed source",
       [good](const std::string& p, auto&) {
         XdwDocument h = Open(good, true);
         // Document 0 and flags 4 are the only values XDW_SucceedAttributeW accepts, so any
         // refusal comes from the damaged source.
         int rc = XDW_SucceedAttributeW(h, W(p).c_str(), 0, 4, nullptr);
         XDW_CloseDocumentHandle(h, nullptr);
         return rc;
       }},
  };
}

TEST(DamagedFiles, EveryOpenPathRefusesTruncatedAndFlippedFiles) {
  testsupport::TempFolder folder;
  std::string good = WriteDoc(folder, "good.xdw", 1000, 2000, "tag");
  XdwDocument h = Open(good, true);
  // The saved file holds an annotation, so the damaged copies also cover annotation data.
  AddText(h, 1, 10, 10, "note");
  ASSERT_GE(XDW_SaveDocument(h, nullptr), 0);
  XDW_CloseDocumentHandle(h, nullptr);
  std::string binder = folder / "b.xbd";
  XdwBinderInitialData data{12, 0, 0};
  ASSERT_GE(XDW_CreateBinderW(W(binder).c_str(), &data, nullptr), 0);

  std::string bytes = platform::ReadAllBytes(good);
  std::vector<std::string> damaged;
  // Prefixes of every third length, from the empty file up to just short of the whole: a 10-byte
  // file gives lengths 0, 3, 6 and 9.
  for (std::size_t n = 0; n < bytes.size(); n += 3) damaged.push_back(bytes.substr(0, n));
  for (std::size_t i = 0; i < bytes.size(); i += 2) {
    std::string d = bytes;
    // One bit flipped at each even offset, the bit chosen by offset modulo 8: offset 0 flips bit
    // 0, offset 2 bit 2, offset 8 bit 0 again.
    d[i] = static_cast<char>(d[i] ^ (1 << (i % 8)));
    damaged.push_back(d);
  }
  std::string path = folder / "damaged.xdw";
  for (const Entry& e : Entries(good, binder)) {
    for (std::size_t k = 0; k < damaged.size(); ++k) {
      // Each copy overwrites the same path before each call, so every entry sees every damaged
      // copy.
      platform::WriteAllBytes(path, damaged[k]);
      EXPECT_LT(e.call(path, folder), 0) << e.name << " #" << k;
    }
  }
  // No entry wrote to the intact file it was given.
  EXPECT_EQ(platform::ReadAllBytes(good), bytes);
  h = Open(binder, false);
  EXPECT_EQ(Info(h).documents, 0);
  XDW_CloseDocumentHandle(h, nullptr);
}

TEST(DamagedFiles, ImagesThatAreNoBitmapsAreRefused) {
  testsupport::TempFolder folder;
  XdwCreateOption option{32, {0, 1, 0, 0, 0, 0, 0}};
  for (std::string bytes : {std::string(""), std::string("BM"), std::string(54, 'B'), std::string("BM") + std::string(60, '\xff')}) {
    std::string bmp = folder.Write("x.bmp", bytes);
    EXPECT_LT(XDW_CreateXdwFromImageFileW(W(bmp).c_str(), W(folder / "x.xdw").c_str(), &option), 0);
  }
  // Every image was refused, so no output file may exist.
  EXPECT_FALSE(platform::Exists(folder / "x.xdw"));
}

}  // namespace
}  // namespace xdwapi::testing
