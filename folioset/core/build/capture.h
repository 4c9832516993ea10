#pragma once
// Finding Sheetgrab and running it for one drawing, in Folioset's console.
#include <optional>
#include <string>
#include <vector>

namespace folioset::Program {

// The value after "--capture" as typed; else Sheetgrab beside this program
// when it exists; else the development-tree build of it, which lies below
// this program's folder: "Sheetgrab/bin/Release/<target>/" (never a folder
// above it, where only somebody else's program could be).
std::string ResolveCapture(const std::vector<std::string>& args);

// Starts the capture program directly (no shell, standard streams and console
// shared, no time limit) with the drawing, "--layouts" and the names joined
// by "|" when there are any, and "--staging" and the folder when given. True
// only for exit code 0. A missing program, a drawing that Sheetgrab would read
// as one of its options, and a layout name that UnsafeLayoutName gives, print
// a line and give false without starting anything. A program that exists but does
// not start throws PlatformError.
bool RunCapture(const std::string& capture, const std::string& dwg,
                const std::optional<std::vector<std::string>>& layouts, const std::optional<std::string>& staging);
// The same run, giving the exit code; none when nothing was started.
std::optional<int> RunCaptureForExitCode(const std::string& capture, const std::string& dwg,
                                         const std::optional<std::vector<std::string>>& layouts,
                                         const std::optional<std::string>& staging);

// The first name that Sheetgrab would read as one of its options or split at
// "|", or that holds a NUL, which no command line carries, so that it cannot
// be asked for; none when every name can.
std::optional<std::string> UnsafeLayoutName(const std::vector<std::string>& layouts);
// "レイアウト名「<name>」は" and why Sheetgrab cannot be asked for that name
// (one that UnsafeLayoutName gave), ending in "ため": the start of the line
// that refuses it.
std::string UnsafeLayoutReason(const std::string& name);

// The names of the layouts Sheetgrab lists for the drawing ("--scan-only"),
// its standard output kept in the file `listing`, which is made anew (a link
// or pipe at that name is removed, never followed); none when that run does
// not end with 0 or its last line is not a listing. Throws PlatformError when
// an existing program does not start or the listing cannot be made or read.
std::optional<std::vector<std::string>> ScanLayouts(const std::string& capture, const std::string& dwg,
                                                    const std::string& listing);

}  // namespace folioset::Program
