/*
 * Answers process, machine, user, identifier, environment and clock queries through POSIX calls.
 * Failed calls throw through ThrowLastError, except where a fallback exists.
 */
#include <pwd.h>
#include <sys/random.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <ctime>

#include "platform/error.h"
#include "platform/system.h"

namespace platform {

int ProcessId() { return int(::getpid()); }

std::string MachineName() {
  char buffer[HOST_NAME_MAX + 1] = {};
  // Passing one byte less keeps the zero-initialised last byte as a terminator, because
  // gethostname need not terminate a truncated name.
  if (::gethostname(buffer, sizeof buffer - 1) != 0) ThrowLastError("gethostname");
  return buffer;
}

std::string UserName() {
  // Falls back from the password database to USER, then to the numeric user id, such as "1000".
  if (struct passwd* pw = ::getpwuid(::geteuid()); pw != nullptr && pw->pw_name != nullptr) return pw->pw_name;
  if (auto user = GetEnv("USER"); user && !user->empty()) return *user;
  return std::to_string(::geteuid());
}

std::string NewGuid() {
  unsigned char bytes[16];
  std::size_t have = 0;
  // getrandom may return fewer bytes than asked for, so it loops until all 16 are filled.
  while (have < sizeof bytes) {
    ssize_t n = ::getrandom(bytes + have, sizeof bytes - have, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      ThrowLastError("getrandom");
    }
    have += std::size_t(n);
  }
  bytes[6] = (bytes[6] & 0x0f) | 0x40;  // version 4
  bytes[8] = (bytes[8] & 0x3f) | 0x80;  // RFC 4122 variant
  static const char kHex[] = "0123456789abcdef";
  // Gives 32 lowercase hex digits, with no hyphens or braces.
  std::string out;
  for (unsigned char b : bytes) {
    out += kHex[b >> 4];
    out += kHex[b & 15];
  }
  return out;
}

std::optional<std::string> GetEnv(const std::string& name) {
  const char* value = std::getenv(name.c_str());
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

void SetEnv(const std::string& name, const std::string& value) {
  if (::setenv(name.c_str(), value.c_str(), 1) != 0) ThrowLastError(name);
}

text::Ticks UtcNow() {
  struct timespec now;
  ::clock_gettime(CLOCK_REALTIME, &now);
  // Ticks are 100 ns, so nanoseconds are divided by 100: a tv_nsec of 123456789 adds 1234567
  // ticks.
  return text::kUnixEpochTicks + text::Ticks(now.tv_sec) * text::kTicksPerSecond + now.tv_nsec / 100;
}

text::Ticks ToLocalTime(text::Ticks utc) {
  text::Ticks sinceEpoch = utc - text::kUnixEpochTicks;
  time_t seconds = time_t(sinceEpoch / text::kTicksPerSecond);
  // Rounds down for instants before the epoch. One tick before it truncates to second 0, which is
  // decremented to -1, the second that holds it.
  if (sinceEpoch < 0 && sinceEpoch % text::kTicksPerSecond != 0) --seconds;
  struct tm local;
  // When the conversion fails, the UTC value is returned unchanged.
  if (::localtime_r(&seconds, &local) == nullptr) return utc;
  // tm_gmtoff is the offset east of UTC in seconds, for example 32400 for nine hours.
  return utc + text::Ticks(local.tm_gmtoff) * text::kTicksPerSecond;
}

}  // namespace platform
