#pragma once
// Guards for paired steps: the second step runs when the scope ends, however it ends.
#include <exception>
#include <utility>

namespace quillora {

// Runs undo when the scope ends. Ending normally, a failing undo throws to the caller as the
// step would have; ending by an error, that error is the one the caller gets, and a failure
// of undo then would only hide why the scope ended.
template <class Undo>
class TScopeExit {
 public:
  explicit TScopeExit(Undo undo) : undo_(std::move(undo)), errorsAtStart_(std::uncaught_exceptions()) {}
  TScopeExit(const TScopeExit&) = delete;
  TScopeExit& operator=(const TScopeExit&) = delete;
  ~TScopeExit() noexcept(false) {
    if (std::uncaught_exceptions() == errorsAtStart_) {
      undo_();
      return;
    }
    try {
      undo_();
    } catch (...) {
      // The error already on its way out of the scope is the one that tells what happened.
    }
  }

 private:
  Undo undo_;
  int errorsAtStart_;
};

// Sets a flag for the guard's life (a run or a save in progress) and clears it at the end.
class TFlagScope {
 public:
  explicit TFlagScope(bool& flag) noexcept : flag_(flag) { flag_ = true; }
  ~TFlagScope() { flag_ = false; }
  TFlagScope(const TFlagScope&) = delete;
  TFlagScope& operator=(const TFlagScope&) = delete;

 private:
  bool& flag_;
};

}  // namespace quillora
