#pragma once
// The exports of the stand-in library, with C linkage. Every function returns a
// 32-bit result: negative for failure (result_codes.h), otherwise 0 or a size.
// Strings whose function name ends in W are UTF-16 (wchar_t on Windows,
// char16_t elsewhere); the others are in the system's ANSI code page.
#include <cstddef>
#include <cstdint>

#ifdef _WIN32
#define XDWAPI_EXPORT extern "C" __declspec(dllexport)
typedef wchar_t XdwChar;
#else
#define XDWAPI_EXPORT extern "C" __attribute__((visibility("default")))
typedef char16_t XdwChar;
#endif

typedef void* XdwDocument;    // a document or binder handle
typedef void* XdwAnnotation;  // an annotation handle, valid while its document handle is open

struct XdwOpenModeEx {
  std::int32_t size;    // 12
  std::int32_t option;  // 1 for editing, 0 read-only
  std::int32_t extra;   // 0
};

struct XdwDocInfo {
  std::int32_t size;        // 40
  std::int32_t pages;       // pages (of a binder: all of them)
  std::int32_t version;     // format version of the file
  std::int32_t editable;    // 1 when opened for editing
  std::int32_t type;        // 1 binder, 0 document
  std::int32_t reserved5;
  std::int32_t reserved6;
  std::int32_t documents;   // documents of a binder; 1 for a document
  std::int32_t reserved8;
  std::int32_t reserved9;
};

struct XdwPageInfo {
  std::int32_t size;         // 32
  std::int32_t width;        // 1/100 mm, as shown
  std::int32_t height;
  std::int32_t rotation;     // clockwise degrees
  std::int32_t strokes;
  std::int32_t images;
  std::int32_t reserved6;
  std::int32_t annotations;  // top-level annotations
};

struct XdwBinderInitialData {
  std::int32_t size;  // 12
  std::int32_t reserved1;
  std::int32_t reserved2;
};

struct XdwImageOption {
  std::int32_t size;        // 12
  std::int32_t dpi;         // 10 .. 600
  std::int32_t colourMode;  // 2 colour (24 bits), 1 grey (8 bits), 0 black and white (1 bit)
};

struct XdwCreateOption {
  std::int32_t size;  // 32; the other fields are accepted and not used
  std::int32_t fields[7];
};

struct XdwAnnInfo {
  std::int32_t size;  // 40
  XdwAnnotation handle;
  std::int32_t x;
  std::int32_t y;
  std::int32_t width;
  std::int32_t height;
  std::int32_t type;      // 0x8011 for a text annotation
  std::int32_t children;  // always 0
};

static_assert(sizeof(XdwOpenModeEx) == 12);
static_assert(sizeof(XdwDocInfo) == 40 && offsetof(XdwDocInfo, pages) == 4 && offsetof(XdwDocInfo, type) == 16 &&
              offsetof(XdwDocInfo, documents) == 28);
static_assert(sizeof(XdwPageInfo) == 32 && offsetof(XdwPageInfo, width) == 4 && offsetof(XdwPageInfo, height) == 8 &&
              offsetof(XdwPageInfo, annotations) == 28);
static_assert(sizeof(XdwBinderInitialData) == 12);
static_assert(sizeof(XdwImageOption) == 12);
static_assert(sizeof(XdwCreateOption) == 32);
static_assert(sizeof(XdwAnnInfo) == 40 && offsetof(XdwAnnInfo, handle) == 8 && offsetof(XdwAnnInfo, x) == 16 &&
              offsetof(XdwAnnInfo, y) == 20 && offsetof(XdwAnnInfo, width) == 24 && offsetof(XdwAnnInfo, height) == 28 &&
              offsetof(XdwAnnInfo, type) == 32);

