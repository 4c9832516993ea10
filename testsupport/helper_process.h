#pragma once
// A program that a test starts beside the code under test (a file holder, a
// second command, a child whose output the test reads). It holds none of the
// test runner's streams, and it is ended, with everything it started, on every
// way out of the test.
#include <string>

#include "platform/process.h"

namespace testsupport {

class HelperProcess {
 public:
  // A start refused by the system is tried again a few times (under Wine a
  // start fails now and then under load); the last refusal is thrown as a
  // StartFailure, which names the program and is never a result of it.
  explicit HelperProcess(platform::ProcessOptions options);
  ~HelperProcess();  // kills the tree and waits for the end
  HelperProcess(HelperProcess&& other) noexcept;
  HelperProcess& operator=(HelperProcess&&) = delete;

  platform::Process& operator*() { return process_; }
  platform::Process* operator->() { return &process_; }

 private:
  platform::Process process_;
  bool started_ = false;
};

}  // namespace testsupport
