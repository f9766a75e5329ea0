// action_host.exe: the program's action side on its own, for the end-to-end scenarios. It
// hears the desktop through the hook library, resolves typed commands on the trigger
// Ctrl+Space and runs real actions of every type, defined on its command line:
//   text     CMD MODE TEXT
//   launch   CMD MODE PATH COMMAND_LINE WORK_FOLDER
//   document CMD MODE PATH
//   folder   CMD MODE PATH
//   mail     CMD MODE TO CC BCC SUBJECT BODY
//   web      CMD MODE URL UTF8(0|1)
//   clip     CMD MODE TEXT LEAVE(0|1)   stored clipboard content: the text as Unicode text
// MODE is the parameter mode (0 none, 1 optional, 2 required); the text and the mail body
// understand the escapes of text_escapes.h, paths are taken as they are. Its window
// "QvActionHost" shows "ready|runs=<n>|error=<last error>|buffer=<typed command>".
#include <windows.h>

#include <cstdio>
#include <memory>
#include <string>

#include "actions/action_types.h"
#include "triggering/win/action_runtime_win.h"
#include "clipboard/win/clipboard_win.h"
#include "framework/win/message_pump_win.h"
#include "framework/win/wide_view.h"
#include "framework/win/window_win.h"
#include "triggering/hook_pumper.h"
#include "triggering/input_hooks_win.h"
#include "input/shortcut_code.h"
#include "text_escapes.h"
#include "ui/parameter_prompt_win.h"

namespace quillora {
namespace {

constexpr wchar_t kHostClass[] = L"QvActionHost";

struct THost : IManagerWindows {
  void OpenSelector(const TActionList*) override { lastError = "selector"; }
  void ShowCommandError(const WideString& text) override { lastError = WideToUtf8(text); }
  std::optional<WideString> PromptForParameters(TAction& action) override {
    return quillora::PromptForParameters(action);
  }
  void ToggleEnabled() override {}
  bool IsSelectorShowing() const override { return false; }

  void ShowState() const {
    const std::string caption = "ready|runs=" + std::to_string(runs) + "|error=" + lastError +
                                "|buffer=" + (buffer ? WideToUtf8(buffer->Text()) : std::string());
    SetWindowTextW(window, AsWin(Utf8ToWide(caption)));
  }

