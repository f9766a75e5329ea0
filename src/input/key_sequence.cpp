#include "input/key_sequence.h"

#include <array>
#include <limits>
#include <string_view>

namespace quillora {

namespace {

struct TKeyNameEntry {
  std::string_view Name;  // lower case
  uint16_t VirtualKey;
};

constexpr std::array<TKeyNameEntry, 65> kKeyNames = {{
    {"shift", 0x10},    {"ctrl", 0x11},     {"alt", 0x12},      {"lshift", 0xA0},   {"lctrl", 0xA2},
    {"lalt", 0xA4},     {"rshift", 0xA1},   {"rctrl", 0xA3},    {"ralt", 0xA5},     {"back", 0x08},
    {"tab", 0x09},      {"enter", 0x0D},    {"capital", 0x14},  {"esc", 0x1B},      {"space", 0x20},
    {"win", 0x5B},      {"lwin", 0x5B},     {"rwin", 0x5C},     {"pageup", 0x21},   {"pagedown", 0x22},
    {"end", 0x23},      {"home", 0x24},     {"up", 0x26},       {"left", 0x25},     {"right", 0x27},
    {"down", 0x28},     {"numpad0", 0x60},  {"numpad1", 0x61},  {"numpad2", 0x62},  {"numpad3", 0x63},
    {"numpad4", 0x64},  {"numpad5", 0x65},  {"numpad6", 0x66},  {"numpad7", 0x67},  {"numpad8", 0x68},
    {"numpad9", 0x69},  {"plus", 0x6B},     {"minus", 0x6D},    {"mul", 0x6A},      {"period", 0x6E},
    {"slash", 0x6F},    {"f1", 0x70},       {"f2", 0x71},       {"f3", 0x72},       {"f4", 0x73},
    {"f5", 0x74},       {"f6", 0x75},       {"f7", 0x76},       {"f8", 0x77},       {"f9", 0x78},
    {"f10", 0x79},      {"f11", 0x7A},      {"f12", 0x7B},      {"f13", 0x7C},      {"f14", 0x7D},
    {"f15", 0x7E},      {"f16", 0x7F},      {"f17", 0x80},      {"f18", 0x81},      {"f19", 0x82},
    {"f20", 0x83},      {"f21", 0x84},      {"f22", 0x85},      {"f23", 0x86},      {"f24", 0x87},
}};

bool IsAsciiLetter(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }
bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
bool IsBlank(char16_t c) { return c == u' ' || c == u'\t'; }
char16_t AsciiLower(char16_t c) { return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c - u'A' + u'a') : c; }

// Sends the press and the release the mode asks for.
template <typename TPressOrRelease>
void SendTransitions(TSendKeyMode mode, TPressOrRelease transition) {
  if (mode != TSendKeyMode::ReleaseOnly) transition(false);
  if (mode != TSendKeyMode::PressOnly) transition(true);
}

}  // namespace

uint16_t SendKeyVirtualKey(WideStringView name) {
  for (const TKeyNameEntry& entry : kKeyNames) {
    if (entry.Name.size() != name.size()) continue;
    bool same = true;
    for (size_t i = 0; i < name.size() && same; ++i) same = AsciiLower(name[i]) == static_cast<char16_t>(entry.Name[i]);
    if (same) return entry.VirtualKey;
  }
  return 0;
}

void TSendKeyItemVirkey::Send(IKeySender& sender) const {
  SendTransitions(Mode(), [&](bool up) { sender.KeyEvent(virtualKey_, 0, up); });
}

void TSendKeyItemText::Send(IKeySender& sender) const {
  for (char16_t c : text_) SendTransitions(Mode(), [&](bool up) { sender.TypeCharacter(c, up); });
}

TSendKeyParser::TSendKeyParser(WideString text) : text_(std::move(text)) {}

bool TSendKeyParser::Parse(WideStringView text) {
  text_ = WideString(text);
  return Parse();
}

// Nothing scanned is logged anywhere: sequences may type passwords.
bool TSendKeyParser::Parse() {
  items_.clear();
  error_ = false;
  errorMessage_.clear();
  const WideStringView text = text_;
  size_t pos = 0;
  const auto skipBlanks = [&] {
    while (pos < text.size() && IsBlank(text[pos])) ++pos;
  };
  const auto fail = [&](WideString message) {
    error_ = true;
    errorMessage_ = std::move(message);
  };

  skipBlanks();
  while (pos < text.size()) {
    const char16_t first = text[pos];
    if (first != u'+' && first != u'-' && first != u'"' && first != u'\'' && !IsAsciiLetter(first)) {
      fail(u"Unknow character " + WideString(1, first));
      ++pos;
      skipBlanks();
      continue;
    }

    TSendKeyMode mode = TSendKeyMode::PressAndRelease;
    for (; pos < text.size() && (text[pos] == u'+' || text[pos] == u'-'); ++pos)
      mode = text[pos] == u'+' ? TSendKeyMode::PressOnly : TSendKeyMode::ReleaseOnly;

    bool faulty = false;
    bool isText = true;
    WideStringView body;  // the quoted text or the key name
    if (pos < text.size() && (text[pos] == u'"' || text[pos] == u'\'')) {
      const char16_t quote = text[pos];
      const size_t closing = text.find(quote, pos + 1);
      if (closing == WideStringView::npos) {
        fail(u"Quote " + WideString(1, quote) + u" mismatched");
        break;  // the rest of the text is inside the open quote
      }
      body = text.substr(pos + 1, closing - pos - 1);
      pos = closing + 1;
    } else if (pos < text.size() && IsAsciiLetter(text[pos])) {
      const size_t start = pos;
      while (pos < text.size() && (IsAsciiLetter(text[pos]) || IsDigit(text[pos]))) ++pos;
      body = text.substr(start, pos - start);
      isText = false;
    }

    uint32_t repeatCount = 1;
    skipBlanks();
    while (pos < text.size() && text[pos] == u'*') {
      ++pos;
      skipBlanks();
      if (pos >= text.size() || !IsDigit(text[pos])) {
        // The offending character belongs to this token; at the end there is none to name.
        fail(u"Number is needed but " + WideString(text.substr(pos, 1)) + u" is found");
        if (pos < text.size()) ++pos;
        faulty = true;
        break;
      }
      uint64_t count = 0;
      for (; pos < text.size() && IsDigit(text[pos]); ++pos) {
        count = count * 10 + static_cast<uint64_t>(text[pos] - u'0');
        if (count > std::numeric_limits<uint32_t>::max()) count = std::numeric_limits<uint32_t>::max();
      }
      repeatCount = count == 0 ? 1 : static_cast<uint32_t>(count);
      skipBlanks();
    }

    if (!faulty) {
      if (isText) {
        if (!error_) items_.push_back(std::make_unique<TSendKeyItemText>(WideString(body), mode, repeatCount));
      } else {
        const uint16_t virtualKey = SendKeyVirtualKey(body);
        if (virtualKey == 0) {
          fail(u"Unknow key command " + WideString(body));
          break;
        }
        if (!error_) items_.push_back(std::make_unique<TSendKeyItemVirkey>(virtualKey, mode, repeatCount));
      }
    }
    skipBlanks();
  }

  if (error_) items_.clear();
  return !error_;
}

void TSendKeyParser::SendAll(IKeySender& sender) const {
  for (const auto& item : items_)
    for (uint32_t i = 0; i < item->RepeatCount(); ++i) item->Send(sender);
}

}  // namespace quillora
