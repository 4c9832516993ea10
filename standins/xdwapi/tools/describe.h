#pragma once
// A document or binder as text for people and tests: documents with their
// names, pages with size, rotation and content counts, every user attribute,
// annotations with their boxes and attributes. ANSI names and strings are
// shown as UTF-8; a value that is not printable text is shown in hexadecimal.
#include <string>

#include "standins/xdwapi/format/model.h"

namespace xdwtools {

std::string Describe(const xdwformat::Content& content);

}  // namespace xdwtools
