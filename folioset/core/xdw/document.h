#pragma once
// The owner of one open DocuWorks document or binder handle: the handle is
// closed when the owner goes, on every path out of the code that opened it.
#include <string>

#include "folioset/core/xdw/types.h"

namespace folioset::Xdw {

class Document {
 public:
  Document() = default;
  // Takes over a handle that is already open (or none).
  explicit Document(Handle handle) : handle_(handle) {}
  // Xdw::Open, owned: OperationError with the code and the path on failure.
  // A folder, device or pipe at `path` is never handed to the library:
  // platform::NotRegularFileError.
  static Document Open(const std::string& path, bool write);

  Document(Document&& other) noexcept : handle_(other.Release()) {}
  Document& operator=(Document&& other) noexcept;
  Document(const Document&) = delete;
  Document& operator=(const Document&) = delete;
  ~Document() { Close(); }

  Handle Get() const { return handle_; }
  explicit operator bool() const { return handle_ != nullptr; }
  // Closes now, without saving what was not saved; the result is ignored, since
  // nothing a caller could do would keep the handle. Harmless twice.
  void Close() noexcept;
  // Hands the handle back to the caller, who closes it.
  Handle Release() noexcept;

  // Whether a close in this process has failed: the library then still holds
  // that file, so a file found held may be held by us.
  static bool AHandleStayedOpen();

 private:
  Handle handle_ = nullptr;
};

}  // namespace folioset::Xdw
