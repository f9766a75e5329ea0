/*
 * Stands in for the system behind a clip store, so clip tests run in memory. TFakeClipStore
 * implements IClipStore over a map of file bytes, a clock the test sets, a snapshot the test fills
 * with the format helpers, and its own cache; its top list holds the root category and the trash
 * can. A capture reads the snapshot through ReadClipboard, which drops the formats the filter
 * refuses. Digests come from a two-lane FNV fold, and saved trees are kept as their streamed bytes
 * and reopened according to their first bytes. Store and Offer set the clock or the clipboard
 * before asking a list to capture.
 */
#pragma once
// A clip store without the system: files in memory, a clock the test sets, a clipboard the
// test fills, and a private clip cache.
#include <chrono>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "clipboard/clip.h"
#include "clipboard/clip_category.h"
#include "clipboard/clipboard_formats.h"
#include "framework/exception.h"
#include "framework/stream.h"
#include "persistence/tree_factory.h"

namespace quillora::testing_clips {

// Turns a UTC calendar time into a TClipFileTime: seconds since the Unix epoch plus the
// 11644473600-second offset that ToLocalTime subtracts again, times 10,000,000 ticks per second.
inline TClipFileTime FileTime(int year, unsigned month, unsigned day, int hour = 0, int minute = 0, int second = 0) {
  using namespace std::chrono;
  const sys_seconds at = sys_days{std::chrono::year{year} / month / day} + hours{hour} + minutes{minute} + seconds{second};
  return (at.time_since_epoch().count() + 11644473600LL) * 10000000LL;
}

// The number of ticks in a count of minutes, used for the local time offset.
inline TClipFileTime Minutes(int64_t count) { return count * kFileTimeTicksPerMinute; }

class TFakeClipClock final : public IClipClock {
 public:
  // Starts at the time the data file name tests expect before the offset is applied.
  TClipFileTime now = FileTime(2007, 3, 14, 9, 30, 5);
  // Minutes that ToLocalTime adds to UTC; positive values are ahead of UTC.
  int localOffsetMinutes = 0;

  TClipFileTime NowUtc() const override { return now; }
  // Reverses FileTime after adding the offset: ticks become whole seconds, which are floored to a
  // day for the date, and the remainder is split into hours, minutes and seconds. With an offset
  // of 60, 09:30:05 comes out as 10:30:05.
  TClipLocalTime ToLocalTime(TClipFileTime utc) const override {
    using namespace std::chrono;
    const sys_seconds at{seconds{(utc + Minutes(localOffsetMinutes)) / 10000000LL - 11644473600LL}};
    const sys_days day = floor<days>(at);
    const year_month_day date{day};
    const hh_mm_ss<seconds> time{at - day};
    return {int(date.year()), int(unsigned(date.month())), int(unsigned(date.day())), int(time.hours().count()),
            int(time.minutes().count()), int(time.seconds().count())};
  }
};

// Files as bytes in a map, with failures on request and a record of deletions.
class TFakeClipFiles final : public IClipFiles {
 public:
  std::map<WideString, std::vector<uint8_t>> files;
  std::vector<WideString> deleted;
  // Paths whose Delete throws a file error, for tests of failed deletions.
  std::set<WideString> undeletable;
  // Makes every SaveTree throw, as a full disk would.
  bool failSaves = false;

