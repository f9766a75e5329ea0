// The splitter of a typed command's parameters (blanks separate, double quotes group and are
// dropped): UTF-16 text as typed. The tokens are written back, each in quotes, and split
// again to the same tokens.
#include "fuzz_support.h"
#include "triggering/action_manager.h"

using namespace quillora;
using namespace quillora::fuzzing;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  WideString text;
  for (size_t i = 0; i + 1 < size; i += 2) text.push_back(static_cast<char16_t>(data[i] | data[i + 1] << 8));
  const std::vector<WideString> tokens = SplitParameters(text);
  WideString written;
  for (size_t i = 0; i < tokens.size(); ++i) {
    FUZZ_CHECK(tokens[i].find(u'"') == WideString::npos);
    // Only a quote left open at the very end gives an empty token; three quotes write it.
    if (tokens[i].empty()) FUZZ_CHECK(i + 1 == tokens.size());
    written += tokens[i].empty() ? u" \"\"\"" : u" \"" + tokens[i] + u"\"";
  }
  FUZZ_CHECK(SplitParameters(written) == tokens);
  return 0;
}
