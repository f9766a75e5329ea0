// A test-only in-process automation server answering as the word processor's application
// object does for the auto-correct import: Application.Autocorrect.Entries.Count/Item(i)
// and each entry's Name, Value and RichText. Tests register it in their own Wine prefix and
// unregister it afterwards. On Windows it registers for the current user only; Wine 8 reads
// classes from the machine's part of the registry alone, which under Wine is the prefix's own.
#include <windows.h>

#include <olectl.h>
#include <oleauto.h>

#include <cwchar>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

// {6B0E2C6D-54A1-4F3B-9D2E-7A41C85F1E93}
constexpr CLSID kStubClassId = {0x6b0e2c6d, 0x54a1, 0x4f3b, {0x9d, 0x2e, 0x7a, 0x41, 0xc8, 0x5f, 0x1e, 0x93}};
// The ProgID written at registration and mapped back to kStubClassId, so clients that create the
// object by this name get the stub.
constexpr wchar_t kProgId[] = L"Word.Application";

// Set once on process attach; DllRegisterServer needs it to write this module's own file path.
HMODULE module = nullptr;

// One auto-correct entry as the Entries collection reports it; the strings are literals, so the
// pointers stay valid for the program's life.
struct TStubEntry {
  const wchar_t* name;
  const wchar_t* value;
  bool richText;
};

// Plain entries, a formatted one and one whose name holds a Greek letter.
constexpr TStubEntry kEntries[] = {
    {L"teh", L"the", false},
    {L"adn", L"and", false},
    {L"logo", L"(a picture)", true},
    {L"\u03b1lpha", L"alpha", false},
    {L"recieve", L"receive", false},
};

// A null result means the caller asked for no value, which still succeeds; otherwise the caller
// owns the new BSTR and frees it with the VARIANT.
HRESULT PutText(VARIANT* result, const wchar_t* text) {
  if (!result) return S_OK;
  result->vt = VT_BSTR;
  result->bstrVal = SysAllocString(text);
  return result->bstrVal ? S_OK : E_OUTOFMEMORY;
}

// Adds a reference before handing the pointer out, as COM requires of returned interfaces, though
// here AddRef only returns a constant.
HRESULT PutObject(VARIANT* result, IDispatch* object) {
  if (!result) return S_OK;
  object->AddRef();
  result->vt = VT_DISPATCH;
  result->pdispVal = object;
  return S_OK;
}

// An automation object with named members; every object here lives as long as the module,
// so counting references is not needed.
class TStubObject : public IDispatch {
 public:
  using TMember = std::function<HRESULT(DISPPARAMS*, VARIANT*)>;
  // The order of members is fixed here: member i answers to DISPID i + 1.
  explicit TStubObject(std::vector<std::pair<std::wstring, TMember>> members) : members_(std::move(members)) {}
  virtual ~TStubObject() = default;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    if (!object) return E_POINTER;
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDispatch)) {
      *object = static_cast<IDispatch*>(this);
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  // Constant counts: no object is ever deleted through Release, because each one lives in a
  // function-local static.
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  // No type information is offered, so clients must bind late through GetIDsOfNames and Invoke.
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
    *count = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  // Matches names without regard to case; an unknown name gets DISPID_UNKNOWN while the others are
  // still resolved, e.g. {"value", "Nope"} on an entry gives {2, DISPID_UNKNOWN} and
  // DISP_E_UNKNOWNNAME.
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override {
    HRESULT hr = S_OK;
    for (UINT n = 0; n < count; ++n) {
      ids[n] = DISPID_UNKNOWN;
      for (size_t i = 0; i < members_.size(); ++i)
        if (_wcsicmp(members_[i].first.c_str(), names[n]) == 0) ids[n] = static_cast<DISPID>(i + 1);
      if (ids[n] == DISPID_UNKNOWN) hr = DISP_E_UNKNOWNNAME;
    }
    return hr;
  }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* parameters, VARIANT* result,
                                   EXCEPINFO*, UINT*) override {
    // DISPIDs start at 1, so 0 (DISPID_VALUE, the default member) and negative ids find nothing.
    if (id < 1 || static_cast<size_t>(id) > members_.size()) return DISP_E_MEMBERNOTFOUND;
    // The invoke flags are ignored, so reading a member as a property and calling it as a method
    // give the same answer.
    if (result) VariantInit(result);
    return members_[static_cast<size_t>(id - 1)].second(parameters, result);
  }

 private:
  std::vector<std::pair<std::wstring, TMember>> members_;
};

// All entry objects are built together on the first call; index is not checked here, since Item
// validates it first.
TStubObject& EntryObject(size_t index) {
  static std::vector<TStubObject> entries = [] {
    std::vector<TStubObject> made;
    made.reserve(std::size(kEntries));
    // Each lambda captures a reference to an element of kEntries, which has static storage, so the
    // references outlive every call.
    for (const TStubEntry& entry : kEntries)
      made.emplace_back(std::vector<std::pair<std::wstring, TStubObject::TMember>>{
          {L"Name", [&entry](DISPPARAMS*, VARIANT* result) { return PutText(result, entry.name); }},
          {L"Value", [&entry](DISPPARAMS*, VARIANT* result) { return PutText(result, entry.value); }},
          {L"RichText",
           [&entry](DISPPARAMS*, VARIANT* result) {
             if (result) {
               result->vt = VT_BOOL;
               // VARIANT_TRUE is -1, the automation truth value, not 1.
               result->boolVal = entry.richText ? VARIANT_TRUE : VARIANT_FALSE;
             }
             return S_OK;
           }},
      });
    return made;
  }();
  return entries[index];
}

