#pragma once
// A script run on a worker thread of its own with the system object as "objSys": started,
// asked whether it runs, stopped (its members raise "Script stopped" at the next call and a
// sleep ends at once, since the engines can't always interrupt their thread) and waited for
// with a limit.
#include <windows.h>

#include <memory>
#include <mutex>
#include <thread>

#include "framework/win/worker_thread_win.h"
#include "scripting/script_context.h"
#include "scripting/script_errors.h"
#include "scripting/win/script_host_win.h"

namespace quillora {

class TScriptingManager {
 public:
  // Made on first use, on the main thread; lives as long as the process.
  static TScriptingManager& Instance();
  std::vector<TScriptNamedItem> NamedItems() const { return items_; }
  const TTypeInfoLib& Library() const { return lib_; }

 private:
  TScriptingManager();
  struct TState;
  std::unique_ptr<TState> state_;
  TTypeInfoLib lib_;
  std::vector<TScriptNamedItem> items_;
};

class TScript {
 public:
  // How long destroying a running script waits for it once asked to stop.
  static constexpr int kDestroyWaitMilliseconds = 2000;

  TScript();
  // A run that does not end in time after the stop request (a pure loop that calls no
  // member, which Wine's engines can't interrupt) is abandoned: its thread goes on at idle
  // priority on the run's own state, reports to nobody, and ends at its next member call
  // with its engine closed there; a run that never calls one keeps its thread until the
  // process ends.
  ~TScript();
  TScript(const TScript&) = delete;
  TScript& operator=(const TScript&) = delete;

  // "JavaScript" when none was set; a name is checked when the script starts.
  const WideString& Language() const { return language_; }
  void SetLanguage(const WideString& language) { language_ = language; }
  void SetCode(const WideString& code) { code_ = code; }
  // Takes the file's text (UTF-16 or UTF-8 with a byte order mark, else the system code
  // page), its language by extension (JavaScript when none matches) and its folder.
  void LoadFromFile(const WideString& fileName);
  void SetParamText(const WideString& text) { paramText_ = text; }
  // The file the code set with SetCode belongs to: Include resolves against its folder.
  void SetFileName(const WideString& fileName);

  // False while the previous run goes on. Raises for a language without an engine.
  bool Start();
  bool IsRunning() const;
  void Stop();
  // Serves the thread's messages while it waits; false when the run goes on after the time.
  bool WaitFor(int milliseconds);
  // Entries arrive while the script runs; read them from the change handler or after it.
  TScriptEngineErrorList& Errors();

  // Runs abandoned by their script's destruction whose thread has not ended yet.
  static int AbandonedRunsLeft();

 private:
  struct TRun;

  WideString language_ = u"JavaScript";
  WideString code_;
  WideString folder_;
  WideString paramText_;
  std::shared_ptr<TRun> run_;  // shared with the run's thread, which may outlive this script
  std::thread thread_;
};

// Text of a script file as the engines take it.
WideString ReadScriptText(const WideString& fileName);

}  // namespace quillora
