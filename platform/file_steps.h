#pragma once
// The seam through which a test ends or fails a process at one of its file
// steps: every change that this layer makes to the file system (a file
// created, written, moved, deleted or copied) first passes the hook, when one
// is set. Nothing in the shipped programs sets it; a test program does, from
// its own switches. The hook may throw PlatformError (the step then fails as
// the system would fail it) or end the process; it runs on the thread that
// makes the step.
#include <string>

namespace platform {

enum class FileStep { Create, Write, Move, Delete, Copy };

// "create", "write", "move", "delete", "copy".
const char* FileStepName(FileStep step);

using FileStepHook = void (*)(FileStep step, const std::string& path);
// Set before the first step; none (the default) lets every step through.
void SetFileStepHook(FileStepHook hook);

// Called by the platform layer before each step; `path` is the file the step
// changes (a move's and a copy's target).
void BeforeFileStep(FileStep step, const std::string& path);

// Called by a hook at a copy: that copy then ends without an error after half
// of the source's bytes, as a copy that the system reports done but that
// never reached its end would.
void CutThisCopyShort();
// Called by the platform layer's copy once the hook has seen it: whether the
// hook cut it short.
bool CopyCutShort();

// One step made of others (a copy made of an open and its writes): passes the
// hook once, and the steps inside it, on this thread, not again.
class CompoundFileStep {
 public:
  CompoundFileStep(FileStep step, const std::string& path);
  ~CompoundFileStep();
  CompoundFileStep(const CompoundFileStep&) = delete;
  CompoundFileStep& operator=(const CompoundFileStep&) = delete;
};

}  // namespace platform
