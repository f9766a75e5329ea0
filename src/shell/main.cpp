// Quillora's entry point: one instance per user session, the data folder and preferences,
// the application object with its hooks and database, and the main window with its tray icon.
#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <cwchar>

#include "actions/action_types.h"
#include "clipboard/win/clipboard_win.h"
#include "framework/win/message_pump_win.h"
#include "framework/win/worker_thread_win.h"
#include "framework/win/window_win.h"
#include "shell/application_win.h"
#include "shell/clip_layouts_win.h"
#include "shell/main_window_win.h"
#include "scripting/win/script_runner_win.h"
#include "shell/single_instance_win.h"
#include "ui/message_box_win.h"

namespace quillora {
namespace {

// The first argument "-autorun" (any case): started with the user's session, only the tray icon shows.
bool StartedByAutorun() {
  int count = 0;
  LPWSTR* arguments = CommandLineToArgvW(GetCommandLineW(), &count);
  const bool autorun = arguments && count > 1 && _wcsicmp(arguments[1], L"-autorun") == 0;
  LocalFree(arguments);
  return autorun;
}

int Run(HINSTANCE instance, int showCommand) {
  TSingleInstance single;
  if (!single.IsFirst()) {
    TSingleInstance::SignalFirstInstance();
    return 0;
  }
  // An error of a window's handler is told to the user, and the program goes on.
  SetWindowErrorSink([](const std::exception& error) {
    TCustomizeMessageBox::ShowChoice(Utf8ToWide(error.what()), u"Quillora", {u"OK"}, 0, 0, TMessageIcon::Error);
  });
  InstallSystemFormatNames();
  EnsureOleInitialized();
  RegisterActionTypes();
  // Scripts hand the members that need it to this thread; the scripting manager with the
  // system object is made here, on the main thread, as its main-thread members require.
  TMainThreadCalls mainThreadCalls;
  TScriptingManager::Instance();
  TApplication app;
  app.Context().LoadSettings();
  LoadClipLayouts(app.Context().Preferences());
  TFormMain form(instance, app);
  single.PublishWindow(form.Handle());
  form.Start(StartedByAutorun(), showCommand);

  const int exitCode = RunMessageLoop();
  // Also when the loop ended some other way than the Exit command.
  form.Shutdown();
  return exitCode;
}

}  // namespace
}  // namespace quillora

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int showCommand) {
  try {
    return quillora::Run(instance, showCommand);
  } catch (const quillora::EProgramExit& exit) {
    return exit.Code();
  } catch (const quillora::Exception& error) {
    quillora::TCustomizeMessageBox::ShowChoice(error.Message(), u"Quillora", {u"OK"}, 0, 0,
                                               quillora::TMessageIcon::Error);
    return 1;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "quillora: %s\n", error.what());
    return 1;
  }
}
