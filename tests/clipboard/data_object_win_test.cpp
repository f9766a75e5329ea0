// The in-memory data object that keeps a clipboard backup: stored copies, the format table
// and its enumerator, and a trip through the real clipboard.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "clipboard/win/data_object_win.h"
#include "framework/exception.h"
#include "framework/win/wide_view.h"

namespace quillora {
namespace {

using TBytes = std::vector<uint8_t>;

// OLE is initialized in a member initializer before SetUp runs. TearDown balances it only when it
// succeeded, which includes S_FALSE for a thread that was already initialized.
class DataObjectWin : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(SUCCEEDED(ole_)) << std::hex << ole_; }
  void TearDown() override {
    if (SUCCEEDED(ole_)) OleUninitialize();
  }

 private:
  HRESULT ole_ = OleInitialize(nullptr);
};

// An lindex of -1 asks for all of the data, and a null ptd means no target device.
FORMATETC Format(CLIPFORMAT format, DWORD aspect = DVASPECT_CONTENT, DWORD tymed = TYMED_HGLOBAL) {
  return FORMATETC{format, nullptr, aspect, -1, tymed};
}

CLIPFORMAT Registered(const wchar_t* name) { return static_cast<CLIPFORMAT>(RegisterClipboardFormatW(name)); }

TBytes BytesOf(const std::string& text) { return TBytes(text.begin(), text.end()); }

// Reads the whole block as GlobalSize reports it, which may be more than was written. An empty or
// unlockable block gives an empty vector.
TBytes ReadGlobal(HGLOBAL block) {
  TBytes bytes(GlobalSize(block));
  if (bytes.empty()) return bytes;
  const void* data = GlobalLock(block);
  if (!data) return {};
  std::memcpy(bytes.data(), data, bytes.size());
  GlobalUnlock(block);
  return bytes;
}

// A block the test owns; handed to SetData without release, or released by us.
struct TTestGlobal {
  // Allocates at least one byte, so the block can be locked even for empty data.
  explicit TTestGlobal(const TBytes& bytes) : block(GlobalAlloc(GMEM_MOVEABLE, std::max<size_t>(bytes.size(), 1))) {
    void* data = GlobalLock(block);
    if (!bytes.empty()) std::memcpy(data, bytes.data(), bytes.size());
    GlobalUnlock(block);
  }
  TTestGlobal(const TTestGlobal&) = delete;
  TTestGlobal& operator=(const TTestGlobal&) = delete;
  // Always frees the block. It may be handed to SetData only when the release is routed through
  // pUnkForRelease.
  ~TTestGlobal() { GlobalFree(block); }
  // pUnkForRelease stays null here. The tests set it to a TReleaseCounter where needed.
  STGMEDIUM Medium() const {
    STGMEDIUM medium{};
    medium.tymed = TYMED_HGLOBAL;
    medium.hGlobal = block;
    return medium;
  }
  HGLOBAL block;
};

// Stands in for a medium's owner: ReleaseStgMedium calls its Release instead of freeing the block.
class TReleaseCounter final : public IUnknown {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** object) override {
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
  ULONG STDMETHODCALLTYPE Release() override {
    ++releases;
    return 1;
  }
  int releases = 0;
};

struct TReleasedMedium {
  // ReleaseStgMedium frees whatever GetData handed out. A zero-initialized medium is TYMED_NULL,
  // so nothing is freed after a failed call.
  ~TReleasedMedium() { ReleaseStgMedium(&medium); }
  STGMEDIUM medium{};
};

// The bytes GetData gives, or the failure code.
struct TGot {
  HRESULT result;
  TBytes bytes;
};

// Besides the bytes, it checks that the medium is global memory with no owner, which leaves
// freeing to the caller.
TGot Get(IDataObject& object, CLIPFORMAT format, DWORD tymed = TYMED_HGLOBAL) {
  FORMATETC request = Format(format, DVASPECT_CONTENT, tymed);
  TReleasedMedium got;
  const HRESULT result = object.GetData(&request, &got.medium);
  if (FAILED(result)) return {result, {}};
  EXPECT_EQ(got.medium.tymed, static_cast<DWORD>(TYMED_HGLOBAL));
  EXPECT_EQ(got.medium.pUnkForRelease, nullptr);
  return {result, ReadGlobal(got.medium.hGlobal)};
}

