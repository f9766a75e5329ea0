#include "scripting/win/script_runner_win.h"

#include <atomic>
#include <cstdio>
#include <cstring>

#include "framework/file_stream.h"
#include "framework/win/owners.h"
#include "framework/win/wide_view.h"
#include "scripting/script_languages.h"
#include "scripting/system_object.h"
#include "scripting/win/system_services_win.h"

namespace quillora {

namespace {

// Main-thread members: the script thread waits while the main thread runs them, with the
// script's context current there meanwhile.
class TScriptMainThreadHop final : public IMainThreadHop {
 public:
  TScriptMainThreadHop() : mainThread_(GetCurrentThreadId()) {}
  bool OnMainThread() const override { return GetCurrentThreadId() == mainThread_; }
  bool RunOnMainThread(const std::function<void()>& call) override {
    TScriptContext* script = TScriptContext::Current();
    if (!script) return false;
    TMainThreadCalls::RunInMainThread([&] {
      TScriptContextScope scope(script);
      call();
    });
    return true;
  }

 private:
  DWORD mainThread_;
};

WideString FolderOf(const WideString& fileName) {
  const size_t separator = fileName.find_last_of(u"\\/");
  return separator == WideString::npos ? WideString() : fileName.substr(0, separator);
}

std::string Hex(HRESULT code) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08lX", static_cast<unsigned long>(code));
  return text;
}

}  // namespace

struct TScriptingManager::TState {
  TSystemServicesWin services;
  TScriptingObjectSystem system{services};
  TScriptMainThreadHop hop;
};

TScriptingManager::TScriptingManager() : state_(std::make_unique<TState>()) {
  const TTypeInfoObject& description = TScriptingObjectSystem::RegisterTypeInfo(lib_);
  TComPtr<IDispatch> dispatch = TScriptDispatchObject::Create(
      std::make_unique<TTypeInfoDispatch>(&state_->system, &TScriptingObjectSystem::kClass, 1, description));
  TComPtr<IUnknown> unknown = dispatch.As<IUnknown>(IID_IUnknown);
  items_.push_back({Utf8ToWide(TScriptingObjectSystem::kItemName), unknown, SCRIPTITEM_ISVISIBLE | SCRIPTITEM_GLOBALMEMBERS});
  SetMainThreadHop(&state_->hop);
}

TScriptingManager& TScriptingManager::Instance() {
  // Never freed: script threads may still hold its dispatch object when the process ends.
  static TScriptingManager* manager = new TScriptingManager();
  return *manager;
}

WideString ReadScriptText(const WideString& fileName) {
  constexpr uint64_t kLongestScript = 16 * 1024 * 1024;
  const std::vector<uint8_t> raw = TFileStream::OpenRead(fileName)->ReadRest(kLongestScript);
  const std::string bytes(raw.begin(), raw.end());
  if (bytes.size() >= 2 && static_cast<uint8_t>(bytes[0]) == 0xFF && static_cast<uint8_t>(bytes[1]) == 0xFE) {
    WideString text((bytes.size() - 2) / 2, u'\0');
    std::memcpy(text.data(), bytes.data() + 2, text.size() * 2);
    return text;
  }
  if (bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) return Utf8ToWide(std::string_view(bytes).substr(3));
  return AnsiToWide(bytes);
}

// What a run's thread shares with its script: all it touches while it runs, so a run that
// outlives its script never reaches into freed memory.
struct TScript::TRun {
  WideString language;
  WideString code;
  WideString folder;
  WideString paramText;
  TScriptEngineErrorList errors;
  TScriptCancel cancel;
  TWorkerControl control{SteadyClock(), MessageServingWaitStep()};
  std::atomic<DWORD> threadId{0};
  std::mutex endLock;  // the run's end and its abandonment are decided one after the other
  bool ended = true;
  bool abandoned = false;
  std::mutex siteLock;
  TActiveScriptSite* site = nullptr;

  void Body();
};

namespace {

std::atomic<int> gAbandonedRunsLeft{0};

}  // namespace

TScript::TScript() : run_(std::make_shared<TRun>()) { TScriptingManager::Instance(); }

