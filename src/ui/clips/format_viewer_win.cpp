#include "ui/clips/format_viewer_win.h"

#include <richedit.h>

#include "framework/scope_guard.h"
#include "framework/win/wide_view.h"

namespace quillora {
namespace {

constexpr wchar_t kPictureClass[] = L"QuilloraClipPicture";

const wchar_t* RichEditClass() {
  // Loaded once for the process; the class stays registered while the library is loaded.
  static const bool loaded = LoadLibraryW(L"riched20.dll") != nullptr;
  (void)loaded;
  return RICHEDIT_CLASSW;
}

const wchar_t* PictureClass() {
  static const bool registered = [] {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_WINDOW + 1));
    windowClass.lpszClassName = kPictureClass;
    return RegisterClassW(&windowClass) != 0;
  }();
  (void)registered;
  return kPictureClass;
}

WideString UpToZero(WideString text) {
  if (const size_t zero = text.find(u'\0'); zero != WideString::npos) text.resize(zero);
  return text;
}

struct TRtfReader {
  const std::string* text;
  size_t position = 0;
};

DWORD CALLBACK ReadRtf(DWORD_PTR cookie, LPBYTE buffer, LONG count, LONG* read) {
  auto* reader = reinterpret_cast<TRtfReader*>(cookie);
  const size_t left = reader->text->size() - reader->position;
  const size_t take = std::min<size_t>(left, static_cast<size_t>(count));
  std::copy_n(reader->text->data() + reader->position, take, buffer);
  reader->position += take;
  *read = static_cast<LONG>(take);
  return 0;
}

}  // namespace

// --- picture ---

TPictureView::TPictureView() : TControl({PictureClass(), 0, WS_EX_CLIENTEDGE}) {}

void TPictureView::SetPicture(std::vector<uint8_t> bitmapFile) {
  file_ = std::move(bitmapFile);
  InvalidateRect(Handle(), nullptr, TRUE);
}

void TPictureView::Created() {
  SetWindowLongPtrW(Handle(), GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  SetWindowLongPtrW(Handle(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&TPictureView::Procedure));
}

TPicturePlace TPictureView::PlaceNow() const {
  if (file_.size() < 14 + 40) return {};
  const auto* info = reinterpret_cast<const BITMAPINFOHEADER*>(file_.data() + 14);
  RECT client{};
  GetClientRect(Handle(), &client);
  const LONG height = info->biHeight < 0 ? -info->biHeight : info->biHeight;
  return FitPicture(info->biWidth, height, client.right, client.bottom);
}

void TPictureView::Paint(HDC dc) const {
  if (file_.size() < 14 + 40) return;
  const auto* info = reinterpret_cast<const BITMAPINFO*>(file_.data() + 14);
  uint32_t offset = 0;
  std::copy_n(file_.data() + 10, 4, reinterpret_cast<uint8_t*>(&offset));
  const TPicturePlace place = PlaceNow();
  const LONG height = info->bmiHeader.biHeight < 0 ? -info->bmiHeader.biHeight : info->bmiHeader.biHeight;
  SetStretchBltMode(dc, HALFTONE);
  StretchDIBits(dc, place.Left, place.Top, place.Width, place.Height, 0, 0, info->bmiHeader.biWidth, height,
                file_.data() + offset, info, DIB_RGB_COLORS, SRCCOPY);
}

LRESULT CALLBACK TPictureView::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  const auto* view = reinterpret_cast<const TPictureView*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (view && message == WM_PAINT) {
    PAINTSTRUCT paint{};
    const HDC dc = BeginPaint(window, &paint);
    view->Paint(dc);
    EndPaint(window, &paint);
    return 0;
  }
  if (message == WM_SIZE) InvalidateRect(window, nullptr, TRUE);
  return DefWindowProcW(window, message, wParam, lParam);
}

// --- rich edit ---

TRichViewer::TRichViewer()
    : TControl({RichEditClass(), WS_TABSTOP | WS_VSCROLL | WS_HSCROLL | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL,
                WS_EX_CLIENTEDGE}) {}

void TRichViewer::SetPlainText(const WideString& text) {
  SendMessageW(Handle(), EM_EXLIMITTEXT, 0, 16777216);
  SendMessageW(Handle(), EM_SETBKGNDCOLOR, 0, GetSysColor(COLOR_BTNFACE));
  SETTEXTEX set{ST_DEFAULT, 1200};
  SendMessageW(Handle(), EM_SETTEXTEX, reinterpret_cast<WPARAM>(&set), reinterpret_cast<LPARAM>(AsWin(text)));
}

bool TRichViewer::SetRtf(const std::string& rtf) {
  SendMessageW(Handle(), EM_EXLIMITTEXT, 0, 16777216);
  SendMessageW(Handle(), EM_SETBKGNDCOLOR, 0, GetSysColor(COLOR_BTNFACE));
  TRtfReader reader{&rtf};
  EDITSTREAM stream{reinterpret_cast<DWORD_PTR>(&reader), 0, &ReadRtf};
  const LRESULT read = SendMessageW(Handle(), EM_STREAMIN, SF_RTF, reinterpret_cast<LPARAM>(&stream));
  return read > 0 && stream.dwError == 0;
}

// --- viewer ---

