// The Clipboard formats page: the programs that offered formats, and for the selected one a
// check list of its formats (a ticked format is kept when that program copies).
#include <windows.h>
#include <commctrl.h>

#include "framework/win/wide_view.h"
#include "shell/config/config_page_win.h"
#include "shell/config/format_profiles_editor.h"

namespace quillora {
namespace {

// A list of texts with a check box each (Space or a click ticks one).
class TCheckList : public TControl {
 public:
  // A report-mode list view with no header and single selection; the check boxes themselves are
  // switched on in Created.
  TCheckList()
      : TControl({WC_LISTVIEWW, WS_TABSTOP | LVS_REPORT | LVS_NOCOLUMNHEADER | LVS_SINGLESEL | LVS_SHOWSELALWAYS,
                  WS_EX_CLIENTEDGE}) {}
  void SetItems(const std::vector<std::pair<WideString, bool>>& items) {
    // SetChecked raises LVN_ITEMCHANGED, which Notify would report as a user tick; filling_
    // silences OnCheck while the rows are rebuilt.
    filling_ = true;
    SendMessageW(Handle(), LVM_DELETEALLITEMS, 0, 0);
    for (size_t i = 0; i < items.size(); ++i) {
      LVITEMW item{};
      item.mask = LVIF_TEXT;
      item.iItem = static_cast<int>(i);
      // A local copy, because pszText takes a non-const pointer.
      WideString text = items[i].first;
      item.pszText = AsWin(text);
      SendMessageW(Handle(), LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
      SetChecked(static_cast<int>(i), items[i].second);
    }
    filling_ = false;
  }
  int Count() const { return static_cast<int>(SendMessageW(Handle(), LVM_GETITEMCOUNT, 0, 0)); }
  bool Checked(int index) const {
    // The check state is the state image index in bits 12 to 15: 1 is unticked, 2 is ticked. For
    // example, 0x2000 >> 12 = 2, and 2 - 1 = 1 gives true.
    return ((SendMessageW(Handle(), LVM_GETITEMSTATE, static_cast<WPARAM>(index), LVIS_STATEIMAGEMASK) >> 12) - 1) != 0;
  }
  void SetChecked(int index, bool checked) {
    LVITEMW item{};
    item.stateMask = LVIS_STATEIMAGEMASK;
    // INDEXTOSTATEIMAGEMASK(2) is 0x2000 (ticked) and INDEXTOSTATEIMAGEMASK(1) is 0x1000
    // (unticked).
    item.state = INDEXTOSTATEIMAGEMASK(checked ? 2 : 1);
    SendMessageW(Handle(), LVM_SETITEMSTATE, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
  }
  // The user ticked or unticked a row.
  std::function<void(int index, bool checked)> OnCheck;

 protected:
  void Created() override {
    SendMessageW(Handle(), LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT,
                 LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT);
    LVCOLUMNW column{};
    column.mask = LVCF_WIDTH;
    RECT client{};
    GetClientRect(Handle(), &client);
    // The single column is the client width less a vertical scroll bar's width, so rows still fit
    // once the list scrolls vertically.
    column.cx = client.right - GetSystemMetrics(SM_CXVSCROLL);
    SendMessageW(Handle(), LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&column));
  }
  LRESULT Notify(NMHDR& header) override {
    if (header.code == LVN_ITEMCHANGED && !filling_) {
      const auto& change = reinterpret_cast<const NMLISTVIEW&>(header);
      // Selection and focus changes also send LVN_ITEMCHANGED; only a change in the state-image
      // bits counts as a tick, and iItem -1 (every item) is ignored.
      if ((change.uChanged & LVIF_STATE) && ((change.uNewState ^ change.uOldState) & LVIS_STATEIMAGEMASK) &&
          change.iItem >= 0)
        Raise(OnCheck, change.iItem, Checked(change.iItem));
    }
    return 0;
  }

 private:
  bool filling_ = false;
};

class TFormatsPage : public TConfigPageWin {
 public:
  TFormatsPage(TForm& host, const TConfigTargets& targets) : TConfigPageWin(u"Clipboard formats", host), targets_(targets) {
    Add<TLabel>({0, 0, 180, 16}, u"&Programs:");
    programs = &Add<TListBox>({0, 18, 180, 326}, u"");
    programs->Hint = u"Select an application to enable/disable the clipboard formats.";
    deleteButton = &Add<TButton>({0, 350, 180, 24}, u"&Delete the program's entry");
    Add<TLabel>({192, 0, 260, 16}, u"&Formats kept when it copies:");
    formats = &Add<TCheckList>({192, 18, 268, 326}, u"");
    formats->Hint = u"Enable/disable the clipboard formats here.";
    selectAll = &Add<TButton>({192, 350, 90, 24}, u"&Select all");
    clear = &Add<TButton>({288, 350, 90, 24}, u"Clea&r");

    programs->OnSelect = [this] {
      const int row = programs->ItemIndex();
      // ItemIndex -1 (no program selected) becomes nullopt for the editor.
      editor_.SelectRow(row < 0 ? std::nullopt : std::optional<size_t>(row));
      ShowFormats();
    };
    // A tick goes straight into the editor; the list is not refilled, so it keeps its scroll
    // position.
    formats->OnCheck = [this](int index, bool checked) { editor_.SetChecked(static_cast<size_t>(index), checked); };
    selectAll->OnClick = [this] {
      // The list is rebuilt from the editor after every bulk change, so the check boxes always
      // show the editor's state.
      editor_.CheckAll(true);
      ShowFormats();
    };
    clear->OnClick = [this] {
      editor_.CheckAll(false);
      ShowFormats();
    };
    deleteButton->OnClick = [this] {
      // Deleting changes the program rows, so the whole page is redrawn, including the Delete
      // button's enabled state.
      editor_.DeleteSelected();
      ShowPrograms();
    };
  }