TScript::~TScript() {
  if (!thread_.joinable()) return;
  if (IsRunning()) {
    Stop();
    WaitFor(kDestroyWaitMilliseconds);
  }
  {
    std::lock_guard guard(run_->endLock);
    if (!run_->ended) {
      run_->abandoned = true;
      ++gAbandonedRunsLeft;
    }
  }
  if (!run_->abandoned) {
    thread_.join();
    return;
  }
  // Nothing reaches a loop that calls no member: let the run go on by itself, out of the
  // way of the program, and never report to an owner that is going away.
  run_->errors.SetOnChange(nullptr);
  TOwnedHandle thread(OpenThread(THREAD_SET_INFORMATION, FALSE, run_->threadId));
  if (thread) SetThreadPriority(thread.Get(), THREAD_PRIORITY_IDLE);
  OutputDebugStringW(L"A script did not stop in time; its run was left to end by itself.");
  thread_.detach();
}

int TScript::AbandonedRunsLeft() { return gAbandonedRunsLeft; }

TScriptEngineErrorList& TScript::Errors() { return run_->errors; }

void TScript::LoadFromFile(const WideString& fileName) {
  code_ = ReadScriptText(fileName);
  const TScriptLanguage* language = TScriptLanguages::Instance().FindByFileName(fileName);
  language_ = language ? language->name : WideString(kDefaultScriptLanguage);
  folder_ = FolderOf(fileName);
}

void TScript::SetFileName(const WideString& fileName) { folder_ = FolderOf(fileName); }

bool TScript::IsRunning() const { return !run_->control.Finished(); }

bool TScript::Start() {
  if (IsRunning()) return false;
  language_ = TScriptLanguages::Instance().Get(language_.empty() ? kDefaultScriptLanguage : language_).name;
  if (thread_.joinable()) thread_.join();  // the previous run has ended
  run_->language = language_;
  run_->code = code_;
  run_->folder = folder_;
  run_->paramText = paramText_;
  run_->cancel.Reset();
  run_->errors.Clear();
  run_->ended = false;
  run_->control.MarkStarted();
  try {
    thread_ = std::thread([run = run_] {
      run->threadId = GetCurrentThreadId();
      run->Body();
      {
        std::lock_guard guard(run->endLock);
        run->ended = true;
        if (run->abandoned) --gAbandonedRunsLeft;
      }
      run->control.MarkFinished();
    });
  } catch (...) {
    run_->ended = true;  // no thread: the run never began
    run_->control.MarkFinished();
    throw;
  }
  return true;
}

void TScript::Stop() {
  run_->cancel.Cancel();
  std::lock_guard guard(run_->siteLock);
  // The engines may be able to interrupt pure script code; where they can't (E_NOTIMPL),
  // the cancel flag stops the script at its next member call.
  if (run_->site) run_->site->Interrupt();
}

bool TScript::WaitFor(int milliseconds) { return run_->control.WaitForFinish(milliseconds); }

void TScript::TRun::Body() {
  try {
    TComApartment apartment;  // ends after the engine below was closed and released
    TScriptContext context(errors, cancel);
    context.folder = folder;
    context.SetParamText(paramText);
    TScriptContextScope scope(&context);
    TActiveScriptSite host(TScriptingManager::Instance().NamedItems(),
                           [&](int32_t line, int32_t pos, const WideString&, const WideString& text) {
                             OutputDebugStringW(AsWin(u"AXE: " + language + u" " + Utf8ToWide(std::to_string(line)) +
                                                      u" " + Utf8ToWide(std::to_string(pos)) + u" " + text));
                             errors.Add(text, line, pos, TScriptErrorKind::ScriptError);
                           });
    context.evaluate = [&](const WideString& text) {
      const int before = host.ReportedErrors();
      const HRESULT hr = host.AddCode(text);
      if (FAILED(hr)) {
        throw Exception(host.ReportedErrors() > before ? "The included script failed."
                                                       : "The included script could not run (" + Hex(hr) + ").");
      }
    };
    {
      std::lock_guard guard(siteLock);
      site = &host;
    }
    try {
      const HRESULT hr = host.Execute(language, code);
      // A failure the engine did not report itself still makes the run fail.
      if (FAILED(hr) && host.ReportedErrors() == 0)
        errors.Add(u"Exception: The script could not run (" + Utf8ToWide(Hex(hr)) + u").", -1, -1,
                   TScriptErrorKind::HostException);
    } catch (const Exception& error) {
      errors.Add(u"Exception: " + error.Message(), -1, -1, TScriptErrorKind::HostException);
    }
    {
      std::lock_guard guard(siteLock);
      site = nullptr;
    }
    host.CloseScriptEngine();
    for (auto& undo : context.atEnd) undo();
  } catch (const std::exception& error) {
    // Nothing of the run may escape its thread: the owner reads the entry instead.
    errors.Add(u"Exception: " + Utf8ToWide(error.what()), -1, -1, TScriptErrorKind::HostException);
  }
}

}  // namespace quillora
