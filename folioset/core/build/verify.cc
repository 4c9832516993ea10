#include "folioset/core/build/verify.h"

#include <optional>

#include "folioset/core/tags/src_tag.h"
#include "folioset/core/xdw/attributes.h"
#include "folioset/core/xdw/document.h"
#include "folioset/core/xdw/xdw.h"
#include "platform/console.h"
#include "platform/path.h"
#include "text/json.h"
#include "text/one_line.h"

namespace folioset::Program {

namespace {

struct Shown {
  std::string Dwg, Layout;
};

// The two members the listing shows, when the tag is an object that holds
// both as text or null; none for anything else.
std::optional<Shown> ShownMembers(const std::string& bytes) {
  text::JsonValue root;
  try {
    root = text::ParseJson(bytes);
  } catch (const text::JsonError&) {
    return std::nullopt;
  }
  if (!root.IsObject()) return std::nullopt;
  const text::JsonValue* dwg = root.Find("dwg");
  const text::JsonValue* layout = root.Find("layout");
  auto usable = [](const text::JsonValue* v) { return v && (v->IsString() || v->IsNull()); };
  if (!usable(dwg) || !usable(layout)) return std::nullopt;
  return Shown{dwg->AsString(), layout->AsString()};
}

std::string PageLine(Xdw::Handle handle, int page) {
  const std::string head = "  p" + std::to_string(page) + ": ";
  Xdw::AttributeRead tag = Xdw::ReadPageAttribute(handle, page, kSrcTagAttribute);
  if (tag.Size <= 0) return head + "属性なし (rc=" + std::to_string(tag.Size) + ")";
  if (tag.Failed()) return head + "読み出し失敗 rc=" + std::to_string(tag.Result);
  std::optional<Shown> shown = ShownMembers(tag.Bytes);
  if (!shown) return head + "出自属性として読めません (" + std::to_string(tag.Size) + " バイト)";
  std::string line = head + text::OnOneLine(platform::FileNameOf(shown->Dwg) + " / " + shown->Layout);
  Xdw::PageInfo info;
  if (Xdw::XDW_GetPageInformation(handle, page, &info) >= 0 && info.Annotations >= 1)
    line += "  注釈=" + std::to_string(info.Annotations);
  return line;
}

}  // namespace

void Verify(const std::string& path) {
  platform::WriteLine("\n■ 検証: " + platform::FileNameOf(path));
  Xdw::Document doc = Xdw::Document::Open(path, /*write=*/false);
  const Xdw::DocInfo info = Xdw::Info(doc.Get());
  platform::WriteLine(std::string("  種別=") + (info.Type == 1 ? "バインダー" : "文書") + "  内部文書数=" +
                      std::to_string(info.Documents) + "  総ページ数=" + std::to_string(info.Pages));
  for (int page = 1; page <= info.Pages; ++page) platform::WriteLine(PageLine(doc.Get(), page));
}

}  // namespace folioset::Program
