/*
 * Implements OLE drag and drop over private byte blocks. MakeBlockDataObject packs the blocks into
 * a data object as global memory, RunDrag hands it with a TDropSource to DoDragDrop and turns the
 * result into a TDropEffect, and OffersBlock and ReadBlock ask incoming data for the same HGLOBAL
 * content entry. On the receiving side TDropTarget registers a TSink with the window. The sink
 * holds the data object from DragEnter, asks OnOver on entry and at each move, and on Drop asks
 * OnOver again before OnDrop. Every chosen effect is masked by what the source allowed, and a
 * callback error leaves the source with None.
 */
#include "ui/ole_drag_win.h"

#include <cstring>
#include <stdexcept>

#include "clipboard/win/clipboard_win.h"
#include "clipboard/win/data_object_win.h"
#include "framework/win/owners.h"
#include "framework/win/window_win.h"

namespace quillora {

// Turns a single effect into its mask bit. RunDrag ORs these to build the permitted set, and None
// adds no bit.
DWORD ToDropEffectMask(TDropEffect effect) {
  switch (effect) {
    case TDropEffect::Copy:
      return DROPEFFECT_COPY;
    case TDropEffect::Move:
      return DROPEFFECT_MOVE;
    case TDropEffect::None:
      break;
  }
  return DROPEFFECT_NONE;
}

// Move is tested before Copy, so DROPEFFECT_COPY | DROPEFFECT_MOVE yields Move. A mask with
// neither bit, such as DROPEFFECT_LINK alone, yields None.
TDropEffect FromDropEffectMask(DWORD mask) {
  if (mask & DROPEFFECT_MOVE) return TDropEffect::Move;
  if (mask & DROPEFFECT_COPY) return TDropEffect::Copy;
  return TDropEffect::None;
}

TComPtr<IDataObject> MakeBlockDataObject(const std::vector<TDragBlock>& blocks) {
  TComPtr<IDataObject> object = CreateCommonDataObject();
  for (const TDragBlock& block : blocks)
    AddGlobalData(*object, static_cast<CLIPFORMAT>(block.Format), block.Bytes.data(), block.Bytes.size());
  return object;
}

namespace {

// A null target device and index -1 ask for the whole content. Only TYMED_HGLOBAL is requested, so
// any other storage the object offers is ignored by OffersBlock and ReadBlock.
FORMATETC BlockEntry(UINT format) {
  return FORMATETC{static_cast<CLIPFORMAT>(format), nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
}

// The source side of a drag: the button that started it drops when released, Esc or the
// other button cancels.
class TDropSource final : public TComObject<IDropSource> {
 public:
  explicit TDropSource(DWORD button) : button_(button) {}

  // With button_ set to MK_LBUTTON, other is MK_RBUTTON: Esc or pressing the right button cancels,
  // and releasing the left one drops. Cancel is tested first, so it wins when both happen at once.
  HRESULT STDMETHODCALLTYPE QueryContinueDrag(BOOL escapePressed, DWORD keyState) override {
    const DWORD other = button_ == MK_LBUTTON ? MK_RBUTTON : MK_LBUTTON;
    if (escapePressed || (keyState & other)) return DRAGDROP_S_CANCEL;
    if (!(keyState & button_)) return DRAGDROP_S_DROP;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GiveFeedback(DWORD) override { return DRAGDROP_S_USEDEFAULTCURSORS; }

 private:
  DWORD button_;
};

}  // namespace

// Only an exact S_OK counts; any other success code is taken as not offered.
bool OffersBlock(IDataObject& data, UINT format) {
  FORMATETC entry = BlockEntry(format);
  return data.QueryGetData(&entry) == S_OK;
}

std::optional<std::vector<uint8_t>> ReadBlock(IDataObject& data, UINT format) {
  FORMATETC entry = BlockEntry(format);
  STGMEDIUM medium{};
  if (FAILED(data.GetData(&entry, &medium))) return std::nullopt;
  // Released whatever happens below.
  struct TRelease {
    STGMEDIUM& medium;
    ~TRelease() { ReleaseStgMedium(&medium); }
  } release{medium};
  // A medium of another kind is refused even though HGLOBAL was requested; the guard still
  // releases it.
  if (medium.tymed != TYMED_HGLOBAL || !medium.hGlobal) return std::nullopt;
  std::vector<uint8_t> bytes;
  // GlobalSize gives the allocation's size, not the size that was put. A zero size returns an
  // empty vector without locking.
  if (const SIZE_T size = GlobalSize(medium.hGlobal); size > 0) {
    const TGlobalLock lock(medium.hGlobal);
    if (!lock.Data()) return std::nullopt;
    const auto* first = static_cast<const uint8_t*>(lock.Data());
    bytes.assign(first, first + size);
  }
  return bytes;
}

TDropEffect RunDrag(const std::vector<TDragBlock>& blocks, std::initializer_list<TDropEffect> allowed) {
  EnsureOleInitialized();
  TComPtr<IDataObject> data = MakeBlockDataObject(blocks);
  // The drag goes on with the button that is down now (the left one unless only the right is).
  const bool rightOnly = GetKeyState(VK_RBUTTON) < 0 && GetKeyState(VK_LBUTTON) >= 0;
  const TComPtr<IDropSource> source = MakeComObject<TDropSource>(rightOnly ? MK_RBUTTON : MK_LBUTTON);
  DWORD permitted = DROPEFFECT_NONE;
  for (const TDropEffect effect : allowed) permitted |= ToDropEffectMask(effect);
  DWORD effect = DROPEFFECT_NONE;
  const HRESULT result = DoDragDrop(data.Get(), source.Get(), permitted, &effect);
  // The target's answer is masked by the permitted set, so DROPEFFECT_MOVE answered to a Copy-only
  // drag gives None.
  if (result == DRAGDROP_S_DROP) return FromDropEffectMask(effect & permitted);
  if (result == DRAGDROP_S_CANCEL) return TDropEffect::None;
  // Every other result goes to CheckHResult; the None after it covers results that it lets
  // through.
  CheckHResult(result, u"Dragging");
  return TDropEffect::None;
}

// The COM side of a drop target. It outlives its owner when OLE still holds it; the owner
// detaches it first, after which every call refuses.
class TDropTarget::TSink final : public TComObject<IDropTarget> {
 public:
  TSink(HWND window, TCallbacks callbacks) : window_(window), callbacks_(std::move(callbacks)) {}

  // With the callbacks emptied, Over and Drop return at their first check and DragLeave skips
  // OnLeave, so late calls from OLE reach nothing of the owner.
  void Detach() {
    callbacks_ = {};
    data_ = nullptr;
  }

  HRESULT STDMETHODCALLTYPE DragEnter(IDataObject* data, DWORD keyState, POINTL point, DWORD* effect) override {
    if (!effect) return E_INVALIDARG;
    // The previous drag's object is dropped first. DragEnter's pointer is only borrowed, hence the
    // AddRef before Attach.
    data_ = TComPtr<IDataObject>();
    if (data) {
      data->AddRef();
      data_ = TComPtr<IDataObject>::Attach(data);
    }
    *effect = Over(keyState, point, *effect);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE DragOver(DWORD keyState, POINTL point, DWORD* effect) override {
    if (!effect) return E_INVALIDARG;
    *effect = Over(keyState, point, *effect);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE DragLeave() override {
    data_ = nullptr;
    if (callbacks_.OnLeave) GuardedHandling([&] { callbacks_.OnLeave(); return LRESULT(0); }, 0);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Drop(IDataObject* data, DWORD keyState, POINTL point, DWORD* effect) override {
    if (!effect) return E_INVALIDARG;
    TComPtr<IDataObject> held;
    if (data) {
      data->AddRef();
      held = TComPtr<IDataObject>::Attach(data);
    } else {
      held = data_;
    }
    data_ = nullptr;
    // *effect comes in as the source's allowed set and goes out as the result, so it is saved
    // before being reset.
    const DWORD allowed = *effect;
    *effect = DROPEFFECT_NONE;
    if (!held || !callbacks_.OnOver || !callbacks_.OnDrop) return S_OK;
    const TDragOver over{*held, ClientPoint(point), keyState};
    // An error of the drop itself is the user's to see, and the source learns "none": a
    // source that moves must not delete what never arrived.
    GuardedHandling(
        [&] {
          // OnOver is asked again at the drop point, and OnDrop runs only if that answer is
          // allowed.
          const TDropEffect chosen = Permitted(callbacks_.OnOver(over), allowed);
          if (chosen != TDropEffect::None) {
            callbacks_.OnDrop(over, chosen);
            *effect = ToDropEffectMask(chosen);
          }
          return LRESULT(0);
        },
        0);
    return S_OK;
  }

 private:
  static TDropEffect Permitted(TDropEffect wanted, DWORD allowed) {
    return (ToDropEffectMask(wanted) & allowed) ? wanted : TDropEffect::None;
  }

  POINT ClientPoint(POINTL screen) const {
    POINT point{screen.x, screen.y};
    ScreenToClient(window_, &point);
    return point;
  }

  DWORD Over(DWORD keyState, POINTL point, DWORD allowed) {
    // Without data or OnOver (for example after Detach), every position is refused.
    if (!data_ || !callbacks_.OnOver) return DROPEFFECT_NONE;
    const TDragOver over{*data_, ClientPoint(point), keyState};
    TDropEffect chosen = TDropEffect::None;
    GuardedHandling(
        [&] {
          chosen = Permitted(callbacks_.OnOver(over), allowed);
          return LRESULT(0);
        },
        0);
    return ToDropEffectMask(chosen);
  }

  HWND window_;
  TCallbacks callbacks_;
  TComPtr<IDataObject> data_;
};

TDropTarget::TDropTarget(HWND window, TCallbacks callbacks) : window_(window) {
  EnsureOleInitialized();
  sink_ = MakeComObject<TSink>(window, std::move(callbacks));
  // If registration throws, the destructor does not run and sink_ releases the sink.
  CheckHResult(RegisterDragDrop(window, sink_.Get()), u"Registering a window for drops");
}

TDropTarget::~TDropTarget() {
  // Revoked before Detach so that no new calls arrive; OLE may still keep the sink alive.
  RevokeDragDrop(window_);
  static_cast<TSink*>(sink_.Get())->Detach();
}

}  // namespace quillora