TFrameMultiClipbrdFormatViewer::TFrameMultiClipbrdFormatViewer(TForm& form, const TLayoutRect& place)
    : TFrame(form, place), place_(place) {
  const TLayoutRect all{0, 0, place.Width, place.Height};
  RichEditViewer = &Add<TRichViewer>(all, u"");
  RichEditViewer->Hint = u"The selected clip";
  PictureView = &Add<TPictureView>(all, u"");
  FileListView = &Add<TReportList>(all, u"");
  FileListView->AddColumn(u"File name", 280);
  FileListView->OnGetText = [this](int item, int) {
    return item >= 0 && item < static_cast<int>(files_.size()) ? files_[static_cast<size_t>(item)] : WideString();
  };
  ShowOnly(RichEditViewer);
  ShowText(u"No clips", TFormatViewKind::Unknown);
  subject_.Reset();
}

void TFrameMultiClipbrdFormatViewer::ShowOnly(TControl* control) {
  for (TControl* view : {static_cast<TControl*>(RichEditViewer), static_cast<TControl*>(PictureView),
                         static_cast<TControl*>(FileListView)})
    SetControlShown(*view, view == control);
}

void TFrameMultiClipbrdFormatViewer::ShowText(const WideString& text, TFormatViewKind kind) {
  RichEditViewer->SetPlainText(text);
  shownKind_ = kind;
  ShowOnly(RichEditViewer);
}

void TFrameMultiClipbrdFormatViewer::SetPlace(const TLayoutRect& place) {
  place_ = place;
  for (TControl* view : {static_cast<TControl*>(RichEditViewer), static_cast<TControl*>(PictureView),
                         static_cast<TControl*>(FileListView)})
    view->SetLayout(place);
}

void TFrameMultiClipbrdFormatViewer::ResetViewer() {
  subject_.Reset();
  PictureView->SetPicture({});
  files_.clear();
  FileListView->SetItemCount(0);
  ShowText(u"No clips", TFormatViewKind::Unknown);
}

void TFrameMultiClipbrdFormatViewer::Forget(const TMultiClipboard& object) {
  const TMultiClipboard* before = subject_.Object();
  subject_.Forget(object);
  if (before && !subject_.Object()) ResetViewer();
}

void TFrameMultiClipbrdFormatViewer::ShowFormat(const TClipboardFormat& format) {
  const TFormatViewKind kind = FormatViewKindOf(format);
  switch (kind) {
    case TFormatViewKind::Text:
      ShowText(UpToZero(AnsiToWide(static_cast<const TClipboardFormatText&>(format).GetText())), kind);
      return;
    case TFormatViewKind::UnicodeText:
      ShowText(UpToZero(static_cast<const TClipboardFormatUnicodeText&>(format).GetText()), kind);
      return;
    case TFormatViewKind::Rtf: {
      std::string rtf = static_cast<const TClipboardFormatRTF&>(format).GetText();
      if (const size_t zero = rtf.find('\0'); zero != std::string::npos) rtf.resize(zero);
      RichEditViewer->SetRtf(rtf);
      shownKind_ = kind;
      ShowOnly(RichEditViewer);
      return;
    }
    case TFormatViewKind::Html:
      // No HTML engine is relied on: the page's text shows at once, and nothing in it runs.
      ShowText(HtmlPlainText(static_cast<const TClipboardFormatHTML&>(format).GetText()), kind);
      return;
    case TFormatViewKind::Picture: {
      std::optional<std::vector<uint8_t>> file =
          DibToBitmapFile(static_cast<const TClipboardFormatDIB&>(format).Data());
      if (!file) break;
      PictureView->SetPicture(std::move(*file));
      shownKind_ = kind;
      ShowOnly(PictureView);
      return;
    }
    case TFormatViewKind::FileList:
      files_ = static_cast<const TClipboardFormatHDrop&>(format).Files();
      FileListView->SetItemCount(static_cast<int>(files_.size()));
      InvalidateRect(FileListView->Handle(), nullptr, TRUE);
      shownKind_ = kind;
      ShowOnly(FileListView);
      return;
    case TFormatViewKind::Unknown:
      break;
  }
  ShowText(u"Unknown format", TFormatViewKind::Unknown);
}

void TFrameMultiClipbrdFormatViewer::ShowClip(TMultiClipboard* object) {
  if (!subject_.Remember(object)) return;
  if (!object) {
    ShowText(u"No clips", TFormatViewKind::Unknown);
    return;
  }
  if (object->IsCategory()) {
    ShowText(CategoryDescription(static_cast<TMultiClipboardCategory*>(object)->List()), TFormatViewKind::Unknown);
    return;
  }
  const HCURSOR cursor = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
  const TScopeExit restore([cursor] { SetCursor(cursor); });
  try {
    object->EnsureDataLoaded();
  } catch (...) {
    subject_.Reset();
    ShowText(u"No clips", TFormatViewKind::Unknown);
    throw;
  }
  const int index = PreferredFormatIndex(*object);
  if (index < 0) {
    ShowText(u"No clips", TFormatViewKind::Unknown);
  } else {
    ShowFormat(object->Formats().Item(static_cast<size_t>(index)));
  }
  object->UnloadData();
}

}  // namespace quillora
