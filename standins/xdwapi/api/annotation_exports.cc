// Annotations: listing, adding, removing, moving and their attributes.
#include <algorithm>
#include <cstring>

#include "standins/xdwapi/api/api_error.h"
#include "standins/xdwapi/api/arguments.h"
#include "standins/xdwapi/api/guarded_call.h"
#include "standins/xdwapi/api/result_codes.h"
#include "standins/xdwapi/api/session.h"
#include "standins/xdwapi/api/user_attributes.h"
#include "standins/xdwapi/render/text_box.h"

using namespace xdwapi;

namespace {

// The references point into the session and into the page's annotation vector. A Located must not
// be used after anything that adds or removes annotations on that page.
struct Located {
  Session& session;
  Session::AnnotationPlace place;
  LivePage& page;
  xdwformat::Annotation& annotation;
};

// AnnotationOf is given the document handle as well, so a handle from another document, or a
// document handle passed as an annotation, is refused. The id is then looked up again each time,
// which is why handles keep working after other annotations are removed.
Located Locate(XdwDocument handle, XdwAnnotation annotation) {
  AnnotationRef ref = AnnotationOf(annotation, handle);
  std::optional<Session::AnnotationPlace> place = ref.session->FindAnnotation(ref.id);
  Require(place.has_value(), kNoSuchItem);  // removed, or its document was
  return {*ref.session, *place, *place->page, place->page->page.annotations[place->index]};
}

// The ranges are half-open: on a page 1000 wide, x = 999 is accepted and x = 1000 is refused. Only
// the top-left corner is checked, so a box may still reach past the edge.
void RequireOnPage(const xdwformat::Page& page, int x, int y) {
  Require(x >= 0 && y >= 0 && x < page.width && y < page.height, kInvalidArgument);
}

// The "%" attributes the stand-in knows, with the value type each takes.
std::optional<xdwformat::ValueType> TypeOfAttribute(const std::string& name) {
  // Any other name gives nullopt, which XDW_SetAnnotationAttribute refuses as an invalid argument.
  if (name == "%Text" || name == "%FontName") return xdwformat::ValueType::String;
  if (name == "%FontSize" || name == "%FontStyle" || name == "%BackColor") return xdwformat::ValueType::Integer;
  return std::nullopt;
}

}  // namespace

XDWAPI_EXPORT int XDW_GetAnnotationInformation(XdwDocument handle, int page, XdwAnnotation parent, int index,
                                               XdwAnnInfo* info, void*) {
  return GuardedCall("XDW_GetAnnotationInformation", CallArguments(page, index), [&] {
    // The page is resolved before info is checked, so a bad page number fails with PageAt's code
    // even when info is also wrong.
    LivePage& p = SessionOf(handle).PageAt(page);
    Require(info != nullptr && info->size == sizeof(XdwAnnInfo), kInvalidArgument);
    Require(parent == nullptr, kNoSuchItem);  // no annotation here has children
    // The index is 1-based, so with two annotations only 1 and 2 are accepted.
    Require(index >= 1 && index <= static_cast<int>(p.page.annotations.size()), kNoSuchItem);
    const xdwformat::Annotation& a = p.page.annotations[index - 1];
    *info = XdwAnnInfo{};
    info->size = sizeof(XdwAnnInfo);
    // The handle is built from the annotation's stable id in p.ids, which runs parallel to
    // annotations, and not from its index.
    info->handle = AnnotationHandle(handle, p.ids[index - 1]);
    info->x = a.x;
    info->y = a.y;
    info->width = a.width;
    info->height = a.height;
    info->type = a.type;
    info->children = 0;
    return 0;
  });
}

XDWAPI_EXPORT int XDW_AddAnnotation(XdwDocument handle, int type, int page, int x, int y, void* initialData,
                                    XdwAnnotation* annotation, void*) {
  return GuardedCall("XDW_AddAnnotation", CallArguments(page), [&] {
    Session& s = SessionOf(handle);
    s.RequireEditable();
    LivePage& p = s.PageAt(page);
    // Only the text annotation type is accepted, with no initial data.
    Require(type == xdwformat::kTextAnnotation && initialData == nullptr && annotation != nullptr,
            kInvalidArgument);
    RequireOnPage(p.page, x, y);
    xdwformat::Annotation a;
    a.x = x;
    a.y = y;
    // The box is fitted before any text is set. Each later attribute change fits it again.
    xdwrender::FitTextBox(a);
    s.AdoptAnnotation(p, a);
    *annotation = AnnotationHandle(handle, p.ids.back());
    return 0;
  });
}

