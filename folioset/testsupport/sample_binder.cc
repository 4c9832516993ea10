#include "folioset/testsupport/sample_binder.h"

#include "folioset/core/guard/guarded_run.h"
#include "folioset/core/xdw/api.h"
#include "folioset/core/xdw/xdw.h"
#include "standins/xdwapi/format/file_io.h"
#include "standins/xdwapi/format/one_page.h"

namespace folioset::testsupport {

std::string MakeSampleBinder(const std::string& path) {
  xdwformat::Content c;
  c.kind = xdwformat::Kind::Binder;
  xdwformat::Page page = xdwformat::OnePageDocument(29700, 21000, {xdwformat::Line(0, 0, 29700, 21000)}).document.pages[0];
  xdwformat::Document plan{"平面図", {page, page}, {}};
  xdwformat::Document site{"配置図", {page}, {}};
  c.binder.documents = {plan, site};
  xdwformat::WriteFile(path, c);
  return path;
}

void EditSampleBinder(const std::string& binder, const std::string& name) {
  Program::EnsureNotLocked(binder);
  Xdw::Document handle = Program::OpenBinderForWrite(binder);
  Xdw::Check(Xdw::XDW_SetDocumentNameInBinderW(handle.Get(), 1, Xdw::Wide(name).c_str(), Xdw::kUnicodeText,
                                               Xdw::kCodePage932, nullptr),
             "XDW_SetDocumentNameInBinderW");
  Xdw::Check(Xdw::XDW_SetPageUserAttribute(handle.Get(), 1, "KORVEX_TEST", name.data(), int(name.size()), nullptr),
             "XDW_SetPageUserAttribute");
  Xdw::Check(Xdw::XDW_SaveDocument(handle.Get(), nullptr), "XDW_SaveDocument");
}

}  // namespace folioset::testsupport
