#pragma once
// The values and structures that cross the DocuWorks API, in the library's
// layout for 64-bit Windows. The first field of every structure is its size,
// set before the call.
#include <cstddef>
#include <cstdint>
#include <string>

namespace folioset::Xdw {

#ifdef _WIN32
using Char = wchar_t;
#else
using Char = char16_t;
#endif
using WString = std::basic_string<Char>;

using Handle = void*;     // a document or binder
using AnnHandle = void*;  // an annotation, owned by its document handle

struct OpenModeEx {
  std::int32_t Size = sizeof(OpenModeEx);
  std::int32_t Option = 0;  // 1 for editing, 0 read-only
  std::int32_t Reserved = 0;
};

struct DocInfo {
  std::int32_t Size = sizeof(DocInfo);
  std::int32_t Pages = 0;
  std::int32_t Field3 = 0;
  std::int32_t Field4 = 0;
  std::int32_t Type = 0;  // 1 for a binder
  std::int32_t Field6 = 0;
  std::int32_t Field7 = 0;
  std::int32_t Documents = 0;
  std::int32_t Field9 = 0;
  std::int32_t Field10 = 0;
};

struct PageInfo {
  std::int32_t Size = sizeof(PageInfo);
  std::int32_t Width = 0;   // 1/100 mm
  std::int32_t Height = 0;  // 1/100 mm
  std::int32_t Field4 = 0;
  std::int32_t Field5 = 0;
  std::int32_t Field6 = 0;
  std::int32_t Field7 = 0;
  std::int32_t Annotations = 0;  // top-level ones
};

struct BinderInitialData {
  std::int32_t Size = sizeof(BinderInitialData);
  std::int32_t Field2 = 0;
  std::int32_t Field3 = 0;
};

struct ImageOption {
  std::int32_t Size = sizeof(ImageOption);
  std::int32_t Dpi = 0;
  std::int32_t Color = 0;  // colour mode 2, 0 or 1
};

struct CreateOption {
  std::int32_t Size = sizeof(CreateOption);
  std::int32_t Field2 = 0;
  std::int32_t Field3 = 1;
  std::int32_t Field4 = 0;
  std::int32_t Field5 = 0;
  std::int32_t Field6 = 0;
  std::int32_t Field7 = 0;
  std::int32_t Field8 = 0;
};

struct AnnInfo {
  std::int32_t Size = sizeof(AnnInfo);
  AnnHandle Handle = nullptr;
  std::int32_t X = 0;  // top-left corner, 1/100 mm
  std::int32_t Y = 0;
  std::int32_t Width = 0;
  std::int32_t Height = 0;
  std::int32_t Field7 = 0;  // copied, not interpreted
  std::int32_t Field8 = 0;
};

inline constexpr std::int32_t kTextAnnotation = 0x8011;
inline constexpr std::int32_t kUnicodeText = 3;
inline constexpr std::int32_t kCodePage932 = 932;
// The code of a call refusing a value it does not take (a name too short for
// a binder document among them); other failures are told apart by sign only.
inline constexpr std::int32_t kInvalidArgument = std::int32_t(0x80070057u);

static_assert(sizeof(OpenModeEx) == 12);
static_assert(sizeof(DocInfo) == 40 && offsetof(DocInfo, Pages) == 4 && offsetof(DocInfo, Type) == 16 &&
              offsetof(DocInfo, Documents) == 28);
static_assert(sizeof(PageInfo) == 32 && offsetof(PageInfo, Width) == 4 && offsetof(PageInfo, Height) == 8 &&
              offsetof(PageInfo, Annotations) == 28);
static_assert(sizeof(BinderInitialData) == 12);
static_assert(sizeof(ImageOption) == 12 && offsetof(ImageOption, Dpi) == 4 && offsetof(ImageOption, Color) == 8);
static_assert(sizeof(CreateOption) == 32 && offsetof(CreateOption, Field3) == 8);
static_assert(sizeof(AnnInfo) == 40 && offsetof(AnnInfo, Handle) == 8 && offsetof(AnnInfo, X) == 16 &&
              offsetof(AnnInfo, Y) == 20 && offsetof(AnnInfo, Width) == 24 && offsetof(AnnInfo, Height) == 28 &&
              offsetof(AnnInfo, Field7) == 32);

}  // namespace folioset::Xdw
