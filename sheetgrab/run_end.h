#pragma once
// How a step of a capture run ends the run: it prints its lines and hands the
// exit code back, so that every step that can end the run says so in what it
// returns.
#include <exception>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace sheetgrab::Program {

// The run ends with `code`; its message has been printed.
struct RunEnd {
  int code;
};

// A step's result, or the end of the run.
template <typename T>
class [[nodiscard]] Step {
 public:
  Step(T value) : result_(std::move(value)) {}
  Step(RunEnd end) : result_(end) {}

  bool Ends() const { return std::holds_alternative<RunEnd>(result_); }
  RunEnd End() const { return std::get<RunEnd>(result_); }
  T& operator*() { return std::get<T>(result_); }
  T* operator->() { return &std::get<T>(result_); }

 private:
  std::variant<T, RunEnd> result_;
};

// A step that gives nothing back: the end of the run, when it ends it.
using StepEnd = std::optional<RunEnd>;

// Prints `lines` and ends the run with `code`.
RunEnd Fail(int code, std::initializer_list<std::string> lines);
// The run's own message, then the error's description.
RunEnd Fail(int code, const std::string& message, const std::exception& error);
// Fail for a write: a refused one also gets the access hint.
RunEnd FailWriting(int code, const std::string& message, const std::exception& error);
// The last resort, for an error that no step expected: one line, with the
// access hint when the error is a refused write.
RunEnd FailUnexpectedly(int code, const std::exception& error);

}  // namespace sheetgrab::Program
