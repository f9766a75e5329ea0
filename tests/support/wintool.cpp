// wintool: lets the end-to-end scripts see and drive Windows programs inside the Wine desktop,
// where they are not X windows that xdotool could reach.
#include <windows.h>

#include <string>
#include <string_view>

#include "wintool_clipboard_commands.h"
#include "wintool_console.h"
#include "wintool_file_commands.h"
#include "wintool_window_commands.h"

namespace {

// One row of the dispatch table: the command word, the inclusive range of argument counts it
// accepts after the word, and the handler whose return value becomes the exit code.
struct Command {
  std::wstring_view name;
  size_t minArguments;
  size_t maxArguments;
  int (*run)(const wintool::Arguments&);
};

// wmain searches this table in order and runs a row's handler only when the argument count fits,
// so a handler can count on having at least minArguments arguments.
constexpr Command kCommands[] = {
    {L"text", 1, 2, wintool::PrintWindowText},
    {L"wait-window", 1, 2, wintool::WaitForWindow},
    {L"enabled", 2, 2, wintool::PrintChildEnabled},
    {L"children", 1, 1, wintool::PrintChildren},
    {L"is-foreground", 1, 1, wintool::PrintIsForeground},
    {L"foreground", 1, 1, wintool::BringToForeground},
    {L"close", 1, 1, wintool::AskWindowToClose},
    {L"command", 2, 2, wintool::PostMenuCommand},
    {L"post", 4, 4, wintool::PostWindowMessage},
    {L"tray-icon", 2, 2, wintool::PrintTrayIconCentre},
    {L"window-centre", 1, 1, wintool::PrintWindowCentre},
    {L"child-centre", 2, 2, wintool::PrintChildCentre},
    {L"window-rect", 1, 1, wintool::PrintWindowRect},
    {L"windows", 0, 0, wintool::ListWindows},
    {L"watch", 1, 1, wintool::WatchWindows},
    {L"focus", 0, 0, wintool::PrintFocus},
    {L"hold-desktop", 0, 0, wintool::HoldDesktop},
    {L"deaf-window", 1, 1, wintool::DeafWindow},
    {L"clipboard-get", 0, 0, wintool::PrintClipboardText},
    {L"clipboard-set", 1, 1, wintool::SetClipboardText},
    {L"clipboard-set-bytes", 2, 2, wintool::SetClipboardBytes},
    {L"clipboard-formats", 0, 0, wintool::PrintClipboardFormats},
    {L"file-version", 1, 1, wintool::PrintFileVersion},
};

// This goes to standard error when the command word is missing or unknown, or has the wrong number
// of arguments, and it has one line for each row of kCommands.
constexpr wchar_t kUsage[] =
    L"usage: wintool COMMAND [ARGS]\n"
    L"  text WINDOW [CHILD_CLASS]   print the window's text (or its first CHILD_CLASS child's; a list box's rows) as UTF-8\n"
    L"  wait-window WINDOW [MS]     wait until a visible window matches (default 10000 ms)\n"
    L"  enabled WINDOW CAPTION      print 1 if its child with that caption is enabled, else 0\n"
    L"  children WINDOW             print its visible children, one \"CLASS<TAB>TEXT\" a line\n"
    L"  is-foreground WINDOW        print 1 if it is the foreground window, else 0\n"
    L"  foreground WINDOW           make the window the foreground window\n"
    L"  close WINDOW                send the window WM_CLOSE\n"
    L"  command WINDOW ID           post the window the menu command ID (WM_COMMAND)\n"
    L"  post WINDOW MSG WPARAM LPARAM  post the window a message (numbers, decimal or 0x hex)\n"
    L"  tray-icon WINDOW ID         print the screen centre \"x y\" of the window's tray icon ID\n"
    L"  window-centre WINDOW        print the screen centre \"x y\" of the window\n"
    L"  child-centre WINDOW CAPTION print the screen centre \"x y\" of its child with that caption\n"
    L"  window-rect WINDOW          print the screen rectangle \"left top right bottom\" of the window\n"
    L"  windows                     list the top-level windows\n"
    L"  watch MS                    print changes of the foreground and the visible windows for MS ms\n"
    L"  focus                       print the foreground's focused control class and caret \"CLASS X Y\"\n"
    L"  hold-desktop                stay in the desktop until killed or closed\n"
    L"  deaf-window CAPTION         show a window that ignores keys and the clipboard until closed\n"
    L"  clipboard-get               print the clipboard's text as UTF-8\n"
    L"  clipboard-set TEXT          put TEXT on the clipboard\n"
    L"  clipboard-set-bytes NAME HEX  put the bytes HEX in the registered format NAME on the clipboard\n"
    L"  clipboard-formats           list the clipboard's formats, one \"ID NAME\" per line\n"
    L"  file-version PATH           print a program file's version information, one NAME=VALUE a line\n"
    L"WINDOW is a window class or, failing that, an exact caption.\n"
    L"Exit code: 0 done, 1 failed, 2 usage error.";

}  // namespace

// Picks the command from argv[1] and hands the rest on as Arguments: for "wintool text Notepad
// Edit", args holds two strings, which fits text's range of 1 to 2.
int wmain(int argc, wchar_t** argv) {
  // With no command word at all, argc is 1 and the usage text follows.
  if (argc >= 2) {
    const std::wstring_view name = argv[1];
    // Built from the range after the program name and the command word, so it is empty when only
    // the word is given.
    wintool::Arguments args(argv + 2, argv + argc);
    for (const Command& command : kCommands) {
      if (command.name != name) continue;
      // The handler's result is returned unchanged, so 0 for done, 1 for failed and a handler's
      // own 2 all reach the script.
      if (args.size() >= command.minArguments && args.size() <= command.maxArguments) return command.run(args);
      // A known word with too few or too many arguments stops the search here, for example
      // "wintool close" with no WINDOW, and falls through to the usage error.
      break;
    }
  }
  // Exit code 2 tells the scripts that the command line itself was wrong.
  wintool::WriteError(kUsage);
  return 2;
}
