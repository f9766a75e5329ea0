#pragma once
// Menus and accelerators made from a command table: an item per command with its caption
// and shortcut text, hidden commands left out, disabled ones grayed, checked ones checked.
#include <windows.h>

#include <vector>

#include "framework/wide_string.h"
#include "ui/command_table.h"

namespace quillora {

// A menu's layout: a command, a submenu (a caption with items) or, with neither, a separator.
struct TMenuEntry {
  int CommandId = 0;
  WideString Caption{};
  std::vector<TMenuEntry> Items{};

  static TMenuEntry Separator() { return {}; }
  static TMenuEntry Submenu(WideString caption, std::vector<TMenuEntry> items) {
    return {0, std::move(caption), std::move(items)};
  }
};

struct TMenuTraits {
  using THandle = HMENU;
  static HMENU None() { return nullptr; }
  static void Close(HMENU menu) { DestroyMenu(menu); }
};
struct TAcceleratorTraits {
  using THandle = HACCEL;
  static HACCEL None() { return nullptr; }
  static void Close(HACCEL table) { DestroyAcceleratorTable(table); }
};

// Empties the menu and fills it from the layout with the commands' current states;
// separators at either end or next to each other (around hidden commands) are left out.
void FillMenu(HMENU menu, const TCommandTable& commands, const std::vector<TMenuEntry>& entries);
// A popup menu (or a menu bar) filled from the layout; the caller owns it.
HMENU CreateCommandMenu(const TCommandTable& commands, const std::vector<TMenuEntry>& entries, bool bar);
// Every command with a shortcut; none when no command has one. The caller owns it.
HACCEL CreateCommandAccelerators(const TCommandTable& commands);

}  // namespace quillora
