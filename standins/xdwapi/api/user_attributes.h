#pragma once
// User attributes as the Set...UserAttribute and Get...UserAttribute exports
// see them: setting no bytes removes the attribute; a query with no buffer and
// size 0 gives the value's length (0 when absent); a read needs a buffer of at
// least that length and gives the length again.
#include <string>
#include <vector>

#include "standins/xdwapi/format/model.h"

namespace xdwapi {

void SetUserAttribute(std::vector<xdwformat::Attribute>& attributes, const char* name, const void* value, int size);
int GetUserAttribute(const std::vector<xdwformat::Attribute>& attributes, const char* name, void* buffer, int size);

}  // namespace xdwapi
