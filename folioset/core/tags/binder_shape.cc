/*
 * Builds the shape string of an open binder by reading each document's page count and name in
 * turn; FailedRead decides whether a failed read throws or leaves -1 or an empty name.
 */
#include "folioset/core/tags/binder_shape.h"

#include "folioset/core/xdw/api.h"
#include "folioset/core/xdw/xdw.h"
#include "text/utf.h"

namespace folioset::Program {

std::string BinderShape(Xdw::Handle binder, FailedRead failed) {
  Xdw::DocInfo info = Xdw::Info(binder);
  std::string shape;
  for (int d = 1; d <= info.Documents; ++d) {
    const std::string at = "(" + std::to_string(d) + ")";
    Xdw::DocInfo docInfo;
    int rc = Xdw::XDW_GetDocumentInformationInBinder(binder, d, &docInfo, nullptr);
    if (failed == FailedRead::Throws) Xdw::Check(rc, "XDW_GetDocumentInformationInBinder" + at);
    // Without Throws, a failed read gives -1, and docInfo is then not read.
    int pages = rc < 0 ? -1 : docInfo.Pages;
    std::string name = Xdw::GetDocName(binder, d, failed);
    if (d > 1) shape += '|';
    shape += std::to_string(text::Utf8ToUtf16(name).size()) + ":" + name + ":" + std::to_string(pages);
  }
  return shape;
}

}  // namespace folioset::Program
