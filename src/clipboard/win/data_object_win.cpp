/*
 * Implements a small in-memory IDataObject and its format enumerator. TDataObject keeps a shared
 * format table that is never changed in place: each change builds a new table and swaps it in, and
 * enumerators hold the table they were made from, so they stay valid while the object changes.
 * TCommonDataObject stores a byte copy of each HGLOBAL given to SetData and hands out a fresh
 * global copy on each GetData, which the receiver then owns. AddGlobalData packs bytes into a
 * block and passes it through SetData with release, so the object copies and frees it on success
 * and the helper frees it on failure.
 */
#include "clipboard/win/data_object_win.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "framework/win/owners.h"

namespace quillora {

namespace {

// A moveable block of size 0 comes back discarded and can't be locked: keep at least a byte.
TOwnedGlobal AllocateGlobalCopy(const void* data, size_t size, UINT flags) {
  TOwnedGlobal block(GlobalAlloc(flags, std::max<size_t>(size, 1)));
  if (!block) return block;
  TGlobalLock lock(block.Get());
  // A block that can't be locked is dropped; the empty owner returned frees it and tells the
  // caller to fail.
  if (!lock.Data()) return TOwnedGlobal();
  if (size > 0) std::memcpy(lock.Data(), data, size);
  return block;
}

}  // namespace

// ---- TEnumFormatEtc

TEnumFormatEtc::TEnumFormatEtc(TFormatTable table, size_t position)
    : table_(std::move(table)), position_(std::min(position, table_->size())) {}

// A null table becomes an empty one, so Next and Skip can always dereference table_; the new
// object's single starting reference is taken over by Attach.
TComPtr<IEnumFORMATETC> TEnumFormatEtc::Create(TFormatTable table, size_t position) {
  if (!table) table = std::make_shared<const std::vector<FORMATETC>>();
  return TComPtr<IEnumFORMATETC>::Attach(new TEnumFormatEtc(std::move(table), position));
}

HRESULT TEnumFormatEtc::QueryInterface(REFIID iid, void** object) {
  if (!object) return E_POINTER;
  if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IEnumFORMATETC)) {
    *object = static_cast<IEnumFORMATETC*>(this);
    AddRef();
    return S_OK;
  }
  *object = nullptr;
  return E_NOINTERFACE;
}

// The count is atomic, so AddRef and Release may come from any thread.
ULONG TEnumFormatEtc::AddRef() { return ++references_; }

ULONG TEnumFormatEtc::Release() {
  const ULONG left = --references_;
  if (left == 0) delete this;  // the counterpart of the factory's new
  return left;
}

// Copies up to count entries from the position: with 5 entries, position 3 and count 4, two are
// copied, position becomes 5, fetched is 2 and the result is S_FALSE.
HRESULT TEnumFormatEtc::Next(ULONG count, FORMATETC* formats, ULONG* fetched) {
  if (fetched) *fetched = 0;
  // formats may be null only when nothing is asked for.
  if (!formats && count > 0) return E_POINTER;
  const size_t copied = std::min<size_t>(count, table_->size() - position_);
  // Entries hold no ptd, so a plain copy leaves the caller nothing extra to free.
  std::copy_n(table_->begin() + static_cast<ptrdiff_t>(position_), copied, formats);
  position_ += copied;
  if (fetched) *fetched = static_cast<ULONG>(copied);
  return copied == count ? S_OK : S_FALSE;
}

// Skipping past the end stops at the end and returns S_FALSE.
HRESULT TEnumFormatEtc::Skip(ULONG count) {
  const size_t left = table_->size() - position_;
  if (count > left) {
    position_ = table_->size();
    return S_FALSE;
  }
  position_ += count;
  return S_OK;
}

HRESULT TEnumFormatEtc::Reset() {
  position_ = 0;
  return S_OK;
}

// The clone shares the table and starts at the same position; the AddRef balances the release when
// clone leaves scope, leaving the caller one reference.
HRESULT TEnumFormatEtc::Clone(IEnumFORMATETC** copy) {
  if (!copy) return E_POINTER;
  *copy = nullptr;
  try {
    TComPtr<IEnumFORMATETC> clone = Create(table_, position_);
    *copy = clone.Get();
    (*copy)->AddRef();
    return S_OK;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

// ---- TDataObject

TDataObject::TDataObject() : formats_(std::make_shared<const std::vector<FORMATETC>>()) {}

HRESULT TDataObject::QueryInterface(REFIID iid, void** object) {
  if (!object) return E_POINTER;
  if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDataObject)) {
    *object = static_cast<IDataObject*>(this);
    AddRef();
    return S_OK;
  }
  *object = nullptr;
  return E_NOINTERFACE;
}

ULONG TDataObject::AddRef() { return ++references_; }

ULONG TDataObject::Release() {
  const ULONG left = --references_;
  if (left == 0) delete this;  // the counterpart of the factory's new
  return left;
}

HRESULT TDataObject::GetData(FORMATETC*, STGMEDIUM*) { return E_NOTIMPL; }

HRESULT TDataObject::GetDataHere(FORMATETC*, STGMEDIUM*) { return E_NOTIMPL; }

HRESULT TDataObject::QueryGetData(FORMATETC* format) {
  if (!format) return E_INVALIDARG;
  // An entry matches by format, aspect and at least one shared medium bit; lindex and ptd are not
  // compared.
  const bool offered = std::any_of(formats_->begin(), formats_->end(), [format](const FORMATETC& entry) {
    return entry.cfFormat == format->cfFormat && entry.dwAspect == format->dwAspect &&
           (entry.tymed & format->tymed) != 0;
  });
  return offered ? S_OK : E_FAIL;
}

