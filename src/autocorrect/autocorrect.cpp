/*
 * Keeps the auto-correct entries in a list sorted by key and reads and writes them as a name-value
 * tree file. It answers the two typing-time lookups from indexes built over the words in lower
 * case. Every load path and Assign ends with RebuildBuckets, which puts pointers to the list's
 * entries into one bucket per length class and into a single prefix index. Find and ContinuesEntry
 * read only these indexes, so changes made through Items() reach them after the next load or
 * Assign. A file that failed to load is remembered, and SaveToFile moves it aside before writing
 * in its place.
 */
#include "autocorrect/autocorrect.h"

#include <algorithm>
#include <string>

#include "framework/exception.h"
#include "framework/file_stream.h"
#include "framework/text_case.h"
#include "persistence/tree_access.h"
#include "persistence/tree_factory.h"

namespace quillora {

namespace {

constexpr char kItemsNode[] = "items";
constexpr char kWordPair[] = "_w";
constexpr char kReplacementPair[] = "_c";
constexpr char kCaseSensitivePair[] = "_cs";

bool KeyLess(const WideString& a, const WideString& b) { return a < b; }

}  // namespace

// ---- one entry ----

uint8_t AutoCorrectLengthClass(size_t wordLength) {
  // "teh" gives 3; a 300-unit word and the empty word both give 0. Bucket 0 therefore mixes
  // lengths, and lookups must still compare the full length.
  return wordLength < 255 ? static_cast<uint8_t>(wordLength) : 0;
}

TAutoCorrectItem::TAutoCorrectItem(const WideString& word, WideString replacement, bool caseSensitive)
    : replacement_(std::move(replacement)), caseSensitive_(caseSensitive) {
  // Called last because it fills lowered_ and lengthClass_ from the word.
  SetWord(word);
}

void TAutoCorrectItem::SetWord(const WideString& word) {
  word_ = word;
  lowered_ = ToLowerText(word);
  lengthClass_ = AutoCorrectLengthClass(word.size());
}

// ---- the list ----

size_t TAutoCorrectItemList::Add(std::unique_ptr<TAutoCorrectItem> item) {
  // upper_bound puts the new item after every equal key: with keys "a", "b", "b", "c", a new "b"
  // lands at index 3, so insertion order is kept.
  const auto at = std::upper_bound(entries_.begin(), entries_.end(), item->Key(),
                                   [](const WideString& k, const auto& entry) { return KeyLess(k, entry->Key()); });
  const size_t index = static_cast<size_t>(at - entries_.begin());
  entries_.emplace(at, std::move(item));
  modified_ = true;
  return index;
}

void TAutoCorrectItemList::Delete(size_t index) {
  entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(index));
  modified_ = true;
}

void TAutoCorrectItemList::Clear() {
  entries_.clear();
  modified_ = true;
}

std::optional<size_t> TAutoCorrectItemList::IndexOfKey(const WideString& key) const {
  // lower_bound lands on the first of a run of equal keys, which is the one added earliest.
  const auto at = std::lower_bound(entries_.begin(), entries_.end(), key,
                                   [](const auto& entry, const WideString& k) { return KeyLess(entry->Key(), k); });
  if (at == entries_.end() || (*at)->Key() != key) return std::nullopt;
  return static_cast<size_t>(at - entries_.begin());
}

void TAutoCorrectItemList::SetItems(std::vector<std::unique_ptr<TAutoCorrectItem>> items) {
  std::vector<std::shared_ptr<const TAutoCorrectItem>> shared;
  shared.reserve(items.size());
  for (auto& item : items) shared.emplace_back(std::move(item));
  SetItems(std::move(shared));
}

void TAutoCorrectItemList::SetItems(std::vector<std::shared_ptr<const TAutoCorrectItem>> items) {
  entries_ = std::move(items);
  // stable_sort keeps the given order among equal keys, as Add would.
  std::stable_sort(entries_.begin(), entries_.end(),
                   [](const auto& a, const auto& b) { return KeyLess(a->Key(), b->Key()); });
  modified_ = true;
}

void TAutoCorrectItemList::CopyFrom(const TAutoCorrectItemList& source) {
  if (&source == this) return;
  // Shares the entries rather than copying them, which is what makes copying a long list cheap.
  entries_ = source.entries_;
  modified_ = true;
}

// ---- the manager ----

