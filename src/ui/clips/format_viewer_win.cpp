/*
 * Runs the clip preview frame. Three views share one rectangle: a read-only rich edit, a picture
 * control and a virtual file list, and ShowOnly makes one of them visible. ShowClip either reads a
 * clip's data on the calling thread or hands the read to TPreviewLoader, whose worker thread reads
 * the data file and posts the result back through a message-only window, where only the newest
 * load reaches Loaded. TPreviewSubject remembers what is shown so the same object again does
 * nothing, and it is reset whenever a read fails so the next attempt reads again.
 */
#include "ui/clips/format_viewer_win.h"

#include <richedit.h>

#include <deque>
#include <mutex>

#include "framework/scope_guard.h"
#include "framework/win/wide_view.h"
#include "framework/win/window_win.h"
#include "framework/worker_task.h"
#include "ui/rich_edit_win.h"

namespace quillora {
namespace {

constexpr wchar_t kPictureClass[] = L"QuilloraClipPicture";

// Registers the class once, on first use, through a function-local static. DefWindowProcW serves
// only until Created swaps in Procedure.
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

}  // namespace

// --- picture ---

TPictureView::TPictureView() : TControl({PictureClass(), 0, WS_EX_CLIENTEDGE}) {}

// The bitmap is taken by value and moved in, and the whole client area is invalidated so the old
// picture's margins are erased too.
void TPictureView::SetPicture(std::vector<uint8_t> bitmapFile) {
  file_ = std::move(bitmapFile);
  InvalidateRect(Handle(), nullptr, TRUE);
}

void TPictureView::Created() {
  // The object pointer goes into GWLP_USERDATA before the window procedure is replaced, so
  // Procedure never runs without finding its view.
  SetWindowLongPtrW(Handle(), GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  SetWindowLongPtrW(Handle(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&TPictureView::Procedure));
}

TPicturePlace TPictureView::PlaceNow() const {
  // A file shorter than the 14-byte BITMAPFILEHEADER plus the 40-byte BITMAPINFOHEADER has no
  // readable header, and the place stays empty.
  if (file_.size() < 14 + 40) return {};
  const auto* info = reinterpret_cast<const BITMAPINFOHEADER*>(file_.data() + 14);
  RECT client{};
  GetClientRect(Handle(), &client);
  // A negative biHeight marks a top-down bitmap, so its size is the absolute value: a 200 by -100
  // bitmap is fitted as 200 by 100.
  const LONG height = info->biHeight < 0 ? -info->biHeight : info->biHeight;
  return FitPicture(info->biWidth, height, client.right, client.bottom);
}

void TPictureView::Paint(HDC dc) const {
  if (file_.size() < 14 + 40) return;
  const auto* info = reinterpret_cast<const BITMAPINFO*>(file_.data() + 14);
  uint32_t offset = 0;
  // Bytes 10 to 13 of the file header give where the pixel bits start. They are copied byte by
  // byte because the field is not aligned for a direct read.
  std::copy_n(file_.data() + 10, 4, reinterpret_cast<uint8_t*>(&offset));
  const TPicturePlace place = PlaceNow();
  const LONG height = info->bmiHeader.biHeight < 0 ? -info->bmiHeader.biHeight : info->bmiHeader.biHeight;
  // HALFTONE mode averages the pixels it drops, so a shrunk picture keeps its detail.
  SetStretchBltMode(dc, HALFTONE);
  StretchDIBits(dc, place.Left, place.Top, place.Width, place.Height, 0, 0, info->bmiHeader.biWidth, height,
                file_.data() + offset, info, DIB_RGB_COLORS, SRCCOPY);
}

LRESULT CALLBACK TPictureView::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  const auto* view = reinterpret_cast<const TPictureView*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  // Messages that arrive before Created has stored the view, or any other message, go to
  // DefWindowProcW.
  if (view && message == WM_PAINT) {
    PAINTSTRUCT paint{};
    const HDC dc = BeginPaint(window, &paint);
    view->Paint(dc);
    EndPaint(window, &paint);
    return 0;
  }
  // The picture is centred, so after a resize the whole area is repainted, not only the newly
  // exposed part.
  if (message == WM_SIZE) InvalidateRect(window, nullptr, TRUE);
  return DefWindowProcW(window, message, wParam, lParam);
}

// --- rich edit ---

TRichViewer::TRichViewer()
    : TControl({RichEditClass(), WS_TABSTOP | WS_VSCROLL | WS_HSCROLL | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL,
                WS_EX_CLIENTEDGE}) {}

void TRichViewer::SetPlainText(const WideString& text) {
  // The text limit is raised to 16,777,216 characters before the text is set, so a long clip is
  // not cut off at the control's default limit.
  SendMessageW(Handle(), EM_EXLIMITTEXT, 0, 16777216);
  SendMessageW(Handle(), EM_SETBKGNDCOLOR, 0, GetSysColor(COLOR_BTNFACE));
  // Code page 1200 tells EM_SETTEXTEX that the text is UTF-16.
  SETTEXTEX set{ST_DEFAULT, 1200};
  SendMessageW(Handle(), EM_SETTEXTEX, reinterpret_cast<WPARAM>(&set), reinterpret_cast<LPARAM>(AsWin(text)));
}

bool TRichViewer::SetRtf(const std::string& rtf) {
  SendMessageW(Handle(), EM_EXLIMITTEXT, 0, 16777216);
  SendMessageW(Handle(), EM_SETBKGNDCOLOR, 0, GetSysColor(COLOR_BTNFACE));
  return StreamInRtf(Handle(), rtf);
}

// --- the worker that reads big clips ---

// A hidden window on the viewer's thread and a worker thread: the worker takes the newest
// load, reads the data file and makes the preview, and the window hands the result to the
// viewer on its own thread.
class TPreviewLoader : private TWindow {
 public:
  // The window is created first, so window_ exists before the worker can post to it.
  explicit TPreviewLoader(TFrameMultiClipbrdFormatViewer& viewer) : viewer_(viewer) {
    Create(DialogWindowClass(L"QuilloraPreviewLoader"), 0, L"", WS_POPUP, 0, 0, 0, 0, HWND_MESSAGE);
    window_ = Handle();
    thread_ = std::make_unique<TSyncThread>([this](TTaskContext& context) { Serve(context); });
    thread_->Start();
  }
  ~TPreviewLoader() override {
    // Closing the queue lets Serve see IsClosed and return, so the join below ends.
    loads_.Close();
    // Joined before the window goes: the worker posts to it.
    thread_.reset();
  }

