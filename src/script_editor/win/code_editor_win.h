#pragma once
// The code editor: a rich edit control holding a script's text with its syntax colouring.
// Colouring never adds an undo step and leaves the mark of unsaved changes as it was; after
// an edit only the lines the edit reached are coloured again. It is also what find and
// replace search in.
#include <windows.h>

#include <functional>

#include "script_editor/syntax_colouring.h"
#include "script_editor/text_search.h"
#include "ui/controls_win.h"

namespace quillora {

class TCodeEditor : public TControl, public ISearchTarget {
 public:
  TCodeEditor();

  // Takes a text anew in a language: coloured, nothing to undo, no unsaved changes.
  void LoadText(const WideString& text, TSyntaxLanguage language);
  // The text with CR LF line breaks, as files keep it.
  WideString FileText() const;
  bool Modified() const;
  void SetModified(bool modified);
  // Colours the lines an edit reached (the control calls it after a burst of changes).
  void Recolour();

  bool CanUndo() const;
  bool CanRedo() const;
  bool HasSelection() const { return SelEnd() > SelStart(); }
  bool ReadOnly() const;
  // The caret to a zero-based line and, when pos >= 0, position; a line out of range does nothing.
  void ShowPosition(int line, int pos);
  // The zero-based line and column of the caret.
  std::pair<int, int> CaretPosition() const;

  // ISearchTarget, over the text with CR line breaks (the control's own positions).
  WideString Text() const override;
  size_t SelStart() const override;
  size_t SelEnd() const override;
  void Select(size_t start, size_t end) override;
  void ReplaceRange(size_t start, size_t end, const WideString& text) override;

  // After every change of the text.
  std::function<void()> OnChange;

 protected:
  void Created() override;
  void Command(WORD code) override;
  void Deferred() override;

 private:
  void ApplyColours(const TLineRange& range);

  TSyntaxColourer colourer_;
};

}  // namespace quillora
