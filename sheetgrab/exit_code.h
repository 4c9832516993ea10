#pragma once
// What a Sheetgrab run tells its caller (Folioset among them) by its exit code.
namespace sheetgrab::ExitCode {

// Every layout collected and staged, the manifest written.
inline constexpr int kComplete = 0;
// Usage, a missing drawing or settings file, invalid settings, nothing to plot
// or a step that failed.
inline constexpr int kFailed = 1;
// The manifest was written, but the staged pages are not one per layout.
inline constexpr int kCountMismatch = 2;
// No usable output device for some layout.
inline constexpr int kNoDevice = 3;

}  // namespace sheetgrab::ExitCode
