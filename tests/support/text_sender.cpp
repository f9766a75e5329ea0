// text_sender.exe: the program's writing side on its own, for the end-to-end scenarios. It
// runs its commands in order against whatever window has the focus:
//   type TEXT            type the text key by key
//   paste TEXT           paste the text with Shift+Insert, then give the clipboard back
//   input TEXT           put the text in as the focused program's profile says
//   erase N              erase N characters with the profile's erase keystroke
//   release              release the modifiers the user holds
//   keys SEQUENCE        press a key sequence
//   profiles FILE        load application profiles from FILE
//   add-profile FILE NAME typed|pasted ERASE_CODE   append a profile to FILE
//   shell FILE           open FILE through the shell (prints 1 when the shell took it)
//   sequence             print the clipboard's sequence number
//   wait MS              wait, serving messages
// TEXT understands \n, \r, \t, \\ and \u{hex} escapes.
#include <windows.h>
#include <shellapi.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "clipboard/win/clipboard_win.h"
#include "framework/exception.h"
#include "framework/win/message_pump_win.h"
#include "framework/win/wide_view.h"
#include "input/application_profiles_win.h"
#include "input/key_sequence.h"
#include "triggering/run_output_win.h"
#include "input/text_input_win.h"
#include "text_escapes.h"

namespace quillora {
namespace {

int Run(int argc, wchar_t** argv) {
  InstallSystemFormatNames();
  TApplicationProfileManager profiles;
  UseSystemEnvironmentExpander(profiles);
  TKeystrokeSender sender;
  TRunOutput output(sender, nullptr, profiles);
  TTextInput input(sender);
  auto next = [&](int& i) -> WideString {
    if (i + 1 >= argc) throw Exception(u"missing argument after " + FromWin(argv[i]));
    return FromWin(argv[++i]);
  };
  for (int i = 1; i < argc; ++i) {
    const WideString command = FromWin(argv[i]);
    if (command == u"type") {
      sender.SendText(Unescape(next(i)), true);
    } else if (command == u"paste") {
      input.InputText(Unescape(next(i)), true, false, {});
    } else if (command == u"input") {
      output.UpdateCurrentProfile();
      input.InputText(Unescape(next(i)), output.CurrentProfile());
    } else if (command == u"erase") {
      output.UpdateCurrentProfile();
      output.EraseCharacters(std::stoi(WideToUtf8(next(i))));
    } else if (command == u"release") {
      output.ReleaseHeldModifiers();
    } else if (command == u"keys") {
      TSendKeyParser parser;
      if (!parser.Parse(next(i))) throw Exception(parser.ErrorMessage());
      parser.SendAll(sender);
    } else if (command == u"profiles") {
      profiles.LoadProfiles(next(i));
    } else if (command == u"add-profile") {
      const WideString file = next(i);
      TApplicationProfileManager manager;
      UseSystemEnvironmentExpander(manager);
      manager.LoadProfiles(file);
      TApplicationProfile& profile = manager.AddProfile();
      profile.SetProcessFileName(next(i));
      profile.SetAutoInputTextByKeystrokes(next(i) == u"typed");
      profile.EraseKeys().SetSingle(static_cast<uint32_t>(std::stoul(WideToUtf8(next(i)), nullptr, 0)));
      manager.MarkChanged();
      manager.SaveProfiles(file);
    } else if (command == u"shell") {
      // Only for probing how the system opens things.
      const WideString file = next(i);
      SHELLEXECUTEINFOW info{};
      info.cbSize = sizeof info;
      info.fMask = SEE_MASK_NOASYNC;
      info.lpVerb = L"open";
      info.lpFile = AsWin(file);
      info.nShow = SW_SHOWNORMAL;
      std::printf("%d\n", ShellExecuteExW(&info) ? 1 : 0);
    } else if (command == u"sequence") {
      std::printf("%lu\n", static_cast<unsigned long>(GetClipboardSequenceNumber()));
    } else if (command == u"wait") {
      ServeMessagesFor(TMilliseconds(std::max(std::stoi(WideToUtf8(next(i))), 0)));
    } else {
      throw Exception(u"unknown command " + command);
    }
    std::fflush(stdout);
  }
  return 0;
}

}  // namespace
}  // namespace quillora

int wmain(int argc, wchar_t** argv) {
  try {
    return quillora::Run(argc, argv);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "text_sender: %s\n", error.what());
    return 1;
  }
}
