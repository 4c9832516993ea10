#pragma once
// Facts about the running process and machine.
#include <optional>
#include <string>

#include "text/datetime.h"

namespace platform {

int ProcessId();
std::string MachineName();
// The user's name without the domain part (after the first backslash).
std::string UserName();
// A fresh GUID as 32 lower-case hexadecimal digits.
std::string NewGuid();

std::optional<std::string> GetEnv(const std::string& name);
void SetEnv(const std::string& name, const std::string& value);  // inherited by children

text::Ticks UtcNow();                   // 100 ns resolution where the platform has it
text::Ticks ToLocalTime(text::Ticks utc);  // the same instant in local wall-clock time

}  // namespace platform
