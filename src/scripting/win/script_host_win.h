#pragma once
// The system's script engines through Active Scripting: a dispatch object over a described
// native instance, and the site that creates an engine, gives it the named items, runs and
// evaluates text and turns the engine's errors into entries.
#include <windows.h>
#include <activscp.h>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

#include "framework/win/com.h"
#include "scripting/script_errors.h"
#include "scripting/type_info_dispatch.h"

namespace quillora {

// IDispatch for scripts over a TTypeInfoDispatch.
class TScriptDispatchObject final : public IDispatch {
 public:
  explicit TScriptDispatchObject(std::unique_ptr<TTypeInfoDispatch> dispatch) : dispatch_(std::move(dispatch)) {}
  static TComPtr<IDispatch> Create(std::unique_ptr<TTypeInfoDispatch> dispatch);

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override;
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override;
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo** info) override;
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override;
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                                   EXCEPINFO* exception, UINT* argErr) override;

 private:
  std::atomic<ULONG> references_{0};
  std::unique_ptr<TTypeInfoDispatch> dispatch_;
};

struct TScriptNamedItem {
  WideString name;
  TComPtr<IUnknown> item;
  DWORD flags;
};

// One engine at a time, on the thread that made it; closed and released there.
class TActiveScriptSite final : public IActiveScriptSite, public IActiveScriptSiteWindow {
 public:
  using TErrorHandler = std::function<void(int32_t line, int32_t pos, const WideString& source, const WideString& text)>;

  TActiveScriptSite(std::vector<TScriptNamedItem> items, TErrorHandler onError)
      : items_(std::move(items)), onError_(std::move(onError)) {}
  ~TActiveScriptSite() { CloseScriptEngine(); }

  void CreateScriptEngine(const WideString& language);
  // Parses and runs text in a fresh engine; false when the engine refused it (its errors
  // were reported through the handler, or not at all).
  HRESULT Execute(const WideString& language, const WideString& code);
  // Runs more statements in the running engine (what they define becomes the script's).
  HRESULT AddCode(const WideString& code);
  HRESULT Interrupt();
  void CloseScriptEngine();

  // COM: the site lives on its owner's stack or heap; references are not counted.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  HRESULT STDMETHODCALLTYPE GetLCID(LCID* locale) override;
  HRESULT STDMETHODCALLTYPE GetItemInfo(LPCOLESTR name, DWORD mask, IUnknown** item, ITypeInfo** info) override;
  HRESULT STDMETHODCALLTYPE GetDocVersionString(BSTR* version) override;
  HRESULT STDMETHODCALLTYPE OnScriptTerminate(const VARIANT*, const EXCEPINFO*) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE OnStateChange(SCRIPTSTATE) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE OnScriptError(IActiveScriptError* error) override;
  HRESULT STDMETHODCALLTYPE OnEnterScript() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE OnLeaveScript() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE GetWindow(HWND* window) override;
  HRESULT STDMETHODCALLTYPE EnableModeless(BOOL) override { return S_OK; }

  int ReportedErrors() const { return reported_; }

 private:
  std::vector<TScriptNamedItem> items_;
  TErrorHandler onError_;
  TComPtr<IActiveScript> engine_;
  TComPtr<IActiveScriptParse> parse_;
  std::atomic<int> reported_{0};
};

// A script error's text when the engine gave none (VBScript under some hosts): its code.
WideString ScriptErrorText(const EXCEPINFO& info);

}  // namespace quillora