  bool Exists(const WideString& path) const override { return files.count(path) != 0; }
  std::optional<uint64_t> Size(const WideString& path) const override {
    const auto found = files.find(path);
    // A missing file has no size, rather than a size of 0.
    if (found == files.end()) return std::nullopt;
    return found->second.size();
  }
  void Delete(const WideString& path) override {
    // A deletion is recorded only when it succeeds; erasing a path that isn't there does nothing.
    if (undeletable.count(path)) throw EFileError(u"Can't delete file " + path);
    deleted.push_back(path);
    files.erase(path);
  }
  void SaveTree(INameValueTree& tree, const WideString& path) override {
    if (failSaves) throw EFileError(u"Disk full: " + path);
    TMemoryStream stream;
    tree.SaveToStream(stream);
    // The file holds exactly what the tree streams, so tests can inspect its first bytes and its
    // size.
    files[path] = stream.Bytes();
  }
  INameValueTreePtr OpenTree(const WideString& path) override {
    // at throws std::out_of_range for a path that has no file.
    const std::vector<uint8_t>& bytes = files.at(path);
    // Trees stored as a zip begin with PK and are reopened as the zip-based tree; anything else is
    // read as a binary tree.
    const bool zip = bytes.size() >= 2 && bytes[0] == 'P' && bytes[1] == 'K';
    INameValueTreePtr tree = CreateNameValueTree(zip ? "singlezip" : "binary");
    TMemoryStream stream(bytes);
    tree->LoadFromStream(stream);
    return tree;
  }
};

// FNV-1a over the formats in the snapshot's digest order: equal data, equal digest.
class TFoldDigest final : public IDigest {
 public:
  void Update(const void* data, size_t count) override {
    const auto* bytes = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < count; ++i) {
      // Both lanes fold each byte with the same multiplier but start from different values, and
      // the high lane adds 1, so together they give 16 bytes instead of 8.
      low_ = (low_ ^ bytes[i]) * 0x100000001B3ULL;
      high_ = (high_ ^ bytes[i]) * 0x100000001B3ULL + 1;
    }
  }
  TClipDigest Finish() const {
    TClipDigest result{};
    // The low lane fills bytes 0 to 7 and the high lane bytes 8 to 15, least significant byte
    // first.
    for (int i = 0; i < 8; ++i) {
      result[i] = static_cast<uint8_t>(low_ >> (8 * i));
      result[8 + i] = static_cast<uint8_t>(high_ >> (8 * i));
    }
    return result;
  }

 private:
  uint64_t low_ = 0xCBF29CE484222325ULL;
  uint64_t high_ = 0x84222325CBF29CE4ULL;
};

// --- Clipboard contents

inline std::unique_ptr<TClipboardFormat> UnicodeText(WideStringView text) {
  auto format = std::make_unique<TClipboardFormatUnicodeText>();
  // Appends the terminator and writes each unit low byte first, so "a" becomes the four bytes
  // 0x61, 0, 0, 0.
  WideString withZero(text);
  withZero.push_back(u'\0');
  std::vector<uint8_t> bytes;
  for (const char16_t unit : withZero) {
    bytes.push_back(static_cast<uint8_t>(unit & 0xFF));
    bytes.push_back(static_cast<uint8_t>(unit >> 8));
  }
  format->LoadFromMemory(bytes.data(), bytes.size());
  return format;
}

// Loads the bytes exactly as given into a format of type T; no terminator is added.
template <class T>
std::unique_ptr<TClipboardFormat> Bytes8(const std::string& bytes) {
  auto format = std::make_unique<T>();
  format->LoadFromMemory(bytes.data(), bytes.size());
  return format;
}

inline std::unique_ptr<TClipboardFormat> AnsiText(const std::string& bytes) { return Bytes8<TClipboardFormatText>(bytes); }
inline std::unique_ptr<TClipboardFormat> Html(const std::string& bytes) { return Bytes8<TClipboardFormatHTML>(bytes); }
inline std::unique_ptr<TClipboardFormat> Rtf(const std::string& bytes) { return Bytes8<TClipboardFormatRTF>(bytes); }

// Bytes that don't compress, so the data file is about as large as the data.
inline std::unique_ptr<TClipboardFormat> Dib(size_t size, uint32_t seed) {
  // One linear congruential step per byte, keeping the state's top 8 bits, so the same size and
  // seed always give the same bytes.
  std::string bytes(size, '\0');
  for (char& byte : bytes) {
    seed = seed * 1664525u + 1013904223u;
    byte = static_cast<char>(seed >> 24);
  }
  return Bytes8<TClipboardFormatDIB>(bytes);
}

inline std::unique_ptr<TClipboardFormat> Drop(const std::vector<WideString>& files) {
  auto format = std::make_unique<TClipboardFormatHDrop>();
  // Files are added in the order given.
  for (const WideString& file : files) format->AddFile(file);
  return format;
}

inline std::unique_ptr<TClipboardFormat> Unknown(int32_t formatId, const std::string& bytes) {
  auto format = std::make_unique<TClipboardFormatUnknow>(formatId);
  format->LoadFromMemory(bytes.data(), bytes.size());
  return format;
}

