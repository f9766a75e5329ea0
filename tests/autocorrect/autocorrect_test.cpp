// The auto-correct list: matching typed words, words that go on past a terminator, and the
// "autocorrect.dat" file.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <vector>

#include "../persistence/tree_test_support.h"
#include "autocorrect/autocorrect.h"
#include "framework/exception.h"
#include "persistence/tree_access.h"
#include "persistence/tree_factory.h"

namespace quillora {
namespace {

using testing::ReadBytes;
using testing::ScratchFolder;
using testing::WriteBytes;

// One sample entry: the typed word, what replaces it, and whether the word matches only in its
// exact case.
struct TEntry {
  WideString word;
  WideString replacement;
  bool caseSensitive;
};

// A word of 300 letters that holds a full stop: it lives among the long words.
WideString LongWord() {
  // The letters run a to z by index, so position 150 would hold 'u' (150 % 26 = 20) but holds the
  // full stop instead; at 300 characters the word is past 254, so its LengthClass is 0, as
  // KeysAndLengthClasses shows for 255.
  WideString word;
  for (int i = 0; i < 300; ++i) word += static_cast<char16_t>(i == 150 ? u'.' : u'a' + i % 26);
  return word;
}

// A manager as loaded from a file holding the entries.
std::unique_ptr<TAutoCorrectManager> ManagerWith(const std::vector<TEntry>& entries) {
  // The entries go into a separate manager and are copied over by Assign, because entries added
  // straight to a manager's list are not found by Find until an assignment or a load (see
  // AutoCorrectAssign).
  TAutoCorrectManager source;
  for (const TEntry& e : entries)
    source.Items().Add(std::make_unique<TAutoCorrectItem>(e.word, e.replacement, e.caseSensitive));
  auto loaded = std::make_unique<TAutoCorrectManager>();
  loaded->Assign(source);
  return loaded;
}

// A function-local static, built on first use and shared by every test; it pairs a case-sensitive
// and a case-insensitive entry with the same letters (Abc, abc), and holds punctuation, non-ASCII
// letters and a word longer than 254.
const std::vector<TEntry>& SampleEntries() {
  static const std::vector<TEntry> entries = {
      {u"teh", u"the", false},
      {u"THe", u"The", true},
      {u"Abc", u"case-sensitive abc", true},
      {u"abc", u"any abc", false},
      {u"(c)", u"\u00a9", false},
      {u"e.g.", u"for example", false},
      {u"\u00e9t\u00e9", u"summer", false},
      {LongWord(), u"long", false},
  };
  return entries;
}

TEST(AutoCorrectFind, MatchesByCaseRule) {
  const auto manager = ManagerWith(SampleEntries());
  struct Case {
    WideString typed;
    std::optional<WideString> replacement;
  };
  // A nullopt replacement means Find must return null; for example "THE" matches nothing because
  // "THe" is case-sensitive and "teh" has other letters, while "ABC" skips the case-sensitive
  // "Abc" and falls to the case-insensitive "abc".
  const Case cases[] = {
      {u"teh", u"the"},
      {u"Teh", u"the"},
      {u"TEH", u"the"},
      {u"THe", u"The"},  // the exact case of the case-sensitive entry
      {u"the", std::nullopt},
      {u"THE", std::nullopt},
      {u"Abc", u"case-sensitive abc"},
      {u"abc", u"any abc"},
      {u"ABC", u"any abc"},
      {u"(c)", u"\u00a9"},
      {u"(C)", u"\u00a9"},
      {u"\u00c9T\u00c9", u"summer"},
      {LongWord(), u"long"},
      {LongWord().substr(0, 299), std::nullopt},
      {u"te", std::nullopt},
      {u"", std::nullopt},
  };
  for (const Case& c : cases) {
    const TAutoCorrectItem* found = manager->Find(c.typed);
    // The typed word is shown in UTF-8, so a failure names the case that broke.
    SCOPED_TRACE(WideToUtf8(c.typed));
    // ASSERT rather than EXPECT, so a found/not-found mismatch stops before the replacement is
    // compared against an empty optional.
    ASSERT_EQ(found != nullptr, c.replacement.has_value());
    if (found) {
      EXPECT_EQ(found->Replacement(), *c.replacement);
    }
  }
}

// ContinuesEntry asks whether the word with c appended is the start of some entry word, compared
// from the first character and ignoring case where the entry does.
TEST(AutoCorrectContinuesEntry, TheTypedTextBeginsALongerWord) {
  const auto manager = ManagerWith(SampleEntries());
  const WideString longWord = LongWord();
  struct Case {
    WideString word;
    char16_t c;
    bool continues;
  };
  // substr(0, 150) is characters 0 to 149, so adding '.' gives exactly the first 151 characters of
  // the long entry; substr(1, 150) does not start at the entry's first letter, so the same '.'
  // fails; "e.g." plus a space runs past the end of every entry.
  const Case cases[] = {
      {u"", u'(', true},
      {u"(c", u')', true},  // the whole entry word counts too
      {u"(C", u')', true},
      {u"e", u'.', true},
      {u"E.g", u'.', true},
      {u"e.g.", u' ', false},
      {u"teh", u' ', false},
      {u"x", u'.', false},
      {u"(c", u']', false},
      {longWord.substr(0, 150), u'.', true},
      {longWord.substr(0, 150), u',', false},
      {longWord.substr(1, 150), u'.', false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(WideToUtf8(c.word + c.c));
    EXPECT_EQ(manager->ContinuesEntry(c.word, c.c), c.continues);
  }
}

TEST(AutoCorrectList, KeysAndLengthClasses) {
  // Key is the word lower-cased for a case-insensitive item and the word unchanged for a
  // case-sensitive one; LengthClass is the word length up to 254 and 0 from 255 on.
  TAutoCorrectItem item(u"Teh", u"the", false);
  EXPECT_EQ(item.Key(), u"teh");
  EXPECT_EQ(item.LengthClass(), 3);
  item.SetCaseSensitive(true);
  EXPECT_EQ(item.Key(), u"Teh");
  item.SetWord(WideString(254, u'a'));
  EXPECT_EQ(item.LengthClass(), 254);
  item.SetWord(WideString(255, u'a'));
  EXPECT_EQ(item.LengthClass(), 0);

  TAutoCorrectItemList list;
  for (const TEntry& e : SampleEntries())
    list.Add(std::make_unique<TAutoCorrectItem>(e.word, e.replacement, e.caseSensitive));
  // Adding entries marks the list modified.
  EXPECT_TRUE(list.Modified());
  // Whatever order the entries are added in, the list keeps them in non-decreasing key order.
  for (size_t i = 1; i < list.Count(); ++i) EXPECT_LE(list.Key(i - 1), list.Key(i));
  // IndexOfKey takes a key, not a typed word: "THe" is the key of the case-sensitive entry, while
  // "the" is no entry's key ("teh" keys as "teh").
  ASSERT_TRUE(list.IndexOfKey(u"THe").has_value());
  EXPECT_EQ(list.Item(*list.IndexOfKey(u"THe")).Replacement(), u"The");
  EXPECT_FALSE(list.IndexOfKey(u"the").has_value());
}

// SaveToFile clears the modified flag and writes a "singlezip" tree with one node per entry under
// "items", in the list's order, so node i can be checked against item i.
TEST(AutoCorrectFile, SavesAndLoadsEveryEntry) {
  ScratchFolder folder;
  const WideString path = folder.File("autocorrect.dat");
  const auto original = ManagerWith(SampleEntries());
  original->SaveToFile(path);
  EXPECT_FALSE(original->Items().Modified());
  EXPECT_EQ(DetectNameValueTreeFormat(path), "singlezip");

  // "_cs" is written for case-sensitive entries only.
  const INameValueTreePtr tree = OpenNameValueTree(path);
  const INameValueNodePtr items = tree->GetRoot()->FindNode("items");
  ASSERT_TRUE(items);
  ASSERT_EQ(items->NodeCount(), SampleEntries().size());
  for (size_t i = 0; i < items->NodeCount(); ++i) {
    const INameValueNodePtr node = items->GetNode(i);
    const TAutoCorrectItem& item = original->Items().Item(i);
    // "?" is the fallback for a missing pair, so a missing "_w" or "_c" fails the comparison.
    EXPECT_EQ(ReadWideString(node->FindPair("_w"), u"?"), item.Word());
    EXPECT_EQ(ReadWideString(node->FindPair("_c"), u"?"), item.Replacement());
    EXPECT_EQ(node->FindPair("_cs") != nullptr, item.CaseSensitive());
  }

  // A loaded list is unmodified, so SaveIfModified returns false and writes nothing, and the
  // loaded entries are matched by Find at once.
  TAutoCorrectManager loaded;
  loaded.LoadFromFile(path);
  EXPECT_FALSE(loaded.Items().Modified());
  ASSERT_EQ(loaded.Items().Count(), original->Items().Count());
  for (size_t i = 0; i < loaded.Items().Count(); ++i) {
    EXPECT_EQ(loaded.Items().Item(i).Word(), original->Items().Item(i).Word());
    EXPECT_EQ(loaded.Items().Item(i).Replacement(), original->Items().Item(i).Replacement());
    EXPECT_EQ(loaded.Items().Item(i).CaseSensitive(), original->Items().Item(i).CaseSensitive());
  }
  ASSERT_TRUE(loaded.Find(u"THe"));
  EXPECT_FALSE(loaded.SaveIfModified(path));
}

TEST(AutoCorrectFile, ToleratedContents) {
  ScratchFolder folder;
  const WideString path = folder.File("autocorrect.dat");
  // Any tree kind is read; an empty word is dropped.
  const INameValueTreePtr tree = CreateNameValueTree("binary");
  INameValueNodePtr items = tree->CreateNode();
  items->SetName("items");
  tree->GetRoot()->AddNode(items);
  // The empty word is written first; after loading only "teh" remains, at index 0.
  for (const char16_t* word : {u"", u"teh"}) {
    INameValueNodePtr node = tree->CreateNode();
    items->AddNode(node);
    PutWideString(*tree, node, "_w", word);
    PutWideString(*tree, node, "_c", u"the");
  }
  tree->SaveToFile(path);
  TAutoCorrectManager manager;
  manager.LoadFromFile(path);
  ASSERT_EQ(manager.Items().Count(), 1u);
  EXPECT_EQ(manager.Items().Item(0).Word(), u"teh");

  // Without an "items" node the list is empty.
  CreateNameValueTree("singlezip")->SaveToFile(path);
  manager.LoadFromFile(path);
  EXPECT_EQ(manager.Items().Count(), 0u);
  EXPECT_FALSE(manager.Find(u"teh"));
}

// Loading a file that does not exist clears the entries the manager already had and records no
// unreadable file.
TEST(AutoCorrectFile, AMissingFileIsAnEmptyListWithoutError) {
  ScratchFolder folder;
  const WideString path = folder.File("autocorrect.dat");
  const auto manager = ManagerWith(SampleEntries());
  EXPECT_NO_THROW(manager->LoadFromFile(path));
  EXPECT_EQ(manager->Items().Count(), 0u);
  EXPECT_FALSE(manager->Find(u"teh"));
  EXPECT_TRUE(manager->UnreadableFile().empty());
  // Nothing changed: nothing is written.
  EXPECT_FALSE(manager->SaveIfModified(path));
  EXPECT_FALSE(std::filesystem::exists(folder.Path("autocorrect.dat")));
}

TEST(AutoCorrectFile, AnUnreadableFileIsNeverWrittenOver) {
  ScratchFolder folder;
  const WideString path = folder.File("autocorrect.dat");
  // Bytes the loader cannot read as a tree.
  const std::vector<uint8_t> damaged = {'P', 'K', 3, 4, 0xDE, 0xAD};
  WriteBytes(folder.Path("autocorrect.dat"), damaged);

  TAutoCorrectManager manager;
  // A failed load throws, leaves the list empty and records the path; while the list is unchanged,
  // SaveIfModified returns false and the damaged bytes stay as they were.
  EXPECT_THROW(manager.LoadFromFile(path), Exception);
  EXPECT_EQ(manager.Items().Count(), 0u);
  EXPECT_EQ(manager.UnreadableFile(), path);
  EXPECT_FALSE(manager.SaveIfModified(path));
  EXPECT_EQ(ReadBytes(folder.Path("autocorrect.dat")), damaged);

  // Once the user adds entries, the damaged file is kept aside and the list saved.
  const WideString aside = TAutoCorrectManager::SetAsidePath(path);
  manager.Items().Add(std::make_unique<TAutoCorrectItem>(u"teh", u"the", false));
  EXPECT_TRUE(manager.SaveIfModified(path));
  EXPECT_EQ(ReadBytes(std::filesystem::path(aside)), damaged);
  TAutoCorrectManager reread;
  reread.LoadFromFile(path);
  ASSERT_EQ(reread.Items().Count(), 1u);
  EXPECT_EQ(reread.Items().Item(0).Word(), u"teh");

  // A second damaged file does not replace the first one kept aside.
  WriteBytes(folder.Path("autocorrect.dat"), damaged);
  EXPECT_THROW(reread.LoadFromFile(path), Exception);
  // With the first copy already there, SetAsidePath gives another name; SaveToFile sets the
  // damaged file aside as SaveIfModified did, and both copies keep their bytes.
  const WideString secondAside = TAutoCorrectManager::SetAsidePath(path);
  EXPECT_NE(secondAside, aside);
  reread.SaveToFile(path);
  EXPECT_EQ(ReadBytes(std::filesystem::path(secondAside)), damaged);
  EXPECT_EQ(ReadBytes(std::filesystem::path(aside)), damaged);
}

// Assign drops the target's own entries ("old"), marks it modified and makes the copied entries
// findable; an entry added to the list afterwards is found only by a manager assigned from it.
TEST(AutoCorrectAssign, CopiesEntriesAndMarksTheCopyModified) {
  const auto source = ManagerWith(SampleEntries());
  TAutoCorrectManager target;
  target.Items().Add(std::make_unique<TAutoCorrectItem>(u"old", u"gone", false));
  target.Assign(*source);
  EXPECT_TRUE(target.Items().Modified());
  ASSERT_EQ(target.Items().Count(), source->Items().Count());
  EXPECT_FALSE(target.Find(u"old"));
  ASSERT_TRUE(target.Find(u"Teh"));
  EXPECT_EQ(target.Find(u"Teh")->Replacement(), u"the");
  // Entries added outside a load are matched after the next assignment only.
  target.Items().Add(std::make_unique<TAutoCorrectItem>(u"adn", u"and", false));
  EXPECT_FALSE(target.Find(u"adn"));
  TAutoCorrectManager again;
  again.Assign(target);
  EXPECT_TRUE(again.Find(u"adn"));
}

}  // namespace
}  // namespace quillora