void TAutoCorrectManager::LoadFromTree(const INameValueTree& tree) {
  // One allocation per entry for the item and its count of owners.
  std::vector<std::shared_ptr<const TAutoCorrectItem>> loaded;
  // With no "items" node the list is empty. A missing pair reads as empty text or false, and an
  // entry left with no word is dropped.
  if (const INameValueNodePtr itemsNode = tree.GetRoot()->FindNode(kItemsNode)) {
    loaded.reserve(itemsNode->NodeCount());
    for (size_t i = 0; i < itemsNode->NodeCount(); ++i) {
      const INameValueNodePtr node = itemsNode->GetNode(i);
      auto item = std::make_shared<const TAutoCorrectItem>(ReadWideString(node->FindPair(kWordPair), WideString()),
                                                     ReadWideString(node->FindPair(kReplacementPair), WideString()),
                                                     ReadBool(node->FindPair(kCaseSensitivePair), false));
      if (!item->Word().empty()) loaded.push_back(std::move(item));
    }
  }
  items_.SetItems(std::move(loaded));
  // SetItems marked the list modified; a list just read from the tree is not.
  items_.SetModified(false);
  RebuildBuckets();
}

void TAutoCorrectManager::SaveToTree(INameValueTree& tree) const {
  INameValueNodePtr itemsNode = tree.CreateNode();
  itemsNode->SetName(kItemsNode);
  tree.GetRoot()->AddNode(itemsNode);
  for (size_t i = 0; i < items_.Count(); ++i) {
    const TAutoCorrectItem& item = items_.Item(i);
    INameValueNodePtr node = tree.CreateNode();
    itemsNode->AddNode(node);
    PutWideString(tree, node, kWordPair, item.Word());
    PutWideString(tree, node, kReplacementPair, item.Replacement());
    // An absent pair reads as false, the default LoadFromTree uses.
    if (item.CaseSensitive()) PutBool(tree, node, kCaseSensitivePair, true);
  }
}

void TAutoCorrectManager::LoadFromFile(const WideString& path) {
  if (!FileExists(path)) {
    // The first run: nothing saved yet.
    unreadableFile_.clear();
    items_.Clear();
    items_.SetModified(false);
    RebuildBuckets();
    return;
  }
  try {
    // unreadableFile_ is cleared only after the whole tree was read; a throw skips this line.
    LoadFromTree(*OpenNameValueTree(path));
    unreadableFile_.clear();
  } catch (const std::exception&) {
    // Remembered so that SaveToFile moves this file aside rather than overwrite it. The list is
    // emptied and the error passes on to the caller.
    unreadableFile_ = path;
    items_.Clear();
    items_.SetModified(false);
    RebuildBuckets();
    throw;
  }
}

WideString TAutoCorrectManager::SetAsidePath(const WideString& path) {
  // Named as a damaged database is kept aside: "<file>.corrupt-<n>".
  for (int n = 1;; ++n) {
    // Takes the first free name counting from 1: if "<path>.corrupt-1" exists, "<path>.corrupt-2"
    // is tried next.
    WideString candidate = path + u".corrupt-" + Utf8ToWide(std::to_string(n));
    if (!FileExists(candidate)) return candidate;
  }
}

bool TAutoCorrectManager::SaveIfModified(const WideString& path) {
  if (!items_.Modified()) return false;
  SaveToFile(path);
  return true;
}

void TAutoCorrectManager::SaveToFile(const WideString& path) {
  // The user may still recover entries from a file we could not read: never write over it.
  if (!unreadableFile_.empty() && unreadableFile_ == path && FileExists(path))
    MoveFileReplacing(path, SetAsidePath(path));
  // Cleared before the write, so a retry after a failed save does not look for the already-moved
  // file again.
  unreadableFile_.clear();
  // Cleared before writing and set again if the write throws, so a later SaveIfModified retries.
  items_.SetModified(false);
  const INameValueTreePtr tree = CreateNameValueTree("singlezip");
  SaveToTree(*tree);
  try {
    tree->SaveToFile(path);
  } catch (...) {
    items_.SetModified(true);
    throw;
  }
}

void TAutoCorrectManager::Assign(const TAutoCorrectManager& source) {
  if (&source == this) return;
  items_.CopyFrom(source.items_);
  items_.SetModified(true);
  RebuildBuckets();
}

