/*
 * Computes SHA-256 digests through OpenSSL's EVP interface. The constructor makes and initialises
 * a context, Update feeds it bytes and Finish writes the digest into a Bytes array. Any failing
 * OpenSSL call becomes a PlatformError that carries OpenSSL's queued error code and text. The
 * context is owned by State, so it is freed whenever the digest object is destroyed.
 */
#include <openssl/err.h>
#include <openssl/evp.h>

#include <string>

#include "platform/error.h"
#include "platform/sha256.h"

namespace platform {

namespace {

// Takes the oldest queued OpenSSL error; when the queue is empty (code 0) the message is just
// "<call> failed" and 0 is carried as the code.
[[noreturn]] void ThrowCrypto(const char* call) {
  unsigned long code = ::ERR_get_error();
  std::string message = std::string(call) + " failed";
  if (code != 0) {
    char buffer[256];
    ::ERR_error_string_n(code, buffer, sizeof buffer);
    message += ": ";
    message += buffer;
  }
  throw PlatformError(ErrorKind::Other, message, long(code));
}

}  // namespace

// Freeing in State's destructor means a constructor that throws after EVP_MD_CTX_new still frees
// the context, because state_ is already constructed.
struct Sha256Digest::State {
  EVP_MD_CTX* context = nullptr;
  ~State() { ::EVP_MD_CTX_free(context); }
};

Sha256Digest::Sha256Digest() : state_(std::make_unique<State>()) {
  state_->context = ::EVP_MD_CTX_new();
  if (state_->context == nullptr) ThrowCrypto("EVP_MD_CTX_new");
  if (::EVP_DigestInit_ex(state_->context, ::EVP_sha256(), nullptr) != 1) ThrowCrypto("EVP_DigestInit_ex");
}

Sha256Digest::Sha256Digest(Sha256Digest&&) noexcept = default;
Sha256Digest& Sha256Digest::operator=(Sha256Digest&&) noexcept = default;
Sha256Digest::~Sha256Digest() = default;

void Sha256Digest::Update(const void* data, std::size_t size) {
  // An empty update never reaches OpenSSL, so a null pointer with size 0 is accepted.
  if (size == 0) return;
  if (::EVP_DigestUpdate(state_->context, data, size) != 1) ThrowCrypto("EVP_DigestUpdate");
}

Sha256Digest::Bytes Sha256Digest::Finish() {
  Bytes digest{};
  unsigned int length = 0;
  // A produced length that differs from Bytes' size is treated as a failure too.
  if (::EVP_DigestFinal_ex(state_->context, digest.data(), &length) != 1 || length != digest.size())
    ThrowCrypto("EVP_DigestFinal_ex");
  return digest;
}

}  // namespace platform
