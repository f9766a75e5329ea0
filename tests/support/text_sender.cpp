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
//   sequence             print the clipboard's sequence number
//   wait MS              wait, serving messages
// TEXT understands \n, \r, \t, \\ and \u{hex} escapes.
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>

#include "clipboard/win/clipboard_win.h"
#include "framework/exception.h"
#include "framework/win/wide_view.h"
#include "input/application_profiles_win.h"
#include "input/key_sequence.h"
#include "input/run_output_win.h"
#include "input/text_input_win.h"

namespace quillora {
namespace {

WideString Unescape(const WideString& text) {
  WideString out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != u'\\' || i + 1 == text.size()) {
      out += text[i];
      continue;
    }
    const char16_t kind = text[++i];
    if (kind == u'n') {
      out += u'\n';
    } else if (kind == u'r') {
      out += u'\r';
    } else if (kind == u't') {
      out += u'\t';
    } else if (kind == u'u' && i + 1 < text.size() && text[i + 1] == u'{') {
      const size_t close = text.find(u'}', i);
      if (close == WideString::npos) throw Exception("unclosed \\u{ escape");
      const std::string hex = WideToUtf8(text.substr(i + 2, close - i - 2));
      const char32_t code = static_cast<char32_t>(std::stoul(hex, nullptr, 16));
      if (code >= 0x10000) {
        out += static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10));
        out += static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF));
      } else {
        out += static_cast<char16_t>(code);
      }
      i = close;
    } else {
      out += kind;
    }
  }
  return out;
}

int Run(int argc, wchar_t** argv) {
  InstallSystemFormatNames();
  UseSystemEnvironmentExpander(ApplicationProfiles());
  TKeystrokeSender sender;
  TRunOutput output(sender, nullptr);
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
      ApplicationProfiles().LoadProfiles(next(i));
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
    } else if (command == u"sequence") {
      std::printf("%lu\n", static_cast<unsigned long>(GetClipboardSequenceNumber()));
    } else if (command == u"wait") {
      TKeystrokeSender::WaitProcessingMessages(std::stoi(WideToUtf8(next(i))));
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