std::vector<FORMATETC> Enumerate(IDataObject& object) {
  TComPtr<IEnumFORMATETC> walker;
  EXPECT_EQ(object.EnumFormatEtc(DATADIR_GET, walker.Put()), S_OK);
  std::vector<FORMATETC> formats;
  FORMATETC one;
  while (walker && walker->Next(1, &one, nullptr) == S_OK) formats.push_back(one);
  return formats;
}

std::vector<CLIPFORMAT> FormatsOf(const std::vector<FORMATETC>& table) {
  std::vector<CLIPFORMAT> formats;
  for (const FORMATETC& entry : table) formats.push_back(entry.cfFormat);
  return formats;
}

TEST_F(DataObjectWin, GivesBackFreshCopiesOfTheBytesSet) {
  const CLIPFORMAT custom = Registered(L"Quillora test bytes");
  TBytes large(100000);
  for (size_t i = 0; i < large.size(); ++i) large[i] = static_cast<uint8_t>(i * 7 + 3);
  // The cases cover text with its NUL inside the literal, bytes of 0 and 255, and a 100000-byte
  // block.
  const std::vector<std::pair<CLIPFORMAT, TBytes>> cases = {
      {CF_TEXT, BytesOf(std::string("plain\0", 6))},
      {custom, TBytes{0, 1, 2, 255, 0}},
      {CF_DIB, large},
  };
  for (const auto& [format, bytes] : cases) {
    SCOPED_TRACE(format);
    const TComPtr<IDataObject> object = CreateCommonDataObject();
    TTestGlobal source(bytes);
    FORMATETC entry = Format(format);
    STGMEDIUM medium = source.Medium();
    TReleaseCounter owner;
    // Any Release would be counted. With release FALSE, SetData must make none.
    medium.pUnkForRelease = &owner;
    ASSERT_EQ(object->SetData(&entry, &medium, FALSE), S_OK);
    ASSERT_EQ(owner.releases, 0);
    // The object copied: later changes to the caller's block don't reach it.
    std::memset(GlobalLock(source.block), 0x5A, bytes.size());
    GlobalUnlock(source.block);

    TReleasedMedium first, second;
    ASSERT_EQ(object->GetData(&entry, &first.medium), S_OK);
    ASSERT_EQ(object->GetData(&entry, &second.medium), S_OK);
    // Every GetData hands out a new block, never the caller's block or an earlier one.
    EXPECT_NE(first.medium.hGlobal, source.block);
    EXPECT_NE(first.medium.hGlobal, second.medium.hGlobal);
    EXPECT_EQ(ReadGlobal(first.medium.hGlobal), bytes);
    // Writing into one handed-out block leaves the stored copy alone.
    std::memset(GlobalLock(first.medium.hGlobal), 0xA5, bytes.size());
    GlobalUnlock(first.medium.hGlobal);
    EXPECT_EQ(ReadGlobal(second.medium.hGlobal), bytes);
    EXPECT_EQ(Get(*object.Get(), format).bytes, bytes);
  }
}

TEST_F(DataObjectWin, NewestDataOfAFormatWins) {
  const TComPtr<IDataObject> object = CreateCommonDataObject();
  AddGlobalData(*object.Get(), CF_TEXT, "old", 3);
  AddGlobalData(*object.Get(), CF_OEMTEXT, "other", 5);
  // A second CF_TEXT replaces the first. CF_OEMTEXT is left alone.
  AddGlobalData(*object.Get(), CF_TEXT, "newer", 5);
  EXPECT_EQ(Get(*object.Get(), CF_TEXT).bytes, BytesOf("newer"));
  EXPECT_EQ(Get(*object.Get(), CF_OEMTEXT).bytes, BytesOf("other"));
}

