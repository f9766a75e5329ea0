#pragma once
// Turns the burst of notifications a list control sends for one change of its selection
// (one item deselected, another selected, the focus moved, a range changed) into a single
// "selection changed" event, delivered once the burst is over; changes the program makes
// itself under a guard are not reported.
namespace quillora {

class TSelectionEvents {
 public:
  // A notification of the control. Answers true when the delivery is to be scheduled (the
  // first notification of a burst); nothing while muted.
  bool Notified() {
    if (muted_ > 0 || pending_) return false;
    pending_ = true;
    return true;
  }
  // The scheduled delivery: answers whether the event is to be raised now.
  bool Deliver() {
    const bool raise = pending_ && muted_ == 0;
    pending_ = false;
    return raise;
  }
  bool Muted() const { return muted_ > 0; }

  // While it lives, notifications are the program's own doing and not reported.
  class TGuard {
   public:
    explicit TGuard(TSelectionEvents& events) : events_(events) { ++events_.muted_; }
    ~TGuard() { --events_.muted_; }
    TGuard(const TGuard&) = delete;
    TGuard& operator=(const TGuard&) = delete;

   private:
    TSelectionEvents& events_;
  };

 private:
  int muted_ = 0;
  bool pending_ = false;
};

}  // namespace quillora
