/*
 * Builds Win32 menus and a shortcut table from a command table. FillMenu empties a menu and adds
 * the visible commands with their enabled and checked state, turning entries with sub-entries into
 * submenus through CreateCommandMenu, which calls FillMenu again. CreateCommandAccelerators turns
 * each command's shortcut into an ACCEL entry.
 */
#include "ui/command_menus_win.h"

#include "framework/exception.h"
#include "framework/win/wide_view.h"
#include "input/shortcut_code.h"

namespace quillora {

void FillMenu(HMENU menu, const TCommandTable& commands, const std::vector<TMenuEntry>& entries) {
  while (GetMenuItemCount(menu) > 0) DeleteMenu(menu, 0, MF_BYPOSITION);
  bool separatorDue = false;
  for (const TMenuEntry& entry : entries) {
    // An entry with no command and no items is a separator. It is only noted, and is added only
    // when some item already precedes it and a visible item follows. Example: A, separator,
    // separator, hidden B, C gives A, one separator, C.
    if (entry.CommandId == 0 && entry.Items.empty()) {
      separatorDue = GetMenuItemCount(menu) > 0;
      continue;
    }
    if (entry.CommandId != 0 && !commands.State(entry.CommandId).Visible) continue;
    if (separatorDue) AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    separatorDue = false;
    if (entry.CommandId == 0) {
      const HMENU submenu = CreateCommandMenu(commands, entry.Items, false);
      // If the append fails, the menu does not own the submenu, so it is destroyed here before the
      // error is raised.
      if (!AppendMenuW(menu, MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(submenu), AsWin(entry.Caption))) {
        DestroyMenu(submenu);
        throw Exception(u"Can't add the menu \"" + entry.Caption + u"\": " + SystemErrorText(GetLastError()) + u".");
      }
      continue;
    }
    const TCommandState& state = commands.State(entry.CommandId);
    const UINT flags = MF_STRING | (state.Enabled ? MF_ENABLED : MF_GRAYED) | (state.Checked ? MF_CHECKED : 0);
    const WideString text = commands.MenuText(entry.CommandId);
    AppendMenuW(menu, flags, static_cast<UINT_PTR>(entry.CommandId), AsWin(text));
  }
}

HMENU CreateCommandMenu(const TCommandTable& commands, const std::vector<TMenuEntry>& entries, bool bar) {
  const HMENU menu = bar ? CreateMenu() : CreatePopupMenu();
  if (!menu) throw Exception(u"Can't create a menu: " + SystemErrorText(GetLastError()) + u".");
  try {
    FillMenu(menu, commands, entries);
  } catch (...) {
    // DestroyMenu also destroys the submenus already attached, so a failure partway through leaves
    // nothing behind.
    DestroyMenu(menu);
    throw;
  }
  return menu;
}

HACCEL CreateCommandAccelerators(const TCommandTable& commands) {
  std::vector<ACCEL> table;
  for (const TCommand& command : commands.Commands()) {
    if (command.ShortCut == 0) continue;
    ACCEL accel{};
    accel.fVirt = FVIRTKEY | ((command.ShortCut & kMenuShift) ? FSHIFT : 0) |
                  ((command.ShortCut & kMenuCtrl) ? FCONTROL : 0) | ((command.ShortCut & kMenuAlt) ? FALT : 0);
    // The low byte of the shortcut is the virtual key, and the modifier bits become FSHIFT,
    // FCONTROL and FALT.
    accel.key = static_cast<WORD>(command.ShortCut & 0xFF);
    accel.cmd = static_cast<WORD>(command.Id);
    table.push_back(accel);
  }
  // No command has a shortcut: the caller gets nullptr rather than an empty table.
  if (table.empty()) return nullptr;
  const HACCEL accelerators = CreateAcceleratorTableW(table.data(), static_cast<int>(table.size()));
  if (!accelerators) throw Exception(u"Can't create the shortcuts' table: " + SystemErrorText(GetLastError()) + u".");
  return accelerators;
}

}  // namespace quillora
