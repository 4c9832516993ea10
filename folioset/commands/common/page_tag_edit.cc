#include "folioset/commands/common/page_tag_edit.h"

#include "folioset/core/xdw/xdw.h"

namespace folioset::Program {

namespace {

constexpr const char* kTagName = "KORVEX_SRC";

}  // namespace

std::optional<std::string> ReadTagBytes(Xdw::Handle handle, int page) {
  int size = Xdw::XDW_GetPageUserAttribute(handle, page, kTagName, nullptr, 0, nullptr);
  if (size <= 0) return std::nullopt;
  std::string bytes(std::size_t(size), '\0');
  if (Xdw::XDW_GetPageUserAttribute(handle, page, kTagName, bytes.data(), size, nullptr) < 0) return std::nullopt;
  return bytes;
}

void WriteTagBytes(Xdw::Handle handle, int page, const std::string& bytes) {
  Xdw::Check(Xdw::XDW_SetPageUserAttribute(handle, page, kTagName, bytes.data(), int(bytes.size()), nullptr),
             "XDW_SetPageUserAttribute(p" + std::to_string(page) + ")");
}

}  // namespace folioset::Program
