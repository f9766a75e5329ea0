// Shows the window layer's demo form until it is closed, for a look at it (screenshots).
#include <windows.h>

#include <commctrl.h>

#include "demo_form.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_LISTVIEW_CLASSES | ICC_TREEVIEW_CLASSES | ICC_BAR_CLASSES};
  InitCommonControlsEx(&controls);
  quillora::test::TDemoForm form;
  form.tree->SelectOnly({form.apple, form.leek, form.kale});
  form.list->Select({2, 3}, 3);
  return form.ShowModal() == quillora::mrOk ? 0 : 1;
}
