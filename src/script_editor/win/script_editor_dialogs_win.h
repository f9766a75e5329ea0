#pragma once
// The script editor's dialogs: the language chooser, the search and replace dialogs (their
// text fields remember earlier entries) and the confirmation before each replacement.
#include <functional>
#include <optional>
#include <vector>

#include "script_editor/text_search.h"
#include "ui/form_win.h"

namespace quillora {

// Earlier entries of a text field, most recent first, and how a new one is kept.
struct TSearchHistory {
  std::function<std::vector<WideString>()> Entries;
  std::function<void(const WideString&)> Add;
};

// The language for a file no engine takes by its extension, or for a new script; none when
// cancelled. The file name shows only when given.
std::optional<WideString> ChooseScriptLanguage(HWND owner, const WideString& fileName);

// An editable drop-down list of earlier entries.
class THistoryCombo : public TControl {
 public:
  THistoryCombo() : TControl({L"COMBOBOX", WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWN | CBS_AUTOHSCROLL}) {}
  void Bind(const TSearchHistory* history);
};

struct TSearchDialogValues {
  uint8_t Options = 0;
  WideString SearchText;
  WideString Replacement;
};

// The search (or, with replace, the replace) dialog; OK gives the values and adds the texts
// to their histories.
std::optional<TSearchDialogValues> ShowSearchDialog(HWND owner, bool replace, const TSearchDialogValues& values,
                                                    const TSearchHistory* searchHistory,
                                                    const TSearchHistory* replaceHistory);

// "Replace this occurence of ...?", placed near the match.
class TConfirmReplaceDialog : public TForm {
 public:
  explicit TConfirmReplaceDialog(HWND owner);
  void PlaceNearMatch(const TScreenRect& area, int x, int lineTop, int lineBottom, const WideString& found);
  TReplaceAnswer Ask();

  TLabel* lblConfirmation = nullptr;
  TPicture* Image1 = nullptr;
  TButton* btnReplace = nullptr;
  TButton* btnSkip = nullptr;
  TButton* btnReplaceAll = nullptr;
  TButton* btnCancel = nullptr;
};

}  // namespace quillora
