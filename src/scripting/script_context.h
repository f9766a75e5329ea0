#pragma once
// The running script as the system object sees it: its error list, its parameters, its
// folder, how to run more text in its engine, and its stop request. Every thread working for
// a script (its own, or the main thread during a handed-over call) has it as current.
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <vector>

#include "framework/exception.h"
#include "framework/wide_string.h"
#include "scripting/script_errors.h"

namespace quillora {

// Raised by the system object's members once the script was asked to stop.
class EScriptStopped : public Exception {
 public:
  EScriptStopped() : Exception(u"Script stopped") {}
};

// A script's stop request: a flag every member checks and an event waits end on.
class TScriptCancel {
 public:
  void Cancel();
  void Reset();
  bool IsCancelled() const { return cancelled_.load(); }
  // Raises EScriptStopped once cancelled.
  void Check() const;
  // Waits the time given or until cancelled; raises EScriptStopped when cancelled.
  void Sleep(int milliseconds);

 private:
  std::atomic<bool> cancelled_{false};
  std::mutex lock_;
  std::condition_variable event_;
};

class TScriptContext {
 public:
  TScriptContext(TScriptEngineErrorList& errors, TScriptCancel& cancel) : errors_(errors), cancel_(cancel) {}

  TScriptEngineErrorList& Errors() { return errors_; }
  TScriptCancel& Cancel() { return cancel_; }

  // The parameter text (trimmed), and its tokens split by command-line rules.
  void SetParamText(const WideString& text);
  const WideString& ParamText() const { return paramText_; }
  // Index below 0: the whole text; past the last token: empty.
  WideString Param(int index) const;

  // The folder relative include paths start from ("" for the current folder).
  WideString folder;
  // Runs text in the script's engine (so its functions become the script's); none when the
  // engine can't.
  std::function<void(const WideString& code)> evaluate;
  // What the script's library calls leave to be undone when it ends.
  std::vector<std::function<void()>> atEnd;

  // The context of the script the calling thread works for, or none.
  static TScriptContext* Current();

 private:
  friend class TScriptContextScope;
  TScriptEngineErrorList& errors_;
  TScriptCancel& cancel_;
  WideString paramText_;
  std::vector<WideString> params_;
};

// Makes a context current on this thread while alive.
class TScriptContextScope {
 public:
  explicit TScriptContextScope(TScriptContext* context);
  ~TScriptContextScope();
  TScriptContextScope(const TScriptContextScope&) = delete;
  TScriptContextScope& operator=(const TScriptContextScope&) = delete;

 private:
  TScriptContext* previous_;
};

// The current context; raises when the calling thread works for no script.
TScriptContext& CurrentScript();

}  // namespace quillora