TEST_F(DataObjectWin, ReleasesTheCallersMediumOnlyWhenAsked) {
  for (const BOOL release : {FALSE, TRUE}) {
    const TComPtr<IDataObject> object = CreateCommonDataObject();
    TTestGlobal source(BytesOf("given"));
    TReleaseCounter owner;
    FORMATETC entry = Format(CF_TEXT);
    STGMEDIUM medium = source.Medium();
    medium.pUnkForRelease = &owner;
    // With release TRUE, the object releases the medium through its owner, so Release is called
    // and not GlobalFree. The test's own block is then freed exactly once.
    ASSERT_EQ(object->SetData(&entry, &medium, release), S_OK);
    EXPECT_EQ(owner.releases, release ? 1 : 0) << release;
    EXPECT_EQ(Get(*object.Get(), CF_TEXT).bytes, BytesOf("given"));
  }
}

TEST_F(DataObjectWin, EmptyDataComesBackAsAUsableBlockOfZeros) {
  const TComPtr<IDataObject> object = CreateCommonDataObject();
  // Zero bytes of data must still give a usable block, with every byte zero.
  AddGlobalData(*object.Get(), CF_TEXT, "", 0);
  const TGot got = Get(*object.Get(), CF_TEXT);
  ASSERT_EQ(got.result, S_OK);
  EXPECT_FALSE(got.bytes.empty());
  for (uint8_t b : got.bytes) EXPECT_EQ(b, 0);
}

TEST_F(DataObjectWin, RefusedDataLeavesTheObjectAsItWas) {
  const CLIPFORMAT refused = Registered(L"Quillora refused format");
  struct TCase {
    const char* what;
    DWORD aspect;
    DWORD tymed;
    bool mediumIsGlobal;
    bool nullBlock;
    HRESULT expected;
  };
  const TCase cases[] = {
      {"icon aspect", DVASPECT_ICON, TYMED_HGLOBAL, true, false, DV_E_FORMATETC},
      {"no global in tymed", DVASPECT_CONTENT, TYMED_ISTREAM | TYMED_FILE, true, false, DV_E_FORMATETC},
      {"medium not global", DVASPECT_CONTENT, TYMED_HGLOBAL, false, false, DV_E_TYMED},
      {"null block", DVASPECT_CONTENT, TYMED_HGLOBAL, true, true, E_INVALIDARG},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    const TComPtr<IDataObject> object = CreateCommonDataObject();
    AddGlobalData(*object.Get(), CF_TEXT, "kept", 4);
    const std::vector<CLIPFORMAT> before = FormatsOf(Enumerate(*object.Get()));

    TTestGlobal source(BytesOf("refused"));
    FORMATETC entry = Format(refused, c.aspect, c.tymed);
    STGMEDIUM medium = source.Medium();
    // The entry asks for global memory, but the medium claims a stream, so SetData must return
    // DV_E_TYMED.
    if (!c.mediumIsGlobal) medium.tymed = TYMED_ISTREAM;
    if (c.nullBlock) medium.hGlobal = nullptr;
    TReleaseCounter owner;
    medium.pUnkForRelease = &owner;
    // Even with release = TRUE a refused medium stays the caller's.
    EXPECT_EQ(object->SetData(&entry, &medium, TRUE), c.expected);
    EXPECT_EQ(owner.releases, 0);

    EXPECT_EQ(FormatsOf(Enumerate(*object.Get())), before);
    // A refused format is not stored, and the earlier CF_TEXT stays readable.
    EXPECT_EQ(Get(*object.Get(), refused).result, DV_E_FORMATETC);
    EXPECT_EQ(Get(*object.Get(), CF_TEXT).bytes, BytesOf("kept"));
    // A refused SetData also leaves the caller's bytes untouched.
    EXPECT_EQ(ReadGlobal(source.block), BytesOf("refused"));
  }
}

