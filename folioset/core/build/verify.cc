/*
 * Prints a read-back listing of a document or binder: a header with the file name, its kind and
 * its counts, then one line per page. Verify opens the file read-only and passes the same handle
 * to each PageLine call, with pages numbered from 1 through the total. PageLine turns each page's
 * source-tag attribute into the drawing's file name and layout, or into a line saying why it
 * cannot.
 */
#include "folioset/core/build/verify.h"

#include <optional>

#include "folioset/core/tags/src_tag.h"
#include "folioset/core/xdw/attributes.h"
#include "folioset/core/xdw/document.h"
#include "folioset/core/xdw/xdw.h"
#include "platform/console.h"
#include "platform/path.h"
#include "text/one_line.h"

namespace folioset::Program {

namespace {

std::string PageLine(Xdw::Handle handle, int page) {
  const std::string head = "  p" + std::to_string(page) + ": ";
  Xdw::AttributeRead tag = Xdw::ReadPageAttribute(handle, page, kSrcTagAttribute);
  // A size of zero or less is taken as no attribute before any failure check, and the size is
  // shown as the rc, so a missing tag prints "rc=0".
  if (tag.Size <= 0) return head + "属性なし (rc=" + std::to_string(tag.Size) + ")";
  if (tag.Failed()) return head + "読み出し失敗 rc=" + std::to_string(tag.Result);
  // Read as the commands read it, so that a page listed with its drawing is
  // one they take as printed from it.
  std::optional<TagValues> shown = ParseTag(tag.Bytes);
  // The parenthesised count is the tag's size in bytes; for example, "not json" shows as 8.
  if (!shown) return head + "出自属性として読めません (" + std::to_string(tag.Size) + " バイト)";
  std::string line =
      head + text::OnOneLine(platform::FileNameOf(shown->Dwg.value_or("")) + " / " + shown->Layout.value_or(""));
  Xdw::PageInfo info;
  // The annotation count is appended only when the page information is read without error and
  // shows at least one annotation.
  if (Xdw::XDW_GetPageInformation(handle, page, &info) >= 0 && info.Annotations >= 1)
    line += "  注釈=" + std::to_string(info.Annotations);
  return line;
}

}  // namespace

void Verify(const std::string& path) {
  platform::WriteLine("\n■ 検証: " + platform::FileNameOf(path));
  Xdw::Document doc = Xdw::Document::Open(path, /*write=*/false);
  const Xdw::DocInfo info = Xdw::Info(doc.Get());
  // A type of 1 is listed as a binder; any other value is listed as a document.
  platform::WriteLine(std::string("  種別=") + (info.Type == 1 ? "バインダー" : "文書") + "  内部文書数=" +
                      std::to_string(info.Documents) + "  総ページ数=" + std::to_string(info.Pages));
  for (int page = 1; page <= info.Pages; ++page) platform::WriteLine(PageLine(doc.Get(), page));
}

}  // namespace folioset::Program
