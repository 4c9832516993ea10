#include "folioset/core/tags/binder_shape.h"

#include "folioset/core/xdw/api.h"
#include "folioset/core/xdw/xdw.h"
#include "text/utf.h"

namespace folioset::Program {

std::string BinderShape(Xdw::Handle binder) {
  Xdw::DocInfo info = Xdw::Info(binder);
  std::string shape;
  for (int d = 1; d <= info.Documents; ++d) {
    Xdw::DocInfo docInfo;
    int pages = Xdw::XDW_GetDocumentInformationInBinder(binder, d, &docInfo, nullptr) < 0 ? -1 : docInfo.Pages;
    std::string name = Xdw::GetDocName(binder, d);
    if (d > 1) shape += '|';
    shape += std::to_string(text::Utf8ToUtf16(name).size()) + ":" + name + ":" + std::to_string(pages);
  }
  return shape;
}

}  // namespace folioset::Program
