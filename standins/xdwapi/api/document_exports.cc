// Opening, closing, saving and making whole documents and binders.
#include "platform/file.h"
#include "platform/system.h"
#include "standins/xdwapi/api/api_error.h"
#include "standins/xdwapi/api/arguments.h"
#include "standins/xdwapi/api/faults.h"
#include "standins/xdwapi/api/files.h"
#include "standins/xdwapi/api/guarded_call.h"
#include "standins/xdwapi/api/result_codes.h"
#include "standins/xdwapi/api/session.h"
#include "standins/xdwapi/format/codec.h"
#include "standins/xdwapi/format/file_io.h"

using namespace xdwapi;

namespace {

// An editing session holds its file the way an editor does: others may read
// it, nobody else may write it, so a viewer that holds it keeps us out.
platform::File HoldForEditing(const std::string& path) {
  // OpenExisting makes a missing file fail instead of being created.
  return platform::File::Open(path, platform::Access::ReadWrite, platform::Share::Read,
                              platform::Disposition::OpenExisting);
}

// Rewinds first, then reads in 64 KiB chunks until Read returns 0, so the whole file comes back
// whatever the handle's position.
std::string ReadHeld(platform::File& file) {
  std::string bytes;
  char buffer[1 << 16];
  file.Seek(0);
  while (std::size_t n = file.Read(buffer, sizeof buffer)) bytes.append(buffer, n);
  return bytes;
}

void FillInfo(XdwDocInfo* info, int pages, bool binder, int documents, bool editable) {
  // Only a structure whose size field equals sizeof(XdwDocInfo) is accepted; the structure is then
  // zeroed, so every field not set below reads 0, and its size is written back.
  Require(info != nullptr && info->size == sizeof(XdwDocInfo), kInvalidArgument);
  *info = XdwDocInfo{};
  info->size = sizeof(XdwDocInfo);
  info->pages = pages;
  info->version = xdwformat::kVersion;
  info->editable = editable ? 1 : 0;
  info->type = binder ? 1 : 0;
  info->documents = documents;
}

void Save(Session& s) {
  std::string bytes = xdwformat::Encode(s.ToContent());
  // The die-midway fault writes half the encoded bytes to a uniquely named temporary file beside
  // the document and ends the process, leaving the partial file a crash would.
  if (DieMidway()) {
    platform::File f = platform::File::Open(s.Path() + "." + platform::NewGuid().substr(0, 12) + ".tmp",
                                            platform::Access::Write, platform::Share::None,
                                            platform::Disposition::CreateNew);
    f.Write(bytes.data(), bytes.size() / 2);
    f.Flush();
    Die();
  }
  // The session's own hold is released first, so the exclusive open below fails only when someone
  // else has the file open.
  s.Hold().Close();
  try {
    // Whoever else still has the file open keeps it, as on Windows.
    platform::File::Open(s.Path(), platform::Access::ReadWrite, platform::Share::None,
                         platform::Disposition::OpenExisting)
        .Close();
    xdwformat::WriteFileBytes(s.Path(), bytes, xdwformat::Existing::Replace);
  } catch (...) {
    try {
      // On any failure the hold is taken again so the session keeps editing; a failure to take it
      // is swallowed, so the original exception is the one rethrown.
      s.Hold() = HoldForEditing(s.Path());
    } catch (...) {
    }
    throw;
  }
  // After a successful replace, the session again holds the new file against other writers.
  s.Hold() = HoldForEditing(s.Path());
}

}  // namespace

XDWAPI_EXPORT int XDW_OpenDocumentHandleW(const XdwChar* path, XdwDocument* handle, XdwOpenModeEx* mode) {
  return GuardedCall("XDW_OpenDocumentHandleW", FileNameArgument(path), [&] {
    // Option 0 opens read-only and 1 for editing; any other option, a nonzero extra or a wrong
    // size is refused.
    Require(handle != nullptr && mode != nullptr && mode->size == sizeof(XdwOpenModeEx) &&
                (mode->option == 0 || mode->option == 1) && mode->extra == 0,
            kInvalidArgument);
    *handle = nullptr;
    std::string file = Utf8Of(path);
    bool editable = mode->option == 1;
    platform::File hold;
    std::string bytes;
    // An editing session reads through the hold it keeps for its whole life; a read-only one reads
    // by path and keeps nothing open, so a viewer does not stop it.
    if (editable) {
      hold = HoldForEditing(file);
      bytes = ReadHeld(hold);
    } else {
      bytes = xdwformat::ReadFileBytes(file);
    }
    std::optional<xdwformat::Content> content = xdwformat::Decode(bytes);
    // Bytes that do not decode, the empty file among them, fail with kBadFormat before any handle
    // is registered.
    Require(content.has_value(), kBadFormat);
    auto session = std::make_unique<Session>(file, editable, *content);
    // For a read-only session the moved hold is a default File that holds nothing.
    session->Hold() = std::move(hold);
    *handle = Register(std::move(session));
    return 0;
  });
}

