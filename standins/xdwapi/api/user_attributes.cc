/*
 * Stores and reads named byte values in a vector of attributes, found by a linear search on the
 * exact name bytes that AnsiName gives.
 */
#include "standins/xdwapi/api/user_attributes.h"

#include <algorithm>
#include <cstring>

#include "standins/xdwapi/api/api_error.h"
#include "standins/xdwapi/api/arguments.h"
#include "standins/xdwapi/api/result_codes.h"

namespace xdwapi {

// An existing name has its value replaced in place, so entries stay in the order first set, and a
// new name is appended. Size 0 erases the entry, or does nothing when the name is absent.
void SetUserAttribute(std::vector<xdwformat::Attribute>& attributes, const char* name, const void* value, int size) {
  std::string key = AnsiName(name);
  Require(size >= 0 && (size == 0 || value != nullptr), kInvalidArgument);
  auto it = std::find_if(attributes.begin(), attributes.end(), [&](const auto& a) { return a.name == key; });
  if (size == 0) {
    if (it != attributes.end()) attributes.erase(it);
    return;
  }
  std::string bytes(static_cast<const char*>(value), static_cast<std::size_t>(size));
  if (it != attributes.end())
    it->value = std::move(bytes);
  else
    attributes.push_back({key, std::move(bytes)});
}

int GetUserAttribute(const std::vector<xdwformat::Attribute>& attributes, const char* name, void* buffer, int size) {
  std::string key = AnsiName(name);
  Require(size >= 0 && (size == 0 || buffer != nullptr), kInvalidArgument);
  auto it = std::find_if(attributes.begin(), attributes.end(), [&](const auto& a) { return a.name == key; });
  // Length query, in which the buffer may be null. For a 5-byte value this returns 5. A read then
  // needs size 5 or more (size 4 fails with kBufferTooSmall), copies 5 bytes with no terminating
  // NUL and returns 5.
  if (size == 0) return it == attributes.end() ? 0 : static_cast<int>(it->value.size());
  Require(it != attributes.end(), kNoSuchItem);
  Require(static_cast<std::size_t>(size) >= it->value.size(), kBufferTooSmall);
  std::memcpy(buffer, it->value.data(), it->value.size());
  return static_cast<int>(it->value.size());
}

}  // namespace xdwapi
