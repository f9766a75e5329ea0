#include "triggering/command_finder.h"

#include <algorithm>

namespace quillora {

namespace {

// Lower case of the letters of Windows-1252, the system code page of the test machines;
// other code pages fold their ASCII letters.
unsigned char FoldByte(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return static_cast<unsigned char>(c + 32);
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return static_cast<unsigned char>(c + 32);
  switch (c) {
    case 0x8A: return 0x9A;  // S caron
    case 0x8C: return 0x9C;  // OE
    case 0x8E: return 0x9E;  // Z caron
    case 0x9F: return 0xFF;  // Y diaeresis
    default: return c;
  }
}

}  // namespace

std::string FoldCommandCase(std::string_view command) {
  std::string folded(command);
  for (char& c : folded) c = static_cast<char>(FoldByte(static_cast<unsigned char>(c)));
  return folded;
}

size_t TCommandFinder::BucketOf(std::string_view command) {
  const auto first = static_cast<unsigned char>(command.front());
  // Only ASCII letters share a bucket with their other case.
  return first >= 'A' && first <= 'Z' ? first + 32u : first;
}

void TCommandFinder::Clear() {
  for (TBucket& bucket : buckets_) bucket.clear();
}

void TCommandFinder::Build(const TActionList& root) {
  Clear();
  root.ForEach([this](TAction& item) {
    // An action of an unknown class can't run, so its command finds nothing.
    if (!item.Command().empty() && item.IsKnownClass()) {
      TBucket& bucket = buckets_[BucketOf(item.Command())];
      TEntry entry{FoldCommandCase(item.Command()), item.Command(), nullptr};
      bucket.push_back(std::move(entry));
      bucket.back().Actions = std::make_unique<TActionList>(nullptr, false);
      bucket.back().Actions->AddReference(item);
    }
    return true;
  });
  // Sorted, then the entries of one command merged, keeping tree order (the sort is stable).
  for (TBucket& bucket : buckets_) {
    std::stable_sort(bucket.begin(), bucket.end(), [](const TEntry& a, const TEntry& b) { return a.Folded < b.Folded; });
    TBucket merged;
    for (TEntry& entry : bucket) {
      if (!merged.empty() && merged.back().Folded == entry.Folded) {
        merged.back().Actions->AddReference((*entry.Actions)[0]);
      } else {
        merged.push_back(std::move(entry));
      }
    }
    bucket = std::move(merged);
  }
}

const TCommandFinder::TEntry* TCommandFinder::Find(const TBucket& bucket,
                                                                        std::string_view folded) const {
  const auto found = std::lower_bound(bucket.begin(), bucket.end(), folded,
                                      [](const TEntry& entry, std::string_view key) { return entry.Folded < key; });
  return found != bucket.end() && found->Folded == folded ? &*found : nullptr;
}

const TActionList* TCommandFinder::FindExact(std::string_view command) const {
  if (command.empty()) return nullptr;
  const TEntry* entry = Find(buckets_[BucketOf(command)], FoldCommandCase(command));
  return entry ? entry->Actions.get() : nullptr;
}

std::vector<TCommandFinder::TMatch> TCommandFinder::FindByPrefix(std::string_view prefix,
                                                                                     int limit) const {
  std::vector<TMatch> matches;
  if (prefix.empty()) return matches;
  const TBucket& bucket = buckets_[BucketOf(prefix)];
  const std::string folded = FoldCommandCase(prefix);
  auto entry = std::lower_bound(bucket.begin(), bucket.end(), folded,
                                [](const TEntry& e, const std::string& key) { return e.Folded < key; });
  for (; entry != bucket.end() && entry->Folded.compare(0, folded.size(), folded) == 0; ++entry) {
    if (limit > 0 && matches.size() >= static_cast<size_t>(limit)) break;
    matches.push_back({entry->Command, entry->Actions.get()});
  }
  return matches;
}

}  // namespace quillora
