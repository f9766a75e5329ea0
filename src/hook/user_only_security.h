#pragma once
// Security attributes that grant access to the current user only: the shared block and its
// mutex must not be readable or writable by other users' processes on the same machine.
// Header-only and exception-free, so that the hook library can use it too.
#include <windows.h>

#include <cstdint>
#include <vector>

#include "framework/win/owners.h"

namespace quillora {

class TUserOnlySecurity {
 public:
  TUserOnlySecurity() {
    HANDLE rawToken = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &rawToken)) return;
    const TOwnedHandle token(rawToken);
    DWORD size = 0;
    GetTokenInformation(token.Get(), TokenUser, nullptr, 0, &size);
    tokenUser_.resize(size ? size : 1);
    const bool haveUser = size && GetTokenInformation(token.Get(), TokenUser, tokenUser_.data(), size, &size);
    if (!haveUser) return;
    PSID sid = reinterpret_cast<TOKEN_USER*>(tokenUser_.data())->User.Sid;
    const DWORD aclSize = sizeof(ACL) + sizeof(ACCESS_ALLOWED_ACE) + GetLengthSid(sid);
    acl_.resize(aclSize);
    PACL acl = reinterpret_cast<PACL>(acl_.data());
    if (!InitializeAcl(acl, aclSize, ACL_REVISION) || !AddAccessAllowedAce(acl, ACL_REVISION, GENERIC_ALL, sid)) return;
    if (!InitializeSecurityDescriptor(&descriptor_, SECURITY_DESCRIPTOR_REVISION) ||
        !SetSecurityDescriptorDacl(&descriptor_, TRUE, acl, FALSE))
      return;
    attributes_.nLength = sizeof(attributes_);
    attributes_.lpSecurityDescriptor = &descriptor_;
    attributes_.bInheritHandle = FALSE;
    valid_ = true;
  }
  TUserOnlySecurity(const TUserOnlySecurity&) = delete;
  TUserOnlySecurity& operator=(const TUserOnlySecurity&) = delete;

  bool Valid() const { return valid_; }
  SECURITY_ATTRIBUTES* Attributes() { return valid_ ? &attributes_ : nullptr; }
  PSID UserSid() const {
    return tokenUser_.size() >= sizeof(TOKEN_USER) ? reinterpret_cast<const TOKEN_USER*>(tokenUser_.data())->User.Sid
                                                   : nullptr;
  }

 private:
  // TOKEN_USER and ACL need pointer alignment: keep them in uint64_t storage.
  struct alignas(8) TAligned {
    uint8_t bytes[8];
  };
  class TBuffer {
   public:
    void resize(size_t size) { storage_.resize((size + 7) / 8); size_ = size; }
    uint8_t* data() { return storage_.empty() ? nullptr : storage_.front().bytes; }
    const uint8_t* data() const { return storage_.empty() ? nullptr : storage_.front().bytes; }
    size_t size() const { return size_; }

   private:
    std::vector<TAligned> storage_;
    size_t size_ = 0;
  };

  TBuffer tokenUser_;
  TBuffer acl_;
  SECURITY_DESCRIPTOR descriptor_{};
  SECURITY_ATTRIBUTES attributes_{};
  bool valid_ = false;
};

}  // namespace quillora
