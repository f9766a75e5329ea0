#pragma once
// The script editor window: a script's text with syntax colouring, its language, loading and
// saving it, running and stopping it with the program's system object, and the errors and
// messages of the run, which take the caret to their line.
#include <windows.h>

#include <memory>
#include <optional>

#include "script_editor/script_document.h"
#include "script_editor/script_editor_commands.h"
#include "script_editor/win/code_editor_win.h"
#include "script_editor/win/script_editor_dialogs_win.h"
#include "script_editor/win/script_error_list_win.h"
#include "ui/form_win.h"

namespace quillora {

class TScript;

// What the editor keeps in the preferences: the search options (their low 8 bits) and the
// histories of the search and replace fields.
struct TScriptEditorSettings {
  uint8_t Options = 0;
  TSearchHistory SearchHistory;
  TSearchHistory ReplaceHistory;
};

class TFormQAScriptEditor : public TForm {
 public:
  TFormQAScriptEditor(HWND owner, TScriptEditorSettings settings);
  ~TFormQAScriptEditor() override;

  bool IsRunning() const;
  // Whether the window may go: a running script stopped when the user agrees, unsaved
  // changes saved or dropped as the user says.
  bool CanClose();

  TCodeEditor* RichEdit = nullptr;
  std::unique_ptr<TFrameScriptErrorList> FrameScriptErrorList;

 protected:
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  void FormShow() override { RichEdit->Focus(); }
  void FormResize() override;
  void EnterPressed() override;

 private:
  class TCodeEditorAdapter;

  bool CanExecuteCommand(int tag) const;
  void ExecuteCommand(int tag);
  void AddCommand(int tag, const WideString& caption, uint16_t shortCut, const WideString& hint);
  void New();
  void Open();
  bool Save();
  bool SaveAs();
  bool SaveTo(const WideString& fileName);
  void Run();
  void Stop();
  bool ConfirmStop();
  void UpdateErrorList();
  void UpdateCaption();
  void Arrange();
  void ShowSearchDialog(bool replace);
  void RunSearch(bool replace);
  TReplaceAnswer ConfirmReplace(const WideString& found, const TTextMatch& match);

  TScriptEditorSettings settings_;
  TScriptDocument document_;
  TScriptEditorCommandAdapterAggregate aggregate_;
  std::unique_ptr<TCodeEditorAdapter> adapter_;
  std::unique_ptr<TScript> script_;
  TSearchDialogValues search_;
  std::unique_ptr<TConfirmReplaceDialog> confirm_;
  bool saveAllowed_ = true;
};

// Shows the editor until the user closes it, where it was last time in this run.
void ShowScriptEditor(HWND owner, TScriptEditorSettings settings);

}  // namespace quillora
