/*
 * Hands the process arguments to the capture run and returns its exit code.
 */
#include "platform/arguments.h"
#include "sheetgrab/capture_run.h"

int main(int argc, char** argv) { return sheetgrab::Program::Main(platform::CommandLineArguments(argc, argv)); }
