// The key-sequence parser of the key-typing actions ( +ctrl 'v' -ctrl , tab*3 ): a text
// from an action body as UTF-16. The syntax has no writer: a sequence it accepts is parsed
// again to the same keystrokes; one it refuses leaves nothing to type and says why.
#include <string>

#include "fuzz_support.h"
#include "input/key_sender.h"
#include "input/key_sequence.h"

using namespace quillora;
using namespace quillora::fuzzing;

namespace {

// What sending the items would do, as text.
struct TRecordingSender final : IKeySender {
  std::u16string log;
  void KeyEvent(uint16_t virtualKey, TModifierSet modifiers, bool up) override {
    log += up ? u'-' : u'+';
    log += static_cast<char16_t>(virtualKey);
    log += static_cast<char16_t>(modifiers);
  }
  void TypeCharacter(char16_t c, bool up) override {
    log += up ? u'"' : u'\'';
    log += c;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  WideString text;
  for (size_t i = 0; i + 1 < size; i += 2) text.push_back(static_cast<char16_t>(data[i] | data[i + 1] << 8));
  TSendKeyParser parser(text);
  if (!parser.Parse()) {
    FUZZ_CHECK(parser.Error());
    FUZZ_CHECK(parser.Items().empty());
    FUZZ_CHECK(!parser.ErrorMessage().empty());
    return 0;
  }
  // Parsing is a function of the text: a second parse gives the same items.
  TSendKeyParser second;
  FUZZ_CHECK(second.Parse(text));
  FUZZ_CHECK(second.Items().size() == parser.Items().size());
  TRecordingSender a, b;
  for (const auto& item : parser.Items())
    if (item->RepeatCount() <= 16) item->Send(a);
  for (const auto& item : second.Items())
    if (item->RepeatCount() <= 16) item->Send(b);
  FUZZ_CHECK(a.log == b.log);
  return 0;
}