XDWAPI_EXPORT int XDW_RemoveAnnotation(XdwDocument handle, XdwAnnotation annotation, void*) {
  return GuardedCall("XDW_RemoveAnnotation", "", [&] {
    Located at = Locate(handle, annotation);
    at.session.RequireEditable();
    at.session.RemoveAnnotation(at.place);
    return 0;
  });
}

XDWAPI_EXPORT int XDW_SetAnnotationPosition(XdwDocument handle, XdwAnnotation annotation, int x, int y, void*) {
  return GuardedCall("XDW_SetAnnotationPosition", "", [&] {
    Located at = Locate(handle, annotation);
    at.session.RequireEditable();
    RequireOnPage(at.page.page, x, y);
    at.annotation.x = x;
    at.annotation.y = y;
    return 0;
  });
}

XDWAPI_EXPORT int XDW_SetAnnotationAttribute(XdwDocument handle, XdwAnnotation annotation, const char* name,
                                             int valueType, const void* value, int textType, void*) {
  return GuardedCall("XDW_SetAnnotationAttribute", CallArguments(name), [&] {
    Located at = Locate(handle, annotation);
    at.session.RequireEditable();
    std::string key = AnsiName(name);
    std::optional<xdwformat::ValueType> type = TypeOfAttribute(key);
    // valueType must equal the enum's integer value. The tests pass 0 for integers and 1 for
    // strings. textType must be 0.
    Require(type.has_value() && static_cast<int>(*type) == valueType && value != nullptr && textType == 0,
            kInvalidArgument);
    xdwformat::AnnotationAttribute attribute{key, *type, 0, {}};
    if (*type == xdwformat::ValueType::String) {
      // The string is stored as its NUL-terminated bytes, with no code page conversion.
      attribute.text = static_cast<const char*>(value);
    } else {
      // memcpy reads the integer through a void pointer of any alignment. %FontSize is then
      // limited to 1..10000, and a refusal throws before the list is changed.
      std::memcpy(&attribute.integer, value, sizeof attribute.integer);
      if (key == "%FontSize") Require(attribute.integer >= 1 && attribute.integer <= 10000, kInvalidArgument);
    }
    auto& list = at.annotation.attributes;
    auto it = std::find_if(list.begin(), list.end(), [&](const auto& a) { return a.name == key; });
    // An existing attribute is replaced where it stands, and a new one goes to the end, so stored
    // order is the order in which each name was first set.
    if (it != list.end())
      *it = attribute;
    else
      list.push_back(attribute);
    xdwrender::FitTextBox(at.annotation);
    return 0;
  });
}

XDWAPI_EXPORT int XDW_SetAnnotationUserAttribute(XdwDocument handle, XdwAnnotation annotation, const char* name,
                                                 const void* value, int size, void*) {
  return GuardedCall("XDW_SetAnnotationUserAttribute", CallArguments(name), [&] {
    Located at = Locate(handle, annotation);
    at.session.RequireEditable();
    SetUserAttribute(at.annotation.userAttributes, name, value, size);
    return 0;
  });
}

XDWAPI_EXPORT int XDW_GetAnnotationUserAttribute(XdwAnnotation annotation, const char* name, void* buffer, int size,
                                                 void*) {
  return GuardedCall("XDW_GetAnnotationUserAttribute", CallArguments(name), [&] {
    AnnotationRef ref = AnnotationOf(annotation);
    // No document handle is passed here. The document is taken from the annotation handle itself,
    // so the call fails once that document is closed or the annotation is removed.
    Located at = Locate(ref.document, annotation);
    return GetUserAttribute(at.annotation.userAttributes, name, buffer, size);
  });
}

XDWAPI_EXPORT int XDW_SetUserAttribute(XdwDocument handle, const char* name, const void* value, int size, void*) {
  return GuardedCall("XDW_SetUserAttribute", CallArguments(name), [&] {
    Session& s = SessionOf(handle);
    s.RequireEditable();
    // Document-level user attributes go through the same set and get helpers as those on
    // annotations.
    SetUserAttribute(s.OwnAttributes(), name, value, size);
    return 0;
  });
}

XDWAPI_EXPORT int XDW_GetUserAttribute(XdwDocument handle, const char* name, void* buffer, int size, void*) {
  return GuardedCall("XDW_GetUserAttribute", CallArguments(name), [&] {
    return GetUserAttribute(SessionOf(handle).OwnAttributes(), name, buffer, size);
  });
}
