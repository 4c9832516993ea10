/*
 * Loads a system library by its stem, finds one export in it and checks that a missing export or a
 * missing library is reported with its name in the message.
 */
#include "platform/library.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/error.h"

namespace platform {
namespace {

#ifdef _WIN32
// Each platform uses a library and a function it is expected to have.
constexpr const char* kStem = "kernel32";
constexpr const char* kFunction = "GetTickCount";
#else
constexpr const char* kStem = "crypto";
constexpr const char* kFunction = "EVP_MD_CTX_new";
#endif

TEST(Library, LoadsByStemAndFindsFunctions) {
  Library library = Library::Load(kStem);
  EXPECT_NE(library.Symbol(kFunction), nullptr);
  try {
    // A name that is not exported must throw, and the error text must contain the name that was
    // asked for.
    library.Symbol("QmNoSuchFunction");
    FAIL() << "found a missing function";
  } catch (const PlatformError& e) {
    EXPECT_THAT(e.what(), testing::HasSubstr("QmNoSuchFunction"));
  }
}

TEST(Library, MissingLibraryNamesTheFile) {
  try {
    Library::Load("qm_no_such_library");
    FAIL() << "loaded a missing library";
  } catch (const PlatformError& e) {
#ifdef _WIN32
    EXPECT_THAT(e.what(), testing::HasSubstr("qm_no_such_library.dll"));
#else
    // The message names the full file built from the stem, with the "lib" prefix and ".so" suffix
    // added.
    EXPECT_THAT(e.what(), testing::HasSubstr("libqm_no_such_library.so"));
#endif
  }
}

}  // namespace
}  // namespace platform
