// Pages: their facts, user attributes, copies, turns and pictures.
#include "standins/xdwapi/api/api_error.h"
#include "standins/xdwapi/api/arguments.h"
#include "standins/xdwapi/api/files.h"
#include "standins/xdwapi/api/faults.h"
#include "standins/xdwapi/api/guarded_call.h"
#include "standins/xdwapi/api/page_turn.h"
#include "standins/xdwapi/api/result_codes.h"
#include "standins/xdwapi/api/session.h"
#include "standins/xdwapi/api/user_attributes.h"
#include "standins/xdwapi/format/file_io.h"
#include "standins/xdwapi/render/bmp_picture.h"
#include "standins/xdwapi/render/page_bitmap.h"

using namespace xdwapi;

// The handle and page are looked up before `info` is checked, so a bad handle or page number is
// reported even when `info` is also bad.
XDWAPI_EXPORT int XDW_GetPageInformation(XdwDocument handle, int page, XdwPageInfo* info) {
  return GuardedCall("XDW_GetPageInformation", CallArguments(page), [&] {
    const xdwformat::Page& p = SessionOf(handle).PageAt(page).page;
    Require(info != nullptr && info->size == sizeof(XdwPageInfo), kInvalidArgument);
    *info = XdwPageInfo{};
    info->size = sizeof(XdwPageInfo);
    info->width = p.width;
    info->height = p.height;
    info->rotation = p.rotation;
    info->strokes = static_cast<std::int32_t>(p.strokes.size());
    info->images = static_cast<std::int32_t>(p.images.size());
    info->annotations = static_cast<std::int32_t>(p.annotations.size());
    return 0;
  });
}

XDWAPI_EXPORT int XDW_SetPageUserAttribute(XdwDocument handle, int page, const char* name, const void* value,
                                           int size, void*) {
  // The fault and trace arguments are the page and the attribute name, for example "1,KORVEX_SRC".
  return GuardedCall("XDW_SetPageUserAttribute", CallArguments(page, name), [&] {
    Session& s = SessionOf(handle);
    // A read-only handle reports kReadOnly before the page number is looked at.
    s.RequireEditable();
    SetUserAttribute(s.PageAt(page).page.userAttributes, name, value, size);
    return 0;
  });
}

XDWAPI_EXPORT int XDW_GetPageUserAttribute(XdwDocument handle, int page, const char* name, void* buffer, int size,
                                           void*) {
  return GuardedCall("XDW_GetPageUserAttribute", CallArguments(page, name), [&] {
    // GetUserAttribute's result is the call's result, which the page tests show to be the value's
    // length when the buffer is null.
    return GetUserAttribute(SessionOf(handle).PageAt(page).page.userAttributes, name, buffer, size);
  });
}

XDWAPI_EXPORT int XDW_GetPageW(XdwDocument handle, int page, const XdwChar* output, void*) {
  return GuardedCall("XDW_GetPageW", CallArguments(page), [&] {
    xdwformat::Document one;
    // The page is copied, so the session keeps it, and an unsaved edit such as a new annotation
    // goes into the output.
    one.pages.push_back(SessionOf(handle).PageAt(page).page);
    // When DropsPageAttributes() is true, only the written copy loses its user attributes.
    if (DropsPageAttributes()) one.pages.back().userAttributes.clear();
    WriteNewFile(Utf8Of(output), DocumentContent(std::move(one)));
    return 0;
  });
}

XDWAPI_EXPORT int XDW_RotatePage(XdwDocument handle, int page, int degrees, void*) {
  return GuardedCall("XDW_RotatePage", CallArguments(page), [&] {
    Session& s = SessionOf(handle);
    s.RequireEditable();
    LivePage& p = s.PageAt(page);
    // Checked only after the handle, editability and page, so 45 is refused with kInvalidArgument
    // and the page is left untouched.
    Require(degrees % 90 == 0, kInvalidArgument);
    TurnPage(p.page, degrees);
    return 0;
  });
}

XDWAPI_EXPORT int XDW_ConvertPageToImageFileW(XdwDocument handle, int page, const XdwChar* output,
                                              XdwImageOption* option) {
  return GuardedCall("XDW_ConvertPageToImageFileW", CallArguments(page), [&] {
    const xdwformat::Page& p = SessionOf(handle).PageAt(page).page;
    // The dpi must be 10 to 600 and the colour mode 0 to 2, and the size field must match this
    // struct.
    Require(option != nullptr && option->size == sizeof(XdwImageOption) && option->dpi >= 10 &&
                option->dpi <= 600 && option->colourMode >= 0 && option->colourMode <= 2,
            kInvalidArgument);
    std::string out = Utf8Of(output);
    // Checked before rendering, so an existing output fails without the cost of a render, and
    // WriteNewBytes refuses it once more.
    RequireAbsent(out);
    std::optional<xdwrender::Raster> raster = xdwrender::RenderPage(p, option->dpi);
    // An empty raster from RenderPage is reported as kOutOfMemory.
    Require(raster.has_value(), kOutOfMemory);
    WriteNewBytes(out, xdwrender::EncodeBmp(*raster, option->dpi, xdwrender::ColourMode(option->colourMode)));
    return 0;
  });
}

XDWAPI_EXPORT int XDW_CreateXdwFromImageFileW(const XdwChar* input, const XdwChar* output, XdwCreateOption* option) {
  // Faults and traces are aimed at this call by its output, through FileNameArgument.
  return GuardedCall("XDW_CreateXdwFromImageFileW", FileNameArgument(output), [&] {
    Require(option != nullptr && option->size == sizeof(XdwCreateOption), kInvalidArgument);
    std::string out = Utf8Of(output);
    // The output is checked before the input is read, so an existing output fails even when the
    // input is bad.
    RequireAbsent(out);
    std::optional<xdwrender::Picture> picture = xdwrender::DecodeBmp(xdwformat::ReadFileBytes(Utf8Of(input)));
    Require(picture.has_value(), kBadFormat);
    std::optional<xdwformat::Page> page = xdwrender::PageOfPicture(std::move(*picture));
    // A picture that PageOfPicture turns down is reported as kInvalidArgument, which is separate
    // from an undecodable file (kBadFormat).
    Require(page.has_value(), kInvalidArgument);
    xdwformat::Document doc;
    doc.pages.push_back(std::move(*page));
    WriteNewFile(out, DocumentContent(std::move(doc)));
    return 0;
  });
}
