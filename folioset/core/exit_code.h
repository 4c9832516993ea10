#pragma once
// What a Folioset command tells its caller by its exit code.
namespace folioset::ExitCode {

inline constexpr int kSuccess = 0;
// An argument or target error, or any reported error.
inline constexpr int kFailed = 1;
// The print of a drawing was not collected.
inline constexpr int kNotCollected = 2;
// Some documents were not updated, or were replaced only by dropping pages or
// annotations; the binder is sound and the run is committed.
inline constexpr int kNotAllUpdated = 3;
// Another process is updating the same binder; it was not touched.
inline constexpr int kBusy = 4;

// The codes whose run is committed: its writes stay.
inline constexpr bool Commits(int code) { return code == kSuccess || code == kNotAllUpdated; }

}  // namespace folioset::ExitCode
