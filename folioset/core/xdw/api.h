/*
 * Declares the bindings that other code calls in place of the DocuWorks exports. Each one is
 * defined in api.cc by calling the export through a pointer of its own declared type. A parameter
 * list here that differs from the export's therefore still compiles but passes wrong arguments.
 */
#pragma once
// One binding per DocuWorks API function, under the function's own name. The
// library is loaded by its bare name and each function looked up the first
// time it is called, then kept for the run; a missing library or function
// throws platform::PlatformError with the platform's message at that call.
// Every function returns the API's result code, negative for failure.
#include <cstdint>

#include "folioset/core/xdw/types.h"

namespace folioset::Xdw {

// Retried while another opener holds the file with a sharing violation.
int XDW_OpenDocumentHandleW(const Char* path, Handle* handle, OpenModeEx* mode);
int XDW_CloseDocumentHandle(Handle handle, void* reserved);
int XDW_GetDocumentInformation(Handle handle, DocInfo* info);
// Pages count from 1; in a binder they are numbered through all its documents.
int XDW_GetPageInformation(Handle handle, int page, PageInfo* info);
// Retried on a sharing violation or an access denied.
int XDW_SaveDocument(Handle handle, void* reserved);
// Merges only the first count inputs, in their order.
int XDW_MergeXdwFilesW(const Char** inputs, int count, const Char* output, void* reserved);
int XDW_CreateBinderW(const Char* path, BinderInitialData* data, void* reserved);
// The path is a narrow char string, not Char.
int XDW_InsertDocumentToBinder(Handle handle, int position, const char* ansiPath, void* reserved);
int XDW_GetDocumentFromBinderW(Handle handle, int position, const Char* output, void* reserved);
int XDW_GetDocumentInformationInBinder(Handle handle, int position, DocInfo* info, void* reserved);
int XDW_GetDocumentNameInBinderW(Handle handle, int position, Char* buffer, int size, int* textType, int codePage,
                                 void* reserved);
int XDW_SetDocumentNameInBinderW(Handle handle, int position, const Char* name, int textType, int codePage,
                                 void* reserved);
int XDW_SucceedAttributeW(Handle handle, const Char* source, int document, int flags, void* reserved);
int XDW_DeleteDocumentInBinder(Handle handle, int position, void* reserved);
int XDW_SetPageUserAttribute(Handle handle, int page, const char* name, const void* value, int size,
                             void* reserved);
// A null buffer with size 0 asks for the value's size; a result of 0 or less means the page has no
// such attribute.
int XDW_GetPageUserAttribute(Handle handle, int page, const char* name, void* buffer, int size, void* reserved);
int XDW_GetPageW(Handle handle, int page, const Char* output, void* reserved);
// Rotating by 90 swaps the page's width and height.
int XDW_RotatePage(Handle handle, int page, int degrees, void* reserved);
int XDW_ConvertPageToImageFileW(Handle handle, int page, const Char* output, ImageOption* option);
int XDW_CreateXdwFromImageFileW(const Char* input, const Char* output, CreateOption* option);
// A null parent lists the page's top-level annotations; index counts from 1.
int XDW_GetAnnotationInformation(Handle handle, int page, AnnHandle parent, int index, AnnInfo* info,
                                 void* reserved);
int XDW_AddAnnotation(Handle handle, int type, int page, int x, int y, void* initialData, AnnHandle* annotation,
                      void* reserved);
int XDW_RemoveAnnotation(Handle handle, AnnHandle annotation, void* reserved);
int XDW_SetAnnotationPosition(Handle handle, AnnHandle annotation, int x, int y, void* reserved);
int XDW_SetAnnotationAttribute(Handle handle, AnnHandle annotation, const char* name, int valueType,
                               const void* value, int textType, void* reserved);
int XDW_SetAnnotationUserAttribute(Handle handle, AnnHandle annotation, const char* name, const void* value,
                                   int size, void* reserved);
// Answers the same size query as the page form; an unset name gives 0 or less.
int XDW_GetAnnotationUserAttribute(AnnHandle annotation, const char* name, void* buffer, int size, void* reserved);
// Document-wide attribute, used with the same size-then-read pattern as the page form.
int XDW_SetUserAttribute(Handle handle, const char* name, const void* value, int size, void* reserved);
int XDW_GetUserAttribute(Handle handle, const char* name, void* buffer, int size, void* reserved);

}  // namespace folioset::Xdw