TEST_F(DataObjectWin, KeepsEveryFormatBeyondTwenty) {
  const TComPtr<IDataObject> object = CreateCommonDataObject();
  std::vector<CLIPFORMAT> formats;
  // 45 formats, more than twenty. Enumeration must keep them in the order they were added.
  for (int i = 0; i < 45; ++i) {
    const std::wstring name = L"Quillora many formats " + std::to_wstring(i);
    formats.push_back(Registered(name.c_str()));
    const std::string data = "data of " + std::to_string(i);
    AddGlobalData(*object.Get(), formats.back(), data.data(), data.size());
  }
  const std::vector<FORMATETC> table = Enumerate(*object.Get());
  EXPECT_EQ(FormatsOf(table), formats);
  for (const FORMATETC& entry : table) {
    // Every entry in the table uses content aspect, global memory and no target device.
    EXPECT_EQ(entry.ptd, nullptr);
    EXPECT_EQ(entry.dwAspect, static_cast<DWORD>(DVASPECT_CONTENT));
    EXPECT_EQ(entry.tymed, static_cast<DWORD>(TYMED_HGLOBAL));
  }
  for (size_t i = 0; i < formats.size(); ++i)
    EXPECT_EQ(Get(*object.Get(), formats[i]).bytes, BytesOf("data of " + std::to_string(i))) << i;
}

TEST_F(DataObjectWin, EnumeratorStepsThroughTheTable) {
  // Steps on one enumerator over the formats 1, 2, 3: 'N' Next(n), 'S' Skip(n), 'R' Reset.
  struct TStep {
    char op;
    ULONG count;
    HRESULT expected;
    std::vector<CLIPFORMAT> fetched;
  };
  // Worked example for the second case: Next(2) gives {1,2} with S_OK. The next Next(2) gives only
  // {3} with S_FALSE, and then nothing with S_FALSE. A Skip past the end returns S_FALSE and
  // leaves the walker at the end until Reset.
  const std::vector<std::vector<TStep>> cases = {
      {{'N', 1, S_OK, {1}}, {'N', 1, S_OK, {2}}, {'N', 1, S_OK, {3}}, {'N', 1, S_FALSE, {}}},
      {{'N', 2, S_OK, {1, 2}}, {'N', 2, S_FALSE, {3}}, {'N', 2, S_FALSE, {}}},
      {{'N', 5, S_FALSE, {1, 2, 3}}},
      {{'N', 0, S_OK, {}}, {'N', 3, S_OK, {1, 2, 3}}},
      {{'S', 1, S_OK, {}}, {'N', 5, S_FALSE, {2, 3}}},
      {{'S', 3, S_OK, {}}, {'N', 1, S_FALSE, {}}},
      {{'S', 4, S_FALSE, {}}, {'N', 1, S_FALSE, {}}, {'R', 0, S_OK, {}}, {'N', 1, S_OK, {1}}},
      {{'N', 2, S_OK, {1, 2}}, {'S', 2, S_FALSE, {}}, {'S', 0, S_OK, {}}, {'N', 1, S_FALSE, {}}},
      {{'N', 2, S_OK, {1, 2}}, {'R', 0, S_OK, {}}, {'N', 3, S_OK, {1, 2, 3}}},
  };
  const TComPtr<IDataObject> object = CreateCommonDataObject();
  // Any three format ids will do here, each holding the single byte "x".
  for (CLIPFORMAT format : {CLIPFORMAT(1), CLIPFORMAT(2), CLIPFORMAT(3)}) AddGlobalData(*object.Get(), format, "x", 1);
  for (size_t c = 0; c < cases.size(); ++c) {
    TComPtr<IEnumFORMATETC> walker;
    ASSERT_EQ(object->EnumFormatEtc(DATADIR_GET, walker.Put()), S_OK);
    for (size_t s = 0; s < cases[c].size(); ++s) {
      const TStep& step = cases[c][s];
      SCOPED_TRACE(testing::Message() << "case " << c << " step " << s);
      if (step.op == 'S') {
        EXPECT_EQ(walker->Skip(step.count), step.expected);
      } else if (step.op == 'R') {
        EXPECT_EQ(walker->Reset(), step.expected);
      } else {
        // One slot more than asked for, each filled with format 0. fetched starts at 99, so a
        // count that was never written shows up.
        std::vector<FORMATETC> slots(step.count + 1, Format(0));
        ULONG fetched = 99;
        EXPECT_EQ(walker->Next(step.count, slots.data(), &fetched), step.expected);
        ASSERT_EQ(fetched, step.fetched.size());
        slots.resize(fetched);
        EXPECT_EQ(FormatsOf(slots), step.fetched);
      }
    }
  }
}

