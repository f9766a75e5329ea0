/*
 * Provides the splitter bar's window and its drag handling. The class is registered once with the
 * default procedure; Created then swaps in Procedure, which routes messages to Serve through
 * GuardedHandling. A press records the bar's position and the grab offset and captures the mouse.
 * Each move turns the mouse point into a position with SplitRange and SplitterPosition and reports
 * it through OnMoving. Losing the capture ends the drag and calls OnMoved.
 */
#include "ui/splitter_win.h"

#include <windowsx.h>

#include "framework/win/window_win.h"
#include "ui/form_win.h"

namespace quillora {
namespace {

constexpr wchar_t kSplitterClass[] = L"QuilloraSplitter";

const wchar_t* SplitterClass() {
  // A function-local static, so the class is registered once per process; the registration result
  // is not checked afterwards.
  static const bool registered = [] {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1));
    windowClass.lpszClassName = kSplitterClass;
    return RegisterClassW(&windowClass) != 0;
  }();
  (void)registered;
  return kSplitterClass;
}

}  // namespace

TSplitter::TSplitter(TOrientation orientation)
    : TControl({SplitterClass(), WS_CLIPSIBLINGS}), orientation_(orientation) {}

void TSplitter::Created() {
  // The pointer is stored before the procedure is swapped, so Procedure finds the object from its
  // first message; messages that come earlier fall back to DefWindowProcW there.
  SetWindowLongPtrW(Handle(), GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  SetWindowLongPtrW(Handle(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&TSplitter::Procedure));
}

int TSplitter::Position() const {
  RECT bar{};
  GetWindowRect(Handle(), &bar);
  // The rectangle is read as two points, so both corners go from screen coordinates to the
  // parent's client coordinates.
  MapWindowPoints(nullptr, GetParent(Handle()), reinterpret_cast<POINT*>(&bar), 2);
  return orientation_ == TOrientation::Vertical ? bar.left : bar.top;
}

int TSplitter::Thickness() const {
  RECT bar{};
  GetClientRect(Handle(), &bar);
  // The client rectangle starts at 0, so right and bottom are the bar's width and height.
  return orientation_ == TOrientation::Vertical ? bar.right : bar.bottom;
}

int TSplitter::MouseAlong() const {
  // The message's own point: the bar may have moved since the mouse did.
  const DWORD at = GetMessagePos();
  POINT point{GET_X_LPARAM(at), GET_Y_LPARAM(at)};
  ScreenToClient(GetParent(Handle()), &point);
  return orientation_ == TOrientation::Vertical ? point.x : point.y;
}

TSplitRange TSplitter::Range() const {
  // spanEnd_ starts at -1, so an end below the start means no span was set and the parent's client
  // extent is used.
  int end = spanEnd_;
  if (end < spanStart_) {
    RECT client{};
    GetClientRect(GetParent(Handle()), &client);
    end = orientation_ == TOrientation::Vertical ? client.right : client.bottom;
  }
  return SplitRange(spanStart_, end, Thickness(), Form().Scale(minimumBefore_), Form().Scale(minimumAfter_));
}

LRESULT CALLBACK TSplitter::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* splitter = reinterpret_cast<TSplitter*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (!splitter) return DefWindowProcW(window, message, wParam, lParam);
  return GuardedHandling([&] { return splitter->Serve(message, wParam, lParam); }, 0);
}

LRESULT TSplitter::Serve(UINT message, WPARAM wParam, LPARAM lParam) {
  const HWND window = Handle();
  switch (message) {
    case WM_SETCURSOR:
      SetCursor(LoadCursorW(nullptr, orientation_ == TOrientation::Vertical ? IDC_SIZEWE : IDC_SIZENS));
      return TRUE;
    case WM_LBUTTONDOWN:
      lastPosition_ = Position();
      // E.g. bar at 200 and mouse at 202 give grab 2; with the mouse later at 250 the bar goes to
      // 248, before clamping.
      grab_ = MouseAlong() - lastPosition_;
      dragging_ = true;
      SetCapture(window);
      return 0;
    case WM_MOUSEMOVE:
      if (dragging_) {
        const int position = SplitterPosition(MouseAlong(), grab_, Range());
        // Only a change of position is reported, so a move that stays clamped at a limit raises
        // nothing.
        if (position != lastPosition_) {
          lastPosition_ = position;
          if (OnMoving) OnMoving(position);
        }
      }
      return 0;
    case WM_LBUTTONUP:
      // Releasing the capture ends the drag below.
      if (dragging_) ReleaseCapture();
      return 0;
    // Both a release of the button and a capture taken by another window end up here, so OnMoved
    // is called once per drag either way.
    case WM_CAPTURECHANGED:
      if (dragging_) {
        dragging_ = false;
        if (OnMoved) OnMoved();
      }
      return 0;
    default:
      return DefWindowProcW(window, message, wParam, lParam);
  }
}

}  // namespace quillora
