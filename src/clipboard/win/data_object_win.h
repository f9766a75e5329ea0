#pragma once
// In-memory OLE data objects: how the user's clipboard is kept aside while we paste our
// own text, and put back afterwards (OleSetClipboard + OleFlushClipboard).
#include <objidl.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "framework/win/com.h"

namespace quillora {

// The formats a data object offers. Shared, never changed once built: an enumerator keeps
// the table it was made from even when the object gains formats or goes away.
using TFormatTable = std::shared_ptr<const std::vector<FORMATETC>>;

// Walks a format table from a position. Entries' ptd is always null, so copies are plain.
class TEnumFormatEtc final : public IEnumFORMATETC {
 public:
  static TComPtr<IEnumFORMATETC> Create(TFormatTable table, size_t position = 0);

  TEnumFormatEtc(const TEnumFormatEtc&) = delete;
  TEnumFormatEtc& operator=(const TEnumFormatEtc&) = delete;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;

  HRESULT STDMETHODCALLTYPE Next(ULONG count, FORMATETC* formats, ULONG* fetched) override;
  HRESULT STDMETHODCALLTYPE Skip(ULONG count) override;
  HRESULT STDMETHODCALLTYPE Reset() override;
  HRESULT STDMETHODCALLTYPE Clone(IEnumFORMATETC** copy) override;

 private:
  TEnumFormatEtc(TFormatTable table, size_t position);
  ~TEnumFormatEtc() = default;

  std::atomic<ULONG> references_{1};
  TFormatTable table_;
  size_t position_;
};

// A data object with a table of formats and no data of its own: derived classes serve
// GetData/SetData. Offers no advise sinks. Used on the thread (apartment) that made it;
// only its reference count is thread-safe.
class TDataObject : public IDataObject {
 public:
  TDataObject(const TDataObject&) = delete;
  TDataObject& operator=(const TDataObject&) = delete;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;

  HRESULT STDMETHODCALLTYPE GetData(FORMATETC* format, STGMEDIUM* medium) override;
  HRESULT STDMETHODCALLTYPE GetDataHere(FORMATETC* format, STGMEDIUM* medium) override;
  HRESULT STDMETHODCALLTYPE QueryGetData(FORMATETC* format) override;
  HRESULT STDMETHODCALLTYPE GetCanonicalFormatEtc(FORMATETC* format, FORMATETC* canonical) override;
  HRESULT STDMETHODCALLTYPE SetData(FORMATETC* format, STGMEDIUM* medium, BOOL release) override;
  HRESULT STDMETHODCALLTYPE EnumFormatEtc(DWORD direction, IEnumFORMATETC** enumerator) override;
  HRESULT STDMETHODCALLTYPE DAdvise(FORMATETC* format, DWORD flags, IAdviseSink* sink, DWORD* connection) override;
  HRESULT STDMETHODCALLTYPE DUnadvise(DWORD connection) override;
  HRESULT STDMETHODCALLTYPE EnumDAdvise(IEnumSTATDATA** enumerator) override;

 protected:
  TDataObject();
  virtual ~TDataObject() = default;

  // Appends an entry (ptd cleared). Throws std::bad_alloc; the table is unchanged then.
  void AddFormat(const FORMATETC& format);
  // The table with `format` appended, to be put in place with CommitFormats once the
  // rest of a change can no longer fail.
  TFormatTable WithFormat(const FORMATETC& format) const;
  void CommitFormats(TFormatTable table) noexcept { formats_ = std::move(table); }

 private:
  std::atomic<ULONG> references_{1};
  TFormatTable formats_;
};

// A data object holding copies of global memory blocks in content aspect, one per
// SetData. Every format set is kept; setting a format again makes the newest data the
// one GetData gives.
class TCommonDataObject final : public TDataObject {
 public:
  HRESULT STDMETHODCALLTYPE GetData(FORMATETC* format, STGMEDIUM* medium) override;
  HRESULT STDMETHODCALLTYPE SetData(FORMATETC* format, STGMEDIUM* medium, BOOL release) override;

 private:
  friend TComPtr<IDataObject> CreateCommonDataObject();
  TCommonDataObject() = default;
  ~TCommonDataObject() override = default;

  struct TItem {
    CLIPFORMAT format;
    std::vector<uint8_t> bytes;
  };
  std::vector<TItem> items_;
};

TComPtr<IDataObject> CreateCommonDataObject();

// Adds a copy of `data` as an HGLOBAL in `format` to `object` (SetData, the object takes
// the block). Throws Exception when the object refuses it.
void AddGlobalData(IDataObject& object, CLIPFORMAT format, const void* data, size_t size);

}  // namespace quillora
