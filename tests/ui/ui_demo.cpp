// Shows the window layer's demo form until it is closed, for a look at it (screenshots);
// with the argument "shortcut", the shortcut editor dialog showing Ctrl+Left click.
#include <windows.h>

#include <commctrl.h>

#include <cwchar>

#include "demo_form.h"
#include "ui/shortcut_editor_win.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR commandLine, int) {
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_LISTVIEW_CLASSES | ICC_TREEVIEW_CLASSES | ICC_BAR_CLASSES};
  InitCommonControlsEx(&controls);
  if (std::wcscmp(commandLine, L"shortcut") == 0) {
    quillora::TShortcutEditorDialog dialog;
    dialog.Frame().ShowShortcut(quillora::kShortcutMouse | quillora::kShortcutCtrl | quillora::kMouseLeftClick);
    dialog.Frame().UseQuery = [](uint32_t) { return quillora::WideString(u"the primary trigger"); };
    return dialog.ShowModal() == quillora::mrOk ? 0 : 1;
  }
  quillora::test::TDemoForm form;
  form.tree->SelectOnly({form.apple, form.leek, form.kale});
  form.list->Select({2, 3}, 3);
  return form.ShowModal() == quillora::mrOk ? 0 : 1;
}
