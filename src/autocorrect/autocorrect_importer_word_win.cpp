/*
 * Reads the word processor's auto-correct list through late-bound automation. Import attaches to a
 * running instance or starts one, wraps its Entries collection as an IAutoCorrectSource and passes
 * it to ImportFrom, which asks each entry for its flag, name and value. TDispatchCall turns each
 * read into a GetIDsOfNames and Invoke pair and converts the returned VARIANT to the wanted type.
 * Execute decides the thread: either the caller's own, or a worker behind a wait window.
 */
#include "autocorrect/autocorrect_importer_word_win.h"

#include <windows.h>

#include <oleauto.h>

#include "framework/win/com.h"
#include "ui/progress_window_win.h"

namespace quillora {

namespace {

// A late-bound property read (or method call) on an automation object.
class TDispatchCall {
 public:
  // The member is looked up by name on every call, then invoked as a property get or a method. A
  // single argument is passed in the DISPPARAMS as a copy of the VARIANT. An automation exception
  // that has a description raises that text; one without a description falls through to
  // CheckHResult like any other failure.
  static void Get(IDispatch* object, const char16_t* name, VARIANT* result, const VARIANT* argument = nullptr) {
    if (!object) throw Exception(WideString(u"No object for \"") + name + u"\".");
    WideString member(name);
    LPOLESTR names[] = {AsWin(member)};
    DISPID id = 0;
    CheckHResult(object->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id), name);
    VARIANT arguments[1];
    DISPPARAMS parameters = {};
    if (argument) {
      arguments[0] = *argument;
      parameters.rgvarg = arguments;
      parameters.cArgs = 1;
    }
    EXCEPINFO failure = {};
    const HRESULT hr = object->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET | DISPATCH_METHOD,
                                      &parameters, result, &failure, nullptr);
    if (hr == DISP_E_EXCEPTION) {
      const WideString description = TakeDescription(failure);
      if (!description.empty()) throw Exception(description);
    }
    CheckHResult(hr, name);
  }

  // The result is converted in place to VT_DISPATCH, so a result that can't convert raises. The
  // AddRef gives the returned pointer a reference of its own, besides the one value holds.
  static TComPtr<IDispatch> Object(IDispatch* object, const char16_t* name, const VARIANT* argument = nullptr) {
    TVariant value;
    Get(object, name, value.Put(), argument);
    CheckHResult(VariantChangeType(&value.Get(), &value.Get(), 0, VT_DISPATCH), name);
    if (!value.Get().pdispVal) throw Exception(WideString(u"\"") + name + u"\" gave no object.");
    value.Get().pdispVal->AddRef();
    return TComPtr<IDispatch>::Attach(value.Get().pdispVal);
  }

  static WideString Text(IDispatch* object, const char16_t* name) {
    TVariant value;
    Get(object, name, value.Put());
    // An empty or null result reads as empty text instead of being converted.
    if (value.Get().vt == VT_EMPTY || value.Get().vt == VT_NULL) return WideString();
    CheckHResult(VariantChangeType(&value.Get(), &value.Get(), 0, VT_BSTR), name);
    const BSTR text = value.Get().bstrVal;
    // The length comes from SysStringLen, so characters after an embedded null are kept.
    return text ? FromWin(text, SysStringLen(text)) : WideString();
  }

  static int32_t Integer(IDispatch* object, const char16_t* name) {
    TVariant value;
    Get(object, name, value.Put());
    CheckHResult(VariantChangeType(&value.Get(), &value.Get(), 0, VT_I4), name);
    return value.Get().lVal;
  }

  static bool Flag(IDispatch* object, const char16_t* name) {
    TVariant value;
    Get(object, name, value.Put());
    CheckHResult(VariantChangeType(&value.Get(), &value.Get(), 0, VT_BOOL), name);
    // Any nonzero VARIANT_BOOL counts as true, not only VARIANT_TRUE (-1).
    return value.Get().boolVal != VARIANT_FALSE;
  }

