#include "folioset/testsupport/sample_binder.h"

#include "folioset/core/guard/guarded_run.h"
#include "folioset/core/xdw/api.h"
#include "folioset/core/xdw/xdw.h"
#include "folioset/testsupport/binder_fixture.h"
#include "standins/xdwapi/format/one_page.h"

namespace folioset::fixture {

std::string MakeSampleBinder(const std::string& path) {
  // The width is the long A4 side and the height the short one, with one stroke from corner to
  // corner. The same page fills all three page slots.
  const xdwformat::Page page = Page(
      FixturePage{.width = kA4Long, .height = kA4Short, .strokes = {xdwformat::Line(0, 0, kA4Long, kA4Short)}});
  return WriteBinder(path, {Doc("平面図", {page, page}), Doc("配置図", {page})});
}

void EditSampleBinder(const std::string& binder, const std::string& name, const std::function<void()>& beforeSave) {
  Program::EnsureNotLocked(binder);
  Xdw::Document handle = Program::OpenBinderForWrite(binder);
  Xdw::Check(Xdw::XDW_SetDocumentNameInBinderW(handle.Get(), 1, Xdw::Wide(name).c_str(), Xdw::kUnicodeText,
                                               Xdw::kCodePage932, nullptr),
             "XDW_SetDocumentNameInBinderW");
  // The value goes as the name's raw bytes with their length, not as a wide string.
  Xdw::Check(Xdw::XDW_SetPageUserAttribute(handle.Get(), 1, "KORVEX_TEST", name.data(), int(name.size()), nullptr),
             "XDW_SetPageUserAttribute");
  if (beforeSave) beforeSave();
  Program::SaveBinder(handle.Get(), "XDW_SaveDocument");
}

}  // namespace folioset::fixture