  TPreviewLoads& Loads() { return loads_; }

 private:
  static constexpr UINT kLoadedMessage = WM_APP + 0x3E1;
  struct TResult {
    uint64_t number = 0;
    TPreviewContent content;
    std::exception_ptr error;
  };

  void Serve(TTaskContext& context) {
    for (;;) {
      context.CheckPause();
      // An empty answer either means the queue was closed, which ends the worker, or that nothing
      // was asked, and the loop goes round so CheckPause is reached again.
      std::optional<std::pair<uint64_t, TPreviewLoad>> next = loads_.Next(50);
      if (!next) {
        if (loads_.IsClosed()) return;
        continue;
      }
      TResult result{next->first, {}, nullptr};
      try {
        result.content = LoadPreviewContent(*next->second.Files, next->second.Path, next->second.ContentType);
      } catch (...) {
        // The error is carried to the window's thread and rethrown there by Loaded, not raised on
        // the worker.
        result.error = std::current_exception();
      }
      // A newer load came meanwhile: this one is not shown.
      if (!loads_.IsLatest(result.number)) continue;
      {
        const std::lock_guard<std::mutex> guard(lock_);
        results_.push_back(std::move(result));
      }
      PostMessageW(window_, kLoadedMessage, 0, 0);
    }
  }

  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message != kLoadedMessage) return DefaultHandling(message, wParam, lParam);
    std::deque<TResult> results;
    {
      const std::lock_guard<std::mutex> guard(lock_);
      // The results are swapped out under the lock, so Loaded runs without holding it.
      results.swap(results_);
    }
    // Latest is checked again because a newer Ask or Drop may come between the post and this
    // message.
    for (TResult& result : results)
      if (loads_.IsLatest(result.number)) viewer_.Loaded(result.number, std::move(result.content), result.error);
    return 0;
  }

  TFrameMultiClipbrdFormatViewer& viewer_;
  HWND window_ = nullptr;
  TPreviewLoads loads_;
  std::mutex lock_;
  std::deque<TResult> results_;
  std::unique_ptr<TSyncThread> thread_;
};

// --- viewer ---

TFrameMultiClipbrdFormatViewer::TFrameMultiClipbrdFormatViewer(TForm& form, const TLayoutRect& place)
    : TFrame(form, place), place_(place) {
  const TLayoutRect all{0, 0, place.Width, place.Height};
  RichEditViewer = &Add<TRichViewer>(all, u"");
  RichEditViewer->Hint = u"The selected clip";
  PictureView = &Add<TPictureView>(all, u"");
  FileListView = &Add<TReportList>(all, u"");
  FileListView->AddColumn(u"File name", 280);
  // The file list is virtual: it asks for each row's text, and an index outside files_ yields an
  // empty string.
  FileListView->OnGetText = [this](int item, int) {
    return item >= 0 && item < static_cast<int>(files_.size()) ? files_[static_cast<size_t>(item)] : WideString();
  };
  ShowOnly(RichEditViewer);
  ShowText(u"No clips", TFormatViewKind::Unknown);
  subject_.Reset();
  loader_ = std::make_unique<TPreviewLoader>(*this);
}

