/*
 * Feeds an edit window's shell auto-complete from a function that returns the history's entries.
 * CreateAutoCompleteStrings calls the function once and wraps the result in a COM enumerator that
 * hands out copies from a cursor. Reset calls the function again, so the list follows the history
 * each time the shell starts over. BindAutoComplete creates the shell object, turns on suggesting
 * when the newer interface is there, and ties the enumerator to the edit.
 */
#include "ui/auto_complete_win.h"

#include <shldisp.h>
#include <shlguid.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "framework/exception.h"
#include "framework/win/wide_view.h"

namespace quillora {
namespace {

class TAutoCompleteStrings final : public TComObject<IEnumString> {
 public:
  TAutoCompleteStrings(TAutoCompleteEntries source, std::vector<WideString> entries, size_t cursor)
      : source_(std::move(source)), entries_(std::move(entries)), cursor_(cursor) {}

  // Each string goes out in its own CoTaskMemAlloc block, which the caller frees. When an
  // allocation fails, the strings already handed out in this call are freed and none are reported.
  // Asking for 3 with 2 left hands out 2, sets fetched to 2 and answers S_FALSE.
  HRESULT STDMETHODCALLTYPE Next(ULONG count, LPOLESTR* strings, ULONG* fetched) override {
    // The fetched count may be left out only when a single string is asked for.
    if (!strings || (count > 1 && !fetched)) return E_POINTER;
    ULONG handed = 0;
    for (; handed < count && cursor_ < entries_.size(); ++handed, ++cursor_) {
      const WideString& entry = entries_[cursor_];
      const size_t bytes = (entry.size() + 1) * sizeof(wchar_t);
      auto* copy = static_cast<LPOLESTR>(CoTaskMemAlloc(bytes));
      if (!copy) {
        for (ULONG i = 0; i < handed; ++i) CoTaskMemFree(strings[i]);
        if (fetched) *fetched = 0;
        return E_OUTOFMEMORY;
      }
      std::memcpy(copy, AsWin(entry), bytes);
      strings[handed] = copy;
    }
    if (fetched) *fetched = handed;
    return handed == count ? S_OK : S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE Skip(ULONG count) override {
    // Skipping exactly the entries left still answers S_OK. Only skipping more than that stops at
    // the end with S_FALSE.
    const size_t left = entries_.size() - cursor_;
    if (count > left) {
      cursor_ = entries_.size();
      return S_FALSE;
    }
    cursor_ += count;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Reset() override {
    // When the source throws, the old entries and cursor stay as they were and the shell gets
    // E_FAIL.
    try {
      if (source_) entries_ = source_();
    } catch (...) {
      return E_FAIL;
    }
    cursor_ = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Clone(IEnumString** copy) override {
    if (!copy) return E_POINTER;
    try {
      const TComPtr<IEnumString> clone = Create(source_, entries_, cursor_);
      *copy = clone.Get();
      (*copy)->AddRef();
    } catch (...) {
      *copy = nullptr;
      return E_OUTOFMEMORY;
    }
    return S_OK;
  }

  static TComPtr<IEnumString> Create(TAutoCompleteEntries source, std::vector<WideString> entries, size_t cursor) {
    return MakeComObject<TAutoCompleteStrings>(std::move(source), std::move(entries), cursor);
  }

 private:
  TAutoCompleteEntries source_;
  std::vector<WideString> entries_;
  size_t cursor_;
};

}  // namespace

TComPtr<IEnumString> CreateAutoCompleteStrings(TAutoCompleteEntries entries) {
  // An empty function yields an empty list and is not called.
  std::vector<WideString> first = entries ? entries() : std::vector<WideString>{};
  return TAutoCompleteStrings::Create(std::move(entries), std::move(first), 0);
}

void BindAutoComplete(HWND edit, TAutoCompleteEntries entries) {
  TComPtr<IAutoComplete> complete;
  const HRESULT created = CoCreateInstance(CLSID_AutoComplete, nullptr, CLSCTX_INPROC_SERVER, IID_IAutoComplete,
                                           reinterpret_cast<void**>(complete.Put()));
  if (FAILED(created)) throw Exception(u"Can't create the auto-complete of an edit field: " + SystemErrorText(created) + u".");
  // Suggesting as one types, the arrows dropping the list; a plain auto-complete without them.
  if (const TComPtr<IAutoComplete2> complete2 = complete.As<IAutoComplete2>(IID_IAutoComplete2))
    complete2->SetOptions(ACO_AUTOSUGGEST | ACO_UPDOWNKEYDROPSLIST);
  const TComPtr<IEnumString> strings = CreateAutoCompleteStrings(std::move(entries));
  const HRESULT bound = complete->Init(edit, strings.Get(), nullptr, nullptr);
  if (FAILED(bound)) throw Exception(u"Can't bind the auto-complete to an edit field: " + SystemErrorText(bound) + u".");
}

}  // namespace quillora
