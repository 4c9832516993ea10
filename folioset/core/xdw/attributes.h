#pragma once
// User attributes read the way the API hands them out: a size query, then a
// read into a buffer of that size. The caller decides what a failure means.
#include <string>

#include "folioset/core/xdw/types.h"

namespace folioset::Xdw {

struct AttributeRead {
  int Size = 0;       // the size query's answer: negative when it failed, 0 for no such attribute
  int Result = 0;     // the last call's answer: Size, or the read's code when the read failed
  std::string Bytes;  // the value when Result is positive

  bool Failed() const { return Result < 0; }
  bool Present() const { return Result > 0; }
};

AttributeRead ReadPageAttribute(Handle handle, int page, const char* name);
AttributeRead ReadAnnotationAttribute(AnnHandle annotation, const char* name);
AttributeRead ReadDocumentAttribute(Handle handle, const char* name);

}  // namespace folioset::Xdw
