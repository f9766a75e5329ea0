// input_probe.exe: hears the desktop as the program does (hook library, notice window,
// keyboard processors, action manager) and shows what it heard in its window caption, for
// the end-to-end scenarios to read with wintool:
//   buffer=<command buffer>|word=<current word>|ran=<actions run>|shortcut=<last code>:<kind>
// Actions: "sig" (no parameters) and "mail" (optional parameters); trigger Ctrl+Space,
// an own shortcut F9 on "sig", a double press of Ctrl and Ctrl + left click on "mail".
// F8 switches keyboard reporting off and F7 on again. A second window, "QvPasswordProbe",
// holds a password field to type into.
#include <windows.h>

#include <cstdio>
#include <string>

#include "framework/win/message_pump_win.h"
#include "framework/win/wide_view.h"
#include "framework/win/window_win.h"
#include "triggering/hook_pumper.h"
#include "triggering/input_hooks_win.h"
#include "input/shortcut_code.h"

namespace quillora {
namespace {

constexpr wchar_t kProbeClass[] = L"QvInputProbe";

class TProbeAction : public TAction {
 public:
  const TActionClass& Class() const override { return TActionCategory::StaticClass(); }
  uint32_t BodySize() const override { return 0; }
  void Execute(const TRunContext&) override {
    if (onExecute) return onExecute();
    ran += Command() + "(" + WideToUtf8(parameter()) + ")";
  }
  std::function<WideString()> parameter;
  std::function<void()> onExecute;
  static inline std::string ran;
};

struct TProbe : IRunOutput, IManagerWindows {
  void UpdateCurrentProfile() override {}
  void EraseCharacters(int) override {}
  void ReleaseHeldModifiers() override {}
  bool SuspendKeyboardReporting(bool on) override { return hooks->SharedBlock().SetKeyboardReporting(on); }
  void Wait(int) override {}
  void WaitUntilInputTaken(int) override {}
  void OpenSelector(const TActionList* candidates) override {
    TProbeAction::ran += "selector";
    for (size_t i = 0; candidates && i < candidates->Count(); ++i) TProbeAction::ran += " " + (*candidates)[i].Command();
    TProbeAction::ran += ";";
  }
  void ShowCommandError(const WideString& text) override { TProbeAction::ran += WideToUtf8(text); }
  std::optional<WideString> PromptForParameters(TAction&) override { return std::nullopt; }
  void ToggleEnabled() override {}
  bool IsSelectorShowing() const override { return false; }

  TInputHooks* hooks = nullptr;
  HWND window = nullptr;
  std::string lastShortcut = "none";
};

TProbe* probe = nullptr;
THookPumper* pumper = nullptr;

void ShowState() {
  const std::string caption = "buffer=" + WideToUtf8(pumper->KeyProcessor().Text()) +
                              "|word=" + WideToUtf8(pumper->CharProcessor().Text()) + "|ran=" + TProbeAction::ran +
                              "|shortcut=" + probe->lastShortcut;
  SetWindowTextW(probe->window, AsWin(Utf8ToWide(caption)));
}

// The probe's own window: its caption shows what the probe heard; WM_APP switches reporting.
class TProbeWindow : public TWindow {
 public:
  TProbeWindow() { Create({kProbeClass}, WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, L"starting", WS_POPUP, 0, 0, 10, 10); }

 protected:
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_DESTROY) PostQuitMessage(0);
    if (message == WM_TIMER) ShowState();
    if (message == WM_APP) probe->hooks->SharedBlock().SetKeyboardReporting(wParam != 0);
    return DefaultHandling(message, wParam, lParam);
  }
};

// A window with a password field, which it hands the focus on to.
class TPasswordWindow : public TWindow {
 public:
  TPasswordWindow() {
    Create({L"QvPasswordProbe"}, 0, L"Password", WS_OVERLAPPEDWINDOW, 100, 100, 300, 100);
    field_ = CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_VISIBLE | ES_PASSWORD, 10, 10, 200, 24, Handle(), nullptr,
                             GetModuleHandleW(nullptr), nullptr);
  }

 protected:
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_DESTROY) PostQuitMessage(0);
    if (message == WM_SETFOCUS && field_) SetFocus(field_);
    return DefaultHandling(message, wParam, lParam);
  }

 private:
  HWND field_ = nullptr;
};

int Run() {
  TProbe desktop;
  probe = &desktop;
  TProcessorContext processors;
  TPumperContext context;
  UseSystemPasswordProbe(context);
  TActionManager* managerPointer = nullptr;
  context.HandleShortcut = [&](uint32_t code, int32_t kind) {
    char text[32];
    std::snprintf(text, sizeof text, "%08X:%d", static_cast<unsigned>(code), static_cast<int>(kind));
    desktop.lastShortcut = text;
    managerPointer->HandleShortcut(code, kind);
  };
  THookPumper hookPumper(processors, context, nullptr);
  pumper = &hookPumper;
  hookPumper.CharProcessor().Enable(true);
  TActionManager manager(desktop, desktop, hookPumper);
  managerPointer = &manager;
  processors.Finder = &manager.CommandFinder();
  TInputHooks hooks(hookPumper);
  desktop.hooks = &hooks;
  manager.SetShortcutRegistry(&hooks.SharedBlock());
  manager.SetGlobalShortcuts(kShortcutCtrl | VK_SPACE, 0, 0);
  for (const auto& [command, mode, shortcut] :
       {std::tuple{"sig", TParameterMode::None, uint32_t{VK_F9}},
        std::tuple{"mail", TParameterMode::Optional, kShortcutDoublePress | VK_CONTROL},
        std::tuple{"", TParameterMode::None, kShortcutMouse | kShortcutCtrl | kMouseLeftClick}}) {
    auto action = std::make_unique<TProbeAction>();
    action->SetCommand(command);
    action->SetParameterMode(mode);
    action->SetShortcut(shortcut);
    action->parameter = [&manager] { return manager.Parameter(1); };
    manager.Actions().Add(std::move(action));
  }
  for (const auto& [key, on] : {std::pair{VK_F7, true}, std::pair{VK_F8, false}}) {
    auto action = std::make_unique<TProbeAction>();
    action->SetShortcut(key);
    // The run sequence restores the switch it found, so the change is made once the run ended.
    action->onExecute = [&desktop, on = on] { PostMessageW(desktop.window, WM_APP, on, 0); };
    manager.Actions().Add(std::move(action));
  }

  TProbeWindow probeWindow;
  desktop.window = probeWindow.Handle();
  ShowWindow(desktop.window, SW_SHOWNOACTIVATE);
  SetTimer(desktop.window, 1, 50, nullptr);  // the caption follows the buffers

  TPasswordWindow passwordWindow;
  ShowWindow(passwordWindow.Handle(), SW_SHOWNOACTIVATE);

  hooks.Start();
  manager.RebuildIndexes();
  ShowState();

  RunMessageLoop();
  hooks.Stop();
  return 0;
}

}  // namespace
}  // namespace quillora

int main() {
  try {
    return quillora::Run();
  } catch (const std::exception& error) {
    std::fprintf(stderr, "input_probe: %s\n", error.what());
    return 1;
  }
}
