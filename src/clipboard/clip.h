#pragma once
// A clip of the multiple clipboard: one captured clipboard state with its capture time,
// owner program, content type, caption and digest. The light fields ("header") live in the
// store's index; the formats live in a data file of their own in the store's folder and are
// in memory only while needed (the clip data cache drops them again).
//
// Everything here is platform-free: the clipboard, the digest, the clock and the files are
// reached through the store (IClipStore), which the Windows layer and the tests supply.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <vector>

#include "clipboard/capture_limits.h"
#include "clipboard/clipboard_formats.h"
#include "clipboard/data_cache.h"
#include "framework/guid.h"
#include "framework/wide_string.h"
#include "persistence/name_value_tree.h"

namespace quillora {

class TMultiClipboard;
class TMultiClipboardList;

// Content types of a clip; stored as numbers ("ct_", the lists' content-type masks).
constexpr uint8_t kContentOthers = 1;
constexpr uint8_t kContentHtml = 2;
constexpr uint8_t kContentRtf = 3;
constexpr uint8_t kContentText = 4;
constexpr uint8_t kContentImage = 5;
constexpr uint8_t kContentFiles = 6;

// "Others", "HTML", "Rich Text Format", "Text", "Image", "Files"; empty for other values.
std::string ContentTypeDisplayName(uint8_t contentType);
// "unknow", "HTML", "RTF", "Text", "Image", "Files"; "unknow" for other values.
std::string ContentTypeFilePrefix(uint8_t contentType);

// The content type of a set of format classes: the first of rich text, HTML, ANSI text,
// Unicode text, device-independent bitmap and file drop present (the class itself, not a
// descendant), else kContentOthers.
uint8_t DetectContentTypeOfClasses(const std::vector<std::type_index>& formatClasses);
// The same for format ids as the live clipboard lists them; ids without a class are ignored.
uint8_t DetectContentTypeOfFormatIds(const std::vector<int32_t>& formatIds);

// A clip file name as an index may hold it is used only when this answers true: a bare
// name ending in ".clipdata" (any case) with a non-empty stem, no folder part (no "/", "\",
// ":", no "." or ".."), no characters Windows refuses in names, no control characters, no
// trailing dot or blank, not a reserved device name (CON, NUL, COM1, LPT1, CONIN$, ...),
// at most 255 characters, and written exactly in the system code page (the index keeps it so). So a damaged index can't make purging delete, or saving
// overwrite, a file outside the store folder or the store's own index.
bool IsBareClipFileName(WideStringView name);

using TClipDigest = std::array<uint8_t, 16>;

// 100-ns units since 1601-01-01 UTC (a Windows FILETIME value).
using TClipFileTime = int64_t;
constexpr TClipFileTime kFileTimeTicksPerMillisecond = 10000;
constexpr TClipFileTime kFileTimeTicksPerMinute = 60 * 1000 * kFileTimeTicksPerMillisecond;

struct TClipLocalTime {
  int Year = 0, Month = 0, Day = 0, Hour = 0, Minute = 0, Second = 0;
};

// The time as the clip model sees it; injected so that purging by age can be tested.
class IClipClock {
 public:
  virtual ~IClipClock() = default;
  // The current UTC time, at millisecond precision.
  virtual TClipFileTime NowUtc() const = 0;
  // The local calendar time of a UTC value (used for data file names).
  virtual TClipLocalTime ToLocalTime(TClipFileTime utc) const = 0;
};

// The system's clock and time zone.
const IClipClock& SystemClipClock();

// The files of a store. Paths are whole paths (store folder + bare name).
class IClipFiles {
 public:
  virtual ~IClipFiles() = default;
  virtual bool Exists(const WideString& path) const = 0;
  // None when the file does not exist or can't be opened.
  virtual std::optional<uint64_t> Size(const WideString& path) const = 0;
  // A missing file is not an error; a file that stays is.
  virtual void Delete(const WideString& path) = 0;
  // Replaces the file as a whole (a failure leaves the former file).
  virtual void SaveTree(INameValueTree& tree, const WideString& path) = 0;
  // Opens a tree file of any kind (detected from its first bytes).
  virtual INameValueTreePtr OpenTree(const WideString& path) = 0;
};

// The real disk, through the framework's file streams.
class TClipFiles final : public IClipFiles {
 public:
  bool Exists(const WideString& path) const override;
  std::optional<uint64_t> Size(const WideString& path) const override;
  void Delete(const WideString& path) override;
  void SaveTree(INameValueTree& tree, const WideString& path) override;
  INameValueTreePtr OpenTree(const WideString& path) override;
};

// Whether a format is taken from the clipboard: (display name, id when the name is a
// predefined one else 0). An empty function takes every format.
using TClipFormatFilter = std::function<bool(const std::string& formatName, int32_t predefinedId)>;
// The filter's answer for a format id (its display name, and the id when that name is a
// predefined one); an empty filter takes every format.
bool FilterAcceptsFormat(const TClipFormatFilter& filter, int32_t formatId);

// What a clip needs from the store that holds it. The clip store implements it; a clip
// reaches it through its owner list (TMultiClipboardList::Store).
class IClipStore {
 public:
  virtual ~IClipStore() = default;
  // The resolved folder, ending with a path separator; empty when there is none (then
  // nothing is read, written or deleted).
  virtual WideString StoreFolder() const = 0;
  virtual IClipFiles& Files() = 0;
  virtual const IClipClock& Clock() const = 0;
  virtual TDataCacheManager& DataCache() { return ClipDataCache(); }
  // Replaces the clip's formats with the clipboard's, asking clip.AcceptFormat for each
  // format (in the program: the snapshot of the capture under way, clipboard_capture.h).
  // Throws when the clipboard can't be read.
  virtual void ReadClipboard(TMultiClipboard& clip) = 0;
  // MD5 of the formats, independent of their order (Windows: ComputeDigest of md5_digest_win.h).
  virtual TClipDigest ComputeDigest(const TSystemClipboard& formats) const = 0;
  // The format filter of the owner program's format profile; empty for "take all".
  virtual TClipFormatFilter FormatFilterFor(const WideString& /*ownerFile*/) { return {}; }
  // Around every capture into a list; the clip is the one stored, or null when it was
  // dropped. The clip may be purged right afterwards: don't keep the pointer.
  virtual void CaptureBegin() {}
  virtual void CaptureEnd(const TMultiClipboard* /*clip*/) {}
  // A clip was added to one of the store's lists (the store's "changed" flag).
  virtual void ClipAdded() {}
  // A data file name held for a clip whose file is still being written (no new clip takes it).
  virtual bool DataFileNameReserved(WideStringView /*name*/) const { return false; }
};

// A clipboard change as the capture sees it.
struct TMultiClipboardInfo {
  uint8_t ContentType = kContentOthers;  // of the live clipboard
  WideString OwnerFile;                  // full path of the owner program's executable
};

// A format the clipboard held that its clip left out, by the format's display name (ids of
// registered formats differ between sessions).
struct TClipLeftOutFormat {
  std::string FormatName;
  TLeftOutReason Reason = TLeftOutReason::OverSizeLimit;
  uint64_t Size = 0;  // its byte count when known, else 0
  bool operator==(const TClipLeftOutFormat&) const = default;
};

class TMultiClipboard : public TSystemClipboard, public IDataCacheEntry {
 public:
  static const TGuid& StaticClassId();  // {A9D06AAD-9323-4F62-945B-04B2F65FBCF1}

