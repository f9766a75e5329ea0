// Digests through the system's crypto API: the known MD5 values, and equal snapshots digest equally.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "clipboard/md5_digest_win.h"
#include "framework/exception.h"

namespace quillora {
namespace {

std::string Hex(const std::array<uint8_t, 16>& digest) {
  std::string text;
  char pair[3];
  for (uint8_t b : digest) std::snprintf(pair, sizeof pair, "%02x", b), text += pair;
  return text;
}

std::string Md5Of(const std::string& text, size_t pieces) {
  TMd5Digest digest;
  for (size_t at = 0, step = text.size() / pieces + 1; at < text.size(); at += step)
    digest.Update(text.data() + at, std::min(step, text.size() - at));
  return Hex(digest.Finish());
}

TEST(Md5Digest, GivesTheKnownValuesHoweverTheDataIsFed) {
  const std::vector<std::pair<std::string, std::string>> known = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"The quick brown fox jumps over the lazy dog", "9e107d9d372bb6826bd81d3542a419d6"},
  };
  for (const auto& [text, md5] : known) {
    EXPECT_EQ(Md5Of(text, 1), md5) << text;
    EXPECT_EQ(Md5Of(text, 5), md5) << text;
  }
  TMd5Digest finished;
  finished.Finish();
  EXPECT_THROW(finished.Update("x", 1), Exception);
}

TEST(Md5Digest, CopiedSnapshotsDigestEqually) {
  TSystemClipboard original;
  auto text = std::make_unique<TClipboardFormatUnicodeText>();
  const char16_t units[] = u"clip";
  text->LoadFromMemory(units, sizeof units);
  original.Formats().Add(std::move(text));
  TSystemClipboard copy;
  original.AssignTo(copy);
  EXPECT_EQ(ComputeDigest(original), ComputeDigest(copy));
  copy.Formats().Item(0).LoadFromMemory(u"clap", 10);
  EXPECT_NE(ComputeDigest(original), ComputeDigest(copy));
}

}  // namespace
}  // namespace quillora
