#include "platform/file_steps.h"

namespace platform {
namespace {

FileStepHook g_hook = nullptr;
thread_local int t_compoundDepth = 0;

}  // namespace

const char* FileStepName(FileStep step) {
  switch (step) {
    case FileStep::Create: return "create";
    case FileStep::Write: return "write";
    case FileStep::Move: return "move";
    case FileStep::Delete: return "delete";
    case FileStep::Copy: return "copy";
  }
  return "?";
}

void SetFileStepHook(FileStepHook hook) { g_hook = hook; }

void BeforeFileStep(FileStep step, const std::string& path) {
  if (g_hook && t_compoundDepth == 0) g_hook(step, path);
}

CompoundFileStep::CompoundFileStep(FileStep step, const std::string& path) {
  BeforeFileStep(step, path);
  ++t_compoundDepth;
}

CompoundFileStep::~CompoundFileStep() { --t_compoundDepth; }

}  // namespace platform
