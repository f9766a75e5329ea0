// The parameter prompt driven from inside its own message loop: keys and characters are
// posted as the keyboard would deliver them, and what the window shows is read back.
#include <gtest/gtest.h>

#include "window_test_support.h"

#include <memory>
#include <type_traits>

#include "framework/exception.h"
#include "framework/wide_string.h"
#include "prompt_script.h"
#include "ui/parameter_prompt_win.h"

namespace quillora {
namespace {

using test::PollUntil;
using test::TUniqueWindow;

using test::PostKey;
using test::PostText;
using test::TextOf;
using test::TPromptScript;
using test::TPromptStep;

// A present answer becomes its UTF-8 text in double quotes and an absent one becomes "(none)", so
// an empty answer ("\"\"") and a cancelled prompt still compare differently.
std::string Utf8(const std::optional<WideString>& text) { return text ? "\"" + WideToUtf8(*text) + "\"" : "(none)"; }

// Every test starts from the text it needs: the window and its last answer outlive tests.
void StartWith(const WideString& text) {
  // Writes the edit's text directly, without a prompt running. The cast relies on char16_t and
  // wchar_t both being 16-bit units on Windows.
  SetWindowTextW(TFormQAInputParam::Instance().EditParam(), reinterpret_cast<const wchar_t*>(text.c_str()));
}

TEST(ParameterPromptTest, IsAnOwnerlessTopLevelWindowInFrontWithTheEditFocused) {
  StartWith(u"");
  // owner starts non-null, so the later check for nullptr passes only if the step ran and
  // GetWindow found no owner.
  HWND foreground = nullptr, focus = nullptr, owner = reinterpret_cast<HWND>(1);
  std::wstring caption;
  TPromptScript script({[&](TFormQAInputParam& form) {
    foreground = GetForegroundWindow();
    focus = GetFocus();
    owner = GetWindow(form.Handle(), GW_OWNER);
    caption.resize(100);
    // GetWindowTextW returns the count copied without the terminator, so the second resize trims
    // the 100-character buffer to the caption's length.
    caption.resize(static_cast<size_t>(GetWindowTextW(form.Handle(), caption.data(), 100)));
    // Escape ends the prompt without an answer, which is why Play gives "(none)" below.
    PostKey(form.EditParam(), VK_ESCAPE);
  }});
  EXPECT_EQ(Utf8(script.Play()), "(none)");
  EXPECT_EQ(script.Fault(), "");
  const TFormQAInputParam& form = TFormQAInputParam::Instance();
  EXPECT_EQ(foreground, form.Handle());
  EXPECT_EQ(focus, form.EditParam());
  EXPECT_EQ(owner, nullptr);
  EXPECT_EQ(GetParent(form.Handle()), nullptr);
  EXPECT_EQ(caption, L"Quillora - Please input the parameters");
  // These checks run after Play returned, so they see the window as the prompt leaves it.
  EXPECT_FALSE(IsWindowVisible(form.Handle())) << "hidden after the answer";
}

TEST(ParameterPromptTest, OkIsEnabledExactlyWhenTheTextHasMoreThanBlanks) {
  struct Case {
    const char16_t* text;
    bool enabled;
  };
  // The cases sit on both sides of U+0020. Tab, U+0001, U+001F and space alone keep OK disabled.
  // U+0021, a no-break space U+00A0, or a letter among line breaks and tabs enable it.
  const Case cases[] = {
      {u"", false},     {u"   ", false}, {u"\t\x01 \x1F\x20", false}, {u"a", true},
      {u"  a  ", true}, {u"\x21", true}, {u"\u00A0", true},           {u"\r\nx\t", true},
  };
  StartWith(u"");
  std::vector<int> seen;
  std::vector<TPromptStep> steps;
  for (const Case& c : cases)
    steps.push_back([&, text = WideString(c.text)](TFormQAInputParam& form) {
      StartWith(text);
      seen.push_back(IsWindowEnabled(form.BtnOk()) ? 1 : 0);
    });
  // Closes the prompt once every case has run; without it the script would reach its idle limit
  // and report a fault.
  steps.push_back([](TFormQAInputParam& form) { PostMessageW(form.Handle(), WM_CLOSE, 0, 0); });
  TPromptScript script(std::move(steps));
  EXPECT_EQ(Utf8(script.Play()), "(none)");
  EXPECT_EQ(script.Fault(), "");
  // Asserted so the loop below cannot index past cases if fewer steps ran.
  ASSERT_EQ(seen.size(), std::size(cases));
  for (size_t i = 0; i < seen.size(); ++i)
    EXPECT_EQ(seen[i] != 0, cases[i].enabled) << "case " << i << ": " << WideToUtf8(cases[i].text);
}

TEST(ParameterPromptTest, TypingSpacesKeepsOkDisabledAndAWordEnablesItThenEnterAnswersAsTyped) {
  StartWith(u"");
  std::vector<int> enabled;
  // Records 1 or 0 for OK's state at that point. It is sampled three times: empty, after two
  // spaces, and after the word.
  const auto noteOk = [&](TFormQAInputParam& form) { enabled.push_back(IsWindowEnabled(form.BtnOk()) ? 1 : 0); };
  TPromptScript script({
      noteOk,
      // Enter with OK disabled must leave the prompt open.
      [](TFormQAInputParam& form) { PostKey(form.EditParam(), VK_RETURN); },
      [](TFormQAInputParam& form) { PostText(form.EditParam(), u"  "); },
      noteOk,
      [](TFormQAInputParam& form) { PostKey(form.EditParam(), VK_RETURN); },
      [](TFormQAInputParam& form) { PostText(form.EditParam(), u"w\u00F6rd \u20AC "); },
      noteOk,
      [](TFormQAInputParam& form) { PostKey(form.EditParam(), VK_RETURN); },
  });
  // The answer keeps the two leading spaces and the trailing space, so Enter answers with the text
  // untrimmed. The two earlier Enters came while OK was disabled and changed nothing.
  EXPECT_EQ(Utf8(script.Play()), Utf8(u"  w\u00F6rd \u20AC "));
  EXPECT_EQ(script.Fault(), "");
  // Empty and two spaces give 0; the word gives 1.
  EXPECT_EQ(enabled, (std::vector<int>{0, 0, 1}));
}

TEST(ParameterPromptTest, OkButtonAnswersAndIgnoresClicksWhileDisabled) {
  StartWith(u" ");
  TPromptScript script({
      [](TFormQAInputParam& form) { SendMessageW(form.BtnOk(), BM_CLICK, 0, 0); },
      [](TFormQAInputParam& form) { SendMessageW(form.Handle(), WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0); },
      [](TFormQAInputParam& form) {
        // After the blank, not over it.
        SendMessageW(form.EditParam(), EM_SETSEL, 1, 1);
        PostText(form.EditParam(), u"x");
      },
      [](TFormQAInputParam& form) { SendMessageW(form.BtnOk(), BM_CLICK, 0, 0); },
  });
  // With only the blank, both the click and the direct IDOK command are ignored. "x" typed after
  // the blank makes " x", which the last click answers.
  EXPECT_EQ(Utf8(script.Play()), "\" x\"");
  EXPECT_EQ(script.Fault(), "");
}

// Which control has the focus when the key comes, and the key; OK is enabled each time, so
// only cancelling gives no answer.
struct CancelCase {
  const char* name;
  // A pointer to one of the form's const handle accessors. It is called on the live form inside
  // the step, so it yields the current control.
  HWND (TFormQAInputParam::*control)() const;
  WPARAM key;  // 0: a click on the control instead of a key
};

// Lets gtest print a case by its name.
void PrintTo(const CancelCase& c, std::ostream* out) { *out << c.name; }

class ParameterPromptCancelTest : public ::testing::TestWithParam<CancelCase> {};

TEST_P(ParameterPromptCancelTest, GivesNoAnswer) {
  const CancelCase& c = GetParam();
  StartWith(u"kept");
  TPromptScript script({[&](TFormQAInputParam& form) {
    const HWND control = (form.*c.control)();
    // Focus moves to the control first, so the key arrives where the keyboard would deliver it.
    SetFocus(control);
    if (c.key)
      PostKey(control, c.key);
    else
      SendMessageW(control, BM_CLICK, 0, 0);
  }});
  EXPECT_EQ(Utf8(script.Play()), "(none)");
  EXPECT_EQ(script.Fault(), "");
  // Cancelling leaves the edit's text untouched.
  EXPECT_EQ(WideToUtf8(TextOf(TFormQAInputParam::Instance().EditParam())), "kept");
}

// Each instance is named after the case's name field, so those names must be unique and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(EscAnywhereAndCancel, ParameterPromptCancelTest,
                         ::testing::Values(CancelCase{"EscInTheEdit", &TFormQAInputParam::EditParam, VK_ESCAPE},
                                           CancelCase{"EscInTheDescription", &TFormQAInputParam::RichEditDescription,
                                                      VK_ESCAPE},
                                           CancelCase{"EscOnOk", &TFormQAInputParam::BtnOk, VK_ESCAPE},
                                           CancelCase{"EscOnCancel", &TFormQAInputParam::BtnCancel, VK_ESCAPE},
                                           CancelCase{"EnterOnCancel", &TFormQAInputParam::BtnCancel, VK_RETURN},
                                           CancelCase{"ClickOnCancel", &TFormQAInputParam::BtnCancel, 0}),
                         [](const ::testing::TestParamInfo<CancelCase>& info) { return std::string(info.param.name); });

TEST(ParameterPromptTest, ClosingTheWindowCancelsAndKeepsItForTheNextPrompt) {
  StartWith(u"kept");
  TPromptScript closing({[](TFormQAInputParam& form) { PostMessageW(form.Handle(), WM_CLOSE, 0, 0); }});
  EXPECT_EQ(Utf8(closing.Play()), "(none)");
  EXPECT_EQ(closing.Fault(), "");
  const HWND window = TFormQAInputParam::Instance().Handle();
  // The window still exists after WM_CLOSE, so the next prompt reuses it rather than creating
  // another.
  EXPECT_TRUE(IsWindow(window));
  TPromptScript answering({[](TFormQAInputParam& form) { PostKey(form.EditParam(), VK_RETURN); }});
  // The edit still holds "kept", so Enter alone answers with it.
  EXPECT_EQ(Utf8(answering.Play()), "\"kept\"");
  EXPECT_EQ(TFormQAInputParam::Instance().Handle(), window);
}

TEST(ParameterPromptTest, TheNextPromptOffersTheLastAnswerSelectedSoTypingReplacesIt) {
  StartWith(u"");
  TPromptScript first({[](TFormQAInputParam& form) { PostText(form.EditParam(), u"first answer"); },
                       [](TFormQAInputParam& form) { PostKey(form.EditParam(), VK_RETURN); }});
  ASSERT_EQ(Utf8(first.Play()), "\"first answer\"");

  // start and end begin in an order EM_GETSEL must overwrite for the checks of 0 and the length to
  // pass.
  DWORD start = 1, end = 0;
  WideString shown;
  bool okEnabled = false;
  HWND focus = nullptr;
  TPromptScript second({[&](TFormQAInputParam& form) {
                          shown = TextOf(form.EditParam());
                          // EM_GETSEL writes the selection's start and end through the two DWORD
                          // pointers.
                          SendMessageW(form.EditParam(), EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                                       reinterpret_cast<LPARAM>(&end));
                          okEnabled = IsWindowEnabled(form.BtnOk());
                          focus = GetFocus();
                          // The whole text is selected, so typing "new" replaces "first answer"
                          // instead of adding to it.
                          PostText(form.EditParam(), u"new");
                        },
                        [](TFormQAInputParam& form) { PostKey(form.EditParam(), VK_RETURN); }});
  EXPECT_EQ(Utf8(second.Play()), "\"new\"");
  EXPECT_EQ(second.Fault(), "");
  EXPECT_EQ(WideToUtf8(shown), "first answer");
  EXPECT_EQ(start, 0u);
  EXPECT_EQ(end, shown.size());
  EXPECT_TRUE(okEnabled);
  EXPECT_EQ(focus, TFormQAInputParam::Instance().EditParam());
}

TEST(ParameterPromptTest, SwitchingToAnotherWindowCancels) {
  const TUniqueWindow other(CreateWindowExW(0, L"STATIC", L"another window", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 20, 20,
                                            300, 200, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr));
  ASSERT_TRUE(other);
  StartWith(u"kept");
  HWND foregroundBefore = nullptr;
  TPromptScript script({[&](TFormQAInputParam& form) {
    foregroundBefore = GetForegroundWindow();
    // Losing the foreground ends the prompt with no answer; no further step is needed.
    SetForegroundWindow(other.get());
  }});
  EXPECT_EQ(Utf8(script.Play()), "(none)");
  EXPECT_EQ(script.Fault(), "");
  // Shows the prompt really held the foreground before the switch.
  EXPECT_EQ(foregroundBefore, TFormQAInputParam::Instance().Handle());
}

TEST(ParameterPromptTest, TabMovesTheFocusAroundInsideTheWindowWithoutEndingThePrompt) {
  StartWith(u"kept");
  std::vector<HWND> focus;
  // Each tab step records the focus, then posts Tab to whichever control has it. Four tabs go
  // edit, description, OK, Cancel and back to the edit.
  const auto tab = [&](TFormQAInputParam& form) {
    focus.push_back(GetFocus());
    PostKey(GetFocus(), VK_TAB);
  };
  TPromptScript script({tab, tab, tab, tab, [&](TFormQAInputParam& form) {
                          focus.push_back(GetFocus());
                          // Enter in the edit still answers "kept", showing the tabs neither ended
                          // the prompt nor changed its text.
                          PostKey(form.EditParam(), VK_RETURN);
                        }});
  EXPECT_EQ(Utf8(script.Play()), "\"kept\"");
  EXPECT_EQ(script.Fault(), "");
  const TFormQAInputParam& form = TFormQAInputParam::Instance();
  EXPECT_EQ(focus, (std::vector<HWND>{form.EditParam(), form.RichEditDescription(), form.BtnOk(), form.BtnCancel(),
                                      form.EditParam()}));
}

TEST(ParameterPromptTest, DescriptionPaneShowsTheDescriptionUnderItsHeading) {
  struct Case {
    const char16_t* description;
    const char16_t* pane;
  };
  // An empty description leaves the pane empty. Otherwise a "Description:" line comes first, and
  // lone "\n" or a trailing lone "\r" turn into "\r\n".
  const Case cases[] = {
      {u"", u""},
      {u"Searches the web", u"Description:\r\nSearches the web"},
      {u"line 1\r\nline 2\nline 3\r", u"Description:\r\nline 1\r\nline 2\r\nline 3\r\n"},
      {u"\u00E9t\u00E9 \u20AC", u"Description:\r\n\u00E9t\u00E9 \u20AC"},
  };
  for (const Case& c : cases) {
    WideString pane;
    TPromptScript script({[&](TFormQAInputParam& form) {
      pane = TextOf(form.RichEditDescription());
      PostKey(form.RichEditDescription(), VK_ESCAPE);
    }});
    EXPECT_EQ(Utf8(script.Play(c.description)), "(none)");
    EXPECT_EQ(WideToUtf8(pane), WideToUtf8(c.pane)) << WideToUtf8(c.description);
  }
}

TEST(ParameterPromptTest, AQuitMessageEndsThePromptAndIsLeftForTheThreadsLoop) {
  StartWith(u"kept");
  // WM_QUIT with exit code 7 goes to the thread's queue while the prompt's loop runs.
  TPromptScript script({[](TFormQAInputParam&) { PostQuitMessage(7); }});
  EXPECT_EQ(Utf8(script.Play()), "(none)");
  EXPECT_EQ(script.Fault(), "");
  EXPECT_FALSE(IsWindowVisible(TFormQAInputParam::Instance().Handle()));
  MSG message;
  // The quit message is still queued after the prompt returns, with its code 7, so the thread's
  // own loop can still end.
  ASSERT_TRUE(PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
  EXPECT_EQ(message.wParam, 7u);
}

TEST(ParameterPromptTest, APromptInsideThePromptIsRefused) {
  StartWith(u"kept");
  bool refused = false;
  TPromptScript script({[&](TFormQAInputParam& form) {
    try {
      // A second Prompt while one is showing must throw Exception. The step then still has to end
      // the outer prompt itself.
      form.Prompt(u"nested");
    } catch (const Exception&) {
      refused = true;
    }
    PostKey(form.EditParam(), VK_ESCAPE);
  }});
  EXPECT_EQ(Utf8(script.Play()), "(none)");
  EXPECT_TRUE(refused);
}

}  // namespace
}  // namespace quillora
