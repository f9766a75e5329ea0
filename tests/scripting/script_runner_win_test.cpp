/*
 * Runs scripts through TScript on their own threads and checks how destroying a busy script
 * behaves, how Include finds files and how the script host hands out its named items. Each runner
 * test constructs a TMainThreadCalls first and collects the texts that reach the script's error
 * list, where Println output also lands. AbandonedRunsLeft counts runs that outlived their
 * TScript, and the tests compare it with its value at the start.
 */
#include "scripting/win/script_runner_win.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <vector>

#include "framework/win/wide_view.h"
#include "framework/win/worker_thread_win.h"

namespace quillora {
namespace {

// What reached an owner's change handler; shared, so a late call would still find it.
struct TSeen {
  // Guards texts, since the change handler runs on the script's thread while the test reads
  // through Texts.
  std::mutex lock;
  std::vector<WideString> texts;
  // Returns a copy under the lock so the caller can compare it without holding the lock.
  std::vector<WideString> Texts() {
    std::lock_guard guard(lock);
    return texts;
  }
};

TEST(ScriptRunner, AScriptThatDoesNotStopInTimeIsLeftToEndByItselfWithoutReportingToItsOwner) {
  TMainThreadCalls mainThreadCalls;
  auto seen = std::make_shared<TSeen>();
  const int before = TScript::AbandonedRunsLeft();
  {
    TScript script;
    script.SetLanguage(u"JavaScript");
    // A loop that calls no member for longer than destroying waits, then a member call.
    script.SetCode(u"Println('start');\r\nvar t = new Date().getTime();\r\n"
                   u"while (new Date().getTime() - t < 8000) {}\r\nPrintln('late');\r\n");
    // Only appended entries are recorded, each read from the end of the list.
    script.Errors().SetOnChange([seen](const TScriptEngineErrorList& list, TErrorListChange change) {
      if (change != TErrorListChange::Appended) return;
      std::lock_guard guard(seen->lock);
      seen->texts.push_back(list.Entry(list.Count() - 1).Text);
    });
    ASSERT_TRUE(script.Start());
    while (seen->Texts().empty() && script.IsRunning()) script.WaitFor(10);
    ASSERT_EQ(seen->Texts(), std::vector<WideString>{u"start"});
  }  // destroyed while the loop runs
  // The destroyed script's run is still in its loop, so it counts as abandoned until it ends.
  EXPECT_EQ(TScript::AbandonedRunsLeft(), before + 1);
  // The run ends at its next member call, which raises the stop, on its own thread.
  while (TScript::AbandonedRunsLeft() != before) Sleep(50);
  // The late Println and the stop it raises reach no handler once the owner is gone, so only start
  // was recorded.
  EXPECT_EQ(seen->Texts(), std::vector<WideString>{u"start"});
}

TEST(ScriptRunner, IncludeResolvesAgainstTheFolderOfTheScriptsFile) {
  TMainThreadCalls mainThreadCalls;
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "quillora-include-folder";
  std::filesystem::create_directories(folder);
  std::ofstream(folder / "library.js") << "function twice(x) { return x * 2; }\r\n";
  TScript script;
  script.SetLanguage(u"JavaScript");
  script.SetCode(u"Include('library.js');\r\nPrintln(twice(21));\r\n");
  // The relative name given to Include is joined to the folder of this file name, the temporary
  // folder that holds library.js.
  script.SetFileName(FromWin((folder / "edited.js").wstring().c_str()));
  ASSERT_TRUE(script.Start());
  ASSERT_TRUE(script.WaitFor(30000));
  std::vector<WideString> texts;
  // Println writes its text into the error list, so twice(21) shows up as the entry 42.
  for (size_t i = 0; i < script.Errors().Count(); ++i) texts.push_back(script.Errors().Entry(i).Text);
  EXPECT_EQ(texts, std::vector<WideString>{u"42"});
  std::filesystem::remove_all(folder);
}

TEST(ScriptRunner, AScriptStoppedAtAMemberCallEndsWithinTheDestroyAndReportsTheStop) {
  TMainThreadCalls mainThreadCalls;
  const int before = TScript::AbandonedRunsLeft();
  struct TCase {
    const char16_t* language;
    const char16_t* code;
  };
  // Both loops call members, Sleep in VBScript and VariantToString in JavaScript, so the stop set
  // by destroying the script takes effect at the next call.
  const TCase cases[] = {
      {u"VBScript", u"Println \"start\"\r\nDo\r\n  Sleep 1000\r\nLoop\r\n"},
      {u"JavaScript", u"Println('start');\r\nwhile (true) { VariantToString(1); }\r\n"},
  };
  for (const TCase& c : cases) {
    auto seen = std::make_shared<TSeen>();
    {
      TScript script;
      script.SetLanguage(c.language);
      script.SetCode(c.code);
      script.Errors().SetOnChange([seen](const TScriptEngineErrorList& list, TErrorListChange change) {
        if (change != TErrorListChange::Appended) return;
        std::lock_guard guard(seen->lock);
        seen->texts.push_back(list.Entry(list.Count() - 1).Text);
      });
      ASSERT_TRUE(script.Start());
      while (seen->Texts().empty() && script.IsRunning()) script.WaitFor(10);
    }
    // Each run ended within the destroy, so none is left abandoned.
    EXPECT_EQ(TScript::AbandonedRunsLeft(), before) << WideToUtf8(c.language);
    const std::vector<WideString> texts = seen->Texts();
    // The second entry is the stop report, which follows start.
    ASSERT_EQ(texts.size(), 2u) << WideToUtf8(c.language);
    EXPECT_NE(texts[1].find(u"Script stopped"), WideString::npos) << WideToUtf8(texts[1]);
  }
}

TEST(ScriptHost, GivesItsNamedItemsByNameAndNothingForAnUnknownName) {
  TActiveScriptSite site(TScriptingManager::Instance().NamedItems(), nullptr);
  struct TCase {
    const wchar_t* name;
    HRESULT result;
  };
  // Names match without regard to case, but only whole names: objSy is a prefix and is not found.
  const TCase cases[] = {{L"objSys", S_OK}, {L"OBJSYS", S_OK}, {L"objSy", TYPE_E_ELEMENTNOTFOUND},
                         {L"nothing", TYPE_E_ELEMENTNOTFOUND}};
  for (const TCase& c : cases) {
    // item starts non-null so the check below sees that a failed lookup sets it to nullptr.
    IUnknown* item = reinterpret_cast<IUnknown*>(1);
    EXPECT_EQ(site.GetItemInfo(c.name, SCRIPTINFO_IUNKNOWN, &item, nullptr), c.result) << c.name;
    EXPECT_EQ(item != nullptr, c.result == S_OK) << c.name;
    if (item) item->Release();
  }
}

}  // namespace
}  // namespace quillora
