#pragma once
// What the stand-ins need of the operating system beyond platform/: raw
// standard streams and two ways of starting a helper process.
#include <string>
#include <string_view>
#include <vector>

namespace accorestandin {

void WriteStdout(std::string_view bytes);  // raw bytes, unbuffered
void WriteStderr(std::string_view utf8);   // raw bytes, unbuffered

// `name` with the executable suffix, in the folder of the running program.
std::string ProgramBesideMe(const std::string& name);

// A process of its own: outside the caller's job (Windows) or session and
// process group (POSIX), inheriting no handle or descriptor, so it outlives
// the caller and a kill of the caller's tree.
void StartDetached(const std::string& program, const std::vector<std::string>& arguments);

// A child in the caller's tree that shares its standard output.
void StartSharingOutput(const std::string& program, const std::vector<std::string>& arguments);

}  // namespace accorestandin
