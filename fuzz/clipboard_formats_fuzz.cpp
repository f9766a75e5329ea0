// The clipboard formats read from the raw bytes other programs put on the clipboard: the
// first byte picks the format (text, Unicode text, HTML, DIB, file list, RTF, one unknown
// to every class), the rest is its block. Each is read as a capture reads it, written in
// its clipboard form and read again to the same bytes; then a clip made of the block
// builds its caption and content type, which look into the texts and the file list.
#include "clipboard/clip.h"
#include "clipboard/clipboard_formats.h"
#include "clipboard/clipboard_snapshot.h"
#include "framework/stream.h"
#include "fuzz_support.h"

using namespace quillora;
using namespace quillora::fuzzing;

namespace {

struct TNoDigest final : IDigest {
  void Update(const void* data, size_t count) override {
    if (count) FUZZ_CHECK(data != nullptr);
  }
};

TBytes Written(const TClipboardFormat& format) {
  TMemoryStream stream;
  format.SaveToStream(stream);
  return stream.Bytes();
}

constexpr int32_t kUnknownFormat = 0xC1F0;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const TClipboardFormatClassManager& classes = TClipboardFormatClassManager::Instance();
  const size_t pick = data[0] % (classes.Count() + 1);
  const int32_t formatId = pick < classes.Count() ? classes.Item(pick).FormatId : kUnknownFormat;
  const TBytes block(data + 1, data + size);

  std::vector<TClipboardBlock> blocks{{formatId, block}};
  TMultiClipboard clip;
  AddBlockFormats(blocks, clip);
  if (clip.Formats().Count() == 0) return 0;
  TClipboardFormat& format = clip.Formats().Item(0);
  (void)format.GetDescription();
  (void)format.GetDataSize();
  TNoDigest digest;
  clip.UpdateDigest(digest);
  if (auto* text = dynamic_cast<TClipboardFormatText*>(&format)) (void)text->GetText();
  if (auto* text = dynamic_cast<TClipboardFormatUnicodeText*>(&format)) (void)text->GetText();
  (void)clip.DetectContentType();
  (void)clip.MakeCaption();

  // Written out and read again, by bytes and through a stream, the same.
  const TBytes first = Written(format);
  TMultiClipboard again;
  AddBlockFormats({{formatId, first}}, again);
  FUZZ_CHECK(again.Formats().Count() == 1);
  FUZZ_CHECK(Written(again.Formats().Item(0)) == first);
  std::unique_ptr<TClipboardFormat> viaStream = classes.CreateForFormat(formatId);
  if (viaStream) {
    TMemoryStream stream(first);
    viaStream->LoadFromStream(stream);
    FUZZ_CHECK(Written(*viaStream) == first);
  }
  return 0;
}
