/*
 * Turns a clip's stored formats into what the preview shows: it picks the preferred format for a
 * content type, maps its view kind to text, RTF, bitmap file bytes or a file list, and falls back
 * to an "Unknown format" or "No clips" text. TPreviewLoads is a mutex-guarded single slot between
 * the window, which asks for loads, and a worker, which takes them with Next. Each Ask replaces
 * the waiting load and raises a number; Drop also raises it. A worker can therefore check with
 * IsLatest whether its result is still wanted.
 */
#include "ui/clips/clip_preview_content.h"

#include <chrono>

namespace quillora {
namespace {

// Clip text may carry a terminating zero and bytes after it; only the part before the first zero
// is shown.
WideString UpToZero(WideString text) {
  if (const size_t zero = text.find(u'\0'); zero != WideString::npos) text.resize(zero);
  return text;
}

TPreviewContent TextContent(TFormatViewKind kind, WideString text) {
  TPreviewContent content;
  content.Kind = kind;
  content.Text = std::move(text);
  return content;
}

}  // namespace

TPreviewContent PreviewContentOf(const TClipboardFormat& format) {
  const TFormatViewKind kind = FormatViewKindOf(format);
  switch (kind) {
    case TFormatViewKind::Text:
      return TextContent(kind, UpToZero(AnsiToWide(static_cast<const TClipboardFormatText&>(format).GetText())));
    case TFormatViewKind::UnicodeText:
      return TextContent(kind, UpToZero(static_cast<const TClipboardFormatUnicodeText&>(format).GetText()));
    case TFormatViewKind::Rtf: {
      TPreviewContent content;
      content.Kind = kind;
      content.Rtf = static_cast<const TClipboardFormatRTF&>(format).GetText();
      if (const size_t zero = content.Rtf.find('\0'); zero != std::string::npos) content.Rtf.resize(zero);
      return content;
    }
    case TFormatViewKind::Html:
      // No HTML engine is relied on: the page's text shows, and nothing in it runs.
      return TextContent(kind, HtmlPlainText(static_cast<const TClipboardFormatHTML&>(format).GetText()));
    case TFormatViewKind::Picture: {
      std::optional<std::vector<uint8_t>> file = DibToBitmapFile(static_cast<const TClipboardFormatDIB&>(format).Data());
      // A DIB that can't be turned into a bitmap file falls through to the "Unknown format" text.
      if (!file) break;
      TPreviewContent content;
      content.Kind = kind;
      content.Bitmap = std::move(*file);
      return content;
    }
    case TFormatViewKind::FileList: {
      TPreviewContent content;
      content.Kind = kind;
      content.Files = static_cast<const TClipboardFormatHDrop&>(format).Files();
      return content;
    }
    case TFormatViewKind::Unknown:
      break;
  }
  return TextContent(TFormatViewKind::Unknown, u"Unknown format");
}

TPreviewContent PreviewContentOf(const TClipboardFormatList& formats, uint8_t contentType) {
  const int index = PreferredFormatIndex(formats, contentType);
  if (index < 0) return TextContent(TFormatViewKind::Unknown, u"No clips");
  return PreviewContentOf(formats.Item(static_cast<size_t>(index)));
}

TPreviewContent LoadPreviewContent(IClipFiles& files, const WideString& path, uint8_t contentType) {
  // A missing path or file shows "No clips" without opening anything.
  if (path.empty() || !files.Exists(path)) return TextContent(TFormatViewKind::Unknown, u"No clips");
  const INameValueTreePtr tree = files.OpenTree(path);
  TSystemClipboard data;
  data.LoadFromNode(*tree, tree->GetRoot());
  return PreviewContentOf(data.Formats(), contentType);
}

uint64_t TPreviewLoads::Ask(TPreviewLoad load) {
  const std::lock_guard<std::mutex> guard(lock_);
  waiting_ = std::move(load);
  // Replacing the waiting load means only the most recent request is ever run; its number is what
  // IsLatest compares against.
  const uint64_t number = ++latest_;
  asked_.notify_all();
  return number;
}

void TPreviewLoads::Drop() {
  const std::lock_guard<std::mutex> guard(lock_);
  waiting_.reset();
  // Raising the number makes any load already taken by the worker stale, so its result fails
  // IsLatest.
  ++latest_;
}

std::optional<std::pair<uint64_t, TPreviewLoad>> TPreviewLoads::Next(int timeoutMilliseconds) {
  std::unique_lock<std::mutex> guard(lock_);
  // Wakes on a new request, on Close, or when the timeout runs out; none is answered for a timeout
  // and after closing.
  asked_.wait_for(guard, std::chrono::milliseconds(timeoutMilliseconds), [this] { return closed_ || waiting_; });
  if (closed_ || !waiting_) return std::nullopt;
  // The load is paired with the current number, which is the one Ask returned for it, since any
  // later Ask would have replaced it.
  std::pair<uint64_t, TPreviewLoad> next{latest_, std::move(*waiting_)};
  waiting_.reset();
  return next;
}

bool TPreviewLoads::IsLatest(uint64_t number) const {
  const std::lock_guard<std::mutex> guard(lock_);
  return number == latest_;
}

bool TPreviewLoads::IsClosed() const {
  const std::lock_guard<std::mutex> guard(lock_);
  return closed_;
}

void TPreviewLoads::Close() {
  const std::lock_guard<std::mutex> guard(lock_);
  closed_ = true;
  // Discards a pending request and wakes every waiting Next so a worker can stop.
  waiting_.reset();
  asked_.notify_all();
}

}  // namespace quillora