template <class... Formats>
void Fill(TSystemClipboard& snapshot, Formats&&... formats) {
  // Clears first, so each Fill replaces the content. The fold then adds the formats in argument
  // order, and with no formats the snapshot ends up empty.
  snapshot.Formats().Clear();
  (snapshot.Formats().Add(std::forward<Formats>(formats)), ...);
}

inline const WideString kEditor = u"C:\\Apps\\editor.exe";

// A store as the clip store keeps it: a top list holding the root category and the trash can.
class TFakeClipStore final : public IClipStore {
 public:
  WideString folder = u"C:\\Store\\";
  TFakeClipFiles files;
  TFakeClipClock clock;
  TSystemClipboard clipboard;
  bool clipboardBusy = false;
  TClipFormatFilter filter;
  int captureBegins = 0;
  std::vector<const TMultiClipboard*> captureEnds;
  int clipsAdded = 0;
  // Built with 1024 and 2; the cache test relies on these values.
  TDataCacheManagerBySize cache{1024, 2};
  TMultiClipboardList top;

  // The root category is added first and the trash can second, both owned by top; root and trash
  // keep raw pointers to them.
  TFakeClipStore() {
    top.SetStore(this);
    root = static_cast<TMultiClipboardCategory*>(&top.Add(std::make_unique<TMultiClipboardCategory>(cache)));
    trash = static_cast<TMultiClipboardTrashCan*>(&top.Add(std::make_unique<TMultiClipboardTrashCan>(cache)));
  }
  TMultiClipboardList& Root() { return root->List(); }

  WideString StoreFolder() const override { return folder; }
  IClipFiles& Files() override { return files; }
  const IClipClock& Clock() const override { return clock; }
  TDataCacheManager& DataCache() override { return cache; }
  void ReadClipboard(TMultiClipboard& clip) override {
    // A busy clipboard throws, as a read fails while another program holds the clipboard.
    if (clipboardBusy) throw Exception("The clipboard is held by another program.");
    clipboard.AssignTo(clip);
    // Walks backwards, so deleting a refused format doesn't shift the formats still to be checked.
    for (size_t i = clip.Formats().Count(); i-- > 0;)
      if (!clip.AcceptFormat(clip.Formats().Item(i).FormatId())) clip.Formats().Delete(i);
  }
  TClipDigest ComputeDigest(const TSystemClipboard& formats) const override {
    TFoldDigest digest;
    formats.UpdateDigest(digest);
    return digest.Finish();
  }
  // Every owner gets the same filter.
  TClipFormatFilter FormatFilterFor(const WideString&) override { return filter; }
  // Counters the capture tests read to check begin and end notices and added clips.
  void CaptureBegin() override { ++captureBegins; }
  void CaptureEnd(const TMultiClipboard* clip) override { captureEnds.push_back(clip); }
  void ClipAdded() override { ++clipsAdded; }

  // The user copies the text in a program at the clock's time.
  void CopyText(WideStringView text) { Fill(clipboard, UnicodeText(text)); }
  // The copied text offered to the store's categories.
  bool Offer(WideStringView text, const WideString& owner = kEditor) {
    CopyText(text);
    // CaptureInto offers the clip to the list's categories and returns the result as a bool.
    return Root().CaptureInto({kContentText, owner});
  }
  // The copied text stored at the top of the list at the given time.
  TMultiClipboard& Store(TMultiClipboardList& list, WideStringView text, TClipFileTime at) {
    // The clock is set first, so the clip's capture time and data file name come from at.
    clock.now = at;
    CopyText(text);
    TMultiClipboard* clip = list.InsertNewClip({kContentText, kEditor});
    // A dropped clip throws, so callers can take the reference without a null check.
    if (!clip) throw std::runtime_error("the clip was dropped");
    return *clip;
  }

  // Set in the constructor; the objects they point to are owned by top.
  TMultiClipboardCategory* root = nullptr;
  TMultiClipboardTrashCan* trash = nullptr;
};

// The captions of a list's items, in list order.
inline std::vector<WideString> Captions(const TMultiClipboardList& list) {
  std::vector<WideString> captions;
  for (size_t i = 0; i < list.Count(); ++i) captions.push_back(list.Item(i).GetCaption());
  return captions;
}

}  // namespace quillora::testing_clips
