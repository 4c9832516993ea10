#pragma once
// Test-only: another process holding a file open for reading, as a viewer
// does, while the object lives.
#include <optional>
#include <string>

#include "testsupport/helper_process.h"

namespace folioset::fixture {

class Holder {
 public:
  // `share` is "read" (others may read), "none" or "all". Waits until the
  // file is held or the holder gives up; Held() tells which.
  Holder(const std::string& file, const std::string& share);
  // Ends the holder, whether or not it sees its stop file.
  ~Holder();
  Holder(const Holder&) = delete;
  Holder& operator=(const Holder&) = delete;
  bool Held() const { return held_; }

 private:
  std::string stop_;
  std::optional<::testsupport::HelperProcess> process_;
  bool held_ = false;
};

}  // namespace folioset::fixture
