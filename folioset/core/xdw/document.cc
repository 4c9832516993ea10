#include "folioset/core/xdw/document.h"

#include "folioset/core/xdw/api.h"
#include "folioset/core/xdw/xdw.h"

namespace folioset::Xdw {
namespace {

bool g_handleStayedOpen = false;

}  // namespace

Document Document::Open(const std::string& path, bool write) { return Document(Xdw::Open(path, write)); }

Document& Document::operator=(Document&& other) noexcept {
  if (this != &other) {
    Close();
    handle_ = other.Release();
  }
  return *this;
}

void Document::Close() noexcept {
  if (handle_ != nullptr && XDW_CloseDocumentHandle(Release(), nullptr) < 0) g_handleStayedOpen = true;
}

bool Document::AHandleStayedOpen() { return g_handleStayedOpen; }

Handle Document::Release() noexcept {
  Handle handle = handle_;
  handle_ = nullptr;
  return handle;
}

}  // namespace folioset::Xdw
