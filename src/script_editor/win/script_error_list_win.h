#pragma once
// The list of a script run's errors and messages, one line per entry: a frame any window can
// hold (the script editor sets a position handler, so a double click or Enter on an entry
// with a line takes the caret there), and the message window a script prepared with
// activation shows its messages in.
#include <functional>
#include <memory>
#include <vector>

#include "scripting/script_errors.h"
#include "ui/frame_win.h"

namespace quillora {

// A list box that also tells of double clicks.
class TListBoxWithDoubleClick : public TListBox {
 public:
  std::function<void()> OnDoubleClick;

 protected:
  void Command(WORD code) override {
    if (code == LBN_DBLCLK) Raise(OnDoubleClick);
    TListBox::Command(code);
  }
};

class TFrameScriptErrorList : public TFrame {
 public:
  TFrameScriptErrorList(TForm& form, const TLayoutRect& place);

  void SetEntries(std::vector<TScriptEngineError> entries);
  size_t Count() const { return entries_.size(); }
  // The selected entry's place, when it has a line.
  void ShowSelected();
  // Places the list (in pixels of the form's client area).
  void SetBounds(int left, int top, int width, int height);

  // Zero-based line and position, as the engines give them.
  std::function<void(int line, int pos)> OnShowPosition;
  TListBoxWithDoubleClick* ListView = nullptr;

 private:
  std::vector<TScriptEngineError> entries_;
};

// The window with a script's messages: it stands on its own (no owner, in the task bar) and
// Close only hides it.
class TFormQAScriptMsg : public TForm {
 public:
  TFormQAScriptMsg();
  // A change of the script's list: an entry appended or the list cleared; the window shows
  // while the list has entries.
  void ShowMessages(const TScriptEngineErrorList& list, TErrorListChange change);

  std::unique_ptr<TFrameScriptErrorList> FrameScriptErrorList;
  TButton* BtnClose = nullptr;

 protected:
  void FormResize() override;
};

}  // namespace quillora