TEST_F(DataObjectWin, ClonesWalkOnTheirOwnFromTheSamePlace) {
  const TComPtr<IDataObject> object = CreateCommonDataObject();
  for (CLIPFORMAT format : {CLIPFORMAT(1), CLIPFORMAT(2), CLIPFORMAT(3)}) AddGlobalData(*object.Get(), format, "x", 1);
  TComPtr<IEnumFORMATETC> walker;
  ASSERT_EQ(object->EnumFormatEtc(DATADIR_GET, walker.Put()), S_OK);
  FORMATETC one;
  ASSERT_EQ(walker->Next(1, &one, nullptr), S_OK);

  TComPtr<IEnumFORMATETC> clone;
  // The clone starts where the original stood, after one step, and walks on its own.
  ASSERT_EQ(walker->Clone(clone.Put()), S_OK);
  ASSERT_TRUE(clone);
  FORMATETC three[3];
  ULONG fetched = 0;
  EXPECT_EQ(clone->Next(3, three, &fetched), S_FALSE);
  EXPECT_EQ(FormatsOf({three, three + fetched}), (std::vector<CLIPFORMAT>{2, 3}));
  // The original did not move with its clone.
  EXPECT_EQ(walker->Next(3, three, &fetched), S_FALSE);
  EXPECT_EQ(FormatsOf({three, three + fetched}), (std::vector<CLIPFORMAT>{2, 3}));
  EXPECT_EQ(clone->Reset(), S_OK);
  EXPECT_EQ(clone->Next(1, &one, nullptr), S_OK);
  EXPECT_EQ(one.cfFormat, 1);
}

TEST_F(DataObjectWin, EnumeratorKeepsItsTableWhenTheObjectChangesOrGoes) {
  TComPtr<IDataObject> object = CreateCommonDataObject();
  AddGlobalData(*object.Get(), CF_TEXT, "a", 1);
  TComPtr<IEnumFORMATETC> walker;
  ASSERT_EQ(object->EnumFormatEtc(DATADIR_GET, walker.Put()), S_OK);
  // The formats added later, and releasing the object's last reference, must not change a walker
  // that already exists. It still sees only CF_TEXT.
  for (int i = 0; i < 30; ++i) AddGlobalData(*object.Get(), CF_OEMTEXT, "b", 1);
  object = nullptr;
  FORMATETC slots[3];
  ULONG fetched = 0;
  EXPECT_EQ(walker->Next(3, slots, &fetched), S_FALSE);
  EXPECT_EQ(FormatsOf({slots, slots + fetched}), std::vector<CLIPFORMAT>{CF_TEXT});
}

TEST_F(DataObjectWin, EnumeratesOnlyTheGetDirection) {
  const TComPtr<IDataObject> object = CreateCommonDataObject();
  // 7 is neither DATADIR_GET nor DATADIR_SET, so it is refused as an invalid argument.
  const std::vector<std::pair<DWORD, HRESULT>> cases = {{DATADIR_GET, S_OK}, {DATADIR_SET, E_NOTIMPL}, {7, E_INVALIDARG}};
  for (const auto& [direction, expected] : cases) {
    TComPtr<IEnumFORMATETC> walker;
    EXPECT_EQ(object->EnumFormatEtc(direction, walker.Put()), expected) << direction;
    EXPECT_EQ(static_cast<bool>(walker), expected == S_OK) << direction;
  }
}