TFrameMultiClipbrdFormatViewer::~TFrameMultiClipbrdFormatViewer() = default;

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
  // Dropping the loads keeps a read started for the old subject from landing on the reset view.
  loader_->Loads().Drop();
  loading_ = false;
  PictureView->SetPicture({});
  files_.clear();
  FileListView->SetItemCount(0);
  ShowText(u"No clips", TFormatViewKind::Unknown);
}

void TFrameMultiClipbrdFormatViewer::Forget(const TMultiClipboard& object) {
  const TMultiClipboard* before = subject_.Object();
  subject_.Forget(object);
  // The view is reset only when something was shown and Forget cleared it; forgetting an object
  // that is not shown leaves the view as it is.
  if (before && !subject_.Object()) ResetViewer();
}

void TFrameMultiClipbrdFormatViewer::ShowContent(TPreviewContent content) {
  switch (content.Kind) {
    case TFormatViewKind::Rtf:
      RichEditViewer->SetRtf(content.Rtf);
      shownKind_ = content.Kind;
      ShowOnly(RichEditViewer);
      return;
    case TFormatViewKind::Picture:
      PictureView->SetPicture(std::move(content.Bitmap));
      shownKind_ = content.Kind;
      ShowOnly(PictureView);
      return;
    case TFormatViewKind::FileList:
      files_ = std::move(content.Files);
      FileListView->SetItemCount(static_cast<int>(files_.size()));
      InvalidateRect(FileListView->Handle(), nullptr, TRUE);
      shownKind_ = content.Kind;
      ShowOnly(FileListView);
      return;
    default:
      ShowText(content.Text, content.Kind);
      return;
  }
}

void TFrameMultiClipbrdFormatViewer::Loaded(uint64_t, TPreviewContent content, const std::exception_ptr& error) {
  loading_ = false;
  if (error) {
    // The subject is reset so that asking for the same clip again reads it again, instead of
    // Remember treating it as already shown.
    subject_.Reset();
    ShowText(u"No clips", TFormatViewKind::Unknown);
    std::rethrow_exception(error);
  }
  ShowContent(std::move(content));
}

void TFrameMultiClipbrdFormatViewer::ShowSingleFormat(const TClipboardFormat* format) {
  // With the subject reset, a later ShowClip of the clip shown before fills the view again.
  subject_.Reset();
  loader_->Loads().Drop();
  loading_ = false;
  if (format)
    ShowContent(PreviewContentOf(*format));
  else
    ShowText(u"", TFormatViewKind::Unknown);
}

void TFrameMultiClipbrdFormatViewer::ShowClip(TMultiClipboard* object) {
  // Remember returns false for the object already shown, so repeating a selection does not reload
  // its data.
  if (!subject_.Remember(object)) return;
  // Whatever was being read for the view no longer shows.
  loader_->Loads().Drop();
  loading_ = false;
  if (!object) {
    ShowText(u"No clips", TFormatViewKind::Unknown);
    return;
  }
  if (object->IsCategory()) {
    ShowText(CategoryDescription(static_cast<TMultiClipboardCategory*>(object)->List()), TFormatViewKind::Unknown);
    return;
  }
  if (!object->IsLoaded()) {
    // A big data file is read on the worker; the window goes on meanwhile.
    const WideString folder = object->StoreFolder(), name = object->StoredDataFileName();
    IClipStore* store = object->Store();
    // Only a bare file name in a known folder of a clip with a store is read on the worker; any
    // other clip is loaded in place below.
    if (store && !folder.empty() && IsBareClipFileName(name)) {
      const WideString path = folder + name;
      // The recorded size is used when it is not zero, else the store is asked, and an unknown
      // size counts as 0. A 300 KiB file (at least 256 KiB) goes to the worker; a 100 KiB one is
      // read here.
      const uint64_t size = object->DataFileSize() ? object->DataFileSize() : store->Files().Size(path).value_or(0);
      if (size >= kBackgroundLoadBytes) {
        ShowText(u"Loading...", TFormatViewKind::Unknown);
        loading_ = true;
        loader_->Loads().Ask({&store->Files(), path, object->ContentType()});
        return;
      }
    }
  }
  const HCURSOR cursor = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
  // The guard restores the cursor on every way out, the rethrow included.
  const TScopeExit restore([cursor] { SetCursor(cursor); });
  try {
    object->EnsureDataLoaded();
  } catch (...) {
    subject_.Reset();
    ShowText(u"No clips", TFormatViewKind::Unknown);
    throw;
  }
  ShowContent(PreviewContentOf(object->Formats(), object->ContentType()));
  // The preview keeps its own copy, so the clip's data is released right after the view is filled.
  object->UnloadData();
}

}  // namespace quillora
