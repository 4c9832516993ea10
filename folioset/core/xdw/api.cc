/*
 * Binds each DocuWorks export on its first use. Api loads the "xdwapi" library once for the
 * process, and each binding owns a function-local Bound that caches one export's address. XDW_CALL
 * declares that Bound with the type of the binding itself and forwards the arguments. Opening and
 * saving go through PatientlyShared, which calls again while the result is a code meaning another
 * opener holds the file and SharingPatience allows another try. Every other binding makes one call
 * and returns its code unchanged.
 */
#include "folioset/core/xdw/api.h"

#include <algorithm>
#include <initializer_list>

#include "folioset/core/sharing_patience.h"
#include "platform/library.h"

namespace folioset::Xdw {
namespace {

const platform::Library& Api() {
  // A failed load throws and is tried again by the next call.
  static const platform::Library library = platform::Library::Load("xdwapi");
  return library;
}

// The address of one export, looked up on its first use.
template <typename Function>
class Bound {
 public:
  // The name must outlive the Bound; every binding passes a string literal.
  explicit Bound(const char* name) : name_(name) {}
  Function* operator()() {
    // A lookup that throws leaves address_ null, so the next call looks it up again; once found,
    // the address is kept.
    if (address_ == nullptr) address_ = reinterpret_cast<Function*>(Api().Symbol(name_));
    return address_;
  }

