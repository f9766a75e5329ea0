#pragma once
// A part of a form: a group of controls placed together at an origin on a host form and
// shown, hidden or enabled together, such as a page of a dialog or an editor panel that
// several forms share. Its controls are the host's own (tab order, hints, Enter and Esc
// work as for any other control); the host owns them.
#include <memory>
#include <vector>

#include "ui/form_win.h"

namespace quillora {

class TFormPart {
 public:
  // The origin is at 96 DPI in the host's client area.
  TFormPart(TForm& host, int left, int top) : host_(host), left_(left), top_(top) {}
  virtual ~TFormPart() = default;
  TFormPart(const TFormPart&) = delete;
  TFormPart& operator=(const TFormPart&) = delete;

  TForm& Host() const { return host_; }
  const std::vector<TControl*>& Controls() const { return controls_; }
  bool Visible() const { return visible_; }
  void SetVisible(bool visible) {
    visible_ = visible;
    for (TControl* control : controls_) control->SetVisible(visible);
  }
  // Whether a window is one of the part's controls (or a child of one).
  bool Owns(HWND window) const {
    for (TControl* control : controls_)
      if (control->Handle() == window || IsChild(control->Handle(), window)) return true;
    return false;
  }

 protected:
  // Adds a control at a place relative to the part's origin (96 DPI).
  template <class T, class... A>
  T& Add(const TLayoutRect& layout, const WideString& text, A&&... args) {
    auto control = std::make_unique<T>(std::forward<A>(args)...);
    T& added = *control;
    host_.AddControl(std::move(control), {layout.Left + left_, layout.Top + top_, layout.Width, layout.Height}, text);
    controls_.push_back(&added);
    return added;
  }

 private:
  TForm& host_;
  int left_;
  int top_;
  bool visible_ = true;
  std::vector<TControl*> controls_;
};

}  // namespace quillora
