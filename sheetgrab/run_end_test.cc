/*
 * Checks which failure forms add the access hint. Each case runs under its own console capture and
 * compares the exact printed text and the returned code, so any change in indentation, line breaks
 * or where the hint goes shows up.
 */
#include "sheetgrab/run_end.h"

#include <gtest/gtest.h>

#include <exception>
#include <functional>
#include <stdexcept>
#include <string>

#include "platform/console.h"
#include "platform/error.h"
#include "sheetgrab/shared_helpers.h"

namespace sheetgrab {
namespace {

using platform::ErrorKind;
using platform::PlatformError;

// The access hint belongs to a refused write: a refused start or read gets
// the error's description alone.
TEST(RunEnd, OnlyAFailedWriteGetsTheAccessHint) {
  const PlatformError denied(ErrorKind::AccessDenied, "Access is denied. : C:\\x", 5);
  // The third case uses this kind to show that FailWriting adds nothing when the error is not an
  // access refusal.
  const PlatformError inUse(ErrorKind::SharingViolation, "in use : C:\\x", 32);
  // Every expected text with a hint is built from this value, so the test holds whatever the hint
  // says. It must not be empty, or the refused-write case could not be told apart from the others.
  const std::string hint = AccessHint::For(denied);
  ASSERT_FALSE(hint.empty());
  struct Case {
    const char* what;
    // Each form is wrapped in a lambda so that it runs only inside the case's capture.
    std::function<Program::RunEnd()> fail;
    std::string printed;
  } cases[] = {
      {"a refused read", [&] { return Program::Fail(7, "DWG を読み取れません: C:\\x", denied); },
       "DWG を読み取れません: C:\\x\n  Access is denied. : C:\\x\n"},
      {"a refused write", [&] { return Program::FailWriting(7, "作業フォルダを作成できません: C:\\x", denied); },
       "作業フォルダを作成できません: C:\\x\n  Access is denied. : C:\\x" + hint + "\n"},
      {"a write that met a holder", [&] { return Program::FailWriting(7, "作業フォルダを作成できません: C:\\x", inUse); },
       "作業フォルダを作成できません: C:\\x\n  in use : C:\\x\n"},
  };
  for (const Case& c : cases) {
    // A fresh capture for each case, so each case's text is compared on its own.
    platform::ConsoleCapture console;
    EXPECT_EQ(c.fail().code, 7) << c.what;
    EXPECT_EQ(console.Text(), c.printed) << c.what;
  }
}

// The last resort keeps the hint for a refused write, and only for that.
TEST(RunEnd, AnUnexpectedErrorGetsTheAccessHintOnlyForARefusedWrite) {
  const PlatformError denied(ErrorKind::AccessDenied, "Access is denied. : C:\\x", 5);
  const std::string hint = AccessHint::For(denied);
  ASSERT_FALSE(hint.empty());
  const std::string head = "予期しないエラーのため中止しました: ";
  struct Case {
    const char* what;
    std::exception_ptr error;
    std::string printed;
  } cases[] = {
      {"a refused write", std::make_exception_ptr(denied), head + "Access is denied. : C:\\x" + hint + "\n"},
      {"a refused read", std::make_exception_ptr(denied.AsRead()), head + "Access is denied. : C:\\x\n"},
      {"no platform error", std::make_exception_ptr(std::runtime_error("壊れた")), head + "壊れた\n"},
  };
  for (const Case& c : cases) {
    platform::ConsoleCapture console;
    try {
      // Rethrown and caught as std::exception, so FailUnexpectedly gets only the base reference
      // and must find the kind from it.
      std::rethrow_exception(c.error);
    } catch (const std::exception& e) {
      EXPECT_EQ(Program::FailUnexpectedly(1, e).code, 1) << c.what;
    }
    EXPECT_EQ(console.Text(), c.printed) << c.what;
  }
}

}  // namespace
}  // namespace sheetgrab
