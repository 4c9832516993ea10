/*
 * Computes a SHA-256 digest through Windows CNG. Construction opens the provider and a hash
 * object, Update feeds in data of any size, and Finish writes the result into Bytes. Every failing
 * status is thrown as a PlatformError that carries the status.
 */
#include <windows.h>
// bcrypt.h needs the types of windows.h first.
#include <bcrypt.h>

#include <cstdio>
#include <limits>
#include <string>

#include "platform/error.h"
#include "platform/sha256.h"

namespace platform {

namespace {

[[noreturn]] void ThrowStatus(const char* call, NTSTATUS status) {
  char code[16];
  // Formats the status as eight uppercase hex digits after 0x.
  std::snprintf(code, sizeof code, "0x%08lX", static_cast<unsigned long>(status));
  throw PlatformError(ErrorKind::Other, std::string(call) + " failed: " + code, long(status));
}

void Check(const char* call, NTSTATUS status) {
  if (!BCRYPT_SUCCESS(status)) ThrowStatus(call, status);
}

}  // namespace

struct Sha256Digest::State {
  BCRYPT_ALG_HANDLE algorithm = nullptr;
  BCRYPT_HASH_HANDLE hash = nullptr;
  ~State() {
    // The hash is destroyed before the provider it was made from.
    if (hash != nullptr) ::BCryptDestroyHash(hash);
    if (algorithm != nullptr) ::BCryptCloseAlgorithmProvider(algorithm, 0);
  }
};

Sha256Digest::Sha256Digest() : state_(std::make_unique<State>()) {
  Check("BCryptOpenAlgorithmProvider",
        ::BCryptOpenAlgorithmProvider(&state_->algorithm, BCRYPT_SHA256_ALGORITHM, nullptr, 0));
  // With no object buffer BCrypt allocates and frees the hash state itself.
  Check("BCryptCreateHash", ::BCryptCreateHash(state_->algorithm, &state_->hash, nullptr, 0, nullptr, 0, 0));
}

Sha256Digest::Sha256Digest(Sha256Digest&&) noexcept = default;
Sha256Digest& Sha256Digest::operator=(Sha256Digest&&) noexcept = default;
Sha256Digest::~Sha256Digest() = default;

void Sha256Digest::Update(const void* data, std::size_t size) {
  // The data is only read; the cast meets the non-const parameter of BCrypt.
  auto* bytes = static_cast<PUCHAR>(const_cast<void*>(data));
  while (size > 0) {
    // BCryptHashData takes a ULONG length, so larger inputs go in pieces: 5368709120 bytes go in
    // as 4294967295, then 1073741825.
    ULONG chunk = size > std::numeric_limits<ULONG>::max() ? std::numeric_limits<ULONG>::max() : ULONG(size);
    Check("BCryptHashData", ::BCryptHashData(state_->hash, bytes, chunk, 0));
    bytes += chunk;
    size -= chunk;
  }
}

Sha256Digest::Bytes Sha256Digest::Finish() {
  Bytes digest{};
  Check("BCryptFinishHash", ::BCryptFinishHash(state_->hash, digest.data(), ULONG(digest.size()), 0));
  return digest;
}

}  // namespace platform