TEST_F(DataObjectWin, QueryGetDataMatchesFormatAspectAndAnOverlappingMedium) {
  const TComPtr<IDataObject> object = CreateCommonDataObject();
  // u"x" is stored as 2 bytes, without a terminator.
  AddGlobalData(*object.Get(), CF_UNICODETEXT, u"x", 2);
  struct TCase {
    CLIPFORMAT format;
    DWORD aspect;
    DWORD tymed;
    HRESULT expected;
  };
  // A request matches when its format and aspect match and its tymed bits include HGLOBAL.
  // TYMED_NULL has no bits, so it fails.
  const TCase cases[] = {
      {CF_UNICODETEXT, DVASPECT_CONTENT, TYMED_HGLOBAL, S_OK},
      {CF_UNICODETEXT, DVASPECT_CONTENT, TYMED_HGLOBAL | TYMED_ISTREAM, S_OK},
      {CF_UNICODETEXT, DVASPECT_CONTENT, TYMED_ISTREAM, E_FAIL},
      {CF_UNICODETEXT, DVASPECT_CONTENT, TYMED_NULL, E_FAIL},
      {CF_UNICODETEXT, DVASPECT_ICON, TYMED_HGLOBAL, E_FAIL},
      {CF_TEXT, DVASPECT_CONTENT, TYMED_HGLOBAL, E_FAIL},
  };
  for (const TCase& c : cases) {
    FORMATETC request = Format(c.format, c.aspect, c.tymed);
    EXPECT_EQ(object->QueryGetData(&request), c.expected) << c.format << " " << c.aspect << " " << c.tymed;
  }
}

TEST_F(DataObjectWin, GetDataServesOnlyStoredFormatsInGlobalMemory) {
  const TComPtr<IDataObject> object = CreateCommonDataObject();
  AddGlobalData(*object.Get(), CF_TEXT, "x", 1);
  EXPECT_EQ(Get(*object.Get(), CF_OEMTEXT).result, DV_E_FORMATETC);
  // A tymed that overlaps global memory is still served. Only a tymed with no HGLOBAL bit gets
  // DV_E_TYMED.
  EXPECT_EQ(Get(*object.Get(), CF_TEXT, TYMED_ISTREAM).result, DV_E_TYMED);
  EXPECT_EQ(Get(*object.Get(), CF_TEXT, TYMED_ISTREAM | TYMED_HGLOBAL).bytes, BytesOf("x"));

  FORMATETC request = Format(CF_TEXT);
  STGMEDIUM medium{};
  EXPECT_EQ(object->GetDataHere(&request, &medium), E_NOTIMPL);
  FORMATETC canonical{};
  // ptd is preset to a non-null pointer, so the check shows that GetCanonicalFormatEtc clears it.
  canonical.ptd = reinterpret_cast<DVTARGETDEVICE*>(&medium);
  EXPECT_EQ(object->GetCanonicalFormatEtc(&request, &canonical), DATA_S_SAMEFORMATETC);
  EXPECT_EQ(canonical.ptd, nullptr);
  DWORD connection = 0;
  TComPtr<IEnumSTATDATA> advises;
  EXPECT_EQ(object->DAdvise(&request, 0, nullptr, &connection), OLE_E_ADVISENOTSUPPORTED);
  EXPECT_EQ(object->DUnadvise(1), OLE_E_ADVISENOTSUPPORTED);
  EXPECT_EQ(object->EnumDAdvise(advises.Put()), OLE_E_ADVISENOTSUPPORTED);
}

TEST_F(DataObjectWin, AnswersForItsOwnInterfacesOnly) {
  const TComPtr<IDataObject> object = CreateCommonDataObject();
  // The IUnknown for the object is the same pointer as its IDataObject.
  const TComPtr<IUnknown> unknown = object.As<IUnknown>(IID_IUnknown);
  EXPECT_EQ(static_cast<void*>(unknown.Get()), static_cast<void*>(object.Get()));
  EXPECT_EQ(object.As<IDataObject>(IID_IDataObject).Get(), object.Get());
  EXPECT_FALSE(object.As<IEnumFORMATETC>(IID_IEnumFORMATETC));

  TComPtr<IEnumFORMATETC> walker;
  ASSERT_EQ(object->EnumFormatEtc(DATADIR_GET, walker.Put()), S_OK);
  EXPECT_EQ(walker.As<IEnumFORMATETC>(IID_IEnumFORMATETC).Get(), walker.Get());
  // The enumerator answers for its own interface only, not for IDataObject.
  EXPECT_FALSE(walker.As<IDataObject>(IID_IDataObject));
}

// A data object that takes nothing: SetData is the base's.
class TRefusingDataObject final : public TDataObject {
 public:
  // SetData comes from the base TDataObject, which the test below expects to refuse data.
  static TComPtr<IDataObject> Create() { return TComPtr<IDataObject>::Attach(new TRefusingDataObject()); }
};

