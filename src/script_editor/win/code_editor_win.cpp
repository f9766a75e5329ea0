/*
 * Puts a rich edit control behind the code editor. Creation sets the control's limits, undo and
 * change notices. Each change notice raises OnChange at once and posts a deferred call, which
 * hands the current lines to the colourer and repaints only the line range it returns. Text,
 * selection and replacement go through the control's own messages and character positions, so the
 * search code and the caret commands work on the same positions.
 */
#include "script_editor/win/code_editor_win.h"

#include <richedit.h>
#include <richole.h>
#include <tom.h>

#include <string>

#include "framework/scope_guard.h"
#include "framework/win/com.h"
#include "framework/win/wide_view.h"
#include "ui/form_win.h"
#include "ui/rich_edit_win.h"

namespace quillora {

namespace {

// ITextDocument's id, which MinGW's uuid library lacks.
constexpr GUID kIidTextDocument{0x8CC497C0, 0xA1DF, 0x11CE, {0x80, 0x98, 0x00, 0xAA, 0x00, 0x47, 0xBE, 0x5D}};

}  // namespace

// ES_NOHIDESEL keeps the selection drawn when focus leaves the control, so a match stays visible
// while the confirmation dialog is active. ES_WANTRETURN lets Enter insert a line break instead of
// going to the form.
TCodeEditor::TCodeEditor()
    : TControl({RichEditClass(),
                WS_TABSTOP | WS_VSCROLL | WS_HSCROLL | ES_MULTILINE | ES_AUTOVSCROLL | ES_AUTOHSCROLL | ES_NOHIDESEL |
                    ES_WANTRETURN,
                WS_EX_CLIENTEDGE}) {}

void TCodeEditor::Created() {
  // Raises the text limit to 64 * 1024 * 1024 characters, well above the 16 MiB that Open reads.
  SendMessageW(Handle(), EM_EXLIMITTEXT, 0, 64 * 1024 * 1024);
  // Lines are never wrapped, so the control's lines are the script's.
  SendMessageW(Handle(), EM_SETTARGETDEVICE, 0, 1);
  // Rich text mode is what allows colours per character. The control takes a change of text mode
  // only while it is empty, so this comes before LoadText fills it.
  SendMessageW(Handle(), EM_SETTEXTMODE, TM_RICHTEXT | TM_MULTILEVELUNDO | TM_MULTICODEPAGE, 0);
  // Multilevel undo keeps up to 1000 steps.
  SendMessageW(Handle(), EM_SETUNDOLIMIT, 1000, 0);
  // Only EN_CHANGE is asked for; Command reacts to it, and LoadText and ApplyColours turn the mask
  // off for a while.
  SendMessageW(Handle(), EM_SETEVENTMASK, 0, ENM_CHANGE);
  LoadText(u"", TSyntaxLanguage::JavaScript);
}

void TCodeEditor::Command(WORD code) {
  // Recolouring runs later from Deferred, not inside the notice. OnChange is raised at once so
  // that the caption and commands follow every keystroke.
  if (code != EN_CHANGE) return;
  Form().PostDeferred(*this);
  Raise(OnChange);
}

void TCodeEditor::Deferred() { Recolour(); }

// The colourer is reset first, so the streamed RTF already carries the colours. The event mask is
// zeroed while streaming so that the load posts no recolour and raises no change. The undo buffer
// and the modified flag are then cleared, because the loaded text is the starting point. OnChange
// is raised by hand because the notices were off.
void TCodeEditor::LoadText(const WideString& text, TSyntaxLanguage language) {
  colourer_.Reset(language, SplitLines(text));
  const std::string rtf = ColouredRtf(colourer_);
  const LRESULT mask = SendMessageW(Handle(), EM_SETEVENTMASK, 0, 0);
  StreamInRtf(Handle(), rtf);
  SendMessageW(Handle(), EM_SETEVENTMASK, 0, mask);
  SendMessageW(Handle(), EM_EMPTYUNDOBUFFER, 0, 0);
  SendMessageW(Handle(), EM_SETMODIFY, FALSE, 0);
  Select(0, 0);
  Raise(OnChange);
}

WideString TCodeEditor::Text() const {
  // The length in characters plus one, because the byte count given to EM_GETTEXTEX includes the
  // terminator. For 10 characters the buffer holds 11, the call is given 22 bytes, and the result
  // is cut back to min(got, 10).
  GETTEXTLENGTHEX length{GTL_DEFAULT | GTL_NUMCHARS, 1200};
  const auto count = static_cast<size_t>(SendMessageW(Handle(), EM_GETTEXTLENGTHEX, reinterpret_cast<WPARAM>(&length), 0));
  WideString text(count + 1, u'\0');
  GETTEXTEX get{static_cast<DWORD>((count + 1) * sizeof(char16_t)), GT_DEFAULT, 1200, nullptr, nullptr};
  const auto got = static_cast<size_t>(SendMessageW(Handle(), EM_GETTEXTEX, reinterpret_cast<WPARAM>(&get),
                                                    reinterpret_cast<LPARAM>(text.data())));
  text.resize(std::min(got, count));
  return text;
}

// Joins the lines as SplitLines gives them, with CR LF between lines and none after the last.
WideString TCodeEditor::FileText() const {
  WideString text;
  const std::vector<WideString> lines = SplitLines(Text());
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) text += u"\r\n";
    text += lines[i];
  }
  return text;
}

bool TCodeEditor::Modified() const { return SendMessageW(Handle(), EM_GETMODIFY, 0, 0) != 0; }
void TCodeEditor::SetModified(bool modified) { SendMessageW(Handle(), EM_SETMODIFY, modified, 0); }
bool TCodeEditor::CanUndo() const { return SendMessageW(Handle(), EM_CANUNDO, 0, 0) != 0; }
bool TCodeEditor::CanRedo() const { return SendMessageW(Handle(), EM_CANREDO, 0, 0) != 0; }
bool TCodeEditor::ReadOnly() const { return (GetWindowLongW(Handle(), GWL_STYLE) & ES_READONLY) != 0; }

