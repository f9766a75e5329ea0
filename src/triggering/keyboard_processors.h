#pragma once
// What the user types anywhere, kept in two buffers: the command typed since the last
// break (resolved on the trigger) and the current word (for auto-correct). Characters
// arrive as UTF-16 code units, decoded by the hook library through the keyboard layout.
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "framework/wide_string.h"

namespace quillora {

class TCommandFinder;

// Whether an 8-bit character ends a typed command (letters, digits and most punctuation don't).
bool IsCommandSeparator(uint8_t c, bool spaceAllowed);
// Word characters: letters, digits, the underscore and every code from 128 on.
bool IsWordCharacter(char16_t c);
// Characters below 128 that end a word, other than Backspace and Escape.
bool IsWordTerminator(char16_t c);

class TKeyboardProcessor {
 public:
  static constexpr int kCapacity = 1024;
  virtual ~TKeyboardProcessor() = default;

  virtual void Append(char16_t c);
  virtual void Reset() { count_ = 0; }
  virtual void ProcessChar(char16_t c) = 0;

  WideString Text() const { return WideString(buffer_.data(), static_cast<size_t>(count_)); }
  int Count() const { return count_; }
  bool HasRoom(int n) const { return count_ + n < kCapacity; }
  void Enable(bool on);
  bool IsEnabled() const { return enableCount_ > 0; }

 protected:
  // Drops the oldest characters so that n more fit.
  virtual void MakeRoom(int n) = 0;
  void DropOldest(int n);
  void RemoveLast() {
    if (count_ > 0) --count_;
  }

 private:
  std::vector<char16_t> buffer_ = std::vector<char16_t>(kCapacity);
  int count_ = 0;
  int enableCount_ = 0;
};

// Everything the processors ask of the rest of the program.
struct TProcessorContext {
  // Command recognition runs while the application is enabled and the preference allows it.
  std::function<bool()> CommandsEnabled = [] { return true; };
  // The command index, for the space that starts parameters.
  const TCommandFinder* Finder = nullptr;
  // The monitor window shows the command buffer while the user types.
  std::function<void()> RefreshMonitor = [] {};
};

// The command buffer.
class TKeyProcessor : public TKeyboardProcessor {
 public:
  explicit TKeyProcessor(const TProcessorContext& context) : context_(context) {}
  void Append(char16_t c) override;
  void Reset() override;
  void ProcessChar(char16_t c) override;
  // A space has followed the command of a parameter-taking action: parameters follow.
  bool SpaceMode() const { return spaceMode_; }

 protected:
  void MakeRoom(int n) override;

 private:
  const TProcessorContext& context_;
  bool spaceMode_ = false;
};

// One auto-correct entry as the character processor needs it.
struct TAutoCorrectEntry {
  WideString Word;
  WideString Replacement;
  bool CaseSensitive = false;
};

// The auto-correct list and the replacement on the desktop.
class IAutoCorrect {
 public:
  // Whether some entry's word begins with this text (a typed word and the character after it).
  virtual bool HasLongerEntry(const WideString& text) const = 0;
  virtual std::optional<TAutoCorrectEntry> Find(const WideString& word) const = 0;
  // Erases count characters and types the text (the run output's keyboard switch stays off meanwhile).
  virtual void Replace(int eraseCount, const WideString& text) = 0;

 protected:
  ~IAutoCorrect() = default;
};

// The replacement in the case the user typed the word: all capitals (a word of two letters or
// more, all capitals), or a capital first letter; the replacement's own capitals stay.
WideString AdaptReplacementCase(const TAutoCorrectEntry& entry, const WideString& typedWord);

// The current word, replaced by its auto-correct entry when a terminator follows it.
class TCharProcessor : public TKeyboardProcessor {
 public:
  TCharProcessor(const TProcessorContext& context, IAutoCorrect* autoCorrect)
      : context_(context), autoCorrect_(autoCorrect) {}
  void ProcessChar(char16_t c) override;
  // Set while an auto-correct action exists.
  void SetAutoCorrectActive(bool active) { autoCorrectActive_ = active; }

 protected:
  void MakeRoom(int n) override { DropOldest(n); }

 private:
  void AutoCorrectStep(char16_t terminator);

  const TProcessorContext& context_;
  IAutoCorrect* autoCorrect_;
  bool autoCorrectActive_ = false;
};

}  // namespace quillora
