/*
 * Keeps a frame's members (controls and inner frames) in the order they were added, each with its
 * own shown flag, and works out each member's actual visibility from that flag and the frame's
 * own. SetVisible pushes the combined value into every member, and an inner frame passes its own
 * value down the same way, so hiding an outer frame hides every level beneath it.
 */
#include "ui/frame_win.h"

#include "framework/exception.h"

namespace quillora {

void TFrame::StartGroup(TControl& control) {
  // WS_GROUP is added to the control's existing style bits, and the other bits are kept.
  const LONG_PTR style = GetWindowLongPtrW(control.Handle(), GWL_STYLE);
  SetWindowLongPtrW(control.Handle(), GWL_STYLE, style | WS_GROUP);
}

void TFrame::Adopt(TControl& control) {
  // A new member starts shown, and applying it at once hides a control that is added while the
  // frame is hidden.
  members_.push_back({&control, nullptr, true});
  Apply(members_.back());
}

void TFrame::AddFrame(TFrame& frame) {
  // A frame of another form, or this frame itself, is refused before anything is stored.
  if (&frame.form_ != &form_ || &frame == this)
    throw Exception(u"A frame can only hold another frame of its own form.");
  members_.push_back({nullptr, &frame, true});
  Apply(members_.back());
}

void TFrame::Apply(const TMember& member) const {
  // For example, a hidden frame with a shown member gives hidden. An inner frame takes this value
  // as its own visible_ and applies it to its members in turn.
  const bool visible = visible_ && member.Shown;
  if (member.Control)
    member.Control->SetVisible(visible);
  else
    member.Frame->SetVisible(visible);
}

const TFrame::TMember* TFrame::Find(const void* item) const {
  for (const TMember& member : members_)
    if (member.Control == item || member.Frame == item) return &member;
  return nullptr;
}

TFrame::TMember& TFrame::MemberOf(const void* item) {
  // The const_cast is sound here because members_ belongs to this non-const frame.
  if (const TMember* member = Find(item)) return const_cast<TMember&>(*member);
  throw Exception(u"The control or frame is not part of this frame.");
}

void TFrame::SetVisible(bool visible) {
  visible_ = visible;
  for (const TMember& member : members_) Apply(member);
}

void TFrame::SetControlShown(TControl& control, bool shown) {
  TMember& member = MemberOf(&control);
  member.Shown = shown;
  Apply(member);
}

bool TFrame::ControlShown(const TControl& control) const {
  // A control that is not in this frame answers false.
  const TMember* member = Find(&control);
  return member && member->Shown;
}

void TFrame::SetFrameShown(TFrame& frame, bool shown) {
  TMember& member = MemberOf(&frame);
  member.Shown = shown;
  Apply(member);
}

std::vector<TControl*> TFrame::Controls() const {
  std::vector<TControl*> controls;
  for (const TMember& member : members_) {
    if (member.Control) {
      controls.push_back(member.Control);
    } else {
      // Inner frames are flattened in place, so their controls appear at the point where the frame
      // was added.
      const std::vector<TControl*> inner = member.Frame->Controls();
      controls.insert(controls.end(), inner.begin(), inner.end());
    }
  }
  return controls;
}

bool TFrame::Owns(HWND window) const {
  for (TControl* control : Controls())
    if (control->Handle() == window || IsChild(control->Handle(), window)) return true;
  return false;
}

}  // namespace quillora
