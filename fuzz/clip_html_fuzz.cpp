// The clip preview's HTML, as any program puts "HTML Format" on the clipboard: the base
// reference added from the description's "SourceURL:", the document sliced from "<html" on,
// and the plain text shown where no HTML engine exists. The base is added once only, the
// document is a slice of what was given, and the text is well-formed UTF-16 without tags.
#include <string>

#include "fuzz_support.h"
#include "ui/clips/clip_preview_rules.h"

using namespace quillora;
using namespace quillora::fuzzing;

namespace {

bool WellFormed(const WideString& text) {
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c >= 0xD800 && c <= 0xDBFF) {
      if (i + 1 == text.size() || text[i + 1] < 0xDC00 || text[i + 1] > 0xDFFF) return false;
      ++i;
    } else if (c >= 0xDC00 && c <= 0xDFFF) {
      return false;
    }
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::string withBase = HtmlWithBaseReference(bytes);
  FUZZ_CHECK(withBase.size() >= bytes.size());
  FUZZ_CHECK(HtmlWithBaseReference(withBase) == withBase);
  if (const std::optional<std::string> document = HtmlDocument(bytes)) {
    FUZZ_CHECK(document->rfind("\xEF\xBB\xBF", 0) == 0);
    const std::string_view body = std::string_view(*document).substr(3);
    FUZZ_CHECK(withBase.size() >= body.size() && withBase.compare(withBase.size() - body.size(), body.size(), body) == 0);
  }
  const WideString text = HtmlPlainText(bytes);
  FUZZ_CHECK(WellFormed(text));
  FUZZ_CHECK(text.empty() || (text.back() != u' ' && text.back() != u'\n'));
  return 0;
}
