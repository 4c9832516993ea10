#include "folioset/core/xdw/document.h"

#include "folioset/core/xdw/api.h"
#include "folioset/core/xdw/xdw.h"
#include "platform/error.h"
#include "platform/filesystem.h"

namespace folioset::Xdw {
namespace {

bool g_handleStayedOpen = false;

}  // namespace

Document Document::Open(const std::string& path, bool write) {
  // The library opens the name itself, and would wait for a pipe's writer or
  // read a device without end: only a regular file, or nothing, goes to it.
  if (platform::NonRegularFileExists(path)) throw platform::NotRegularFileError(path);
  return Document(Xdw::Open(path, write));
}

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
