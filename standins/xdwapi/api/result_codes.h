#pragma once
// The stand-in's failure codes. Callers only test the sign; the values are
// distinct so that a log says what went wrong.
#include <cstdint>

namespace xdwapi {

constexpr int Code(std::uint32_t hresult) { return static_cast<int>(hresult); }

inline constexpr int kFail = Code(0x80004005);              // anything else
inline constexpr int kInvalidArgument = Code(0x80070057);   // a value outside what the call takes
inline constexpr int kInvalidHandle = Code(0x80070006);     // unknown or closed handle
inline constexpr int kOutOfMemory = Code(0x8007000E);
inline constexpr int kFileNotFound = Code(0x80070002);
inline constexpr int kAccessDenied = Code(0x80070005);
inline constexpr int kSharingViolation = Code(0x80070020);  // the file is held by another opener
inline constexpr int kDiskFull = Code(0x80070070);          // a write found no space
inline constexpr int kFileExists = Code(0x80070050);        // an output file that already exists
inline constexpr int kBufferTooSmall = Code(0x8007007A);
inline constexpr int kBadFormat = Code(0x8004F001);         // not a (whole) document or binder
inline constexpr int kNoSuchItem = Code(0x8004F002);        // page, position, annotation or attribute
inline constexpr int kReadOnly = Code(0x8004F003);          // an edit through a read-only handle
inline constexpr int kWrongKind = Code(0x8004F004);         // a binder call on a document or the reverse

}  // namespace xdwapi
