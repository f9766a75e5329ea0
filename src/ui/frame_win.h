#pragma once
// A frame: a reusable group of controls placed on any form at an origin (96-DPI units), such
// as a page of a dialog, a wizard page or an editor panel that several forms share. Its
// controls are the form's own children, so Tab, mnemonics, Enter and Esc work across the
// frame and the form alike; the frame adds them in its constructor and keeps typed pointers
// to them.
//
// Visibility has one owner at each level: whoever holds the frame (the form, a wizard page,
// an enclosing frame) shows or hides it as a whole with SetVisible; the frame itself decides
// which of its controls and inner frames show while it does (SetControlShown,
// SetFrameShown). A control of a hidden frame never shows, whatever its own rule says.
#include <memory>
#include <vector>

#include "ui/form_win.h"

namespace quillora {

class TFrame {
 public:
  virtual ~TFrame() = default;
  TFrame(const TFrame&) = delete;
  TFrame& operator=(const TFrame&) = delete;

  TForm& Form() const { return form_; }
  // Where the frame sits on its form and how large it is, at 96 DPI.
  const TLayoutRect& Place() const { return place_; }

  // Shows or hides the frame as a whole; its controls follow their own rules while it shows.
  void SetVisible(bool visible);
  bool Visible() const { return visible_; }
  // Whether a control of the frame (or an inner frame) shows while the frame does.
  void SetControlShown(TControl& control, bool shown);
  bool ControlShown(const TControl& control) const;
  void SetFrameShown(TFrame& frame, bool shown);
  // The frame's controls and those of its inner frames, in the order they were added.
  std::vector<TControl*> Controls() const;
  // Whether a window is one of the frame's controls (or a child of one).
  bool Owns(HWND window) const;
  // Takes a frame made on the same form as an inner frame: it shows while this one does and
  // its own rule (SetFrameShown) says so.
  void AddFrame(TFrame& frame);

 protected:
  TFrame(TForm& form, const TLayoutRect& place) : form_(form), place_(place) {}

  // Adds a control at a place relative to the frame's origin.
  template <class T, class... A>
  T& Add(const TLayoutRect& layout, const WideString& text, A&&... args) {
    auto control = std::make_unique<T>(std::forward<A>(args)...);
    T& added = *control;
    form_.AddControl(std::move(control), Absolute(layout), text);
    Adopt(added);
    return added;
  }
  // Places a control of the frame anew, relative to the frame's origin.
  void Move(TControl& control, const TLayoutRect& layout) const { control.SetLayout(Absolute(layout)); }
  // The control begins a group for the arrow keys (radio buttons end their group there).
  static void StartGroup(TControl& control);

 private:
  struct TMember {
    TControl* Control;  // one of the two
    TFrame* Frame;
    bool Shown;
  };
  TLayoutRect Absolute(const TLayoutRect& layout) const {
    return {place_.Left + layout.Left, place_.Top + layout.Top, layout.Width, layout.Height};
  }
  void Adopt(TControl& control);
  void Apply(const TMember& member) const;
  TMember& MemberOf(const void* item);
  const TMember* Find(const void* item) const;

  TForm& form_;
  TLayoutRect place_;
  bool visible_ = true;
  std::vector<TMember> members_;
};

}  // namespace quillora
