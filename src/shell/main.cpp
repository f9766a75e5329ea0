// Quillora's entry point: one instance per user session, the data folder and preferences,
// the application object with its hooks and database, and the main window.
#include <windows.h>

#include <cstdio>

#include "actions/action_types.h"
#include "clipboard/win/clipboard_win.h"
#include "input/notice_window_win.h"
#include "shell/application_win.h"
#include "shell/single_instance_win.h"
#include "ui/message_box_win.h"

namespace quillora {
namespace {

constexpr wchar_t kMainWindowClass[] = L"TFormMain";
constexpr wchar_t kMainWindowCaption[] = L"Quillora";

TVoduvAduderApplication* application = nullptr;

LRESULT CALLBACK MainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    case kNoticeActivate:
      if (application) application->Activate();
      return 0;
    default:
      return DefWindowProcW(window, message, wParam, lParam);
  }
}

HWND CreateMainWindow(HINSTANCE instance) {
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof(windowClass);
  windowClass.lpfnWndProc = MainWindowProc;
  windowClass.hInstance = instance;
  windowClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  windowClass.lpszClassName = kMainWindowClass;
  if (!RegisterClassExW(&windowClass)) throw Exception(u"Registering the main window's class failed.");
  HWND window = CreateWindowExW(0, kMainWindowClass, kMainWindowCaption, WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                                CW_USEDEFAULT, 640, 480, nullptr, nullptr, instance, nullptr);
  if (!window) throw Exception(u"Creating the main window failed.");
  return window;
}

int Run(HINSTANCE instance, int showCommand) {
  TSingleInstance single;
  if (!single.IsFirst()) {
    TSingleInstance::SignalFirstInstance();
    return 0;
  }
  InstallSystemFormatNames();
  EnsureOleInitialized();
  RegisterActionTypes();
  TVoduvAduderGlobalContext& context = GlobalContext();
  context.LoadSettings();

  TVoduvAduderApplication app(context);
  application = &app;
  const HWND window = CreateMainWindow(instance);
  app.SetMainWindow(window);
  single.PublishWindow(window);
  app.StartHooks();
  app.LoadDatabase();
  ShowWindow(window, showCommand);
  UpdateWindow(window);

  MSG message;
  int exitCode = 0;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    if (DispatchNoticeDirectly(message)) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  exitCode = static_cast<int>(message.wParam);
  app.SaveDatabase();
  app.StopHooks();
  application = nullptr;
  context.SaveSettings();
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
                                               quillora::EMessageIcon::Error);
    return 1;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "quillora: %s\n", error.what());
    return 1;
  }
}
