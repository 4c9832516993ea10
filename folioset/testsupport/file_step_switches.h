#pragma once
// Test programs only: the switches through which the fault sweep ends or fails
// a program at one of its file steps on a binder and the binder's side files
// (the files whose path begins with QM_FILE_STEP_PREFIX):
//   QM_FILE_STEP_TRACE  a file to which each such step is appended as
//                       "<step> <path>" and a line feed
//   QM_FILE_STEP_FAULT  "N:die" ends the process with exit code 99 just before
//                       the N-th such step (1-based); "N:fail" fails that step
//                       as the system would, and only that one; "N:cut"
//                       cuts the N-th step short when it is a copy
// Nothing happens without QM_FILE_STEP_PREFIX.

namespace folioset::fixture {

// Call first thing in main, before any file step.
void InstallFileStepSwitches();

}  // namespace folioset::fixture
