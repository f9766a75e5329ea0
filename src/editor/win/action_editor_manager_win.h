#pragma once
// The action editor: one wizard for the process, built on first use, whose pages are the
// type page, one page per action type and the option page (command, shortcut, parameters,
// description). The session (editor/action_editor_session.h) decides; this class moves
// values between it and the pages' controls.
#include <windows.h>

#include <functional>
#include <memory>
#include <vector>

#include "actions/action_editor.h"
#include "actions/action_types.h"
#include "editor/action_editor_session.h"
#include "ui/shortcut_editor_win.h"
#include "ui/wizard_form_win.h"

namespace quillora {

struct TActionEditorContext {
  // The whole action tree.
  std::function<const TActionList*()> Tree;
  // The environment forms the special programs and folders are stored in.
  WideString SystemFolderForm = u"%SystemRoot%\\system32";
  WideString SystemRootForm = u"%SystemRoot%";
  WideString ProgramFilesForm = u"%PROGRAMFILES%";
  WideString UserProfileForm = u"%USERPROFILE%";
  bool InternetExplorerInstalled = false;
  bool FirefoxInstalled = false;
  // Opens the clip explorer on a multiple-clipboard action's store (the explorer is the
  // clip windows' part); unset, the clip-explorer button stays disabled.
  std::function<void(TActionMultipleClipboard&)> OpenClipExplorer;
  // Who uses a shortcut already (the shortcut box warns).
  TShortcutUseQuery ShortcutUse;
};

class TActionEditorManager : public IActionEditor {
 public:
  // The modal result of the clip-explorer button.
  static constexpr int kClipExplorerResult = 100;

  explicit TActionEditorManager(TActionEditorContext context);
  ~TActionEditorManager() override;

  std::unique_ptr<TAction> NewAction() override;
  std::unique_ptr<TActionCategory> NewCategory() override;
  bool EditAction(TAction& action) override;

  // The wizard, built when first asked (for tests and the benchmark).
  TFormWizard& Wizard();
  TActionEditorSession& Session() { return session_; }
  // Runs the next show of the wizard through this instead of the modal loop (tests and the
  // benchmark); it answers the modal result.
  std::function<int(TFormWizard&)> ShowOverride;

 private:
  struct TPages;
  void Build();
  void Prepare(bool editing, bool category);
  int Show();
  void EnablePagesOf(const TActionEditorItem* item);
  // Controls to the session's values and back.
  void Gather();
  void Present();
  void PresentOptions();
  void PageIdle();
  void SetFieldText(TControl& control, const WideString& text);

  TActionEditorContext context_;
  TActionEditorSession session_;
  std::unique_ptr<TFormWizard> wizard_;
  std::unique_ptr<TPages> pages_;
  bool settingText_ = false;
};

}  // namespace quillora