  HWND window = nullptr;
  const ICommandBuffer* buffer = nullptr;
  int runs = 0;
  std::string lastError;
};

TParameterMode ModeOf(const WideString& text) {
  if (text == u"1") return TParameterMode::Optional;
  if (text == u"2") return TParameterMode::Required;
  return TParameterMode::None;
}

// Reads one action definition starting at argv[i]; i ends on its last argument.
std::unique_ptr<TAction> ReadAction(int argc, wchar_t** argv, int& i) {
  auto next = [&]() -> WideString {
    if (i + 1 >= argc) throw Exception(u"missing argument after " + FromWin(argv[i]));
    return FromWin(argv[++i]);
  };
  const WideString kind = FromWin(argv[i]);
  const std::string command = WideToUtf8(next());
  const TParameterMode mode = ModeOf(next());
  std::unique_ptr<TAction> action;
  if (kind == u"text") {
    auto text = std::make_unique<TActionSubstituteText>();
    text->SetText(Unescape(next()));
    action = std::move(text);
  } else if (kind == u"launch") {
    auto launch = std::make_unique<TActionLaunchApplication>();
    launch->SetFileNamePath(next());
    launch->SetCommandLine(next());
    launch->SetWorkDirectory(next());
    action = std::move(launch);
  } else if (kind == u"document" || kind == u"folder") {
    std::unique_ptr<TActionExecuteProgram> open;
    if (kind == u"document")
      open = std::make_unique<TActionOpenDocument>();
    else
      open = std::make_unique<TActionOpenFolder>();
    open->SetFileNamePath(next());
    action = std::move(open);
  } else if (kind == u"mail") {
    auto mail = std::make_unique<TActionSendMail>();
    mail->SetRecipients(next());
    mail->SetCC(next());
    mail->SetBCC(next());
    mail->SetSubject(next());
    mail->SetContent(Unescape(next()));
    action = std::move(mail);
  } else if (kind == u"clip") {
    auto clip = std::make_unique<TActionClipboardContent>();
    const WideString text = Unescape(next()) + u'\0';
    auto& format = clip->Snapshot().Formats().Add(std::make_unique<TClipboardFormatUnicodeText>());
    format.LoadFromMemory(text.data(), text.size() * sizeof(char16_t));
    clip->SetLeaveContentOnClipboard(next() == u"1");
    action = std::move(clip);
  } else if (kind == u"web") {
    auto web = std::make_unique<TActionBrowseWebsite>();
    web->SetURL(next());
    web->SetSendAsUTF8(next() == u"1");
    action = std::move(web);
  } else {
    throw Exception(u"unknown action kind " + kind);
  }
  action->NewIdentity();
  action->SetCommand(command);
  action->SetParameterMode(mode);
  return action;
}

// Writes every shell request to the log before handing it on.
class TLoggingRuntime : public TActionRuntimeWin {
 public:
  using TActionRuntimeWin::TActionRuntimeWin;
  void OpenWithShell(const TShellExecuteRequest& request) override {
    std::fprintf(stderr, "shell: file=[%s] parameters=[%s] folder=[%s] show=%d\n", WideToUtf8(request.File).c_str(),
                 WideToUtf8(request.Parameters).c_str(), WideToUtf8(request.Directory).c_str(),
                 static_cast<int>(request.ShowCommand));
    std::fflush(stderr);
    TActionRuntimeWin::OpenWithShell(request);
  }
};

// The host's own window, whose caption tells the scenarios what the host heard and ran.
class THostWindow : public TWindow {
 public:
  explicit THostWindow(const THost& host) : host_(host) {
    Create({kHostClass}, WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, L"starting", WS_POPUP, 0, 0, 10, 10);
  }

 protected:
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_DESTROY) PostQuitMessage(0);
    if (message == WM_TIMER) host_.ShowState();
    return DefaultHandling(message, wParam, lParam);
  }

 private:
  const THost& host_;
};

int Run(int argc, wchar_t** argv) {
  InstallSystemFormatNames();
  EnsureOleInitialized();
  RegisterActionTypes();

  THost host;
  TProcessorContext processors;
  TPumperContext context;
  UseSystemPasswordProbe(context);
  TActionManager* managerPointer = nullptr;
  context.HandleShortcut = [&](uint32_t code, int32_t kind) {
    try {
      managerPointer->HandleShortcut(code, kind);
      ++host.runs;
    } catch (const std::exception& error) {
      host.lastError = error.what();
    }
    host.ShowState();
  };
  THookPumper pumper(processors, context, nullptr);
  TInputHooks hooks(pumper);
  host.buffer = &pumper;
  TKeystrokeSender sender;
  TApplicationProfileManager profiles;
  TRunOutput output(sender, &hooks.SharedBlock(), profiles);
  TActionManager manager(output, host, pumper);
  managerPointer = &manager;
  processors.Finder = &manager.CommandFinder();
  TLoggingRuntime runtime(sender, output, [&pumper] { pumper.Reset(); });
  manager.SetActionRuntime(&runtime);
  manager.SetShortcutRegistry(&hooks.SharedBlock());
  manager.SetGlobalShortcuts(kShortcutCtrl | VK_SPACE, 0, 0);
  for (int i = 1; i < argc; ++i) manager.Actions().Add(ReadAction(argc, argv, i));

  THostWindow hostWindow(host);
  host.window = hostWindow.Handle();
  ShowWindow(host.window, SW_SHOWNOACTIVATE);
  SetTimer(host.window, 1, 50, nullptr);  // the caption follows the command buffer

  hooks.Start();
  manager.RebuildIndexes();
  host.ShowState();

  RunMessageLoop();
  hooks.Stop();
  return 0;
}

}  // namespace
}  // namespace quillora

int wmain(int argc, wchar_t** argv) {
  try {
    return quillora::Run(argc, argv);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "action_host: %s\n", error.what());
    return 1;
  }
}
