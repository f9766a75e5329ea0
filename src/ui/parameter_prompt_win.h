#pragma once
// The window that asks for an action's parameters when the action requires them and the
// user typed none. Created on first use and kept: the next prompt offers the last answer.
#include <windows.h>

#include <optional>

#include "framework/wide_string.h"
#include "framework/win/window_win.h"

namespace quillora {

class TAction;

class TFormQAInputParam : public TWindow {
 public:
  static TFormQAInputParam& Instance();

  ~TFormQAInputParam() override;

  // Shows the window in front and serves the thread's messages until it closes: the edit's
  // text as typed after OK, nothing after Cancel, Esc, closing or switching away.
  std::optional<WideString> Prompt(const WideString& description);

  HWND Label1() const { return label1_; }
  HWND EditParam() const { return editParam_; }
  HWND RichEditDescription() const { return richEditDescription_; }
  HWND BtnOk() const { return btnOk_; }
  HWND BtnCancel() const { return btnCancel_; }

 private:
  enum class TModalResult { None, Ok, Cancel };

  TFormQAInputParam();
  void FormCreate();
  void FormShow();
  void EditParamChange();
  void Close(TModalResult result);
  void ClickOk();
  // Keys of the child controls: Esc cancels from any of them, Enter answers, Tab moves on.
  bool ChildKeyDown(HWND child, WPARAM key);
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  static LRESULT CALLBACK ChildProc(HWND child, UINT message, WPARAM wParam, LPARAM lParam);

  HWND label1_ = nullptr;
  HWND editParam_ = nullptr;
  HWND richEditDescription_ = nullptr;
  HWND btnOk_ = nullptr;
  HWND btnCancel_ = nullptr;
  bool showing_ = false;
  TModalResult modalResult_ = TModalResult::None;
};

// Asks for the action's parameters with its description shown, and gives the foreground
// application its focus back afterwards.
std::optional<WideString> PromptForParameters(TAction& action);

}  // namespace quillora
