#pragma once
// The action selector's window: the rich list box laid out by the selector's layout, its
// entries made from actions (categories open their children beside them), the quick input
// box, and the report to the selector's logic when the popup closes.
#include <deque>
#include <memory>

#include "actions/action_runtime.h"
#include "actions/win/action_icons_win.h"
#include "shell/preferences.h"
#include "triggering/popup_selector.h"
#include "ui/rich_list/selector_layout.h"

namespace quillora {

class TSelectorPopupWin : public ISelectorWindows {
 public:
  TSelectorPopupWin(const TPreferences& preferences, IActionRuntime* runtime);
  ~TSelectorPopupWin();
  TSelectorPopupWin(const TSelectorPopupWin&) = delete;
  TSelectorPopupWin& operator=(const TSelectorPopupWin&) = delete;

  // The logic told about quick input and closing (set once, before the first show).
  void SetSelector(TPopupSelector* selector) { selector_ = selector; }

  void ShowSelector(const TSelectorContent& content) override;
  bool IsSelectorShowing() const override;

 private:
  // An entry for an action: its caption, description, icons; a category opens its children.
  std::unique_ptr<TRichMenuItem> MakeEntry(TAction& action, bool descriptions, bool tips);
  void FillSubList(TRichItem& item, TAction& category);
  void Chosen(TAction& action);
  void BoxHidden();

  const TPreferences& preferences_;
  IActionRuntime* runtime_;
  TPopupSelector* selector_ = nullptr;
  std::unique_ptr<TSelectorLayout> layout_;
  // The icons the entries point to, kept while the entries live.
  std::deque<TActionIcons> icons_;
  bool descriptions_ = true;
  bool tips_ = false;
  // An entry was chosen (or text entered) since the popup opened: its closing is no dismissal.
  bool handled_ = false;
};

}  // namespace quillora
