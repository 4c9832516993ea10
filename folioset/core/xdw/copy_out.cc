/*
 * Copies the binder document at a position to a file of its own, either through the caller's
 * handle or through a read-only Document that closes its handle even when Check throws.
 */
#include "folioset/core/xdw/copy_out.h"

#include "folioset/core/xdw/api.h"
#include "folioset/core/xdw/document.h"
#include "folioset/core/xdw/xdw.h"

namespace folioset::Xdw {

void CopyDocumentOut(Handle binder, int position, const std::string& path) {
  Check(XDW_GetDocumentFromBinderW(binder, position, Wide(path).c_str(), nullptr), "XDW_GetDocumentFromBinderW");
}

void CopyDocumentOut(const std::string& binder, int position, const std::string& path) {
  Document reading = Document::Open(binder, /*write=*/false);
  CopyDocumentOut(reading.Get(), position, path);
}

}  // namespace folioset::Xdw
