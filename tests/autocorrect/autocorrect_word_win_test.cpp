// The import through the word processor's automation object, against the test stub
// registered in this Wine prefix only.
#include <gtest/gtest.h>

#include <windows.h>

#include "autocorrect/autocorrect_importer_word_win.h"
#include "framework/exception.h"
#include "framework/win/wide_view.h"

namespace quillora {
namespace {

using TRegistration = HRESULT(STDAPICALLTYPE*)();

// Loads the stub and runs one of its registration exports.
void CallStub(const char* exportName) {
  const HMODULE stub = LoadLibraryW(QUILLORA_WORD_STUB);
  ASSERT_NE(stub, nullptr) << "no stub at " << WideToUtf8(FromWin(QUILLORA_WORD_STUB));
  const auto call = reinterpret_cast<TRegistration>(reinterpret_cast<void*>(GetProcAddress(stub, exportName)));
  ASSERT_NE(call, nullptr);
  EXPECT_EQ(call(), S_OK);
  FreeLibrary(stub);
}

class WordImport : public ::testing::Test {
 protected:
  void SetUp() override { CallStub("DllRegisterServer"); }
  void TearDown() override { CallStub("DllUnregisterServer"); }
};

// The stub's five entries: three plain ones are taken; the formatted one and the one with
// a Greek letter are ignored.
constexpr char16_t kFirstImport[] = u"Imported:\t3\r\nTotal:\t\t5\r\nDuplicated:\t0\r\nIgnored:\t2\r\n";
constexpr char16_t kSecondImport[] = u"Imported:\t0\r\nTotal:\t\t5\r\nDuplicated:\t3\r\nIgnored:\t2\r\n";

TEST_F(WordImport, AddsTheEntriesAndCountsTheRest) {
  TAutoCorrectItemList target;
  TAutoCorrectImporterWord importer;
  importer.Run(target, false);
  EXPECT_EQ(importer.Statistics(), kFirstImport);
  ASSERT_EQ(target.Count(), 3u);
  const struct {
    const char16_t* word;
    const char16_t* replacement;
  } expected[] = {{u"adn", u"and"}, {u"recieve", u"receive"}, {u"teh", u"the"}};
  for (size_t i = 0; i < target.Count(); ++i) {
    EXPECT_EQ(target.Item(i).Word(), expected[i].word);
    EXPECT_EQ(target.Item(i).Replacement(), expected[i].replacement);
    EXPECT_FALSE(target.Item(i).CaseSensitive());
  }
  EXPECT_TRUE(target.Modified());
}

TEST_F(WordImport, ASecondImportBehindTheWaitWindowFindsOnlyDuplicates) {
  TAutoCorrectItemList target;
  TAutoCorrectImporterWord first;
  first.Run(target, true);
  EXPECT_EQ(first.Statistics(), kFirstImport);
  TAutoCorrectImporterWord second;
  second.Run(target, true);
  EXPECT_EQ(second.Statistics(), kSecondImport);
  EXPECT_EQ(target.Count(), 3u);
}

TEST(WordMissing, TheImportSaysWordIsNotInstalled) {
  TAutoCorrectItemList target;
  TAutoCorrectImporterWord importer;
  try {
    importer.Run(target, false);
    FAIL() << "the import ran without the automation object";
  } catch (const Exception& error) {
    EXPECT_EQ(error.Message(), kWordMissingMessage);
  }
  EXPECT_EQ(target.Count(), 0u);
}

}  // namespace
}  // namespace quillora
