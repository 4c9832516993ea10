/*
 * Wraps the exports in small helpers so each test reads as a few calls. The helpers write one-page
 * documents, open and inspect them, add text annotations and read files back. Most helpers report
 * a failing export through a non-fatal EXPECT and then return a value anyway, so the test keeps
 * running. Struct size fields are set before each call, because the exports check them.
 */
#pragma once
// Helpers for the tests that drive the stand-in through its exports.
#include <gtest/gtest.h>

#include <string>

#include "platform/ansi.h"
#include "standins/xdwapi/api/xdwapi.h"
#include "standins/xdwapi/format/file_io.h"
#include "standins/xdwapi/format/one_page.h"
#include "testsupport/temp_folder.h"
#include "text/utf.h"

namespace xdwapi::testing {

using WString = std::basic_string<XdwChar>;

// The text is converted to UTF-16 and each unit is widened to XdwChar.
inline WString W(const std::string& utf8) {
  std::u16string s = text::Utf8ToUtf16(utf8);
  return WString(s.begin(), s.end());
}

// value() throws when the text has no ANSI form.
inline std::string Ansi(const std::string& utf8) { return platform::ToAnsi(utf8).value(); }

inline XdwDocument Open(const std::string& path, bool edit) {
  XdwOpenModeEx mode{12, edit ? 1 : 0, 0};
  XdwDocument handle = nullptr;
  int rc = XDW_OpenDocumentHandleW(W(path).c_str(), &handle, &mode);
  EXPECT_GE(rc, 0) << path;
  // On failure the handle is nullptr, and later calls on it fail rather than act on a stale value.
  return rc >= 0 ? handle : nullptr;
}

// This returns the raw result code for tests that expect a refusal, and closes any handle it did
// open.
inline int TryOpen(const std::string& path, bool edit) {
  XdwOpenModeEx mode{12, edit ? 1 : 0, 0};
  XdwDocument handle = nullptr;
  int rc = XDW_OpenDocumentHandleW(W(path).c_str(), &handle, &mode);
  if (rc >= 0) XDW_CloseDocumentHandle(handle, nullptr);
  return rc;
}

inline XdwDocInfo Info(XdwDocument handle) {
  XdwDocInfo info{};
  info.size = 40;
  EXPECT_GE(XDW_GetDocumentInformation(handle, &info), 0);
  return info;
}

inline XdwPageInfo PageInfo(XdwDocument handle, int page) {
  XdwPageInfo info{};
  info.size = 32;
  EXPECT_GE(XDW_GetPageInformation(handle, page, &info), 0);
  return info;
}

inline std::string PageAttribute(XdwDocument handle, int page, const char* name) {
  // The length is queried first with a null buffer and size 0. An absent or empty attribute gives
  // "".
  int n = XDW_GetPageUserAttribute(handle, page, name, nullptr, 0, nullptr);
  if (n <= 0) return "";
  std::string value(n, '\0');
  EXPECT_GE(XDW_GetPageUserAttribute(handle, page, name, value.data(), n, nullptr), 0);
  return value;
}

inline std::string DocName(XdwDocument handle, int position) {
  int dummy = 0;
  int n = XDW_GetDocumentNameInBinderW(handle, position, nullptr, 0, &dummy, 932, nullptr);
  if (n <= 0) return "";
  // The buffer gets one extra unit because the export needs size > length to write the terminator.
  WString buffer(n + 1, 0);
  EXPECT_GE(XDW_GetDocumentNameInBinderW(handle, position, buffer.data(), n + 1, &dummy, 932, nullptr), 0);
  std::u16string s(buffer.begin(), buffer.begin() + n);
  return text::Utf16ToUtf8(s);
}

inline xdwformat::Content Read(const std::string& path) { return xdwformat::ReadFile(path).value(); }

// A one-page document of the given size with one diagonal stroke and a page attribute.
inline std::string WriteDoc(const testsupport::TempFolder& folder, const std::string& name, std::int32_t w,
                            std::int32_t h, const std::string& tag = "") {
  xdwformat::Content c = xdwformat::OnePageDocument(w, h, {xdwformat::Line(0, 0, w, h)});
  if (!tag.empty()) c.document.pages[0].userAttributes.push_back({"KORVEX_SRC", tag});
  std::string path = folder / name;
  xdwformat::WriteFile(path, c);
  return path;
}

inline XdwAnnotation AddText(XdwDocument handle, int page, int x, int y, const std::string& ansiText) {
  XdwAnnotation a = nullptr;
  EXPECT_GE(XDW_AddAnnotation(handle, 0x8011, page, x, y, nullptr, &a, nullptr), 0);
  EXPECT_GE(XDW_SetAnnotationAttribute(handle, a, "%Text", 1, ansiText.c_str(), 0, nullptr), 0);
  return a;
}

inline XdwAnnInfo Annotation(XdwDocument handle, int page, int index) {
  XdwAnnInfo info{};
  info.size = 40;
  // size 40 must equal sizeof(XdwAnnInfo), which XDW_GetAnnotationInformation checks.
  EXPECT_GE(XDW_GetAnnotationInformation(handle, page, nullptr, index, &info, nullptr), 0);
  return info;
}

}  // namespace xdwapi::testing
