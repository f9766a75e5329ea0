// Auto-complete from a history: the string list as the shell reads it, and the binding to an
// edit field.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/win/com.h"
#include "ui/auto_complete_win.h"

namespace quillora {
namespace {

// Reads up to count entries; answers the result and what came.
std::pair<HRESULT, std::vector<std::wstring>> Take(IEnumString& strings, ULONG count) {
  std::vector<LPOLESTR> slots(count + 1, nullptr);
  ULONG fetched = 0;
  const HRESULT result = strings.Next(count, slots.data(), &fetched);
  std::vector<std::wstring> taken;
  for (ULONG i = 0; i < fetched; ++i) {
    taken.emplace_back(slots[i]);
    CoTaskMemFree(slots[i]);
  }
  return {result, taken};
}

TEST(AutoCompleteTest, TheShellReadsTheEntriesInStepsAndStartsOverWithTheNewest) {
  std::vector<WideString> history = {u"abc", u"x", u"y"};
  const TComPtr<IEnumString> strings = CreateAutoCompleteStrings([&] { return history; });
  using Entries = std::vector<std::wstring>;
  EXPECT_EQ(Take(*strings, 2), std::make_pair(S_OK, Entries{L"abc", L"x"}));
  EXPECT_EQ(Take(*strings, 2), std::make_pair(S_FALSE, Entries{L"y"}));
  EXPECT_EQ(Take(*strings, 1), std::make_pair(S_FALSE, Entries{}));
  // Reset reads the history as it is now.
  history.insert(history.begin(), u"new");
  EXPECT_EQ(strings->Reset(), S_OK);
  EXPECT_EQ(strings->Skip(1), S_OK);
  TComPtr<IEnumString> clone;
  ASSERT_EQ(strings->Clone(clone.Put()), S_OK);
  EXPECT_EQ(Take(*strings, 1), std::make_pair(S_OK, Entries{L"abc"}));
  // The clone has the list and the position of the moment it was made.
  EXPECT_EQ(Take(*clone, 4), std::make_pair(S_FALSE, Entries{L"abc", L"x", L"y"}));
  EXPECT_EQ(strings->Skip(5), S_FALSE);
  EXPECT_EQ(Take(*strings, 1).second, Entries{});
}

TEST(AutoCompleteTest, AnEditFieldIsBoundToTheShellsAutoComplete) {
  const TComApartment apartment;
  const HWND edit = CreateWindowExW(0, L"EDIT", L"", WS_POPUP, 0, 0, 100, 20, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(edit, nullptr);
  int reads = 0;
  EXPECT_NO_THROW(BindAutoComplete(edit, [&] {
    ++reads;
    return std::vector<WideString>{u"alpha"};
  }));
  EXPECT_GE(reads, 1);
  DestroyWindow(edit);
}

}  // namespace
}  // namespace quillora