 private:
  // The automation object's own error text; frees the texts the failure carries.
  static WideString TakeDescription(EXCEPINFO& failure) {
    TBstr description;
    *description.Put() = failure.bstrDescription;
    SysFreeString(failure.bstrSource);
    SysFreeString(failure.bstrHelpFile);
    return description.Text();
  }
};

TComPtr<IDispatch> ConnectToWord() {
  CLSID classId{};
  // A ProgID that isn't registered is reported as the program being missing.
  if (FAILED(CLSIDFromProgID(AsWin(kWordProgId), &classId))) throw Exception(kWordMissingMessage);
  TComPtr<IUnknown> running;
  // A running instance is reused; a new one is created only when none is active or the active one
  // offers no IDispatch.
  if (SUCCEEDED(GetActiveObject(classId, nullptr, running.Put())) && running) {
    TComPtr<IDispatch> word = running.As<IDispatch>(IID_IDispatch);
    if (word) return word;
  }
  TComPtr<IDispatch> word;
  if (FAILED(CoCreateInstance(classId, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER, IID_IDispatch,
                              reinterpret_cast<void**>(word.Put()))) ||
      !word)
    throw Exception(kWordMissingMessage);
  return word;
}

TComPtr<IDispatch> EntriesOf(IDispatch* word) {
  const TComPtr<IDispatch> application = TDispatchCall::Object(word, u"Application");
  const TComPtr<IDispatch> autoCorrect = TDispatchCall::Object(application.Get(), u"Autocorrect");
  return TDispatchCall::Object(autoCorrect.Get(), u"Entries");
}

class TWordEntry : public IAutoCorrectSourceEntry {
 public:
  explicit TWordEntry(TComPtr<IDispatch> entry) : entry_(std::move(entry)) {}
  bool RichText() override { return TDispatchCall::Flag(entry_.Get(), u"RichText"); }
  WideString Name() override { return TDispatchCall::Text(entry_.Get(), u"Name"); }
  WideString Value() override { return TDispatchCall::Text(entry_.Get(), u"Value"); }

 private:
  TComPtr<IDispatch> entry_;
};

class TWordEntries : public IAutoCorrectSource {
 public:
  explicit TWordEntries(IDispatch* word) : word_(word) {}
  // Count and Item each walk Application, Autocorrect and Entries again from word_, so no
  // collection pointer is kept between calls.
  int32_t Count() override { return TDispatchCall::Integer(EntriesOf(word_).Get(), u"Count"); }
  std::unique_ptr<IAutoCorrectSourceEntry> Item(int32_t index) override {
    TVariant argument;
    argument.Get().vt = VT_I4;
    argument.Get().lVal = index;
    return std::make_unique<TWordEntry>(TDispatchCall::Object(EntriesOf(word_).Get(), u"Item", &argument.Get()));
  }

 private:
  // Not owned: word_ must outlive this object, and Import's word holds the reference for that
  // long.
  IDispatch* word_;
};

}  // namespace

void TAutoCorrectImporterWord::Import(TTaskContext* progress) {
  // Declared first, so word and entries, destroyed in reverse order, release their references
  // before it ends.
  const TComApartment apartment;
  const TComPtr<IDispatch> word = ConnectToWord();
  TWordEntries entries(word.Get());
  ImportFrom(entries, progress);
}

void TAutoCorrectImporterWord::Execute(bool showProgress) {
  // Without progress, the import runs on the calling thread and its errors reach the caller
  // directly.
  if (!showProgress) return Import(nullptr);
  TSyncThreadWaitSettings settings;
  settings.caption = u"Importing";
  settings.message = u"Please wait while importing auto correct items...";
  settings.showCaptionBar = false;
  settings.showTotalProgress = true;
  settings.showPause = false;
  // With pause, cancel and Escape all off, the window stays until Import returns.
  settings.showCancel = false;
  settings.cancelOnEscape = false;
  settings.initialWaitMilliseconds = 800;
  TFormSyncThreadWait wait(settings);
  wait.Execute([this](TTaskContext& task) { Import(&task); });
}

}  // namespace quillora
