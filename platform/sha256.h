#pragma once
// Incremental SHA-256 through the platform's own implementation (BCrypt on
// Windows, libcrypto elsewhere), so both builds agree on every digest.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace platform {

class Sha256Digest {
 public:
  using Bytes = std::array<std::uint8_t, 32>;

  // Throws PlatformError when the platform cannot provide the algorithm.
  Sha256Digest();
  Sha256Digest(Sha256Digest&&) noexcept;
  Sha256Digest& operator=(Sha256Digest&&) noexcept;
  ~Sha256Digest();

  void Update(const void* data, std::size_t size);
  // The digest of everything fed so far; the object is spent afterwards.
  Bytes Finish();

  struct State;

 private:
  std::unique_ptr<State> state_;
};

}  // namespace platform
