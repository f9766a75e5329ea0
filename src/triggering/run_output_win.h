#pragma once
// The action manager's run output on Windows: erasing the typed command in the foreground
// program, freeing modifiers the user still holds, pausing the hook library's key reports.
#include <functional>

#include "triggering/action_manager.h"
#include "input/application_profiles.h"
#include "input/keystrokes_win.h"

namespace quillora {

class TSharedBlock;

class TRunOutput : public IRunOutput {
 public:
  // Without a shared block, keyboard reporting can't be switched (reported as off).
  TRunOutput(TKeystrokeSender& sender, TSharedBlock* block, TApplicationProfileManager& profiles);

  void UpdateCurrentProfile() override;
  void EraseCharacters(int count) override;
  void ReleaseHeldModifiers() override;
  bool SuspendKeyboardReporting(bool on) override;
  void Wait(int milliseconds) override;
  void WaitUntilInputTaken(int maxMilliseconds) override;
  void ReleaseHeldKeys() override {
    if (releaseHeldKeys_) releaseHeldKeys_();
  }
  // Where the user's held keys are let go (the input hooks).
  void SetHeldKeysRelease(std::function<void()> release) { releaseHeldKeys_ = std::move(release); }

  // The foreground program's profile as of the last update; owned by the profile manager
  // and valid until the profiles are edited (each run updates it first).
  TApplicationProfile* CurrentProfile() const { return profile_; }
  // The keystroke EraseCharacters presses once per character.
  uint32_t EraseKeystroke() const;

  // An unassigned key pressed around the Alt release, so that releasing Alt alone does not
  // open the foreground program's menu.
  static constexpr uint16_t kUnassignedKey = 0xFC;

 private:
  TKeystrokeSender& sender_;
  TSharedBlock* block_;
  TApplicationProfileManager& profiles_;
  TApplicationProfile* profile_ = nullptr;
  // Characters erased since the last wait for the target to take them.
  int erasedSinceWait_ = 0;
  std::function<void()> releaseHeldKeys_;
};

}  // namespace quillora
