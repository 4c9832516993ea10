/*
 * Keeps one process-wide hook and, for each thread, a compound depth and a cut-short flag;
 * BeforeFileStep calls the hook only at depth zero, and clears the flag first so that a cut meant
 * for one copy never reaches the next.
 */
#include "platform/file_steps.h"

#include <utility>

namespace platform {
namespace {

FileStepHook g_hook = nullptr;
thread_local int t_compoundDepth = 0;
thread_local bool t_cutShort = false;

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
  if (t_compoundDepth != 0) return;
  t_cutShort = false;
  if (g_hook) g_hook(step, path);
}

void CutThisCopyShort() { t_cutShort = true; }

// Reading the flag clears it, so each cut applies to one copy.
bool CopyCutShort() { return std::exchange(t_cutShort, false); }

CompoundFileStep::CompoundFileStep(FileStep step, const std::string& path) {
  BeforeFileStep(step, path);
  ++t_compoundDepth;
}

CompoundFileStep::~CompoundFileStep() { --t_compoundDepth; }

}  // namespace platform
