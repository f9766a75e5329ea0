#pragma once
// The clip preview: a frame that shows one clip in the view its content fits (plain or
// Unicode text, rich text, HTML as its text, a picture fitted to the area, a list of files),
// a category's description, or "No clips". A clip's data is loaded only while its view is
// filled; the view keeps its own copy. A clip with a big data file is read on a worker while
// the window goes on: its preview shows once it is ready, unless another object was shown
// meanwhile (the newest wins).
#include <windows.h>

#include <memory>
#include <vector>

#include "clipboard/clip_category.h"
#include "ui/clips/clip_preview_content.h"
#include "ui/clips/clip_preview_rules.h"
#include "ui/frame_win.h"
#include "ui/report_list_win.h"

namespace quillora {

// Paints a checked clipboard picture shrunk to fit and centred.
class TPictureView : public TControl {
 public:
  TPictureView();
  // A bitmap file made by DibToBitmapFile; empty for none.
  void SetPicture(std::vector<uint8_t> bitmapFile);
  const std::vector<uint8_t>& Picture() const { return file_; }
  // Where the picture is drawn now, in pixels of the control.
  TPicturePlace PlaceNow() const;

 protected:
  void Created() override;

 private:
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  void Paint(HDC dc) const;
  std::vector<uint8_t> file_;
};

// A read-only rich edit for texts and rich text.
class TRichViewer : public TControl {
 public:
  TRichViewer();
  void SetPlainText(const WideString& text);
  // Loads RTF bytes; false when the control took nothing.
  bool SetRtf(const std::string& rtf);
};

class TPreviewLoader;

class TFrameMultiClipbrdFormatViewer : public TFrame {
 public:
  // Data files from this size on are read on the worker.
  static constexpr uint64_t kBackgroundLoadBytes = 256 * 1024;

  TFrameMultiClipbrdFormatViewer(TForm& form, const TLayoutRect& place);
  ~TFrameMultiClipbrdFormatViewer();

  // Shows a clip, a category, or nothing (null). The same object again does nothing. A data
  // file that can't be read raises its error (the view then shows "No clips").
  void ShowClip(TMultiClipboard* object);
  // Forgets the object (or what it holds) before it is freed, so it is never taken for the
  // next object shown at its address.
  void Forget(const TMultiClipboard& object);
  // Shows one clipboard format on its own (not a clip's), or an empty view for none.
  void ShowSingleFormat(const TClipboardFormat* format);
  // Shows nothing and forgets what it showed.
  void ResetViewer();
  void SetPlace(const TLayoutRect& place);

  // Which view shows now.
  TFormatViewKind ShownKind() const { return shownKind_; }
  // A clip's data is being read for the view.
  bool Loading() const { return loading_; }
  TRichViewer* RichEditViewer = nullptr;
  TPictureView* PictureView = nullptr;
  TReportList* FileListView = nullptr;

 private:
  void ShowText(const WideString& text, TFormatViewKind kind);
  void ShowOnly(TControl* control);
  void ShowContent(TPreviewContent content);
  friend class TPreviewLoader;
  // The worker's preview of the load with this number, or its error.
  void Loaded(uint64_t number, TPreviewContent content, const std::exception_ptr& error);

  TPreviewSubject subject_;
  TFormatViewKind shownKind_ = TFormatViewKind::Unknown;
  std::vector<WideString> files_;
  TLayoutRect place_;
  std::unique_ptr<TPreviewLoader> loader_;
  bool loading_ = false;
};

}  // namespace quillora
