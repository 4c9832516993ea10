/*
 * Checks Sha256Digest against known SHA-256 results, both for whole inputs and for input fed in
 * many uneven pieces, by comparing a lowercase hex rendering of the 32 digest bytes.
 */
#include "platform/sha256.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string Hex(const platform::Sha256Digest::Bytes& bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string s;
  // High nibble first, so byte 0xba becomes "ba".
  for (auto b : bytes) s += {kDigits[b >> 4], kDigits[b & 15]};
  return s;
}

std::string DigestOf(const std::string& data) {
  platform::Sha256Digest digest;
  digest.Update(data.data(), data.size());
  return Hex(digest.Finish());
}

TEST(Sha256Digest, MatchesTheStandardVectors) {
  EXPECT_EQ(DigestOf(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(DigestOf("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_EQ(DigestOf("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
            "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
}

TEST(Sha256Digest, PiecesOfAnySizeGiveTheDigestOfTheWhole) {
  // One million "a" fed in uneven pieces that straddle the 64-byte blocks.
  std::string piece(2048, 'a');
  platform::Sha256Digest digest;
  std::size_t left = 1'000'000;
  // Sizes run 1, 14, 27 and onward, rising by 13 until past 997, then wrap to a small one (1002
  // gives 18); since size % 997 is at most 996, no piece exceeds 1009 bytes and the 2048-byte
  // buffer always suffices.
  for (std::size_t size = 1; left > 0; size = size % 997 + 13) {
    std::size_t n = std::min(size, left);
    digest.Update(piece.data(), n);
    // An empty update between pieces must leave the running state unchanged.
    digest.Update(piece.data(), 0);
    left -= n;
  }
  EXPECT_EQ(Hex(digest.Finish()), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
}

}  // namespace
