/*
 * Fills a list box with one line per script engine entry and keeps the entries beside it, so the
 * selected row's index picks the entry whose line and position go to OnShowPosition. The message
 * window wraps such a list with a Close button that only hides it, shows itself without activation
 * while the script's list has entries, and lays both controls out on each resize.
 */
#include "script_editor/win/script_error_list_win.h"

#include "script_editor/script_document.h"

namespace quillora {

TFrameScriptErrorList::TFrameScriptErrorList(TForm& form, const TLayoutRect& place) : TFrame(form, place) {
  ListView = &Add<TListBoxWithDoubleClick>({0, 0, place.Width, place.Height}, u"");
  ListView->Hint = u"Errors and messages of the last run: double click or Enter goes to the line";
  ListView->OnDoubleClick = [this] { ShowSelected(); };
}

void TFrameScriptErrorList::SetEntries(std::vector<TScriptEngineError> entries) {
  entries_ = std::move(entries);
  std::vector<WideString> lines;
  lines.reserve(entries_.size());
  for (const TScriptEngineError& entry : entries_) lines.push_back(ErrorListLine(entry));
  ListView->SetItems(lines);
  // Selecting the last row puts the newest entry in view; an empty list leaves no selection.
  if (!lines.empty()) ListView->SetItemIndex(static_cast<int>(lines.size()) - 1);
}

void TFrameScriptErrorList::ShowSelected() {
  const int index = ListView->ItemIndex();
  // No selection gives a negative index, and the bound keeps a row without its entry from being
  // read.
  if (index < 0 || index >= static_cast<int>(entries_.size())) return;
  const TScriptEngineError& entry = entries_[static_cast<size_t>(index)];
  // An entry whose line is negative has no place to go to.
  if (entry.Line >= 0 && OnShowPosition) OnShowPosition(entry.Line, entry.Pos);
}

void TFrameScriptErrorList::SetBounds(int left, int top, int width, int height) {
  MoveWindow(ListView->Handle(), left, top, width, height, TRUE);
}

TFormQAScriptMsg::TFormQAScriptMsg() : TForm({u"Script messages", 420, 200, true}) {
  CreateForm(nullptr);
  FrameScriptErrorList = std::make_unique<TFrameScriptErrorList>(*this, TLayoutRect{4, 4, 412, 158});
  BtnClose = &Add<TButton>({336, 168, 80, 26}, u"&Close", TButton::TRole::Cancel);
  BtnClose->OnClick = [this] { ShowWindow(Handle(), SW_HIDE); };
}

void TFormQAScriptMsg::ShowMessages(const TScriptEngineErrorList& list, TErrorListChange change) {
  (void)change;  // the whole list is shown again: an append or a clear alike
  FrameScriptErrorList->SetEntries(list.Entries());
  ShowWindow(Handle(), list.Count() > 0 ? SW_SHOWNA : SW_HIDE);
}

void TFormQAScriptMsg::FormResize() {
  RECT client{};
  GetClientRect(Handle(), &client);
  const int margin = Scale(4), button = Scale(26);
  // With Scale at 1 and a 420 by 200 client, the list gets 412 by 162, leaving 4 above it, 4 below
  // it and 26 for the button.
  FrameScriptErrorList->SetBounds(margin, margin, client.right - 2 * margin, client.bottom - 3 * margin - button);
  MoveWindow(BtnClose->Handle(), client.right - margin - Scale(80), client.bottom - margin - button, Scale(80), button, TRUE);
}

}  // namespace quillora
