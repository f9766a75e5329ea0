#include "scripting/win/script_runner_win.h"

#include <cstdio>
#include <cstring>

#include "framework/file_stream.h"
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

TScript::TScript() { TScriptingManager::Instance(); }

TScript::~TScript() {
  if (IsRunning()) {
    Stop();
    WaitFor(5000);
  }
  // A run that did not end in time is left to the thread's owner, which joins it.
}

void TScript::LoadFromFile(const WideString& fileName) {
  code_ = ReadScriptText(fileName);
  const TScriptLanguage* language = TScriptLanguages::Instance().FindByFileName(fileName);
  language_ = language ? language->name : WideString(kDefaultScriptLanguage);
  folder_ = FolderOf(fileName);
}

bool TScript::IsRunning() const { return thread_ && !thread_->Control().Finished(); }

bool TScript::Start() {
  if (IsRunning()) return false;
  language_ = TScriptLanguages::Instance().Get(language_.empty() ? kDefaultScriptLanguage : language_).name;
  thread_.reset();
  cancel_.Reset();
  errors_.Clear();
  thread_ = std::make_unique<TWindowedSyncThread>([this](TTaskContext&) { Body(); });
  thread_->Start();
  return true;
}

void TScript::Stop() {
  cancel_.Cancel();
  std::lock_guard guard(siteLock_);
  // The engines may be able to interrupt pure script code; where they can't (E_NOTIMPL),
  // the cancel flag stops the script at its next member call.
  if (site_) site_->Interrupt();
}

bool TScript::WaitFor(int milliseconds) {
  if (!thread_) return true;
  return thread_->Control().WaitForFinish(milliseconds);
}

void TScript::Body() {
  TComApartment apartment;  // ends after the engine below was closed and released
  TScriptContext context(errors_, cancel_);
  context.folder = folder_;
  context.SetParamText(paramText_);
  TScriptContextScope scope(&context);
  const WideString language = language_;
  TActiveScriptSite site(TScriptingManager::Instance().NamedItems(),
                         [&](int32_t line, int32_t pos, const WideString&, const WideString& text) {
                           OutputDebugStringW(AsWin(u"AXE: " + language + u" " + Utf8ToWide(std::to_string(line)) + u" " +
                                                    Utf8ToWide(std::to_string(pos)) + u" " + text));
                           errors_.Add(text, line, pos, TScriptErrorKind::ScriptError);
                         });
  context.evaluate = [&](const WideString& code) {
    const int before = site.ReportedErrors();
    const HRESULT hr = site.AddCode(code);
    if (FAILED(hr)) {
      throw Exception(site.ReportedErrors() > before ? "The included script failed."
                                                     : "The included script could not run (" + Hex(hr) + ").");
    }
  };
  {
    std::lock_guard guard(siteLock_);
    site_ = &site;
  }
  try {
    const HRESULT hr = site.Execute(language, code_);
    // A failure the engine did not report itself still makes the run fail.
    if (FAILED(hr) && site.ReportedErrors() == 0)
      errors_.Add(u"Exception: The script could not run (" + Utf8ToWide(Hex(hr)) + u").", -1, -1,
                  TScriptErrorKind::HostException);
  } catch (const Exception& error) {
    errors_.Add(u"Exception: " + error.Message(), -1, -1, TScriptErrorKind::HostException);
  }
  {
    std::lock_guard guard(siteLock_);
    site_ = nullptr;
  }
  site.CloseScriptEngine();
  for (auto& undo : context.atEnd) undo();
}

}  // namespace quillora
