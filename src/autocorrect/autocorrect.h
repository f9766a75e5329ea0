#pragma once
// The auto-correct list: word -> replacement entries kept in "autocorrect.dat", and the two
// questions the character processor asks at every word terminator (does the typed text
// still begin a longer entry word; which entry matches the word).
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "framework/wide_string.h"
#include "persistence/name_value_tree.h"

namespace quillora {

inline constexpr char16_t kAutoCorrectFileName[] = u"autocorrect.dat";

class TAutoCorrectItem {
 public:
  TAutoCorrectItem() = default;
  TAutoCorrectItem(const WideString& word, WideString replacement, bool caseSensitive);

  const WideString& Word() const { return word_; }
  // Also sets the length class.
  void SetWord(const WideString& word);
  const WideString& Replacement() const { return replacement_; }
  void SetReplacement(WideString replacement) { replacement_ = std::move(replacement); }
  bool CaseSensitive() const { return caseSensitive_; }
  void SetCaseSensitive(bool caseSensitive) { caseSensitive_ = caseSensitive; }
  // The word's length in UTF-16 units below 255, else 0 (long words share class 0).
  uint8_t LengthClass() const { return lengthClass_; }
  // The word itself for a case-sensitive entry, the word in lower case otherwise.
  const WideString& Key() const { return caseSensitive_ ? word_ : lowered_; }
  // The word in lower case.
  const WideString& Lowered() const { return lowered_; }

 private:
  WideString replacement_;
  WideString word_;
  WideString lowered_;
  bool caseSensitive_ = false;
  uint8_t lengthClass_ = 0;
};

uint8_t AutoCorrectLengthClass(size_t wordLength);

// The entries kept sorted by key (compared case-sensitively; equal keys keep the order they
// were added in). Every change marks the list modified. An entry in the list is never
// changed, so copies of a list share their entries: copying a long list costs no entry.
class TAutoCorrectItemList {
 public:
  TAutoCorrectItemList() = default;
  TAutoCorrectItemList(const TAutoCorrectItemList&) = delete;
  TAutoCorrectItemList& operator=(const TAutoCorrectItemList&) = delete;

  size_t Count() const { return entries_.size(); }
  const TAutoCorrectItem& Item(size_t index) const { return *entries_[index]; }
  const WideString& Key(size_t index) const { return entries_[index]->Key(); }
  // Inserts the item under its key; answers its index.
  size_t Add(std::unique_ptr<TAutoCorrectItem> item);
  void Delete(size_t index);
  void Clear();
  // The first entry with exactly this key, or none.
  std::optional<size_t> IndexOfKey(const WideString& key) const;
  // Replaces every entry by these, sorted by key (equal keys in the order given).
  void SetItems(std::vector<std::unique_ptr<TAutoCorrectItem>> items);
  void SetItems(std::vector<std::shared_ptr<const TAutoCorrectItem>> items);
  // The source's entries, in list order.
  void CopyFrom(const TAutoCorrectItemList& source);

  bool Modified() const { return modified_; }
  void SetModified(bool modified) { modified_ = modified; }

 private:
  std::vector<std::shared_ptr<const TAutoCorrectItem>> entries_;
  bool modified_ = false;
};

class TAutoCorrectManager {
 public:
  TAutoCorrectManager() = default;
  TAutoCorrectManager(const TAutoCorrectManager&) = delete;
  TAutoCorrectManager& operator=(const TAutoCorrectManager&) = delete;

  TAutoCorrectItemList& Items() { return items_; }
  const TAutoCorrectItemList& Items() const { return items_; }

  // A missing file is an empty list (the first run). A file that can't be read leaves the
  // list empty and raises the error; the file is then kept aside before anything is saved
  // over it.
  void LoadFromFile(const WideString& path);
  // Writes only when the list was changed since loading or saving.
  bool SaveIfModified(const WideString& path);
  void SaveToFile(const WideString& path);
  // The file that could not be read at the last load, or empty.
  const WideString& UnreadableFile() const { return unreadableFile_; }
  // Where an unreadable file goes before the list is saved in its place: the first free
  // "<path>.corrupt-<n>".
  static WideString SetAsidePath(const WideString& path);

  // The entries in the file's layout, and back (the read rebuilds the buckets).
  void SaveToTree(INameValueTree& tree) const;
  void LoadFromTree(const INameValueTree& tree);
  // Takes the source's entries; the copy counts as modified.
  void Assign(const TAutoCorrectManager& source);

  // The entry typed as word: a case-insensitive entry in any letter case, a case-sensitive
  // one only exactly. The lookups reflect the last load or assignment.
  const TAutoCorrectItem* Find(WideStringView word) const;
  // Whether word followed by c is the beginning (or the whole) of some entry word, the word
  // compared without regard to case and c exactly.
  bool ContinuesEntry(WideStringView word, char16_t c) const;

 private:
  // Entries sorted by their word in lower case.
  using TBucket = std::vector<const TAutoCorrectItem*>;
  void RebuildBuckets();

  TAutoCorrectItemList items_;
  // Entries by the length of their word (0: 255 and more).
  std::array<std::unique_ptr<TBucket>, 256> buckets_;
  // Every entry sorted by its word in lower case: a word goes on into a longer entry exactly
  // when some lowered word begins with it, whatever its length, so one search answers
  // instead of one per length.
  std::vector<const TAutoCorrectItem*> prefixIndex_;
  WideString unreadableFile_;
};

}  // namespace quillora
