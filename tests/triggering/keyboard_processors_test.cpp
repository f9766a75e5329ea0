// The command buffer and the current word, fed with notices as the hook library posts them.
#include <gtest/gtest.h>

#include <map>

#include "framework/text_case.h"
#include "triggering/hook_pumper.h"

namespace quillora {
namespace {

// Dictionary keyed by lower-case word: Find lower-cases the typed word, so entries must be stored
// under lower-case keys, and each Replace call is recorded in order for comparison.
class TFakeAutoCorrect : public IAutoCorrect {
 public:
  // Some entry begins with the text (the typed word and the character after it).
  bool HasLongerEntry(const WideString& text) const override {
    // The size check admits equal length, so an entry identical to the text also counts.
    for (const auto& [word, entry] : entries)
      if (word.size() >= text.size() && word.compare(0, text.size(), text) == 0) return true;
    return false;
  }
  std::optional<TAutoCorrectEntry> Find(const WideString& word) const override {
    const auto found = entries.find(ToLowerText(word));
    if (found == entries.end()) return std::nullopt;
    return found->second;
  }
  void Replace(int eraseCount, const WideString& text) override { replaced.push_back({eraseCount, text}); }

  std::map<WideString, TAutoCorrectEntry> entries;
  std::vector<std::pair<int, WideString>> replaced;
};

// Action with an empty body; only its command and parameter mode matter to these tests.
class TTestAction : public TAction {
 public:
  const TActionClass& Class() const override { return TActionCategory::StaticClass(); }
  uint32_t BodySize() const override { return 0; }
};

class KeyboardProcessors : public ::testing::Test {
 protected:
  // Each callback reads a fixture field, so a test changes focus, selector state or click location
  // by assigning that field before the next notice; the password callback also counts how often it
  // is asked.
  KeyboardProcessors() {
    context_.Finder = &finder_;
    context_.CommandsEnabled = [this] { return commandsEnabled_; };
    pumperContext_.IsSelectorShowing = [this] { return selectorShowing_; };
    pumperContext_.IsClickInsideMonitor = [this] { return clickInsideMonitor_; };
    pumperContext_.FocusedControl = [this] { return focusedControl_; };
    pumperContext_.IsPasswordField = [this](uint64_t control) {
      ++passwordProbes_;
      return control == kPasswordControl;
    };
    pumperContext_.HandleShortcut = [this](uint32_t code, int32_t kind) { shortcuts_.push_back({code, kind}); };
    pumper_ = std::make_unique<THookPumper>(context_, pumperContext_, &autoCorrect_);
    pumper_->CharProcessor().Enable(true);
  }

  // The finder is rebuilt after each addition, so later typing sees every action added so far.
  void AddAction(const std::string& command, TParameterMode mode) {
    auto action = std::make_unique<TTestAction>();
    action->SetCommand(command);
    action->SetParameterMode(mode);
    actions_.Add(std::move(action));
    finder_.Build(actions_);
  }
  // Each UTF-16 unit goes in as one character notice, so "\b" in the text arrives as a backspace
  // character.
  void Type(const WideString& text) {
    for (char16_t c : text) pumper_->HandleNotice(kNoticeCharacter, c, 0);
  }
  void KeyDown(uint64_t key) { pumper_->HandleNotice(kNoticeKeyDown, key, 0); }
  WideString Command() const { return pumper_->KeyProcessor().Text(); }
  WideString Word() const { return pumper_->CharProcessor().Text(); }

