/*
 * Connects the system's Active Script engines to the program's own objects. TActiveScriptSite
 * creates an engine from a language name, hands itself to the engine as its site, and declares the
 * named items. The engine then fetches each item's object through GetItemInfo. Scripts call those
 * objects through TScriptDispatchObject, which forwards to a TTypeInfoDispatch and turns its
 * failures into COM exception records. Errors the engine reports arrive in OnScriptError, which
 * passes them to the owner's handler. Execute must come before AddCode or Interrupt, since they
 * use the engine it leaves in place.
 */
#include "scripting/win/script_host_win.h"

#include <cstddef>
#include <cstdio>
#include <cstring>

#include "framework/win/wide_view.h"

namespace quillora {

namespace {

// MinGW's import library lacks some of these; the values are the interfaces' own.
const IID kIidActiveScript = {0xBB1A2AE1, 0xA4F9, 0x11CF, {0x8F, 0x20, 0x00, 0x80, 0x5F, 0x2C, 0xD0, 0x64}};
#ifdef _WIN64
// The parse interface has a separate identity in 64-bit builds, so _WIN64 picks which one is asked
// for.
const IID kIidActiveScriptParse = {0xC7EF7658, 0xE1EE, 0x480E, {0x97, 0xEA, 0xD5, 0x2C, 0xB4, 0xD7, 0x6D, 0x17}};
#else
const IID kIidActiveScriptParse = {0xBB1A2AE2, 0xA4F9, 0x11CF, {0x8F, 0x20, 0x00, 0x80, 0x5F, 0x2C, 0xD0, 0x64}};
#endif
const IID kIidActiveScriptSite = {0xDB01A1E3, 0xA42B, 0x11CF, {0x8F, 0x20, 0x00, 0x80, 0x5F, 0x2C, 0xD0, 0x64}};
const IID kIidActiveScriptSiteWindow = {0xD10F6761, 0x83E9, 0x11CF, {0x8F, 0x20, 0x00, 0x80, 0x5F, 0x2C, 0xD0, 0x64}};

// These checks let Invoke reinterpret the caller's DISPPARAMS pointer as a TDispParams without
// copying it.
static_assert(sizeof(TDispParams) == sizeof(DISPPARAMS));
static_assert(offsetof(TDispParams, rgdispidNamedArgs) == offsetof(DISPPARAMS, rgdispidNamedArgs));
static_assert(offsetof(TDispParams, cArgs) == offsetof(DISPPARAMS, cArgs));
static_assert(offsetof(TDispParams, cNamedArgs) == offsetof(DISPPARAMS, cNamedArgs));

// The length is passed explicitly, so the string's own size is kept rather than stopping at an
// embedded null; the caller owns the result.
BSTR NewBstr(const WideString& text) { return SysAllocStringLen(AsWin(text), static_cast<UINT>(text.size())); }

// Gives eight uppercase hex digits, e.g. E_FAIL becomes "0x80004005", which fits the buffer with
// room to spare.
std::string Hex(HRESULT code) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08lX", static_cast<unsigned long>(code));
  return text;
}

// Resetting the record after freeing it means a second call frees nothing again.
void FreeExcepInfo(EXCEPINFO& info) {
  SysFreeString(info.bstrSource);
  SysFreeString(info.bstrDescription);
  SysFreeString(info.bstrHelpFile);
  info = EXCEPINFO{};
}

}  // namespace

// The count starts at zero; this AddRef makes it one, and Attach takes that reference over without
// adding another, so the final Release deletes the object.
TComPtr<IDispatch> TScriptDispatchObject::Create(std::unique_ptr<TTypeInfoDispatch> dispatch) {
  auto* object = new TScriptDispatchObject(std::move(dispatch));  // owned by its COM references
  object->AddRef();
  return TComPtr<IDispatch>::Attach(object);
}

