#pragma once
// How a reader of a binder's tags, names and page counts takes a DocuWorks
// read that fails: the listings go on, a command that writes stops.
namespace folioset::Program {

enum class FailedRead {
  // As nothing there: no tag, a page count of -1, an empty name; what the
  // listings show as a document added by hand.
  ReadsAsNone,
  // The error of Xdw::Check naming the call: a command about to write must
  // not pass over what it could not read.
  Throws,
};

}  // namespace folioset::Program
