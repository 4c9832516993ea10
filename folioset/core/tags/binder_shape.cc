#include "folioset/core/tags/binder_shape.h"

#include "folioset/core/xdw/api.h"
#include "folioset/core/xdw/xdw.h"
#include "text/utf.h"

namespace folioset::Program {

namespace {

std::string Shape(Xdw::Handle binder, bool strict) {
  Xdw::DocInfo info = Xdw::Info(binder);
  std::string shape;
  for (int d = 1; d <= info.Documents; ++d) {
    const std::string at = "(" + std::to_string(d) + ")";
    Xdw::DocInfo docInfo;
    int rc = Xdw::XDW_GetDocumentInformationInBinder(binder, d, &docInfo, nullptr);
    if (strict) Xdw::Check(rc, "XDW_GetDocumentInformationInBinder" + at);
    int pages = rc < 0 ? -1 : docInfo.Pages;
    std::string name =
        strict ? Xdw::CheckedDocName(binder, d, "XDW_GetDocumentNameInBinderW" + at) : Xdw::GetDocName(binder, d);
    if (d > 1) shape += '|';
    shape += std::to_string(text::Utf8ToUtf16(name).size()) + ":" + name + ":" + std::to_string(pages);
  }
  return shape;
}

}  // namespace

std::string BinderShape(Xdw::Handle binder) { return Shape(binder, /*strict=*/false); }

std::string BinderShapeStrict(Xdw::Handle binder) { return Shape(binder, /*strict=*/true); }

}  // namespace folioset::Program