// Only IUnknown and IDispatch are answered, both with the same pointer.
HRESULT TScriptDispatchObject::QueryInterface(REFIID iid, void** object) {
  if (!object) return E_POINTER;
  if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDispatch)) {
    *object = static_cast<IDispatch*>(this);
    AddRef();
    return S_OK;
  }
  *object = nullptr;
  return E_NOINTERFACE;
}

// The decremented count is kept in a local, so nothing reads a member after the delete.
ULONG TScriptDispatchObject::Release() {
  const ULONG left = --references_;
  if (left == 0) delete this;
  return left;
}

// No type information is offered; scripts resolve names through GetIDsOfNames alone.
HRESULT TScriptDispatchObject::GetTypeInfoCount(UINT* count) {
  if (count) *count = 0;
  return E_NOTIMPL;
}

HRESULT TScriptDispatchObject::GetTypeInfo(UINT, LCID, ITypeInfo** info) {
  if (info) *info = nullptr;
  return E_NOTIMPL;
}

HRESULT TScriptDispatchObject::GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) {
  // This check allows the reinterpret_cast of the id array below.
  static_assert(sizeof(DISPID) == sizeof(int32_t));
  return dispatch_->GetIDsOfNames(reinterpret_cast<const char16_t* const*>(names), count,
                                  reinterpret_cast<int32_t*>(ids));
}

HRESULT TScriptDispatchObject::Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                                      EXCEPINFO* exception, UINT* argErr) {
  // A result is collected only when the caller passed a VARIANT to receive it.
  TScriptVariant value;
  TExceptionText text;
  uint32_t argumentError = 0;
  HRESULT hr = dispatch_->Invoke(id, flags, reinterpret_cast<const TDispParams*>(params), result ? &value : nullptr,
                                 &text, &argumentError);
  // On a script-visible exception, the description goes to the debugger and into the caller's
  // EXCEPINFO with E_FAIL, and the result is left untouched.
  if (hr == DISP_E_EXCEPTION) {
    OutputDebugStringW(AsWin(u"AutoExcept: " + text.description));
    if (exception) {
      *exception = EXCEPINFO{};
      exception->bstrSource = NewBstr(Utf8ToWide(text.source));
      exception->bstrDescription = NewBstr(text.description);
      exception->scode = E_FAIL;
    }
    return hr;
  }
  // The failing argument's index is reported only for these two codes, and only when asked for.
  if ((hr == DISP_E_PARAMNOTFOUND || hr == DISP_E_TYPEMISMATCH) && argErr) *argErr = argumentError;
  if (SUCCEEDED(hr) && result) {
    // An 8-bit string is the program's own; scripts get a counted string.
    if (value.vt == kVtAnsiString) value = value.ConvertedTo(kVtBStr);
    // The released data is copied bytewise into the caller's VARIANT, which then holds any string
    // or object it refers to.
    VariantInit(result);
    const TVariantData data = value.Release();
    static_assert(sizeof(data) == sizeof(*result));
    std::memcpy(static_cast<void*>(result), &data, sizeof data);
  }
  return hr;
}