XDWAPI_EXPORT int XDW_CloseDocumentHandle(XdwDocument handle, void*) {
  return GuardedCall("XDW_CloseDocumentHandle", "", [&] {
    Unregister(handle);
    return 0;
  });
}

XDWAPI_EXPORT int XDW_GetDocumentInformation(XdwDocument handle, XdwDocInfo* info) {
  return GuardedCall("XDW_GetDocumentInformation", "", [&] {
    Session& s = SessionOf(handle);
    FillInfo(info, s.PageCount(), s.IsBinder(), static_cast<int>(s.Documents().size()), s.IsEditable());
    return 0;
  });
}

XDWAPI_EXPORT int XDW_GetDocumentInformationInBinder(XdwDocument handle, int position, XdwDocInfo* info, void*) {
  return GuardedCall("XDW_GetDocumentInformationInBinder", CallArguments(position), [&] {
    Session& s = SessionOf(handle);
    LiveDocument& d = s.DocumentAt(position);
    // A document inside a binder is reported as a single non-binder document with its own page
    // count and the binder's editability.
    FillInfo(info, static_cast<int>(d.pages.size()), false, 1, s.IsEditable());
    return 0;
  });
}

XDWAPI_EXPORT int XDW_SaveDocument(XdwDocument handle, void*) {
  return GuardedCall("XDW_SaveDocument", "", [&] {
    Session& s = SessionOf(handle);
    s.RequireEditable();
    Save(s);
    return 0;
  });
}

XDWAPI_EXPORT int XDW_MergeXdwFilesW(const XdwChar** inputs, int count, const XdwChar* output, void*) {
  return GuardedCall("XDW_MergeXdwFilesW", FileNameArgument(output), [&] {
    Require(inputs != nullptr && count >= 1, kInvalidArgument);
    std::string out = Utf8Of(output);
    // The output must be absent before any input is read.
    RequireAbsent(out);
    xdwformat::Document merged;
    for (int i = 0; i < count; ++i) {
      xdwformat::Document part = LoadDocument(Utf8Of(inputs[i]));
      // Document-level attributes come from the first input only; later inputs add pages and
      // nothing else.
      if (i == 0) merged.userAttributes = part.userAttributes;
      for (xdwformat::Page& p : part.pages) {
        if (DropsPageAttributes()) p.userAttributes.clear();
        merged.pages.push_back(std::move(p));
      }
    }
    // Writing happens only after every input loaded, so a failing input leaves no output file.
    WriteNewFile(out, DocumentContent(std::move(merged)));
    return 0;
  });
}

XDWAPI_EXPORT int XDW_CreateBinderW(const XdwChar* path, XdwBinderInitialData* data, void*) {
  return GuardedCall("XDW_CreateBinderW", FileNameArgument(path), [&] {
    Require(data != nullptr && data->size == sizeof(XdwBinderInitialData), kInvalidArgument);
    // A new binder's content is only its kind, so it opens with no documents and no pages.
    xdwformat::Content binder;
    binder.kind = xdwformat::Kind::Binder;
    WriteNewFile(Utf8Of(path), binder);
    return 0;
  });
}

XDWAPI_EXPORT int XDW_SucceedAttributeW(XdwDocument handle, const XdwChar* source, int document, int flags, void*) {
  return GuardedCall("XDW_SucceedAttributeW", CallArguments(document), [&] {
    Session& s = SessionOf(handle);
    s.RequireEditable();
    Require(document == 0 && flags == 4, kInvalidArgument);
    xdwformat::Document from = LoadDocument(Utf8Of(source));
    // Annotations are copied page by page for the pages both have: a 3-page document given a
    // 5-page source adopts pages 1 to 3 and ignores 4 and 5.
    int pages = std::min<int>(s.PageCount(), static_cast<int>(from.pages.size()));
    for (int p = 1; p <= pages; ++p) {
      LivePage& target = s.PageAt(p);
      for (const xdwformat::Annotation& a : from.pages[p - 1].annotations) s.AdoptAnnotation(target, a);
    }
    return 0;
  });
}