void TAutoCorrectManager::RebuildBuckets() {
  // Every bucket is dropped, so after the rebuild buckets exist only for lengths present in the
  // list.
  for (auto& bucket : buckets_) bucket.reset();
  prefixIndex_.clear();
  for (size_t i = 0; i < items_.Count(); ++i) {
    const TAutoCorrectItem& item = items_.Item(i);
    auto& bucket = buckets_[item.LengthClass()];
    if (!bucket) bucket = std::make_unique<TBucket>();
    bucket->push_back(&item);
  }
  const auto lowerLess = [](const TAutoCorrectItem* a, const TAutoCorrectItem* b) {
    return KeyLess(a->Lowered(), b->Lowered());
  };
  prefixIndex_.reserve(items_.Count());
  for (auto& bucket : buckets_) {
    if (!bucket) continue;
    // Stable sort by lowered word: entries that differ only in case stay in list order, and Find
    // returns the first of them that matches.
    std::stable_sort(bucket->begin(), bucket->end(), lowerLess);
    prefixIndex_.insert(prefixIndex_.end(), bucket->begin(), bucket->end());
  }
  // Merges every bucket into one order by lowered word regardless of length, which
  // ContinuesEntry's single binary search needs.
  std::sort(prefixIndex_.begin(), prefixIndex_.end(), lowerLess);
}

namespace {

// Lookups run at every terminator the user types: the typed text is lowered character by
// character as it is compared, never copied.
struct TLoweredText {
  WideStringView text;
  // Appended after text, exactly as given (the terminator), when hasLast.
  char16_t last = 0;
  // The terminator is not lowered, so c is compared exactly while the word is compared in lower
  // case.
  bool hasLast = false;
  size_t Size() const { return text.size() + (hasLast ? 1 : 0); }
  char16_t At(size_t i) const { return i < text.size() ? ToLowerChar(text[i]) : last; }
};

// Lexicographic order of a lower-case key against lowered text, as the keys are sorted.
int Compare(const WideString& key, const TLoweredText& text) {
  // When one is a prefix of the other, the shorter sorts first: key "abc" against text "ab" gives
  // 1, and against "abd" gives -1.
  const size_t size = text.Size();
  const size_t common = std::min(key.size(), size);
  for (size_t i = 0; i < common; ++i) {
    const char16_t a = key[i];
    const char16_t b = text.At(i);
    if (a != b) return a < b ? -1 : 1;
  }
  return key.size() < size ? -1 : (key.size() == size ? 0 : 1);
}

bool StartsWith(const WideString& key, const TLoweredText& text) {
  const size_t size = text.Size();
  // A key shorter than the text cannot begin with it.
  if (key.size() < size) return false;
  for (size_t i = 0; i < size; ++i)
    if (key[i] != text.At(i)) return false;
  return true;
}

}  // namespace

const TAutoCorrectItem* TAutoCorrectManager::Find(WideStringView word) const {
  // The bucket holds only words of the same length class. For words of 255 units and more, the
  // full-length comparison below keeps other long words out.
  const TBucket* bucket = buckets_[AutoCorrectLengthClass(word.size())].get();
  if (!bucket) return nullptr;
  const TLoweredText key{word};
  auto at = std::lower_bound(bucket->begin(), bucket->end(), key,
                             [](const TAutoCorrectItem* entry, const TLoweredText& k) { return Compare(entry->Lowered(), k) < 0; });
  // Walks the run of entries whose lowered word equals the typed word lowered. A case-insensitive
  // entry matches at once; a case-sensitive one matches only when its word equals word exactly.
  // For example, "TEH" skips a case-sensitive "Teh" and takes a case-insensitive "teh".
  for (; at != bucket->end() && Compare((*at)->Lowered(), key) == 0; ++at)
    if (!(*at)->CaseSensitive() || (*at)->Word() == word) return *at;
  return nullptr;
}

bool TAutoCorrectManager::ContinuesEntry(WideStringView word, char16_t c) const {
  // Keys beginning with the text follow it directly in sorted order.
  const TLoweredText prefix{word, c, true};
  const auto at = std::lower_bound(prefixIndex_.begin(), prefixIndex_.end(), prefix,
                                   [](const TAutoCorrectItem* key, const TLoweredText& p) { return Compare(key->Lowered(), p) < 0; });
  // lower_bound gives the first key not below word plus c, and any key beginning with that text
  // sorts there first. With keys "tea", "teh", "thing": "te" plus 'h' lands on "teh" and answers
  // true; "te" plus 'x' lands on "thing" and answers false.
  return at != prefixIndex_.end() && StartsWith((*at)->Lowered(), prefix);
}

}  // namespace quillora