// Any earlier engine is closed first. An unknown language leaves a null CLSID, so CoCreateInstance
// fails and its code appears in the message.
void TActiveScriptSite::CreateScriptEngine(const WideString& language) {
  CloseScriptEngine();
  CLSID clsid{};
  if (FAILED(CLSIDFromProgID(AsWin(language), &clsid))) clsid = CLSID{};
  TComPtr<IUnknown> unknown;
  HRESULT hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, reinterpret_cast<void**>(unknown.Put()));
  if (FAILED(hr)) throw Exception("The script engine " + WideToUtf8(language) + " can't be created (" + Hex(hr) + ").");
  TComPtr<IActiveScript> engine = unknown.As<IActiveScript>(kIidActiveScript);
  TComPtr<IActiveScriptParse> parse = unknown.As<IActiveScriptParse>(kIidActiveScriptParse);
  // The engine must offer both interfaces; the site uses IActiveScript to run and
  // IActiveScriptParse to take text.
  if (!engine || !parse) throw Exception("The script engine " + WideToUtf8(language) + " is no Active Script engine.");
  hr = engine->SetScriptSite(static_cast<IActiveScriptSite*>(this));
  if (FAILED(hr)) throw Exception("The script engine refused its site (" + Hex(hr) + ").");
  // The members are set only after the engine accepted its site. A later throw leaves them set,
  // for the next call or the destructor to close.
  engine_ = engine;
  parse_ = parse;
  hr = parse_->InitNew();
  if (FAILED(hr)) throw Exception("The script engine could not start (" + Hex(hr) + ").");
  for (const TScriptNamedItem& item : items_) {
    hr = engine_->AddNamedItem(AsWin(item.name), item.flags);
    if (FAILED(hr)) throw Exception("The script engine refused the item " + WideToUtf8(item.name) + " (" + Hex(hr) + ").");
  }
}

HRESULT TActiveScriptSite::Execute(const WideString& language, const WideString& code) {
  // Each call starts a fresh engine, so nothing defined by an earlier run survives.
  CreateScriptEngine(language);
  // Connected first, so the text runs inside ParseScriptText and text added while it runs
  // (an include) runs at once too; an engine still starting would queue it until the end.
  HRESULT hr = engine_->SetScriptState(SCRIPTSTATE_CONNECTED);
  if (FAILED(hr)) return hr;
  EXCEPINFO info{};
  hr = parse_->ParseScriptText(AsWin(code), nullptr, nullptr, nullptr, 0, 0, SCRIPTTEXT_ISVISIBLE, nullptr, &info);
  // The engine's exception record is freed unread; its strings would otherwise leak.
  FreeExcepInfo(info);
  return hr;
}

HRESULT TActiveScriptSite::AddCode(const WideString& code) {
  // Needs an engine left by Execute or CreateScriptEngine.
  if (!parse_) return E_UNEXPECTED;
  EXCEPINFO info{};
  const HRESULT hr =
      parse_->ParseScriptText(AsWin(code), nullptr, nullptr, nullptr, 0, 0, SCRIPTTEXT_ISVISIBLE, nullptr, &info);
  FreeExcepInfo(info);
  return hr;
}

HRESULT TActiveScriptSite::Interrupt() {
  // S_FALSE tells the caller there was nothing to interrupt.
  if (!engine_) return S_FALSE;
  EXCEPINFO info{};
  // Raises an exception in every script thread of the engine.
  return engine_->InterruptScriptThread(SCRIPTTHREADID_ALL, &info, SCRIPTINTERRUPT_RAISEEXCEPTION);
}

// The parse interface is dropped before Close and the engine after it; calling this again with no
// engine does nothing.
void TActiveScriptSite::CloseScriptEngine() {
  parse_ = nullptr;
  if (engine_) engine_->Close();
  engine_ = nullptr;
}

HRESULT TActiveScriptSite::QueryInterface(REFIID iid, void** object) {
  if (!object) return E_POINTER;
  // No AddRef, since the site's references are not counted.
  if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, kIidActiveScriptSite)) {
    *object = static_cast<IActiveScriptSite*>(this);
    return S_OK;
  }
  if (IsEqualIID(iid, kIidActiveScriptSiteWindow)) {
    *object = static_cast<IActiveScriptSiteWindow*>(this);
    return S_OK;
  }
  *object = nullptr;
  return E_NOINTERFACE;
}

HRESULT TActiveScriptSite::GetLCID(LCID* locale) {
  if (!locale) return E_POINTER;
  *locale = GetSystemDefaultLCID();
  return S_OK;
}