// The given format is reported as canonical, with its target device cleared.
HRESULT TDataObject::GetCanonicalFormatEtc(FORMATETC* format, FORMATETC* canonical) {
  if (canonical) {
    if (format) *canonical = *format;
    canonical->ptd = nullptr;
  }
  return DATA_S_SAMEFORMATETC;
}

HRESULT TDataObject::SetData(FORMATETC*, STGMEDIUM*, BOOL) { return E_NOTIMPL; }

HRESULT TDataObject::EnumFormatEtc(DWORD direction, IEnumFORMATETC** enumerator) {
  if (!enumerator) return E_POINTER;
  *enumerator = nullptr;
  // Only the get direction can be enumerated.
  if (direction == DATADIR_SET) return E_NOTIMPL;
  if (direction != DATADIR_GET) return E_INVALIDARG;
  try {
    TComPtr<IEnumFORMATETC> walker = TEnumFormatEtc::Create(formats_);
    *enumerator = walker.Get();
    (*enumerator)->AddRef();
    return S_OK;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

HRESULT TDataObject::DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) { return OLE_E_ADVISENOTSUPPORTED; }

HRESULT TDataObject::DUnadvise(DWORD) { return OLE_E_ADVISENOTSUPPORTED; }

HRESULT TDataObject::EnumDAdvise(IEnumSTATDATA**) { return OLE_E_ADVISENOTSUPPORTED; }

void TDataObject::AddFormat(const FORMATETC& format) { CommitFormats(WithFormat(format)); }

TFormatTable TDataObject::WithFormat(const FORMATETC& format) const {
  // A new table each time: enumerators handed out earlier keep walking the old one.
  auto table = std::make_shared<std::vector<FORMATETC>>();
  table->reserve(formats_->size() + 1);
  *table = *formats_;
  table->push_back(format);
  // ptd is cleared, so the table never holds a device pointer.
  table->back().ptd = nullptr;
  return table;
}

// ---- TCommonDataObject

HRESULT TCommonDataObject::GetData(FORMATETC* format, STGMEDIUM* medium) {
  if (!format || !medium) return E_INVALIDARG;
  // The last item wins: a format set again replaces what was set before.
  const auto item = std::find_if(items_.rbegin(), items_.rend(),
                                 [format](const TItem& each) { return each.format == format->cfFormat; });
  if (item == items_.rend()) return DV_E_FORMATETC;
  // Only HGLOBAL is served, whatever other media the request allows.
  if (!(format->tymed & TYMED_HGLOBAL)) return DV_E_TYMED;
  // Each call makes a new block for the receiver to free; GMEM_ZEROINIT covers the one byte kept
  // for empty data.
  TOwnedGlobal block =
      AllocateGlobalCopy(item->bytes.data(), item->bytes.size(), GMEM_MOVEABLE | GMEM_ZEROINIT | GMEM_DDESHARE);
  if (!block) return E_OUTOFMEMORY;
  medium->tymed = TYMED_HGLOBAL;
  medium->hGlobal = block.Release();
  // With no pUnkForRelease the receiver frees the block itself through ReleaseStgMedium.
  medium->pUnkForRelease = nullptr;
  return S_OK;
}

HRESULT TCommonDataObject::SetData(FORMATETC* format, STGMEDIUM* medium, BOOL release) {
  if (!format || !medium) return E_INVALIDARG;
  // Only content-aspect HGLOBAL data is accepted.
  if (!(format->tymed & TYMED_HGLOBAL) || format->dwAspect != DVASPECT_CONTENT) return DV_E_FORMATETC;
  if (medium->tymed != TYMED_HGLOBAL) return DV_E_TYMED;
  if (!medium->hGlobal) return E_INVALIDARG;
  try {
    TItem item{format->cfFormat, {}};
    // A discarded block (size 0) can't be locked; it holds no bytes.
    if (const SIZE_T size = GlobalSize(medium->hGlobal); size > 0) {
      const TGlobalLock lock(medium->hGlobal);
      if (!lock.Data()) return E_INVALIDARG;
      const auto* bytes = static_cast<const uint8_t*>(lock.Data());
      item.bytes.assign(bytes, bytes + size);
    }
    // The stored entry is narrowed to TYMED_HGLOBAL, the only medium GetData gives.
    FORMATETC entry = *format;
    entry.tymed = TYMED_HGLOBAL;
    TFormatTable table = WithFormat(entry);
    // Reserving first means the push_back below cannot allocate and so cannot throw.
    items_.reserve(items_.size() + 1);
    // Nothing below throws: the item and its table entry arrive together or not at all.
    items_.push_back(std::move(item));
    CommitFormats(std::move(table));
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  // The medium is released only on success; on any failure the caller still owns it.
  if (release) ReleaseStgMedium(medium);
  return S_OK;
}

TComPtr<IDataObject> CreateCommonDataObject() {
  return TComPtr<IDataObject>::Attach(new TCommonDataObject());
}

void AddGlobalData(IDataObject& object, CLIPFORMAT format, const void* data, size_t size) {
  // Size 0 stays a discarded block, which the receiver reads as no bytes.
  TOwnedGlobal block = size > 0 ? AllocateGlobalCopy(data, size, GMEM_MOVEABLE)
                                : TOwnedGlobal(GlobalAlloc(GMEM_MOVEABLE, 0));
  if (!block) throw Exception(u"Out of memory for clipboard data.");
  FORMATETC entry{format, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
  STGMEDIUM medium{};
  medium.tymed = TYMED_HGLOBAL;
  medium.hGlobal = block.Get();
  const HRESULT result = object.SetData(&entry, &medium, TRUE);
  if (SUCCEEDED(result)) block.Release();  // the object has taken (and freed) it
  // Throws only after a failed SetData, once the owner has freed the block.
  CheckHResult(result, u"Adding data to a data object");
}

}  // namespace quillora
