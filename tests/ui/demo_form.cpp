/*
 * Builds a form holding one of each control the window layer offers, each at a fixed rectangle,
 * fills the combo box, list box, report list and tree, and registers three commands that the Edit
 * menu and the Count button reach by id. The public counters go up on each command run and each
 * selection change in the list or tree, so tests can read what happened. Guarded is enabled only
 * while the check box is ticked, Hidden is never visible, and FormShow throws when failOnShow is
 * set.
 */
#include "demo_form.h"

#include <stdexcept>
#include <string>

#include "input/shortcut_code.h"

namespace quillora::test {

TDemoForm::TDemoForm(int dpi, HWND owner) : TForm({u"Window layer", 520, 400, false, dpi}) {
  CreateForm(owner);
  Add<TLabel>({8, 10, 60, 16}, u"&Name:");
  name = &Add<TEdit>({70, 8, 180, 22}, u"");
  name->Hint = u"What the thing is called";
  allowGuarded = &Add<TCheckBox>({270, 8, 150, 22}, u"&Allow guarded");
  allowGuarded->Hint = u"Lets the guarded command run";
  kind = &Add<TComboBox>({8, 40, 160, 120}, u"");
  kind->SetItems({u"Text", u"Program", u"Folder"});
  kind->SetItemIndex(0);
  kind->Hint = u"The kind of thing";
  Add<TGroupBox>({180, 36, 160, 96}, u"Colours");
  colours = &Add<TListBox>({188, 54, 144, 70}, u"");
  colours->SetItems({u"Red", u"Green", u"Blue"});
  list = &Add<TReportList>({8, 140, 300, 200}, u"");
  list->AddColumn(u"Command", 120);
  list->AddColumn(u"Used", 80);
  // The report list asks for its text per item and column rather than holding it, so SetItemCount
  // alone gives it kListItems rows; item 4, for example, reads "cmd4" and "12".
  list->OnGetText = [](int item, int column) {
    return column == 0 ? u"cmd" + Utf8ToWide(std::to_string(item)) : Utf8ToWide(std::to_string(item * 3));
  };
  list->OnSelectionChanged = [this] { ++listEvents; };
  list->SetItemCount(kListItems);
  list->Hint = u"The actions";
  tree = &Add<TTreeView>({316, 140, 196, 200}, u"");
  fruit = tree->AddItem(nullptr, u"Fruit");
  apple = tree->AddItem(fruit, u"Apple");
  pear = tree->AddItem(fruit, u"Pear");
  vegetables = tree->AddItem(nullptr, u"Vegetables");
  leek = tree->AddItem(vegetables, u"Leek");
  kale = tree->AddItem(vegetables, u"Kale");
  nuts = tree->AddItem(nullptr, u"Nuts");
  // Both branches are opened so their children show; Nuts has none.
  tree->Expand(fruit);
  tree->Expand(vegetables);
  tree->OnSelectionChanged = [this] { ++treeEvents; };
  Add<TPicture>({350, 40, 32, 32}, u"").SetIcon(LoadIconW(nullptr, IDI_INFORMATION));
  countButton = &Add<TButton>({270, 346, 80, 24}, u"&Count");
  // The button carries kCount's id, so a click runs the same command as F2 and the menu entry.
  countButton->CommandId = kCount;
  Add<TButton>({356, 346, 75, 24}, u"OK", TButton::TRole::Default, mrOk);
  Add<TButton>({437, 346, 75, 24}, u"Cancel", TButton::TRole::Cancel, mrCancel);
  status = &Add<TStatusBar>({}, u"");

  Commands().Add({.Id = kCount, .Caption = u"&Count", .ShortCut = VK_F2, .Hint = u"Counts one more",
                  .Execute = [this] { ++counted; }});
  Commands().Add({.Id = kGuarded, .Caption = u"&Guarded", .ShortCut = VK_F3, .Hint = u"Runs when allowed",
                  .Execute = [this] { ++guardedRuns; },
                  .EnabledRule = [this] { return allowGuarded->Checked(); }});
  Commands().Add({.Id = kHidden, .Caption = u"&Hidden", .ShortCut = VK_F4, .Execute = [this] { ++hiddenRuns; },
                  .VisibleRule = [] { return false; }});
  // Entries name commands by id only; Hidden is listed although its rule always answers false.
  SetMenuBar({TMenuEntry::Submenu(u"&Edit", {{kCount}, {kGuarded}, TMenuEntry::Separator(), {kHidden}})});
}

void TDemoForm::FormShow() {
  if (failOnShow) throw std::runtime_error("The form failed to show.");
}

}  // namespace quillora::test