  void ReadSettings(const TPreferences&) override {
    editor_.Load(*targets_.FormatProfiles);
    ShowPrograms();
  }
  // Writes no preference. StoreShown's result decides whether CommitShared merges, and the
  // controller calls this only if the page was entered.
  void WriteSettings(TPreferences&) override { changed_ = editor_.StoreShown(); }
  void CommitShared() override {
    // Without a stored change the program's profiles are left untouched.
    if (!changed_) return;
    // Captures may have taught the profiles new formats while the dialog was open.
    editor_.MergeInto(*targets_.FormatProfiles);
  }

  TListBox* programs = nullptr;
  TCheckList* formats = nullptr;
  TButton *selectAll = nullptr, *clear = nullptr, *deleteButton = nullptr;

 private:
  void ShowPrograms() {
    std::vector<WideString> rows;
    for (size_t i = 0; i < editor_.RowCount(); ++i) rows.push_back(editor_.RowCaption(i));
    programs->SetItems(rows);
    // An empty selection maps to -1, and the Delete button is enabled only while a program is
    // selected.
    programs->SetItemIndex(editor_.SelectedRow() ? static_cast<int>(*editor_.SelectedRow()) : -1);
    deleteButton->SetEnabled(editor_.SelectedRow().has_value());
    ShowFormats();
  }
  void ShowFormats() {
    std::vector<std::pair<WideString, bool>> rows;
    for (size_t i = 0; i < editor_.FormatCount(); ++i) rows.emplace_back(editor_.FormatName(i), editor_.Checked(i));
    formats->SetItems(rows);
    // Gives row 0 the focus, so Space has a row to tick as soon as the list takes the keyboard;
    // wParam 0 is that row's index.
    if (!rows.empty()) {
      LVITEMW focus{};
      focus.stateMask = LVIS_FOCUSED;
      focus.state = LVIS_FOCUSED;
      SendMessageW(formats->Handle(), LVM_SETITEMSTATE, 0, reinterpret_cast<LPARAM>(&focus));
    }
  }

  // A copy of the targets; the FormatProfiles pointer inside it stays owned by the program.
  TConfigTargets targets_;
  TFormatProfilesEditor editor_;
  bool changed_ = false;
};

}  // namespace

std::unique_ptr<TConfigPageWin> MakeFormatsPage(TForm& host, const TConfigTargets& targets) {
  return std::make_unique<TFormatsPage>(host, targets);
}

}  // namespace quillora