  // Registers with the cache for the clip's whole life.
  explicit TMultiClipboard(TDataCacheManager& cache = ClipDataCache());
  ~TMultiClipboard() override;
  TMultiClipboard(const TMultiClipboard&) = delete;
  TMultiClipboard& operator=(const TMultiClipboard&) = delete;

  virtual TGuid ClassID() const { return StaticClassId(); }
  virtual bool IsCategory() const { return false; }
  virtual bool IsTrashCan() const { return false; }

  // With a format filter (set by Capture from the owner's profile), asks it; else true.
  bool AcceptFormat(int32_t formatId) const override;
  void SetFormatFilter(TClipFormatFilter filter) { formatFilter_ = std::move(filter); }

  // Fills this fresh clip from the clipboard through its owner list's store: capture time,
  // owner, formats (modified, digest), content type, caption; then loaded and pinned in
  // the cache. Throws when the clip has no store or the clipboard can't be read.
  void Capture(const TMultiClipboardInfo& info);
  // The store's clipboard read, then modified := true and the digest recomputed.
  void ReadFromClipboard();
  // The content type of the clip's formats (see DetectContentTypeOfClasses).
  uint8_t DetectContentType() const;
  // A caption built from the formats: "RTF: ", "HTML: " or "Text: " and the first
  // non-blank line of the text (30 characters at most), the HTML title, "File: <path>",
  // "Files: <n> files", "Image", or "Unknown" / "RTF" / "HTML" without any text.
  virtual WideString MakeCaption() const;
  // The caption; when empty, MakeCaption's result becomes caption and summary.
  const WideString& GetCaption();
  void SetCaption(WideString caption) { caption_ = std::move(caption); }
  // The last caption MakeCaption built through GetCaption.
  const WideString& Summary() const { return summary_; }
  // The content type's display name ("Category" for categories).
  virtual std::string ContentTypeName() const;

  TClipFileTime CaptureTime() const { return captureTime_; }
  void SetCaptureTime(TClipFileTime time) { captureTime_ = time; }
  const WideString& OwnerFile() const { return ownerFile_; }
  void SetOwnerFile(WideString file) { ownerFile_ = std::move(file); }
  uint8_t ContentType() const { return contentType_; }
  void SetContentType(uint8_t contentType) { contentType_ = contentType; }
  const TClipDigest& Digest() const { return digest_; }
  void SetDigest(const TClipDigest& digest) { digest_ = digest; }
  bool IsModified() const { return modified_; }
  // The formats the capture did not take in (too large, or no time left to read them).
  const std::vector<TClipLeftOutFormat>& LeftOutFormats() const { return leftOut_; }
  void SetLeftOutFormats(std::vector<TClipLeftOutFormat> formats) { leftOut_ = std::move(formats); }

