// The documents inside a binder.
#include <cstring>

#include "platform/ansi.h"
#include "platform/path.h"
#include "standins/xdwapi/api/api_error.h"
#include "standins/xdwapi/api/arguments.h"
#include "standins/xdwapi/api/files.h"
#include "standins/xdwapi/api/guarded_call.h"
#include "standins/xdwapi/api/result_codes.h"
#include "standins/xdwapi/api/session.h"
#include "text/utf.h"

using namespace xdwapi;

namespace {

// The text type reported by the name getter and the only one the name setter accepts.
constexpr int kUnicodeText = 3;

// Binder document names are counted in UTF-16 units, as the W calls pass them.
constexpr std::size_t kShortestName = 2;

}  // namespace

XDWAPI_EXPORT int XDW_InsertDocumentToBinder(XdwDocument handle, int position, const char* path, void*) {
  return GuardedCall("XDW_InsertDocumentToBinder", CallArguments(position), [&] {
    Session& s = SessionOf(handle);
    s.RequireEditable();
    s.CheckPosition(position, true);
    Require(path != nullptr && *path != '\0', kInvalidArgument);
    // The path arrives as ANSI and is converted before loading. The stored name is the file's
    // stem.
    std::string file = platform::FromAnsi(path);
    xdwformat::Document d = LoadDocument(file);
    d.name = platform::StemOf(file);
    s.InsertDocument(position, d);
    return 0;
  });
}

XDWAPI_EXPORT int XDW_GetDocumentFromBinderW(XdwDocument handle, int position, const XdwChar* output, void*) {
  return GuardedCall("XDW_GetDocumentFromBinderW", CallArguments(position), [&] {
    Session& s = SessionOf(handle);
    LiveDocument& d = s.DocumentAt(position);
    // The live document is first turned back into a plain document, then written to the caller's
    // path.
    WriteNewFile(Utf8Of(output), DocumentContent(Session::Plain(d)));
    return 0;
  });
}

XDWAPI_EXPORT int XDW_GetDocumentNameInBinderW(XdwDocument handle, int position, XdwChar* buffer, int size,
                                               int* textType, int, void*) {
  return GuardedCall("XDW_GetDocumentNameInBinderW", CallArguments(position), [&] {
    Session& s = SessionOf(handle);
    std::u16string name = text::Utf8ToUtf16(s.DocumentAt(position).name);
    int length = static_cast<int>(name.size());
    // textType is written even on a size query.
    if (textType) *textType = kUnicodeText;
    // A null buffer with size 0 is a size query. It returns the length without the terminator.
    if (buffer == nullptr && size == 0) return length;
    Require(buffer != nullptr && size > 0, kInvalidArgument);
    // The terminator needs one more unit: a name of length 2 needs size 3 or more.
    Require(size > length, kBufferTooSmall);
    for (int i = 0; i < length; ++i) buffer[i] = static_cast<XdwChar>(name[i]);
    buffer[length] = 0;
    return length;
  });
}

XDWAPI_EXPORT int XDW_SetDocumentNameInBinderW(XdwDocument handle, int position, const XdwChar* name, int textType,
                                               int, void*) {
  return GuardedCall("XDW_SetDocumentNameInBinderW", CallArguments(position), [&] {
    Session& s = SessionOf(handle);
    s.RequireEditable();
    LiveDocument& d = s.DocumentAt(position);
    Require(textType == kUnicodeText, kInvalidArgument);
    std::string utf8 = Utf8Of(name);
    // The length is counted in UTF-16 units after conversion, as kShortestName requires.
    Require(text::Utf8ToUtf16(utf8).size() >= kShortestName, kInvalidArgument);
    d.name = utf8;
    return 0;
  });
}

XDWAPI_EXPORT int XDW_DeleteDocumentInBinder(XdwDocument handle, int position, void*) {
  return GuardedCall("XDW_DeleteDocumentInBinder", CallArguments(position), [&] {
    Session& s = SessionOf(handle);
    s.RequireEditable();
    s.RemoveDocument(position);
    return 0;
  });
}