TStubObject& EntriesObject() {
  static TStubObject entries({
      {L"Count",
       [](DISPPARAMS*, VARIANT* result) {
         if (result) {
           result->vt = VT_I4;
           result->lVal = static_cast<LONG>(std::size(kEntries));
         }
         return S_OK;
       }},
      {L"Item",
       [](DISPPARAMS* parameters, VARIANT* result) -> HRESULT {
         if (!parameters || parameters->cArgs != 1) return DISP_E_BADPARAMCOUNT;
         VARIANT index;
         VariantInit(&index);
         // Coerces e.g. a short or a numeric string to a 4-byte integer; the converted value holds
         // no resource, so it needs no VariantClear.
         if (FAILED(VariantChangeType(&index, &parameters->rgvarg[0], 0, VT_I4))) return DISP_E_TYPEMISMATCH;
         // Positions are 1-based: Item(1) is the entry for teh, Item(5) the last, and Item(0) or
         // Item(6) gives DISP_E_BADINDEX.
         if (index.lVal < 1 || index.lVal > static_cast<LONG>(std::size(kEntries))) return DISP_E_BADINDEX;
         return PutObject(result, &EntryObject(static_cast<size_t>(index.lVal - 1)));
       }},
  });
  return entries;
}

TStubObject& AutoCorrectObject() {
  static TStubObject autoCorrect(
      {{L"Entries", [](DISPPARAMS*, VARIANT* result) { return PutObject(result, &EntriesObject()); }}});
  return autoCorrect;
}

// The Application member returns the object itself, so Application.Application chains; the lambda
// calls ApplicationObject only when invoked, after the static is built.
TStubObject& ApplicationObject() {
  static TStubObject application({
      {L"Application", [](DISPPARAMS*, VARIANT* result) { return PutObject(result, &ApplicationObject()); }},
      {L"Autocorrect", [](DISPPARAMS*, VARIANT* result) { return PutObject(result, &AutoCorrectObject()); }},
  });
  return application;
}

class TStubFactory : public IClassFactory {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    if (!object) return E_POINTER;
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IClassFactory)) {
      *object = static_cast<IClassFactory*>(this);
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  // Every creation hands out the same application object; aggregation is refused.
  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** object) override {
    if (outer) return CLASS_E_NOAGGREGATION;
    return ApplicationObject().QueryInterface(iid, object);
  }
  // Nothing to count: DllCanUnloadNow always answers S_FALSE.
  HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }
};

// Braced registry form of the CLSID; its 38 characters and the null fit in the 64-character
// buffer.
std::wstring ClassIdText() {
  wchar_t text[64] = {};
  StringFromGUID2(kStubClassId, text, 64);
  return text;
}

bool RunsUnderWine() {
  const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  // Only Wine's ntdll exports wine_get_version, so its presence marks a Wine process.
  return ntdll && GetProcAddress(ntdll, "wine_get_version");
}

// Both roots are written under the same Software\Classes subpath, as HKEY_CLASSES_ROOT merges the
// user's and the machine's copies of it.
HKEY ClassesRoot() { return RunsUnderWine() ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER; }

// Creates the key and any missing parents; the byte size counts the terminating null, e.g.
// Apartment's 9 characters take 20 bytes.
bool SetKeyValue(const std::wstring& path, const wchar_t* name, const std::wstring& value) {
  HKEY key = nullptr;
  if (RegCreateKeyExW(ClassesRoot(), path.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) !=
      ERROR_SUCCESS)
    return false;
  const LONG result = RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                                     static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
  RegCloseKey(key);
  return result == ERROR_SUCCESS;
}

}  // namespace

extern "C" {

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) module = instance;
  return TRUE;
}

// The factory lives for the process; requests for any other CLSID are refused before its
// interfaces are queried.
HRESULT STDAPICALLTYPE DllGetClassObject(REFCLSID classId, REFIID iid, void** object) {
  static TStubFactory factory;
  if (!IsEqualCLSID(classId, kStubClassId)) return CLASS_E_CLASSNOTAVAILABLE;
  return factory.QueryInterface(iid, object);
}

// Stays loaded: its objects live as long as the module.
HRESULT STDAPICALLTYPE DllCanUnloadNow() { return S_FALSE; }

// Writes the class with its in-process server path and Apartment threading model, then the ProgID
// both ways; && stops at the first failed write, and the caller then gets SELFREG_E_CLASS.
HRESULT STDAPICALLTYPE DllRegisterServer() {
  wchar_t path[MAX_PATH] = {};
  // A zero return means the path could not be read.
  if (!GetModuleFileNameW(module, path, MAX_PATH)) return E_FAIL;
  const std::wstring classKey = L"Software\\Classes\\CLSID\\" + ClassIdText();
  const bool ok = SetKeyValue(classKey, nullptr, L"Word automation stub for tests") &&
                  SetKeyValue(classKey + L"\\InprocServer32", nullptr, path) &&
                  SetKeyValue(classKey + L"\\InprocServer32", L"ThreadingModel", L"Apartment") &&
                  SetKeyValue(classKey + L"\\ProgID", nullptr, kProgId) &&
                  SetKeyValue(std::wstring(L"Software\\Classes\\") + kProgId + L"\\CLSID", nullptr, ClassIdText());
  return ok ? S_OK : SELFREG_E_CLASS;
}

// Both deletions ignore their results, so it reports S_OK even when nothing was registered.
HRESULT STDAPICALLTYPE DllUnregisterServer() {
  RegDeleteTreeW(ClassesRoot(), (std::wstring(L"Software\\Classes\\") + kProgId).c_str());
  RegDeleteTreeW(ClassesRoot(), (L"Software\\Classes\\CLSID\\" + ClassIdText()).c_str());
  return S_OK;
}

}  // extern "C"
