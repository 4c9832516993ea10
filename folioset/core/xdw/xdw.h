#pragma once
// Folioset's way with the DocuWorks API: the bindings (api.h) and the
// helpers that give every caller the same conventions and messages.
#include <cstdint>
#include <string>
#include <vector>

#include "folioset/core/xdw/api.h"
#include "folioset/core/xdw/failed_read.h"
#include "folioset/core/xdw/types.h"

namespace folioset::Xdw {

// A UTF-8 path or name as the W functions take it.
WString Wide(const std::string& utf8);

// Opens a document or binder; OperationError with the code and path on failure.
Handle Open(const std::string& path, bool write);
// OperationError "XDW_GetDocumentInformation 失敗 rc=<code>" on failure.
DocInfo Info(Handle handle);
// Nothing for 0 or more; otherwise OperationError: label, " 失敗 rc=", the code,
// " (0x", eight upper-case hexadecimal digits, ")".
void Check(int resultCode, const std::string& label);
// Whether a call failed because another program holds the file (a sharing or
// lock violation).
bool IsSharingRefusal(int resultCode);
// Whether a call failed because the disk is full; its error message says so.
bool IsDiskFull(int resultCode);
// The name of a binder document. A read that fails gives "", or the error of
// Check under the label "XDW_GetDocumentNameInBinderW(<position>)".
std::string GetDocName(Handle handle, int position, Program::FailedRead failed);
// DocuWorks keeps binder document names of two UTF-16 units or more.
inline constexpr int kShortestDocName = 2;
bool IsKeepableDocName(const std::string& name);
// XDW_SetDocumentNameInBinderW: false when the API refuses the name as an
// invalid argument, the error of Check under `label` on any other failure.
bool SetDocNameUnlessRefused(Handle binder, int position, const std::string& name, const std::string& label);
// XDW_MergeXdwFilesW of the files in order into `output`, checked under `label`.
void MergeFiles(const std::vector<std::string>& inputs, const std::string& output, const std::string& label);
// XDW_InsertDocumentToBinder with AnsiSafePath of the path; the result unchecked.
int InsertDocument(Handle handle, int position, const std::string& path);
// The path, or its short form, when it survives the ANSI code page exactly;
// otherwise OperationError.
std::string AnsiSafePath(const std::string& path);
// Whether the text converts to the ANSI code page exactly (best fit does not
// count; an empty text does not fit).
bool FitsInAnsi(const std::string& text);
// Writes the page as a BMP, falling back to other colour modes, and returns
// the mode that worked; OperationError when none did.
int RenderPageToBmp(Handle handle, int page, const std::string& bmpPath, int dpi, int colour);

}  // namespace folioset::Xdw

namespace folioset::Program {

// One attribute of an annotation of a document opened for editing; the error
// of Xdw::Check with the label "XDW_SetAnnotationAttribute(" + name + ")".
void SetAnnString(Xdw::Handle handle, Xdw::AnnHandle annotation, const std::string& name, const std::string& value);
void SetAnnInt(Xdw::Handle handle, Xdw::AnnHandle annotation, const std::string& name, std::int32_t value);

}  // namespace folioset::Program