  // Bytes of the data file as last written or read, or as the store found it on load
  // (LoadIndex sets it); 0 while unknown. Purging by disk usage sums these.
  uint64_t DataFileSize() const { return dataFileSize_; }
  void SetDataFileSize(uint64_t bytes) { dataFileSize_ = bytes; }

  // The list that holds the clip (set by the list); none while the clip is in no list.
  TMultiClipboardList* OwnerList() const { return ownerList_; }
  void SetOwnerList(TMultiClipboardList* list) { ownerList_ = list; }
  // The owner list's store, or none.
  IClipStore* Store() const;
  // The store's folder, or empty.
  WideString StoreFolder() const;

  // The data file's bare name; when the clip has none yet, one is made from the content
  // type and the local time ("Text_20070314093005.clipdata", "_1", "_2", ... added while
  // such a file exists). Empty for categories, and for clips without a store folder.
  const WideString& DataFileName();
  // The name as it stands, never generated.
  const WideString& StoredDataFileName() const { return dataFileName_; }
  // Throws unless the name is empty or IsBareClipFileName.
  void SetDataFileName(WideString name);
  // Store folder + DataFileName, or empty when either is empty.
  WideString DataFilePath();

  // Loads the formats from the data file when it exists (else the clip stays empty);
  // the file's size is noted; the cache is told. A damaged file raises the tree's error.
  void LoadData();
  // Writes the formats into the data file (a "singlezip" tree) and notes its size;
  // modified := false. A clip whose formats are not loaded while its file exists is loaded
  // first, so its file is never replaced by an empty format list.
  void SaveData();
  // Writes the formats into the file at the path (a "singlezip" tree) and notes its size;
  // modified := false. Needs neither the store nor the cache: a capture worker writes a clip
  // that is in no list yet.
  void SaveDataTo(IClipFiles& files, const WideString& path);
  // Writes the data back when modified, then drops the formats; the cache is told.
  void UnloadData();
  void EnsureDataLoaded();
  // Deletes the data file (when the clip has a bare name and a store folder).
  // Categories: every child's DeleteData, last to first, each child then freed.
  virtual void DeleteData();
  virtual void MarkModified() { modified_ = true; }

  // The header pairs "ofnW_", "dfn_", "cap_", "tm_", "ct_", "md5_" (a file name and a
  // caption are made here when missing), and for a clip that left formats out a child node
  // "lof_" with one unnamed node per format: "fmt_" (its name), "why_" (TLeftOutReason) and,
  // when known, "sz_" (bytes). Readers that don't know the node pass over it.
  virtual void SaveHeader(INameValueTree& tree, const INameValueNodePtr& node);
  // Reads them back: owner from "ofnW_" or else "ofn_", the file name only when it is a
  // bare clip file name, the digest only from exactly 16 bytes; no "lof_" node: nothing
  // was left out.
  virtual void LoadHeader(INameValueTree& tree, const INameValueNodePtr& node);
  // Clip: the header. Categories add their list (index layout) in a child node "ss".
  virtual void SaveHeaderTree(INameValueTree& tree, const INameValueNodePtr& node, bool withChildren);
  virtual void LoadHeaderTree(INameValueTree& tree, const INameValueNodePtr& node, bool withChildren);
  // Formats and header in one node (copies of clips, the full layout of a list). Loading
  // adds the formats, marks the clip loaded and modified and leaves it without a file name,
  // so the copy gets a data file of its own.
  virtual void SaveWithFormats(INameValueTree& tree, const INameValueNodePtr& node);
  virtual void LoadWithFormats(INameValueTree& tree, const INameValueNodePtr& node);

  // The cache entry: Unload runs UnloadData; BodySize is the formats' total data size.
  void Unload() override { UnloadData(); }
  bool IsLoaded() const override { return loaded_; }
  uint32_t BodySize() const override;

 protected:
  TDataCacheManager& Cache() const { return cache_; }

 private:
  // Store folder + the stored name when that is a bare clip file name; else empty.
  WideString ExistingDataFilePath() const;

  TDataCacheManager& cache_;
  TClipFileTime captureTime_ = 0;
  WideString ownerFile_;
  uint8_t contentType_ = kContentOthers;
  WideString dataFileName_;
  TMultiClipboardList* ownerList_ = nullptr;
  WideString caption_;
  bool loaded_ = false;
  TClipDigest digest_{};
  bool modified_ = false;
  WideString summary_;
  uint64_t dataFileSize_ = 0;
  TClipFormatFilter formatFilter_;
  std::vector<TClipLeftOutFormat> leftOut_;
};

// A clip or category for a stored "ClassID": the clip class id makes a clip, any other
// value a category (the trash can is never stored).
std::unique_ptr<TMultiClipboard> CreateClipItem(const TGuid& classId, TDataCacheManager& cache);

}  // namespace quillora