  TActionList actions_{nullptr, true};
  TCommandFinder finder_;
  TProcessorContext context_;
  TPumperContext pumperContext_;
  TFakeAutoCorrect autoCorrect_;
  std::unique_ptr<THookPumper> pumper_;
  bool commandsEnabled_ = true;
  bool selectorShowing_ = false;
  bool clickInsideMonitor_ = false;
  // Arbitrary handles; only whether the focused one equals kPasswordControl matters.
  static constexpr uint64_t kTextControl = 0x1234;
  static constexpr uint64_t kPasswordControl = 0x5678;
  uint64_t focusedControl_ = kTextControl;
  int passwordProbes_ = 0;
  std::vector<std::pair<uint32_t, int32_t>> shortcuts_;
};

TEST_F(KeyboardProcessors, SeparatorsEndTheCommand) {
  // A separator empties the command and collecting goes on after it: "a\\b" keeps "b", while a
  // non-ASCII letter such as é ends the command like "[" does.
  const std::vector<std::pair<WideString, WideString>> cases = {
      {u"ab[", u""},  {u"a-b", u"a-b"},     {u"x.y'z\"", u"x.y'z\""}, {u"a{", u""},
      {u"n|", u""},   {u"q~", u""},         {u"1+2=3?", u"1+2=3?"},   {u"caf\u00e9", u""},
      {u"a\\b", u"b"}, {u"(50%)", u"(50%)"},
  };
  for (const auto& [typed, kept] : cases) {
    // Reset between cases so each typed text starts from an empty command.
    pumper_->Reset();
    Type(typed);
    EXPECT_EQ(Command(), kept) << WideToUtf8(typed);
  }
}

TEST_F(KeyboardProcessors, BackspaceRemovesTheLastCharacterInBothBuffers) {
  Type(u"abc\bd");
  EXPECT_EQ(Command(), u"abd");
  EXPECT_EQ(Word(), u"abd");
  // Five backspaces after three characters: the two extra ones on empty buffers leave them empty.
  Type(u"\b\b\b\b\b");
  EXPECT_EQ(Command(), u"");
  EXPECT_EQ(Word(), u"");
}

TEST_F(KeyboardProcessors, KeyDownsOfNonTypingKeysEndTheBuffers) {
  struct Case {
    uint64_t key;
    bool commandKept;
    bool wordKept;
  };
  // Enter clears the command but keeps the word; the other non-typing keys clear both, while
  // letters, digits, keypad, Backspace, Space and codes above 128 clear neither.
  const std::vector<Case> cases = {
      {0x09, false, false},  // Tab
      {0x1B, false, false},  // Escape
      {0x25, false, false},  // Left
      {0x2E, false, false},  // Delete
      {0x0D, false, true},   // Enter: auto-correct still sees the character that follows
      {0x41, true, true},    {0x35, true, true}, {0x60, true, true},  // letter, digit, keypad
      {0x08, true, true},    {0x20, true, true}, {0xBA, true, true},  // Backspace, Space, above 128
      {0x70, false, false},  // F1
  };
  for (const Case& c : cases) {
    pumper_->Reset();
    // The word buffer is reset as well, so each case starts from "sig" in both buffers.
    pumper_->CharProcessor().Reset();
    Type(u"sig");
    KeyDown(c.key);
    EXPECT_EQ(Command() == u"sig", c.commandKept) << c.key;
    EXPECT_EQ(Word() == u"sig", c.wordKept) << c.key;
  }
}

TEST_F(KeyboardProcessors, ASpaceStartsParametersOnlyForActionsThatTakeThem) {
  AddAction("sig", TParameterMode::None);
  // "sig" takes no parameters, so the space ends the command.
  Type(u"sig ");
  EXPECT_EQ(Command(), u"");
  AddAction("mail", TParameterMode::Optional);
  // "Mail" matches "mail" regardless of case; once its space switches on space mode, spaces and
  // the separators {, } and ~ stay in the command.
  Type(u"Mail to {bob} ~now");
  EXPECT_EQ(Command(), u"Mail to {bob} ~now");
  EXPECT_TRUE(pumper_->KeyProcessor().SpaceMode());
  // A control character ends the command and space mode together.
  Type(u"\x01");
  EXPECT_EQ(Command(), u"");
  EXPECT_FALSE(pumper_->KeyProcessor().SpaceMode());
}

TEST_F(KeyboardProcessors, ClicksEndTheBuffersExceptInsideTheMonitorWindow) {
  Type(u"sig");
  // A click inside the monitor window keeps the buffers; a button notice outside it clears both.
  clickInsideMonitor_ = true;
  pumper_->HandleNotice(kNoticeLeftButton, 0, 0);
  EXPECT_EQ(Command(), u"sig");
  clickInsideMonitor_ = false;
  pumper_->HandleNotice(kNoticeOtherButton, 0, 0);
  EXPECT_EQ(Command(), u"");
  EXPECT_EQ(Word(), u"");
}

TEST_F(KeyboardProcessors, AResetRightAfterTheTriggerIsIgnored) {
  Type(u"sig");
  // The suppression covers the reset that follows at once; after more typing, the next reset
  // clears the command.
  pumper_->SuppressContextChange();
  pumper_->HandleNotice(kNoticeReset, 0, 0);
  EXPECT_EQ(Command(), u"sig");
  Type(u"x");
  pumper_->HandleNotice(kNoticeReset, 0, 0);
  EXPECT_EQ(Command(), u"");
}

TEST_F(KeyboardProcessors, AFullCommandBufferDropsItsOldestHalf) {
  WideString typed;
  // Letters cycle a to z, so none of the 1023 characters is a separator.
  for (int i = 0; i < 1023; ++i) typed += static_cast<char16_t>(u'a' + i % 26);
  Type(typed);
  EXPECT_EQ(pumper_->KeyProcessor().Count(), 1023);
  // The 1024th character halves the command: characters 512 to 1022 remain, 511 of them, plus "Z",
  // giving 512.
  Type(u"Z");
  EXPECT_EQ(Command(), typed.substr(512) + u"Z");
  // The word buffer drops only what it must.
  EXPECT_EQ(Word(), typed.substr(1) + u"Z");
}

TEST_F(KeyboardProcessors, NothingIsCollectedFromPasswordFieldsOrWhileCommandsAreOff) {
  focusedControl_ = kPasswordControl;
  Type(u"secret");
  EXPECT_EQ(Command(), u"");
  EXPECT_EQ(Word(), u"");
  focusedControl_ = kTextControl;
  commandsEnabled_ = false;
  // With commands off only the command buffer is checked.
  Type(u"sig");
  EXPECT_EQ(Command(), u"");
}

// Asking a control whether it hides its text waits for the program that owns it: it is asked
// once the focus moved to it, and again only for another window or after a click.
TEST_F(KeyboardProcessors, ThePasswordProbeRunsWhenTheFocusMovesNotPerCharacter) {
  // Probes counted: 1 on the first focus, 2 when focus moves to the password control, 3 when it
  // moves back, 4 after a reset notice, 5 after a left click.
  Type(u"sig");
  EXPECT_EQ(passwordProbes_, 1);
  EXPECT_EQ(Command(), u"sig");
  focusedControl_ = kPasswordControl;
  Type(u"secret");
  EXPECT_EQ(passwordProbes_, 2);
  EXPECT_EQ(Command(), u"");
  focusedControl_ = kTextControl;
  Type(u"ab");
  EXPECT_EQ(passwordProbes_, 3);
  EXPECT_EQ(Command(), u"ab");
  pumper_->HandleNotice(kNoticeReset, 0, 0);
  Type(u"c");
  EXPECT_EQ(passwordProbes_, 4);
  pumper_->HandleNotice(kNoticeLeftButton, kMouseLeftClick, 0);
  Type(u"d");
  EXPECT_EQ(passwordProbes_, 5);
}

TEST_F(KeyboardProcessors, NoticesWaitForNobodyWhileTheSelectorShows) {
  Type(u"si");
  selectorShowing_ = true;
  // While the selector shows, the "g", the reset and the shortcut are all dropped, so the command
  // stays "si" and no shortcut is handled.
  Type(u"g");
  pumper_->HandleNotice(kNoticeReset, 0, 0);
  pumper_->HandleNotice(kNoticeShortcut, 0x20000020, 1);
  EXPECT_EQ(Command(), u"si");
  EXPECT_TRUE(shortcuts_.empty());
  selectorShowing_ = false;
  pumper_->HandleNotice(kNoticeShortcut, 0x20000020, 1);
  EXPECT_EQ(shortcuts_, (std::vector<std::pair<uint32_t, int32_t>>{{0x20000020, 1}}));
  // Neither of the last two notices changes anything, and HandleNotice returns false for a code it
  // does not handle.
  pumper_->HandleNotice(kNoticeCharacter, u'x', int64_t{1} << 31);  // a key release
  EXPECT_EQ(Command(), u"si");
  EXPECT_FALSE(pumper_->HandleNotice(0x0400, 0, 0));
}

TEST_F(KeyboardProcessors, AutoCorrectReplacesInTheCaseTheWordWasTyped) {
  autoCorrect_.entries[u"teh"] = {u"teh", u"the", false};
  autoCorrect_.entries[u"caf\u00e9s"] = {u"caf\u00e9s", u"caf\u00e9s du monde", false};
  pumper_->CharProcessor().SetAutoCorrectActive(true);
  // Each replacement erases the word plus its ending character, 4 for "Teh " and 6 for "CAFÉS ",
  // and writes the ending back after it, "\r" as "\n"; "ten" has no entry, so nothing is recorded.
  Type(u"Teh ");
  Type(u"TEH\r");
  Type(u"teh,");
  Type(u"ten ");
  Type(u"CAF\u00c9S ");
  EXPECT_EQ(autoCorrect_.replaced, (std::vector<std::pair<int, WideString>>{{4, u"The "},
                                                                            {4, u"THE\n"},
                                                                            {4, u"the,"},
                                                                            {6, u"CAF\u00c9S DU MONDE "}}));
  EXPECT_EQ(Word(), u"");
}

TEST_F(KeyboardProcessors, AutoCorrectWaitsForTheLongerEntry) {
  autoCorrect_.entries[u"i"] = {u"i", u"I", false};
  autoCorrect_.entries[u"i.e."] = {u"i.e.", u"that is", true};
  pumper_->CharProcessor().SetAutoCorrectActive(true);
  // On "i" the next character "." makes "i." a prefix of "i.e.", so nothing is replaced yet; the
  // space after "i.e." erases all 5 typed characters.
  Type(u"i.e. ");
  EXPECT_EQ(autoCorrect_.replaced, (std::vector<std::pair<int, WideString>>{{5, u"that is "}}));
}

TEST(ReplacementCase, FollowsTheTypedWord) {
  // With the entry's third field true, typed "TEH" still gives "the", the stored replacement
  // unchanged.
  const std::vector<std::tuple<TAutoCorrectEntry, WideString, WideString>> cases = {
      {{u"teh", u"the", false}, u"teh", u"the"},
      {{u"teh", u"the", false}, u"Teh", u"The"},
      {{u"teh", u"the", false}, u"TEH", u"THE"},
      {{u"teh", u"the", true}, u"TEH", u"the"},
      {{u"ibm", u"IBM", false}, u"ibm", u"IBM"},   // a capital replacement stays
      {{u"\u00e9t\u00e9", u"\u00e9t\u00e9s", false}, u"\u00c9T\u00c9", u"\u00c9T\u00c9S"},
      {{u"x", u"MiXeD", false}, u"x", u"MiXeD"},
      // The replacement's own capitals stay; a capital typed first is added to them.
      {{u"ipone", u"iPhone", false}, u"ipone", u"iPhone"},
      {{u"ipone", u"iPhone", false}, u"Ipone", u"IPhone"},
      {{u"ipone", u"iPhone", false}, u"IPONE", u"IPHONE"},
      // A word without letters, or a single capital, says nothing about capitals.
      {{u"2", u"two", false}, u"2", u"two"},
      {{u"1st", u"first", false}, u"1ST", u"FIRST"},
      {{u"a", u"an", false}, u"A", u"An"},
      {{u"(c)", u"\u00a9 copyright", false}, u"(C)", u"\u00a9 copyright"},
  };
  for (const auto& [entry, typed, expected] : cases) EXPECT_EQ(AdaptReplacementCase(entry, typed), expected);
}

}  // namespace
}  // namespace quillora
