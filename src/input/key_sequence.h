#pragma once
// Key sequences such as  +ctrl 'v' -ctrl  or  tab*3 : named keys and quoted texts, each
// pressed, released or both, optionally repeated. Parsed into items, then sent in order.
#include <cstdint>
#include <memory>
#include <vector>

#include "framework/wide_string.h"
#include "input/key_sender.h"

namespace quillora {

enum class TSendKeyMode : uint8_t { PressAndRelease = 0, PressOnly = 1, ReleaseOnly = 2 };

class TSendKeyItem {
 public:
  TSendKeyItem(TSendKeyMode mode, uint32_t repeatCount) : mode_(mode), repeatCount_(repeatCount < 1 ? 1 : repeatCount) {}
  virtual ~TSendKeyItem() = default;
  TSendKeyItem(const TSendKeyItem&) = delete;
  TSendKeyItem& operator=(const TSendKeyItem&) = delete;

  TSendKeyMode Mode() const { return mode_; }
  uint32_t RepeatCount() const { return repeatCount_; }
  // One press and/or release as the mode says (the repeat is the parser's).
  virtual void Send(IKeySender& sender) const = 0;

 private:
  TSendKeyMode mode_;
  uint32_t repeatCount_;
};

class TSendKeyItemVirkey final : public TSendKeyItem {
 public:
  TSendKeyItemVirkey(uint16_t virtualKey, TSendKeyMode mode, uint32_t repeatCount)
      : TSendKeyItem(mode, repeatCount), virtualKey_(virtualKey) {}
  uint16_t VirtualKey() const { return virtualKey_; }
  void Send(IKeySender& sender) const override;

 private:
  uint16_t virtualKey_;
};

class TSendKeyItemText final : public TSendKeyItem {
 public:
  TSendKeyItemText(WideString text, TSendKeyMode mode, uint32_t repeatCount)
      : TSendKeyItem(mode, repeatCount), text_(std::move(text)) {}
  const WideString& Text() const { return text_; }
  void Send(IKeySender& sender) const override;

 private:
  WideString text_;
};

// The virtual key of a key name of the sequence syntax ("ctrl", "F5", "numpad3"...),
// without regard to case; 0 when the name is not in the table.
uint16_t SendKeyVirtualKey(WideStringView name);

class TSendKeyParser {
 public:
  explicit TSendKeyParser(WideString text = {});

  // Replaces the items by those of the text; false on a syntax error (see ErrorMessage),
  // and then the item list is left empty so that nothing of a faulty sequence gets typed.
  bool Parse(WideStringView text);
  // Parses the text given at construction.
  bool Parse();
  // Sends every item, each its repeat count times, in order.
  void SendAll(IKeySender& sender) const;

  const WideString& Text() const { return text_; }
  size_t TextLength() const { return text_.size(); }
  const std::vector<std::unique_ptr<TSendKeyItem>>& Items() const { return items_; }
  bool Error() const { return error_; }
  const WideString& ErrorMessage() const { return errorMessage_; }

 private:
  WideString text_;
  std::vector<std::unique_ptr<TSendKeyItem>> items_;
  bool error_ = false;
  WideString errorMessage_;
};

}  // namespace quillora