// Documents and binders.
XDWAPI_EXPORT int XDW_OpenDocumentHandleW(const XdwChar* path, XdwDocument* handle, XdwOpenModeEx* mode);
XDWAPI_EXPORT int XDW_CloseDocumentHandle(XdwDocument handle, void* reserved);
XDWAPI_EXPORT int XDW_GetDocumentInformation(XdwDocument handle, XdwDocInfo* info);
XDWAPI_EXPORT int XDW_SaveDocument(XdwDocument handle, void* reserved);
XDWAPI_EXPORT int XDW_MergeXdwFilesW(const XdwChar** inputs, int count, const XdwChar* output, void* reserved);
XDWAPI_EXPORT int XDW_CreateBinderW(const XdwChar* path, XdwBinderInitialData* data, void* reserved);
XDWAPI_EXPORT int XDW_SucceedAttributeW(XdwDocument handle, const XdwChar* source, int document, int flags,
                                        void* reserved);

// Documents inside a binder (1-based positions).
XDWAPI_EXPORT int XDW_InsertDocumentToBinder(XdwDocument handle, int position, const char* path, void* reserved);
XDWAPI_EXPORT int XDW_GetDocumentFromBinderW(XdwDocument handle, int position, const XdwChar* output,
                                             void* reserved);
XDWAPI_EXPORT int XDW_GetDocumentInformationInBinder(XdwDocument handle, int position, XdwDocInfo* info,
                                                     void* reserved);
XDWAPI_EXPORT int XDW_GetDocumentNameInBinderW(XdwDocument handle, int position, XdwChar* buffer, int size,
                                               int* textType, int codePage, void* reserved);
XDWAPI_EXPORT int XDW_SetDocumentNameInBinderW(XdwDocument handle, int position, const XdwChar* name, int textType,
                                               int codePage, void* reserved);
XDWAPI_EXPORT int XDW_DeleteDocumentInBinder(XdwDocument handle, int position, void* reserved);

// Pages (1-based; through a binder handle numbered across the whole binder).
XDWAPI_EXPORT int XDW_GetPageInformation(XdwDocument handle, int page, XdwPageInfo* info);
XDWAPI_EXPORT int XDW_SetPageUserAttribute(XdwDocument handle, int page, const char* name, const void* value,
                                           int size, void* reserved);
XDWAPI_EXPORT int XDW_GetPageUserAttribute(XdwDocument handle, int page, const char* name, void* buffer, int size,
                                           void* reserved);
XDWAPI_EXPORT int XDW_GetPageW(XdwDocument handle, int page, const XdwChar* output, void* reserved);
XDWAPI_EXPORT int XDW_RotatePage(XdwDocument handle, int page, int degrees, void* reserved);
XDWAPI_EXPORT int XDW_ConvertPageToImageFileW(XdwDocument handle, int page, const XdwChar* output,
                                              XdwImageOption* option);
XDWAPI_EXPORT int XDW_CreateXdwFromImageFileW(const XdwChar* input, const XdwChar* output, XdwCreateOption* option);

// Annotations.
XDWAPI_EXPORT int XDW_GetAnnotationInformation(XdwDocument handle, int page, XdwAnnotation parent, int index,
                                               XdwAnnInfo* info, void* reserved);
XDWAPI_EXPORT int XDW_AddAnnotation(XdwDocument handle, int type, int page, int x, int y, void* initialData,
                                    XdwAnnotation* annotation, void* reserved);
XDWAPI_EXPORT int XDW_RemoveAnnotation(XdwDocument handle, XdwAnnotation annotation, void* reserved);
XDWAPI_EXPORT int XDW_SetAnnotationPosition(XdwDocument handle, XdwAnnotation annotation, int x, int y,
                                            void* reserved);
XDWAPI_EXPORT int XDW_SetAnnotationAttribute(XdwDocument handle, XdwAnnotation annotation, const char* name,
                                             int valueType, const void* value, int textType, void* reserved);
XDWAPI_EXPORT int XDW_SetAnnotationUserAttribute(XdwDocument handle, XdwAnnotation annotation, const char* name,
                                                 const void* value, int size, void* reserved);
XDWAPI_EXPORT int XDW_GetAnnotationUserAttribute(XdwAnnotation annotation, const char* name, void* buffer, int size,
                                                 void* reserved);

// User attributes of the document or binder itself.
XDWAPI_EXPORT int XDW_SetUserAttribute(XdwDocument handle, const char* name, const void* value, int size,
                                       void* reserved);
XDWAPI_EXPORT int XDW_GetUserAttribute(XdwDocument handle, const char* name, void* buffer, int size, void* reserved);
