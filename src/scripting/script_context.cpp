/*
 * Keeps a per-thread pointer to the script context that a thread works for; scopes set it and
 * restore it afterwards, so they nest. Also holds a script's stop request, which its members test
 * and its sleeps wait on, and the parameter text, stored trimmed and split into tokens.
 */
#include "scripting/script_context.h"

#include <chrono>

#include "triggering/action_manager.h"

namespace quillora {

namespace {

thread_local TScriptContext* tCurrent = nullptr;

WideString Trimmed(const WideString& text) {
  const auto blank = [](char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; };
  size_t begin = 0, end = text.size();
  while (begin < end && blank(text[begin])) ++begin;
  while (end > begin && blank(text[end - 1])) --end;
  return text.substr(begin, end - begin);
}

}  // namespace

void TScriptCancel::Cancel() {
  {
    // The flag is set under the lock so that a Sleep between testing its predicate and starting to
    // wait can't miss the notification.
    std::lock_guard guard(lock_);
    cancelled_ = true;
  }
  event_.notify_all();
}

void TScriptCancel::Reset() {
  std::lock_guard guard(lock_);
  cancelled_ = false;
}

void TScriptCancel::Check() const {
  if (cancelled_) throw EScriptStopped();
}

void TScriptCancel::Sleep(int milliseconds) {
  Check();
  // A zero or negative time doesn't wait but still checks, so Sleep(0) raises once the script is
  // cancelled.
  if (milliseconds > 0) {
    std::unique_lock guard(lock_);
    event_.wait_for(guard, std::chrono::milliseconds(milliseconds), [&] { return cancelled_.load(); });
  }
  Check();
}

void TScriptContext::SetParamText(const WideString& text) {
  paramText_ = Trimmed(text);
  params_ = SplitParameters(paramText_);
}

WideString TScriptContext::Param(int index) const {
  if (index < 0) return paramText_;
  if (static_cast<size_t>(index) >= params_.size()) return {};
  return params_[static_cast<size_t>(index)];
}

TScriptContext* TScriptContext::Current() { return tCurrent; }

// The previous context is saved so that the destructor can restore it; nested scopes unwind in
// order.
TScriptContextScope::TScriptContextScope(TScriptContext* context) : previous_(tCurrent) { tCurrent = context; }

TScriptContextScope::~TScriptContextScope() { tCurrent = previous_; }

TScriptContext& CurrentScript() {
  if (!tCurrent) throw Exception("This call works only for a running script.");
  return *tCurrent;
}

}  // namespace quillora
