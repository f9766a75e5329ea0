#pragma once
// RAII for COM: interface references, BSTRs, VARIANTs and per-thread initialisation.
#include <objbase.h>
#include <ole2.h>
#include <oleauto.h>

#include <atomic>
#include <memory>
#include <type_traits>
#include <utility>

#include "framework/exception.h"
#include "framework/win/wide_view.h"

namespace quillora {

template <class T>
class TComPtr {
 public:
  TComPtr() = default;
  TComPtr(std::nullptr_t) {}
  // Takes over a reference the caller already owns (an out-parameter's result).
  static TComPtr Attach(T* raw) {
    TComPtr p;
    p.raw_ = raw;
    return p;
  }
  TComPtr(const TComPtr& other) : raw_(other.raw_) {
    if (raw_) raw_->AddRef();
  }
  TComPtr(TComPtr&& other) noexcept : raw_(std::exchange(other.raw_, nullptr)) {}
  // An object's reference seen through one of its interfaces.
  template <class U>
    requires std::is_convertible_v<U*, T*>
  TComPtr(const TComPtr<U>& other) : raw_(other.Get()) {
    if (raw_) raw_->AddRef();
  }
  TComPtr& operator=(TComPtr other) noexcept {
    std::swap(raw_, other.raw_);
    return *this;
  }
  ~TComPtr() {
    if (raw_) raw_->Release();
  }

  T* Get() const { return raw_; }
  T* operator->() const { return raw_; }
  T& operator*() const { return *raw_; }
  explicit operator bool() const { return raw_ != nullptr; }
  // For out-parameters: releases what is held and hands out the slot.
  T** Put() {
    *this = nullptr;
    return &raw_;
  }
  template <class U>
  TComPtr<U> As(REFIID iid) const {
    TComPtr<U> other;
    if (raw_) raw_->QueryInterface(iid, reinterpret_cast<void**>(other.Put()));
    return other;
  }

 private:
  T* raw_ = nullptr;
};

// The reference counting and interface lookup of an object the program hands to COM. It
// answers for IUnknown and for each interface listed (by the IID the headers declare for
// it); the count may move on any thread. Make one with MakeComObject, which gives the
// caller the first reference: the last Release frees it.
template <class First, class... Others>
class TComObject : public First, public Others... {
 public:
  TComObject(const TComObject&) = delete;
  TComObject& operator=(const TComObject&) = delete;
  virtual ~TComObject() = default;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    if (!object) return E_POINTER;
    *object = nullptr;
    // One IUnknown for the identity, whichever interface was asked.
    if (IsEqualIID(iid, IID_IUnknown)) *object = static_cast<IUnknown*>(static_cast<First*>(this));
    else Answer<First, Others...>(iid, object);
    if (!*object) return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = --references_;
    if (left == 0) std::unique_ptr<TComObject> owned(this);
    return left;
  }

 protected:
  TComObject() = default;

 private:
  template <class Interface, class... Rest>
  void Answer(REFIID iid, void** object) {
    if (IsEqualIID(iid, __uuidof(Interface))) {
      *object = static_cast<Interface*>(this);
      return;
    }
    if constexpr (sizeof...(Rest) > 0) Answer<Rest...>(iid, object);
  }

  std::atomic<ULONG> references_{1};
};

// A new COM object of the program's own, held by the one reference it starts with.
template <class T, class... Arguments>
TComPtr<T> MakeComObject(Arguments&&... arguments) {
  return TComPtr<T>::Attach(std::make_unique<T>(std::forward<Arguments>(arguments)...).release());
}

class TBstr {
 public:
  TBstr() = default;
  explicit TBstr(const WideString& text) : raw_(SysAllocStringLen(AsWin(text), static_cast<UINT>(text.size()))) {
    if (!raw_ && !text.empty()) throw Exception(u"Out of memory for a text.");
  }
  TBstr(const TBstr&) = delete;
  TBstr& operator=(const TBstr&) = delete;
  ~TBstr() { SysFreeString(raw_); }
  BSTR Get() const { return raw_; }
  BSTR* Put() {
    SysFreeString(raw_);
    raw_ = nullptr;
    return &raw_;
  }
  WideString Text() const { return raw_ ? FromWin(raw_, SysStringLen(raw_)) : WideString(); }

 private:
  BSTR raw_ = nullptr;
};

class TVariant {
 public:
  TVariant() { VariantInit(&value_); }
  explicit TVariant(const WideString& text) : TVariant() {
    value_.vt = VT_BSTR;
    value_.bstrVal = SysAllocStringLen(AsWin(text), static_cast<UINT>(text.size()));
  }
  explicit TVariant(bool flag) : TVariant() {
    value_.vt = VT_BOOL;
    value_.boolVal = flag ? VARIANT_TRUE : VARIANT_FALSE;
  }
  explicit TVariant(IUnknown* object) : TVariant() {
    value_.vt = VT_UNKNOWN;
    value_.punkVal = object;
    if (object) object->AddRef();
  }
  TVariant(const TVariant&) = delete;
  TVariant& operator=(const TVariant&) = delete;
  ~TVariant() { VariantClear(&value_); }
  VARIANT& Get() { return value_; }
  VARIANT* Put() {
    VariantClear(&value_);
    return &value_;
  }

 private:
  VARIANT value_;
};

// COM on this thread (a single-threaded apartment) for the owner's life. A thread that
// chose a multithreaded apartment itself keeps it: COM works there too.
class TComApartment {
 public:
  TComApartment();
  ~TComApartment();
  TComApartment(const TComApartment&) = delete;
  TComApartment& operator=(const TComApartment&) = delete;

 private:
  bool owned_ = false;
};

// OLE on this thread (the clipboard, drag and drop) for the owner's life.
class TOleApartment {
 public:
  TOleApartment();
  ~TOleApartment();
  TOleApartment(const TOleApartment&) = delete;
  TOleApartment& operator=(const TOleApartment&) = delete;

 private:
  bool owned_ = false;
};

// COM is initialised once per thread that uses it (single-threaded apartment) and
// stays so until the thread ends.
void EnsureComInitialized();

// Throws an error naming the operation when a COM call failed.
void CheckHResult(HRESULT result, const char16_t* operation);

}  // namespace quillora