HRESULT TActiveScriptSite::GetItemInfo(LPCOLESTR name, DWORD mask, IUnknown** item, ITypeInfo** info) {
  if (item) *item = nullptr;
  if (info) *info = nullptr;
  if (!name) return E_INVALIDARG;
  const WideString wanted = FromWin(name);
  // The search runs from the last item back, so a later item with a repeated name wins; names
  // compare ignoring case.
  for (size_t i = items_.size(); i-- > 0;) {
    if (CompareStringOrdinal(AsWin(items_[i].name), -1, name, -1, TRUE) != CSTR_EQUAL) continue;
    // The object is AddRef'd because the engine receives its own reference. When only type
    // information is asked for, S_OK still comes back with info left null.
    if ((mask & SCRIPTINFO_IUNKNOWN) && item) {
      *item = items_[i].item.Get();
      (*item)->AddRef();
    }
    return S_OK;
  }
  return TYPE_E_ELEMENTNOTFOUND;
}

HRESULT TActiveScriptSite::GetDocVersionString(BSTR* version) {
  if (version) *version = nullptr;
  return E_NOTIMPL;
}

HRESULT TActiveScriptSite::OnScriptError(IActiveScriptError* error) {
  if (!error) return E_POINTER;
  // Counted before anything is read, so callers comparing ReportedErrors before and after a parse
  // see every report.
  ++reported_;
  EXCEPINFO info{};
  error->GetExceptionInfo(&info);
  // Some engines fill the record in only on request through this callback.
  if (info.pfnDeferredFillIn) info.pfnDeferredFillIn(&info);
  DWORD context = 0;
  ULONG line = 0;
  LONG pos = 0;
  // An unknown position becomes -1 for both line and column once the line is cast to int32_t for
  // the handler.
  if (FAILED(error->GetSourcePosition(&context, &line, &pos))) line = static_cast<ULONG>(-1), pos = -1;
  TBstr source;
  error->GetSourceLineText(source.Put());
  WideString text = info.bstrDescription ? FromWin(info.bstrDescription, SysStringLen(info.bstrDescription)) : WideString();
  // An empty description falls back to the text built from the error code.
  if (text.empty()) text = ScriptErrorText(info);
  FreeExcepInfo(info);
  if (onError_) onError_(static_cast<int32_t>(line), pos, source.Text(), text);
  return S_OK;
}

HRESULT TActiveScriptSite::GetWindow(HWND* window) {
  if (!window) return E_POINTER;
  *window = nullptr;  // no window of ours stands in front while a script runs
  return S_OK;
}

WideString ScriptErrorText(const EXCEPINFO& info) {
  // scode is preferred; wCode serves only when scode is zero.
  const HRESULT code = info.scode ? info.scode : static_cast<HRESULT>(info.wCode);
  // The engines' own numbers for the errors scripts meet most (facility 0x0A).
  struct TKnown {
    unsigned number;
    const char* text;
  };
  static const TKnown kKnown[] = {{1002, "Syntax error"}, {1025, "Expected end of statement"}, {13, "Type mismatch"},
                                  {424, "Object required"}, {438, "Object doesn't support this property or method"},
                                  {500, "Variable is undefined"}, {11, "Division by zero"}, {9, "Subscript out of range"},
                                  {5, "Invalid procedure call or argument"}, {1003, "Expected ':'"},
                                  {1010, "Expected identifier"}, {1011, "Expected '='"}, {1012, "Expected 'If'"},
                                  {1014, "Invalid character"}, {1015, "Unterminated string constant"}};
  WideString name;
  // For example, 0x800A03EA has facility 0x0A and code 0x3EA = 1002, giving "Syntax error
  // (0x800A03EA)". A wCode of 13 alone has facility 0, giving "Script error (0x0000000D)".
  if (HRESULT_FACILITY(code) == 0x0A)
    for (const auto& known : kKnown)
      if (static_cast<unsigned>(HRESULT_CODE(code)) == known.number) name = Utf8ToWide(known.text);
  if (name.empty()) name = u"Script error";
  return name + u" (" + Utf8ToWide(Hex(code)) + u")";
}

}  // namespace quillora
