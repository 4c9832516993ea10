#pragma once
// The read-back listing of a binder or document after a command wrote it.
#include <string>

namespace folioset::Program {

// Prints the kind, the counts and one line per page with the drawing's file
// name and layout from its source tag. A page whose tag is missing,
// unreadable or not a tag of ours gets a line saying so; only a file that
// cannot be opened or read throws (the OperationError of Xdw::Open or Xdw::Info).
void Verify(const std::string& path);

}  // namespace folioset::Program