size_t TCodeEditor::SelStart() const {
  CHARRANGE range{};
  SendMessageW(Handle(), EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&range));
  return static_cast<size_t>(range.cpMin);
}

size_t TCodeEditor::SelEnd() const {
  CHARRANGE range{};
  SendMessageW(Handle(), EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&range));
  return static_cast<size_t>(range.cpMax);
}

// EM_SCROLLCARET brings the new selection into view, so every search match and every jump from the
// error list scrolls to where it is.
void TCodeEditor::Select(size_t start, size_t end) {
  CHARRANGE range{static_cast<LONG>(start), static_cast<LONG>(end)};
  SendMessageW(Handle(), EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&range));
  SendMessageW(Handle(), EM_SCROLLCARET, 0, 0);
}

// TRUE in EM_REPLACESEL makes the replacement undoable. The new text is then selected as
// ISearchTarget requires: replacing [4, 7) with five characters leaves [4, 9) selected.
void TCodeEditor::ReplaceRange(size_t start, size_t end, const WideString& text) {
  Select(start, end);
  SendMessageW(Handle(), EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(AsWin(text)));
  Select(start, start + text.size());
}

// A negative pos means the line start, and pos is clamped to the line length. For a line starting
// at 40 that is 12 long, pos 50 puts the caret at 52.
void TCodeEditor::ShowPosition(int line, int pos) {
  const int lines = static_cast<int>(SendMessageW(Handle(), EM_GETLINECOUNT, 0, 0));
  if (line < 0 || line >= lines) return;
  const auto start = static_cast<size_t>(SendMessageW(Handle(), EM_LINEINDEX, static_cast<WPARAM>(line), 0));
  const auto length = static_cast<int>(SendMessageW(Handle(), EM_LINELENGTH, start, 0));
  const size_t at = start + static_cast<size_t>(pos >= 0 ? std::min(pos, length) : 0);
  Select(at, at);
}

// The caret is the selection's end, as for searching. The column is its distance from the start of
// its line.
std::pair<int, int> TCodeEditor::CaretPosition() const {
  const size_t caret = SelEnd();
  const auto line = static_cast<int>(SendMessageW(Handle(), EM_EXLINEFROMCHAR, 0, static_cast<LPARAM>(caret)));
  const auto start = static_cast<size_t>(SendMessageW(Handle(), EM_LINEINDEX, static_cast<WPARAM>(line), 0));
  return {line, static_cast<int>(caret - start)};
}

void TCodeEditor::Recolour() {
  const TLineRange range = colourer_.Update(SplitLines(Text()));
  // The colourer returns the lines whose colours changed; an empty range (End <= First) paints
  // nothing.
  if (range.End > range.First) ApplyColours(range);
}

// Painting works by selecting each part and setting its colour, so first undo is suspended through
// the document interface, and the modified flag, selection and event mask are saved. Redraw is
// turned off and notices are muted, so the format changes raise no EN_CHANGE back into Command.
// The scope guard puts everything back on any way out.
void TCodeEditor::ApplyColours(const TLineRange& range) {
  // Colouring is no edit of the user's: no undo step, and the mark of changes stays.
  TComPtr<IRichEditOle> ole;
  SendMessageW(Handle(), EM_GETOLEINTERFACE, 0, reinterpret_cast<LPARAM>(ole.Put()));
  TComPtr<ITextDocument> document;
  // Without the document interface, colouring still runs, just without the undo suspension.
  if (ole) ole->QueryInterface(kIidTextDocument, reinterpret_cast<void**>(document.Put()));
  if (document) document->Undo(tomSuspend, nullptr);
  const bool modified = Modified();
  CHARRANGE selection{};
  SendMessageW(Handle(), EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&selection));
  const LRESULT mask = SendMessageW(Handle(), EM_SETEVENTMASK, 0, 0);
  SendMessageW(Handle(), WM_SETREDRAW, FALSE, 0);
  const TScopeExit restore([&] {
    SendMessageW(Handle(), EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&selection));
    SendMessageW(Handle(), WM_SETREDRAW, TRUE, 0);
    InvalidateRect(Handle(), nullptr, FALSE);
    SendMessageW(Handle(), EM_SETEVENTMASK, 0, mask);
    SendMessageW(Handle(), EM_SETMODIFY, modified, 0);
    if (document) document->Undo(tomResume, nullptr);
  });

  size_t offset = 0;
  for (size_t line = 0; line < range.First; ++line) offset += colourer_.Line(line).size() + 1;
  const auto paint = [&](size_t start, size_t end, TSyntaxKind kind) {
    CHARRANGE part{static_cast<LONG>(start), static_cast<LONG>(end)};
    SendMessageW(Handle(), EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&part));
    CHARFORMAT2W format{};
    format.cbSize = sizeof format;
    format.dwMask = CFM_COLOR;
    format.crTextColor = SyntaxColour(kind);
    SendMessageW(Handle(), EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&format));
  };
  for (size_t line = range.First; line < range.End; ++line) {
    const size_t length = colourer_.Line(line).size();
    // The whole line is reset to the plain colour first so that colours of tokens that are gone
    // are cleared; tokens are then painted over it.
    if (length > 0) paint(offset, offset + length, TSyntaxKind::Text);
    for (const TSyntaxToken& token : colourer_.Tokens(line))
      paint(offset + token.Start, offset + token.Start + token.Length, token.Kind);
    offset += length + 1;
  }
}

}  // namespace quillora
