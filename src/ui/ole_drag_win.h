#pragma once
// OLE drag and drop for the program's windows: a data object holding private blocks, a drag
// run with the system's drop source loop (Esc cancels, releasing the button drops), and a drop
// target registered on a window for its owner's life. The data can come from any program: a
// target reads a block as bytes and checks it itself.
#include <windows.h>
#include <ole2.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "framework/win/com.h"

namespace quillora {

// One block of a private clipboard format, carried as global memory.
struct TDragBlock {
  UINT Format = 0;
  std::vector<uint8_t> Bytes;
};

// What a drop does to the dragged items.
enum class TDropEffect { None, Copy, Move };

DWORD ToDropEffectMask(TDropEffect effect);
// The one effect a target's answer or a drag's result stands for (Move wins over Copy).
TDropEffect FromDropEffectMask(DWORD mask);

// A data object offering a copy of each block (content aspect, HGLOBAL).
TComPtr<IDataObject> MakeBlockDataObject(const std::vector<TDragBlock>& blocks);

// Whether the data object offers `format` as global memory.
bool OffersBlock(IDataObject& data, UINT format);
// A copy of the block of `format`, or none when the object does not give one. The copy can be
// longer than what was put (global memory is handed out rounded up; an empty block comes back
// as one zero byte under Wine): a block's format must carry its own length.
std::optional<std::vector<uint8_t>> ReadBlock(IDataObject& data, UINT format);

// Runs a drag of the blocks until it is dropped or cancelled (a modal loop of the system's).
// `allowed` lists the effects the source permits. Returns what the target did: None when
// the user cancelled (Esc, the other button) or the target refused.
TDropEffect RunDrag(const std::vector<TDragBlock>& blocks, std::initializer_list<TDropEffect> allowed);

// What a target learns about a drag over it.
struct TDragOver {
  IDataObject& Data;
  POINT Point;  // in the target window's client coordinates
  DWORD KeyState;  // MK_SHIFT, MK_CONTROL, MK_LBUTTON, ...
  bool Shift() const { return (KeyState & MK_SHIFT) != 0; }
  bool Control() const { return (KeyState & MK_CONTROL) != 0; }
};

// A window accepting drops while the object lives (RegisterDragDrop/RevokeDragDrop paired).
// OLE is initialised on the calling (UI) thread if it was not yet. The callbacks run on that
// thread; an error they raise goes to the window error sink and the drop is refused.
class TDropTarget {
 public:
  struct TCallbacks {
    // The effect a drop at the point would have; None refuses it. Asked on entry and at
    // every move; a target that checks the block should do it here only cheaply.
    std::function<TDropEffect(const TDragOver& over)> OnOver;
    // The drop itself, with the effect OnOver gave at that point (never None).
    std::function<void(const TDragOver& over, TDropEffect effect)> OnDrop;
    // The drag left the window or was cancelled over it (to clear a highlight).
    std::function<void()> OnLeave;
  };

  TDropTarget(HWND window, TCallbacks callbacks);
  ~TDropTarget();
  TDropTarget(const TDropTarget&) = delete;
  TDropTarget& operator=(const TDropTarget&) = delete;

  HWND Window() const { return window_; }

 private:
  class TSink;
  HWND window_;
  TComPtr<IDropTarget> sink_;
};

}  // namespace quillora
