#pragma once
// The preferences dialog: the categories on the left, the shown page beside them, a tip box
// with the hint of the focused control, OK and Cancel. OK writes the pages into a copy of
// the preferences and swaps it in (an error keeps the dialog open with the old settings);
// Cancel changes nothing.
#include <functional>
#include <memory>
#include <vector>

#include "autocorrect/autocorrect.h"
#include "clipboard/app_format_profiles.h"
#include "input/application_profiles.h"
#include "shell/config/config_page.h"
#include "shell/preferences.h"
#include "ui/form_win.h"
#include "ui/shortcut_editor.h"

namespace quillora {

// What the dialog edits and how the program takes it.
struct TConfigTargets {
  TPreferences* Preferences = nullptr;
  TApplicationProfileManager* Profiles = nullptr;
  TAppClipboardFormatProfileManager* FormatProfiles = nullptr;
  // The program's auto-correct list, loaded on first use (may raise the file's error).
  std::function<TAutoCorrectManager&()> AutoCorrect;
  // Optional, all three or none: the page then loads a list the program does not hold yet
  // on a worker thread, so it shows at once. The held list or null; a new list loaded from
  // the file (called on the worker; touches nothing of the program's); the loaded list
  // handed to the program, which keeps the one it holds if it loaded one meanwhile.
  std::function<TAutoCorrectManager*()> HeldAutoCorrect;
  std::function<std::unique_ptr<TAutoCorrectManager>()> LoadAutoCorrect;
  std::function<TAutoCorrectManager&(std::unique_ptr<TAutoCorrectManager>)> AdoptAutoCorrect;
  // Writes the program's auto-correct list to its file.
  std::function<void()> SaveAutoCorrect;
  // Makes the preferences take effect.
  std::function<void()> Apply;
  // Which action uses a shortcut already ("the action \"sig\""); empty when none.
  TShortcutUseQuery ActionUsingShortcut;
  // Imports the word processor's entries into the list; answers the statistics text.
  std::function<WideString(TAutoCorrectItemList&)> ImportFromWordProcessor;
};

class TConfigPageWin;

class TFormListedConfig : public TForm {
 public:
  static constexpr wchar_t kClassName[] = L"QuilloraForm";
  static constexpr int kPageLeft = 168;
  static constexpr int kPageTop = 8;
  static constexpr int kPageWidth = 460;
  static constexpr int kPageHeight = 380;

  explicit TFormListedConfig(TConfigTargets targets, HWND owner = nullptr, int dpi = 0);
  ~TFormListedConfig() override;

  TConfigPageController& Controller() { return *controller_; }
  TListBox& Categories() { return *categories_; }
  TLabel& TipBox() { return *tip_; }
  TButton& OkButton() { return *ok_; }
  TConfigPageWin& Page(size_t index) { return *pages_.at(index); }

  // Shows the category's page; an error is shown and the page stays as it was.
  void SelectCategory(int index);
  // OK: the pages into a copy, swapped in, applied; false (dialog open) after an error.
  bool Confirm();

 protected:
  void ShowHint(const WideString& hint) override;

 private:
  void ShowError(const std::exception& error);

  TConfigTargets targets_;
  std::vector<std::unique_ptr<TConfigPageWin>> pages_;
  std::unique_ptr<TConfigPageController> controller_;
  TListBox* categories_ = nullptr;
  TLabel* tip_ = nullptr;
  TButton* ok_ = nullptr;
};

}  // namespace quillora
