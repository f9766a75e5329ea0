#pragma once
// Auto-correct on the desktop: the character processor's questions answered from the list,
// and the replacement erased and typed into the foreground program.
#include <functional>

#include "autocorrect/autocorrect.h"
#include "triggering/action_manager.h"
#include "triggering/keyboard_processors.h"
#include "input/keystrokes_win.h"

namespace quillora {

class TAutoCorrectInput : public IAutoCorrect {
 public:
  // list gives the manager, loading it on first use (it may raise the load's error once);
  // onError shows an error met while answering, as no caller up the hook notices can.
  TAutoCorrectInput(std::function<TAutoCorrectManager&()> list, std::function<void(const WideString&)> onError);
  // Where replacements are erased and typed; until then Replace fails.
  void Connect(IRunOutput& output, TKeystrokeSender& sender);

  bool HasLongerEntry(const WideString& text) const override;
  std::optional<TAutoCorrectEntry> Find(const WideString& word) const override;
  void Replace(int eraseCount, const WideString& text) override;

 private:
  // The list, or none when loading it failed just now (the error is shown).
  const TAutoCorrectManager* List() const;

  std::function<TAutoCorrectManager&()> list_;
  std::function<void(const WideString&)> onError_;
  IRunOutput* output_ = nullptr;
  TKeystrokeSender* sender_ = nullptr;
};

}  // namespace quillora
