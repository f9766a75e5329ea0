#pragma once
// Starting with Windows: the value "Quillora" under the current user's Run key.
#include "framework/wide_string.h"

namespace quillora {

// The command the Run value holds: the program path in quotes (a path with blanks would
// otherwise run the wrong program or none), then " -autorun".
WideString AutoRunCommand(const WideString& programPath);

// Writes the Run value for the program when on, deletes it when off. Throws when the
// registry refuses the change.
void ApplyAutoRun(bool on, const WideString& programPath);

// The Run value as stored; empty when there is none.
WideString StoredAutoRunCommand();

// Whether the stored Run value starts this program (as the setup program's "start with
// Windows" option or an earlier run wrote it); paths compare without regard to case.
bool AutoRunStartsProgram(const WideString& programPath);

}  // namespace quillora
