#pragma once
// Where the build put its programs, for tests that start them.
#include <string>

namespace testsupport {

std::string OutFolder();       // out/<target>, from QM_OUT that ctest sets
std::string BinFolder();       // the product programs
std::string StandinsFolder();  // the stand-ins
std::string TestsFolder();     // test binaries and their helper programs
std::string SourceFolder();    // the checkout, for fixtures
// `name` with the platform's executable suffix, inside `folder`.
std::string ExecutablePath(const std::string& folder, const std::string& name);

}  // namespace testsupport
