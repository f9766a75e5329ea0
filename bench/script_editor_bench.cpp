// The script editor's colouring on a long script: opening a 10,000-line VBScript coloured,
// against putting the same text into the control plain; and typing one character in its
// middle with the edited lines coloured again, against the same keystroke in a plain control.
// The aim for a keystroke is under 16 ms. --quick uses 1,000 lines.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "bench_timing.h"
#include "framework/win/wide_view.h"
#include "script_editor/win/code_editor_win.h"
#include "ui/form_win.h"

using namespace quillora;
using namespace quillora::bench;

namespace {

class TBenchForm : public TForm {
 public:
  TBenchForm() : TForm({u"Script editor bench", 640, 480, true}) {
    CreateForm(nullptr);
    Editor = &Add<TCodeEditor>({0, 0, 640, 480}, u"");
    ShowWindow(Handle(), SW_SHOWNOACTIVATE);
  }
  TCodeEditor* Editor = nullptr;
};

WideString Script(int lines) {
  WideString text;
  for (int i = 0; i < lines; ++i) {
    const WideString n = Utf8ToWide(std::to_string(i));
    text += u"Dim value" + n + u" : value" + n + u" = \"text " + n + u"\" & " + n + u" ' note " + n + u"\r\n";
  }
  return text;
}

void PutCaretAtLine(HWND editor, int line) {
  const auto at = SendMessageW(editor, EM_LINEINDEX, static_cast<WPARAM>(line), 0);
  SendMessageW(editor, EM_SETSEL, static_cast<WPARAM>(at + 4), at + 4);
}

}  // namespace

int main(int argc, char** argv) {
  const bool quick = argc > 1 && std::strcmp(argv[1], "--quick") == 0;
  const int lines = quick ? 1000 : 10000;
  const int keys = quick ? 5 : 25;
  const WideString text = Script(lines);
  TBenchForm coloured, plain;
  PumpMessages();

  auto start = TBenchClock::now();
  SendMessageW(plain.Editor->Handle(), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(AsWin(text)));
  PumpMessages();
  const double plainLoad = MillisecondsSince(start);

  start = TBenchClock::now();
  coloured.Editor->LoadText(text, TSyntaxLanguage::VBScript);
  PumpMessages();
  const double colouredLoad = MillisecondsSince(start);

  std::vector<double> plainKeys, colouredKeys;
  for (int i = 0; i < keys; ++i) {
    PutCaretAtLine(plain.Editor->Handle(), lines / 2);
    start = TBenchClock::now();
    SendMessageW(plain.Editor->Handle(), WM_CHAR, 'x', 1);
    PumpMessages();
    plainKeys.push_back(MillisecondsSince(start));

    PutCaretAtLine(coloured.Editor->Handle(), lines / 2);
    start = TBenchClock::now();
    SendMessageW(coloured.Editor->Handle(), WM_CHAR, 'x', 1);
    coloured.Editor->Recolour();
    PumpMessages();
    colouredKeys.push_back(MillisecondsSince(start));
  }
  const double plainKey = Median(plainKeys), colouredKey = Median(colouredKeys);
  std::printf("script lines: %d\n", lines);
  std::printf("open: coloured %.1f ms, plain %.1f ms, ratio %.2f\n", colouredLoad, plainLoad, colouredLoad / plainLoad);
  std::printf("one typed character (median of %d): coloured %.2f ms, plain %.2f ms, ratio %.2f (aim: under 16 ms)\n",
              keys, colouredKey, plainKey, colouredKey / std::max(plainKey, 0.001));
  return 0;
}
