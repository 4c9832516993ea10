/*
 * Reads one user attribute of a document, page or annotation in two calls through one template: a
 * size query with no buffer, then a read into a string of exactly that size. The three public
 * functions only bind handle, page and name into the call that both steps share.
 */
#include "folioset/core/xdw/attributes.h"

#include "folioset/core/xdw/api.h"

namespace folioset::Xdw {
namespace {

template <typename Call>
AttributeRead ReadSized(Call call) {
  AttributeRead read;
  read.Size = read.Result = call(nullptr, 0);
  // A failed or zero query makes no read, so Bytes stays empty and Result equals Size.
  if (read.Size <= 0) return read;
  std::string bytes(static_cast<std::size_t>(read.Size), '\0');
  int rc = call(bytes.data(), read.Size);
  if (rc < 0) {
    read.Result = rc;
    return read;
  }
  read.Bytes = std::move(bytes);
  return read;
}

}  // namespace

AttributeRead ReadPageAttribute(Handle handle, int page, const char* name) {
  return ReadSized([&](void* buffer, int size) {
    return XDW_GetPageUserAttribute(handle, page, name, buffer, size, nullptr);
  });
}

AttributeRead ReadAnnotationAttribute(AnnHandle annotation, const char* name) {
  return ReadSized([&](void* buffer, int size) {
    return XDW_GetAnnotationUserAttribute(annotation, name, buffer, size, nullptr);
  });
}

AttributeRead ReadDocumentAttribute(Handle handle, const char* name) {
  return ReadSized([&](void* buffer, int size) { return XDW_GetUserAttribute(handle, name, buffer, size, nullptr); });
}

}  // namespace folioset::Xdw
