// Starting with Windows: the Run value is written quoted and removed again.
#include <gtest/gtest.h>

#include "shell/autorun_win.h"

namespace quillora {
namespace {

TEST(AutoRun, TheRunValueQuotesThePathAndGoesAwayWhenSwitchedOff) {
  const WideString program = u"C:\\Program Files\\Quillora\\quillora.exe";
  ApplyAutoRun(true, program);
  EXPECT_EQ(StoredAutoRunCommand(), u"\"C:\\Program Files\\Quillora\\quillora.exe\" -autorun");
  ApplyAutoRun(false, program);
  EXPECT_EQ(StoredAutoRunCommand(), u"");
  ApplyAutoRun(false, program);  // already gone: nothing to do, no error
  EXPECT_EQ(StoredAutoRunCommand(), u"");
}

}  // namespace
}  // namespace quillora
