#pragma once
// A form made of everything the window layer offers, for its tests and its screenshot.
#include "ui/form_win.h"
#include "ui/report_list_win.h"
#include "ui/tree_view_win.h"

namespace quillora::test {

class TDemoForm : public TForm {
 public:
  static constexpr int kCount = 101;
  static constexpr int kGuarded = 102;
  static constexpr int kHidden = 103;
  static constexpr int kListItems = 1000;

  explicit TDemoForm(int dpi = 0, HWND owner = nullptr);

  TEdit* name = nullptr;
  TCheckBox* allowGuarded = nullptr;
  TComboBox* kind = nullptr;
  TListBox* colours = nullptr;
  TReportList* list = nullptr;
  TTreeView* tree = nullptr;
  TStatusBar* status = nullptr;
  TButton* countButton = nullptr;
  HTREEITEM fruit = nullptr, apple = nullptr, pear = nullptr, vegetables = nullptr, leek = nullptr, kale = nullptr,
            nuts = nullptr;

  int counted = 0;
  int guardedRuns = 0;
  int hiddenRuns = 0;
  int listEvents = 0;
  int treeEvents = 0;
  // Thrown from FormShow when set.
  bool failOnShow = false;

 protected:
  void FormShow() override;
};

}  // namespace quillora::test