 private:
  const char* name_;
  // Null means the export has not been looked up yet.
  Function* address_ = nullptr;
};

// The codes the API gives when another opener holds the file: a sharing
// violation, or, for a file replaced while a reader has it open, a refused
// access (as Windows answers such a replace).
constexpr int kSharingViolation = static_cast<int>(0x80070020u);
// Both are Windows errors in HRESULT form, which has the top bit set. Casting to int gives the
// negative values the API returns, so they compare directly with rc.
constexpr int kAccessDenied = static_cast<int>(0x80070005u);

// A reader's brief open of the file must not fail a save or an open: the
// call is made again while it gives one of `heldCodes`.
template <typename Call>
int PatientlyShared(Call call, std::initializer_list<int> heldCodes) {
  // SharingPatience decides how many more tries there are; Again is asked only after a held code.
  SharingPatience patience;
  // The first call is always made, with no wait before it.
  int rc = call();
  while (std::find(heldCodes.begin(), heldCodes.end(), rc) != heldCodes.end() && patience.Again()) rc = call();
  return rc;
}

}  // namespace

// Each binding calls the export of its own name with its own signature.
#define XDW_CALL(name, ...)                           \
  static Bound<decltype(name)> bound(#name);          \
  return bound()(__VA_ARGS__)

// Written out instead of using XDW_CALL because the call has to sit in a lambda so PatientlyShared
// can repeat it. Opening retries only on a sharing violation.
int XDW_OpenDocumentHandleW(const Char* path, Handle* handle, OpenModeEx* mode) {
  static Bound<decltype(XDW_OpenDocumentHandleW)> bound("XDW_OpenDocumentHandleW");
  // The lambda captures by reference, so every retry passes the same path, handle and mode
  // pointers.
  return PatientlyShared([&] { return bound()(path, handle, mode); }, {kSharingViolation});
}
// XDW_CALL expands to a static Bound named bound and the return, giving each binding its own
// cached address.
int XDW_CloseDocumentHandle(Handle handle, void* reserved) { XDW_CALL(XDW_CloseDocumentHandle, handle, reserved); }
int XDW_GetDocumentInformation(Handle handle, DocInfo* info) { XDW_CALL(XDW_GetDocumentInformation, handle, info); }
int XDW_GetPageInformation(Handle handle, int page, PageInfo* info) {
  XDW_CALL(XDW_GetPageInformation, handle, page, info);
}
// Save also retries on access denied, which is what a replace answers while a reader has the file
// open.
int XDW_SaveDocument(Handle handle, void* reserved) {
  static Bound<decltype(XDW_SaveDocument)> bound("XDW_SaveDocument");
  return PatientlyShared([&] { return bound()(handle, reserved); }, {kSharingViolation, kAccessDenied});
}
int XDW_MergeXdwFilesW(const Char** inputs, int count, const Char* output, void* reserved) {
  XDW_CALL(XDW_MergeXdwFilesW, inputs, count, output, reserved);
}
int XDW_CreateBinderW(const Char* path, BinderInitialData* data, void* reserved) {
  XDW_CALL(XDW_CreateBinderW, path, data, reserved);
}
// Unlike the W bindings, this one takes its path as a narrow char string.
int XDW_InsertDocumentToBinder(Handle handle, int position, const char* ansiPath, void* reserved) {
  XDW_CALL(XDW_InsertDocumentToBinder, handle, position, ansiPath, reserved);
}
int XDW_GetDocumentFromBinderW(Handle handle, int position, const Char* output, void* reserved) {
  XDW_CALL(XDW_GetDocumentFromBinderW, handle, position, output, reserved);
}
int XDW_GetDocumentInformationInBinder(Handle handle, int position, DocInfo* info, void* reserved) {
  XDW_CALL(XDW_GetDocumentInformationInBinder, handle, position, info, reserved);
}
int XDW_GetDocumentNameInBinderW(Handle handle, int position, Char* buffer, int size, int* textType, int codePage,
                                 void* reserved) {
  XDW_CALL(XDW_GetDocumentNameInBinderW, handle, position, buffer, size, textType, codePage, reserved);
}
int XDW_SetDocumentNameInBinderW(Handle handle, int position, const Char* name, int textType, int codePage,
                                 void* reserved) {
  XDW_CALL(XDW_SetDocumentNameInBinderW, handle, position, name, textType, codePage, reserved);
}
int XDW_SucceedAttributeW(Handle handle, const Char* source, int document, int flags, void* reserved) {
  XDW_CALL(XDW_SucceedAttributeW, handle, source, document, flags, reserved);
}
int XDW_DeleteDocumentInBinder(Handle handle, int position, void* reserved) {
  XDW_CALL(XDW_DeleteDocumentInBinder, handle, position, reserved);
}
int XDW_SetPageUserAttribute(Handle handle, int page, const char* name, const void* value, int size,
                             void* reserved) {
  XDW_CALL(XDW_SetPageUserAttribute, handle, page, name, value, size, reserved);
}
// Callers ask for the size first with a null buffer and size 0, then read into a buffer of that
// size.
int XDW_GetPageUserAttribute(Handle handle, int page, const char* name, void* buffer, int size, void* reserved) {
  XDW_CALL(XDW_GetPageUserAttribute, handle, page, name, buffer, size, reserved);
}
int XDW_GetPageW(Handle handle, int page, const Char* output, void* reserved) {
  XDW_CALL(XDW_GetPageW, handle, page, output, reserved);
}
int XDW_RotatePage(Handle handle, int page, int degrees, void* reserved) {
  XDW_CALL(XDW_RotatePage, handle, page, degrees, reserved);
}
int XDW_ConvertPageToImageFileW(Handle handle, int page, const Char* output, ImageOption* option) {
  XDW_CALL(XDW_ConvertPageToImageFileW, handle, page, output, option);
}
int XDW_CreateXdwFromImageFileW(const Char* input, const Char* output, CreateOption* option) {
  XDW_CALL(XDW_CreateXdwFromImageFileW, input, output, option);
}
int XDW_GetAnnotationInformation(Handle handle, int page, AnnHandle parent, int index, AnnInfo* info,
                                 void* reserved) {
  XDW_CALL(XDW_GetAnnotationInformation, handle, page, parent, index, info, reserved);
}
int XDW_AddAnnotation(Handle handle, int type, int page, int x, int y, void* initialData, AnnHandle* annotation,
                      void* reserved) {
  XDW_CALL(XDW_AddAnnotation, handle, type, page, x, y, initialData, annotation, reserved);
}
int XDW_RemoveAnnotation(Handle handle, AnnHandle annotation, void* reserved) {
  XDW_CALL(XDW_RemoveAnnotation, handle, annotation, reserved);
}
int XDW_SetAnnotationPosition(Handle handle, AnnHandle annotation, int x, int y, void* reserved) {
  XDW_CALL(XDW_SetAnnotationPosition, handle, annotation, x, y, reserved);
}
int XDW_SetAnnotationAttribute(Handle handle, AnnHandle annotation, const char* name, int valueType,
                               const void* value, int textType, void* reserved) {
  XDW_CALL(XDW_SetAnnotationAttribute, handle, annotation, name, valueType, value, textType, reserved);
}
int XDW_SetAnnotationUserAttribute(Handle handle, AnnHandle annotation, const char* name, const void* value,
                                   int size, void* reserved) {
  XDW_CALL(XDW_SetAnnotationUserAttribute, handle, annotation, name, value, size, reserved);
}
// Takes only the annotation handle, with no document handle.
int XDW_GetAnnotationUserAttribute(AnnHandle annotation, const char* name, void* buffer, int size, void* reserved) {
  XDW_CALL(XDW_GetAnnotationUserAttribute, annotation, name, buffer, size, reserved);
}
int XDW_SetUserAttribute(Handle handle, const char* name, const void* value, int size, void* reserved) {
  XDW_CALL(XDW_SetUserAttribute, handle, name, value, size, reserved);
}
int XDW_GetUserAttribute(Handle handle, const char* name, void* buffer, int size, void* reserved) {
  XDW_CALL(XDW_GetUserAttribute, handle, name, buffer, size, reserved);
}

}  // namespace folioset::Xdw