TEST_F(DataObjectWin, AddingDataNamesTheOperationWhenRefused) {
  const TComPtr<IDataObject> object = TRefusingDataObject::Create();
  try {
    AddGlobalData(*object.Get(), CF_TEXT, "x", 1);
    ADD_FAILURE() << "no exception";
  } catch (const Exception& error) {
    // The exception's message must name the operation that failed.
    EXPECT_NE(error.Message().find(u"Adding data to a data object"), WideString::npos) << error.what();
  }
}

// The clipboard is shared with whatever else runs on this desktop.
class TClipboardOpen {
 public:
  // Tries up to 50 times, 100 ms apart, so about five seconds, while another process holds the
  // clipboard. It opens with no owner window.
  TClipboardOpen() {
    for (int attempt = 0; attempt < 50 && !open_; ++attempt) {
      open_ = OpenClipboard(nullptr);
      if (!open_) Sleep(100);
    }
  }
  TClipboardOpen(const TClipboardOpen&) = delete;
  TClipboardOpen& operator=(const TClipboardOpen&) = delete;
  ~TClipboardOpen() {
    // Closes only a clipboard it actually opened.
    if (open_) CloseClipboard();
  }
  explicit operator bool() const { return open_; }

 private:
  BOOL open_ = FALSE;
};

TEST_F(DataObjectWin, PutOnTheClipboardItsFormatsStayAfterFlushing) {
  const CLIPFORMAT marker = Registered(L"Quillora test clipboard marker");
  const WideString text = u"Backup h\u00e9llo \u20ac";
  // Arbitrary bytes, including zeros, to check that a custom format survives flushing.
  const TBytes markerBytes{'Q', 0, 'v', 1};
  std::u16string gotText;
  TBytes gotMarker;
  // Someone else on the desktop may write in between: then the sequence number moves and we try again.
  for (int attempt = 0; attempt < 3; ++attempt) {
    {
      const TComPtr<IDataObject> object = CreateCommonDataObject();
      // The terminator is stored too: size() + 1 UTF-16 units.
      AddGlobalData(*object.Get(), CF_UNICODETEXT, text.c_str(), (text.size() + 1) * sizeof(char16_t));
      AddGlobalData(*object.Get(), marker, markerBytes.data(), markerBytes.size());
      ASSERT_EQ(OleSetClipboard(object.Get()), S_OK);
      ASSERT_EQ(OleIsCurrentClipboard(object.Get()), S_OK);
      // OleFlushClipboard renders every format onto the clipboard and lets the object go, after
      // which it is no longer current. The formats must stay after the object's last reference is
      // dropped at the end of the block.
      ASSERT_EQ(OleFlushClipboard(), S_OK);
      EXPECT_EQ(OleIsCurrentClipboard(object.Get()), S_FALSE);
    }
    // Taken before reading. If the number has moved by the time the reads are done, someone wrote
    // in between and the attempt is repeated, up to three times.
    const DWORD sequence = GetClipboardSequenceNumber();
    {
      const TClipboardOpen clipboard;
      ASSERT_TRUE(clipboard);
      EXPECT_TRUE(IsClipboardFormatAvailable(CF_UNICODETEXT));
      EXPECT_TRUE(IsClipboardFormatAvailable(marker));
      const HANDLE textBlock = GetClipboardData(CF_UNICODETEXT);
      const HANDLE markerBlock = GetClipboardData(marker);
      ASSERT_TRUE(textBlock && markerBlock);
      const TBytes textBytes = ReadGlobal(textBlock);
      gotText.assign(reinterpret_cast<const char16_t*>(textBytes.data()), textBytes.size() / sizeof(char16_t));
      // Cuts at the terminator, because the block may be larger than the text.
      gotText = gotText.c_str();  // up to the terminator
      gotMarker = ReadGlobal(markerBlock);
    }
    if (GetClipboardSequenceNumber() == sequence) break;
  }
  EXPECT_EQ(gotText, text);
  EXPECT_EQ(gotMarker, markerBytes);
}

}  // namespace
}  // namespace quillora
