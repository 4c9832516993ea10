/*
 * Turns DocuWorks result codes into OperationError messages of one shape: the call's label, the
 * decimal code and its eight hexadecimal digits, with a note on space for a full disk. Paths and
 * names go to the W functions as UTF-16, while binder insertion, which takes ANSI text, only gets
 * a path that converts exactly. The other helpers read binder document names in two calls, fall
 * back through colour modes when rendering, and set annotation attributes in the ANSI code page.
 */
#include "folioset/core/xdw/xdw.h"

#include <cstdio>
#include <optional>
#include <vector>

#include "folioset/core/operation_error.h"
#include "platform/ansi.h"
#include "platform/error.h"
#include "platform/filesystem.h"
#include "text/one_line.h"
#include "text/utf.h"

namespace folioset::Xdw {
namespace {

std::string Hex8(int code) {
  char buffer[9];
  // Through uint32_t the sign bit prints as well: -5 gives FFFFFFFB and INT32_MIN gives 80000000.
  std::snprintf(buffer, sizeof buffer, "%08X", static_cast<unsigned>(static_cast<std::uint32_t>(code)));
  return buffer;
}

// `about` follows the code: what the call was made on.
std::string Failed(const std::string& label, int code, const std::string& about = "") {
  std::string message = label + " 失敗 rc=" + std::to_string(code) + " (0x" + Hex8(code) + ")" + about;
  // The code alone does not tell a user that the remedy is space.
  if (IsDiskFull(code)) message += "\n  ディスクの空き容量が足りません。空きを作ってからやり直してください。";
  return message;
}

}  // namespace

WString Wide(const std::string& utf8) {
  std::u16string s = text::Utf8ToUtf16(utf8);
  // Each UTF-16 unit is copied across to Char, which is wchar_t on Windows and char16_t elsewhere,
  // so a surrogate pair stays two units.
  return WString(s.begin(), s.end());
}

Handle Open(const std::string& path, bool write) {
  OpenModeEx mode;
  mode.Option = write ? 1 : 0;
  Handle handle = nullptr;
  int rc = XDW_OpenDocumentHandleW(Wide(path).c_str(), &handle, &mode);
  if (rc < 0) throw OperationError(Failed("XDW_OpenDocumentHandleW", rc, " : " + text::OnOneLine(path)), rc);
  return handle;
}

DocInfo Info(Handle handle) {
  DocInfo info;
  int rc = XDW_GetDocumentInformation(handle, &info);
  // Unlike Check, this message has no hexadecimal form and no disk note.
  if (rc < 0) throw OperationError("XDW_GetDocumentInformation 失敗 rc=" + std::to_string(rc), rc);
  return info;
}

void Check(int resultCode, const std::string& label) {
  if (resultCode < 0) throw OperationError(Failed(label, resultCode), resultCode);
}

bool IsSharingRefusal(int resultCode) {
  // The Win32 sharing and lock violations as result codes.
  return static_cast<std::uint32_t>(resultCode) == 0x80070020u || static_cast<std::uint32_t>(resultCode) == 0x80070021u;
}

bool IsDiskFull(int resultCode) {
  // The Win32 "disk full" and "handle disk full" as result codes.
  return static_cast<std::uint32_t>(resultCode) == 0x80070070u || static_cast<std::uint32_t>(resultCode) == 0x80070027u;
}

std::string GetDocName(Handle handle, int position, Program::FailedRead failed) {
  // Both reads call this only with a negative code, so under Throws Check always throws, with the
  // position in the label; ReadsAsNone gives an empty name.
  auto failedRead = [&](int rc) {
    if (failed == Program::FailedRead::Throws)
      Check(rc, "XDW_GetDocumentNameInBinderW(" + std::to_string(position) + ")");
    return std::string();
  };
  int textType = 0;
  int rc = XDW_GetDocumentNameInBinderW(handle, position, /*buffer=*/nullptr, /*size=*/0, &textType, kCodePage932,
                                        /*reserved=*/nullptr);
  if (rc < 0) return failedRead(rc);
  if (rc == 0) return "";
  const int length = rc;
  // The size query's positive result is taken as the name's length in Char units; one more unit
  // holds the terminator.
  std::vector<Char> buffer(static_cast<std::size_t>(length) + 1, Char(0));
  rc = XDW_GetDocumentNameInBinderW(handle, position, buffer.data(), length + 1, &textType, kCodePage932, nullptr);
  if (rc < 0) return failedRead(rc);
  std::u16string name;
  for (Char c : buffer) {
    // Copying stops at the first zero, so a name shorter than the queried length ends there.
    if (c == 0) break;
    name += static_cast<char16_t>(c);
  }
  return text::Utf16ToUtf8(name);
}

bool IsKeepableDocName(const std::string& name) {
  // Counted in UTF-16 units: one kanji is a single unit and not keepable, while one emoji is a
  // surrogate pair of two and is keepable.
  return text::Utf8ToUtf16(name).size() >= std::size_t(kShortestDocName);
}

bool SetDocNameUnlessRefused(Handle binder, int position, const std::string& name, const std::string& label) {
  const int rc =
      XDW_SetDocumentNameInBinderW(binder, position, Wide(name).c_str(), kUnicodeText, kCodePage932, nullptr);
  // Only the invalid-argument code counts as a refusal, as for a name shorter than
  // kShortestDocName; every other negative code throws under the label.
  if (rc == kInvalidArgument) return false;
  Check(rc, label);
  return true;
}

bool FitsInAnsi(const std::string& text) { return !text.empty() && platform::ToAnsi(text).has_value(); }

std::string AnsiSafePath(const std::string& path) {
  if (FitsInAnsi(path)) return path;
  std::optional<std::string> shortPath = platform::ShortPath(path);
  if (shortPath && FitsInAnsi(*shortPath)) return *shortPath;
  throw OperationError(
      "作業用ファイルの置き場に、DocuWorks のバインダー機能が扱えない文字が含まれています。\n  " + text::OnOneLine(path) +
      "\n  （バインダーへ文書を入れる API に Unicode 版が無いため、日本語環境では cp932 の範囲に限られます）\n"
      "  一時フォルダ (%TEMP%) の場所を、英数字だけのパスに変えてお試しください。");
}

void MergeFiles(const std::vector<std::string>& inputs, const std::string& output, const std::string& label) {
  std::vector<WString> wide;
  for (const std::string& input : inputs) wide.push_back(Wide(input));
  std::vector<const Char*> pointers;
  for (const WString& w : wide) pointers.push_back(w.c_str());
  Check(XDW_MergeXdwFilesW(pointers.data(), static_cast<int>(pointers.size()), Wide(output).c_str(), nullptr), label);
}

int InsertDocument(Handle handle, int position, const std::string& path) {
  // The dereference holds because AnsiSafePath returns only a path that FitsInAnsi accepted, or
  // throws first.
  std::string ansi = *platform::ToAnsi(AnsiSafePath(path));
  return XDW_InsertDocumentToBinder(handle, position, ansi.c_str(), nullptr);
}

int RenderPageToBmp(Handle handle, int page, const std::string& bmpPath, int dpi, int colour) {
  // Colour 2 tries 2, 0, 1; colour 1 tries 1 alone; any other colour tries itself and then 1, so 0
  // tries 0, then 1.
  std::vector<int> modes = colour == 2 ? std::vector<int>{2, 0, 1} : std::vector<int>{colour};
  if (colour != 2 && colour != 1) modes.push_back(1);
  WString output = Wide(bmpPath);
  int rc = 0;
  for (int mode : modes) {
    ImageOption option;
    option.Dpi = dpi;
    option.Color = mode;
    rc = XDW_ConvertPageToImageFileW(handle, page, output.c_str(), &option);
    if (rc >= 0) return mode;
    try {
      // A failed attempt may have left a file; removing it keeps the next mode from starting on it
      // and leaves no file when every mode fails.
      platform::DeleteFile(bmpPath);
    } catch (const platform::PlatformError&) {
      // A file that cannot be deleted fails the next attempt by itself.
    }
  }
  // rc holds the last attempt's code, with the page and dpi after it.
  throw OperationError(Failed("XDW_ConvertPageToImageFileW", rc,
                              " : " + std::to_string(page) + " ページ目 / " + std::to_string(dpi) + "dpi"));
}

}  // namespace folioset::Xdw

namespace folioset::Program {

void SetAnnString(Xdw::Handle handle, Xdw::AnnHandle annotation, const std::string& name, const std::string& value) {
  // Best fit: text with no exact ANSI form is approximated rather than refused, unlike
  // AnsiSafePath.
  std::string ansiName = platform::ToAnsiBestFit(name);
  std::string ansiValue = platform::ToAnsiBestFit(value);
  Xdw::Check(Xdw::XDW_SetAnnotationAttribute(handle, annotation, ansiName.c_str(), /*valueType=*/1, ansiValue.c_str(),
                                             /*textType=*/0, /*reserved=*/nullptr),
             "XDW_SetAnnotationAttribute(" + name + ")");
}

void SetAnnInt(Xdw::Handle handle, Xdw::AnnHandle annotation, const std::string& name, std::int32_t value) {
  std::string ansiName = platform::ToAnsiBestFit(name);
  Xdw::Check(Xdw::XDW_SetAnnotationAttribute(handle, annotation, ansiName.c_str(), /*valueType=*/0, &value,
                                             /*textType=*/0, /*reserved=*/nullptr),
             "XDW_SetAnnotationAttribute(" + name + ")");
}

}  // namespace folioset::Program
