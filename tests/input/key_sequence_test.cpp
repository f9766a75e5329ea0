// Key sequences: parsing into items, the error messages, and what sending them types.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "input/key_sequence.h"

namespace quillora {
namespace {

// Records every transition as a short text: "k0D+" key 0x0D down, "k0D-" up, "cv+" character v down.
class TRecordingKeySender final : public IKeySender {
 public:
  void KeyEvent(uint16_t virtualKey, TModifierSet modifiers, bool up) override {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "k%02X%s%s", virtualKey, modifiers != 0 ? "m" : "", up ? "-" : "+");
    events.emplace_back(buffer);
  }
  void TypeCharacter(char16_t c, bool up) override {
    events.push_back("c" + WideToUtf8(WideString(1, c)) + (up ? "-" : "+"));
  }
  std::vector<std::string> events;
};

// What the sequence types; fails the test when it does not parse.
std::vector<std::string> Sent(const std::string& sequence) {
  TSendKeyParser parser;
  EXPECT_TRUE(parser.Parse(Utf8ToWide(sequence))) << sequence << ": " << WideToUtf8(parser.ErrorMessage());
  TRecordingKeySender sender;
  parser.SendAll(sender);
  return sender.events;
}

using Events = std::vector<std::string>;

TEST(KeySequence, CtrlVAndRepeatedTab) {
  EXPECT_EQ(Sent("+ctrl 'v' -ctrl"), (Events{"k11+", "cv+", "cv-", "k11-"}));
  EXPECT_EQ(Sent("tab*3"), (Events{"k09+", "k09-", "k09+", "k09-", "k09+", "k09-"}));
}

TEST(KeySequence, KeyNamesIgnoreCase) {
  for (const char* name : {"enter", "Enter", "ENTER", "eNtEr"}) EXPECT_EQ(Sent(name), (Events{"k0D+", "k0D-"})) << name;
}

TEST(KeySequence, EveryKeyNameHasItsVirtualKey) {
  struct Case {
    const char* name;
    uint16_t key;
  };
  const Case cases[] = {{"shift", 0x10},   {"ctrl", 0x11},    {"alt", 0x12},     {"lshift", 0xA0},  {"lctrl", 0xA2},
                        {"lalt", 0xA4},    {"rshift", 0xA1},  {"rctrl", 0xA3},   {"ralt", 0xA5},    {"back", 0x08},
                        {"tab", 0x09},     {"enter", 0x0D},   {"capital", 0x14}, {"esc", 0x1B},     {"space", 0x20},
                        {"win", 0x5B},     {"lwin", 0x5B},    {"rwin", 0x5C},    {"pageup", 0x21},  {"pagedown", 0x22},
                        {"end", 0x23},     {"home", 0x24},    {"up", 0x26},      {"left", 0x25},    {"right", 0x27},
                        {"down", 0x28},    {"plus", 0x6B},    {"minus", 0x6D},   {"mul", 0x6A},     {"period", 0x6E},
                        {"slash", 0x6F}};
  for (const Case& c : cases) EXPECT_EQ(SendKeyVirtualKey(Utf8ToWide(c.name)), c.key) << c.name;
  for (int i = 0; i <= 9; ++i) EXPECT_EQ(SendKeyVirtualKey(Utf8ToWide("NumPad" + std::to_string(i))), 0x60 + i) << i;
  for (int i = 1; i <= 24; ++i) EXPECT_EQ(SendKeyVirtualKey(Utf8ToWide("F" + std::to_string(i))), 0x6F + i) << i;
  for (const char* unknown : {"", "a", "v", "f0", "f25", "numpad10", "control", "shiftx"})
    EXPECT_EQ(SendKeyVirtualKey(Utf8ToWide(unknown)), 0) << unknown;
}

TEST(KeySequence, ItemsCarryModeCountAndBody) {
  TSendKeyParser parser(u"+shift -'ab\"c' f5*0 \"it's\" * 2 *4 +-+alt -");
  ASSERT_TRUE(parser.Parse());
  EXPECT_EQ(parser.TextLength(), parser.Text().size());
  const auto& items = parser.Items();
  ASSERT_EQ(items.size(), 6u);
  struct Expected {
    TSendKeyMode mode;
    uint32_t count;
    int key;  // -1: a text item
    const char16_t* text;
  };
  const Expected expected[] = {{TSendKeyMode::PressOnly, 1, 0x10, u""},
                               {TSendKeyMode::ReleaseOnly, 1, -1, u"ab\"c"},
                               {TSendKeyMode::PressAndRelease, 1, 0x74, u""},
                               {TSendKeyMode::PressAndRelease, 4, -1, u"it's"},
                               {TSendKeyMode::PressOnly, 1, 0x12, u""},
                               {TSendKeyMode::ReleaseOnly, 1, -1, u""}};
  for (size_t i = 0; i < items.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(items[i]->Mode(), expected[i].mode);
    EXPECT_EQ(items[i]->RepeatCount(), expected[i].count);
    if (expected[i].key < 0) {
      const auto* text = dynamic_cast<const TSendKeyItemText*>(items[i].get());
      ASSERT_NE(text, nullptr);
      EXPECT_EQ(text->Text(), expected[i].text);
    } else {
      const auto* key = dynamic_cast<const TSendKeyItemVirkey*>(items[i].get());
      ASSERT_NE(key, nullptr);
      EXPECT_EQ(key->VirtualKey(), expected[i].key);
    }
  }
}

TEST(KeySequence, SendingFollowsModesAndCounts) {
  struct Case {
    const char* sequence;
    Events events;
  };
  const Case cases[] = {
      {"f5*0", {"k74+", "k74-"}},
      {"f5 * 0", {"k74+", "k74-"}},
      {"esc*2*1", {"k1B+", "k1B-"}},
      {"\t-alt\t", {"k12-"}},
      {"+'ab'", {"ca+", "cb+"}},
      {"-\"ab\"*2", {"ca-", "cb-", "ca-", "cb-"}},
      {"'x'*2 up", {"cx+", "cx-", "cx+", "cx-", "k26+", "k26-"}},
      {"'' + -", {}},
      {"", {}},
      {"  \t ", {}},
      {"'é€'", {"cé+", "cé-", "c€+", "c€-"}},
  };
  for (const Case& c : cases) EXPECT_EQ(Sent(c.sequence), c.events) << c.sequence;
}

TEST(KeySequence, SyntaxErrors) {
  struct Case {
    const char* sequence;
    const char* message;
  };
  const Case cases[] = {
      {"xyz", "Unknow key command xyz"},
      {"'abc", "Quote ' mismatched"},
      {"tab \"abc' ", "Quote \" mismatched"},
      {"a*x", "Number is needed but x is found"},
      {"tab*", "Number is needed but  is found"},
      {"!", "Unknow character !"},
      {"tab 5", "Unknow character 5"},
      {"*3", "Unknow character 3"},
      // The scan goes on after these errors: the last faulty token is reported...
      {"! tab*y @", "Unknow character @"},
      {"! nokey", "Unknow key command nokey"},
      // ...but stops at an unknown key name.
      {"nokey !", "Unknow key command nokey"},
      {"tab*x 'open", "Quote ' mismatched"},
  };
  for (const Case& c : cases) {
    TSendKeyParser parser;
    EXPECT_FALSE(parser.Parse(Utf8ToWide(c.sequence))) << c.sequence;
    EXPECT_TRUE(parser.Error()) << c.sequence;
    EXPECT_EQ(WideToUtf8(parser.ErrorMessage()), c.message) << c.sequence;
    EXPECT_TRUE(parser.Items().empty()) << c.sequence;
  }
}

TEST(KeySequence, FailedParseSendsNothingAndAGoodOneClearsTheError) {
  TSendKeyParser parser;
  ASSERT_FALSE(parser.Parse(u"'secret' tab !"));
  TRecordingKeySender sender;
  parser.SendAll(sender);
  EXPECT_TRUE(sender.events.empty());

  ASSERT_TRUE(parser.Parse(u"tab"));
  EXPECT_FALSE(parser.Error());
  EXPECT_TRUE(parser.ErrorMessage().empty());
  parser.SendAll(sender);
  EXPECT_EQ(sender.events, (Events{"k09+", "k09-"}));
}

TEST(KeySequence, ParsingAgainReplacesTheItems) {
  TSendKeyParser parser;
  ASSERT_TRUE(parser.Parse(u"tab tab"));
  ASSERT_TRUE(parser.Parse(u"esc"));
  EXPECT_EQ(parser.Text(), u"esc");
  TRecordingKeySender sender;
  parser.SendAll(sender);
  EXPECT_EQ(sender.events, (Events{"k1B+", "k1B-"}));
}

TEST(KeySequence, LargeCountsSaturate) {
  TSendKeyParser parser;
  ASSERT_TRUE(parser.Parse(u"tab*99999999999999999999"));
  ASSERT_EQ(parser.Items().size(), 1u);
  EXPECT_EQ(parser.Items()[0]->RepeatCount(), 0xFFFFFFFFu);
}

}  // namespace
}  // namespace quillora
