#pragma once
// A frame: a reusable group of controls placed on any form at an origin (96-DPI units). Its
// controls are the form's own children, so Tab, mnemonics, Enter and Esc work across the
// frame and the form alike; the frame adds them in its constructor and keeps typed
// pointers to them.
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

 protected:
  TFrame(TForm& form, const TLayoutRect& place) : form_(form), place_(place) {}

  // Adds a control at a place relative to the frame's origin.
  template <class T, class... A>
  T& Add(const TLayoutRect& layout, const WideString& text, A&&... args) {
    auto control = std::make_unique<T>(std::forward<A>(args)...);
    T& added = *control;
    form_.AddControl(std::move(control), Absolute(layout), text);
    return added;
  }
  // Places a control of the frame anew, relative to the frame's origin.
  void Move(TControl& control, const TLayoutRect& layout) const { control.SetLayout(Absolute(layout)); }
  // The control begins a group for the arrow keys (radio buttons end their group there).
  static void StartGroup(TControl& control);

 private:
  TLayoutRect Absolute(const TLayoutRect& layout) const {
    return {place_.Left + layout.Left, place_.Top + layout.Top, layout.Width, layout.Height};
  }

  TForm& form_;
  TLayoutRect place_;
};

}  // namespace quillora
