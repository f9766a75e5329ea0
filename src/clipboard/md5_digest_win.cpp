/*
 * Computes MD5 digests through the Windows CNG (bcrypt) API. The constructor opens the MD5
 * provider and a hash object, Update feeds bytes into it, and Finish reads the 16-byte result and
 * destroys the hash, after which both Update and Finish throw. ComputeDigest has a clipboard
 * snapshot feed its own data in through the IDigest interface.
 */
#include "clipboard/md5_digest_win.h"

#include <windows.h>
#include <bcrypt.h>

#include <algorithm>
#include <climits>
#include <cstdio>

#include "framework/exception.h"

namespace quillora {

namespace {

// NTSTATUS values below zero are errors; the code goes into the message as 0x and eight hex
// digits.
void Check(NTSTATUS status, const char* operation) {
  if (status < 0) {
    char code[16];
    std::snprintf(code, sizeof code, "0x%08lX", static_cast<unsigned long>(status));
    throw Exception(std::string(operation) + " failed (" + code + ").");
  }
}

}  // namespace

TMd5Digest::TMd5Digest() {
  BCRYPT_ALG_HANDLE algorithm = nullptr;
  Check(BCryptOpenAlgorithmProvider(&algorithm, BCRYPT_MD5_ALGORITHM, nullptr, 0), "Opening the MD5 provider");
  algorithm_ = algorithm;
  BCRYPT_HASH_HANDLE hash = nullptr;
  const NTSTATUS status = BCryptCreateHash(algorithm, &hash, nullptr, 0, nullptr, 0, 0);
  // A constructor that throws gets no destructor call, so the provider opened above is closed here
  // before Check throws.
  if (status < 0) {
    BCryptCloseAlgorithmProvider(algorithm, 0);
    Check(status, "Starting an MD5 digest");
  }
  hash_ = hash;
}

TMd5Digest::~TMd5Digest() {
  if (hash_) BCryptDestroyHash(static_cast<BCRYPT_HASH_HANDLE>(hash_));
  BCryptCloseAlgorithmProvider(static_cast<BCRYPT_ALG_HANDLE>(algorithm_), 0);
}

void TMd5Digest::Update(const void* data, size_t count) {
  if (!hash_) throw Exception(u"The MD5 digest was finished already.");
  auto* bytes = static_cast<PUCHAR>(const_cast<void*>(data));
  while (count > 0) {
    // BCryptHashData takes a ULONG count, so a larger buffer goes in as pieces of at most
    // ULONG_MAX bytes.
    const ULONG chunk = static_cast<ULONG>(std::min<size_t>(count, ULONG_MAX));
    Check(BCryptHashData(static_cast<BCRYPT_HASH_HANDLE>(hash_), bytes, chunk, 0), "Computing an MD5 digest");
    bytes += chunk;
    count -= chunk;
  }
}

std::array<uint8_t, 16> TMd5Digest::Finish() {
  if (!hash_) throw Exception(u"The MD5 digest was finished already.");
  std::array<uint8_t, 16> digest{};
  Check(BCryptFinishHash(static_cast<BCRYPT_HASH_HANDLE>(hash_), digest.data(), static_cast<ULONG>(digest.size()), 0),
        "Finishing an MD5 digest");
  // A null hash_ marks the digest as finished, and the destructor then destroys only the provider.
  BCryptDestroyHash(static_cast<BCRYPT_HASH_HANDLE>(hash_));
  hash_ = nullptr;
  return digest;
}

std::array<uint8_t, 16> ComputeDigest(const TSystemClipboard& snapshot) {
  TMd5Digest digest;
  snapshot.UpdateDigest(digest);
  return digest.Finish();
}

}  // namespace quillora
