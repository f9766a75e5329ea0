#pragma once
// Auto-complete for edit fields from a history of entries: an IEnumString over the entries
// (read again whenever the shell starts the list over) and the binding of the shell's
// auto-complete object to an edit window, suggesting as the user types and dropping the
// list with the arrow keys.
#include <windows.h>
#include <objidl.h>

#include <functional>
#include <vector>

#include "framework/wide_string.h"
#include "framework/win/com.h"

namespace quillora {

// The history's entries, most recent first.
using TAutoCompleteEntries = std::function<std::vector<WideString>()>;

// The entries as the shell reads them. Next hands out up to the count asked for (S_OK when
// all were handed out, S_FALSE otherwise), Skip moves on (S_FALSE when it reached the end
// first), Reset starts over with the entries of that moment, Clone copies the list and the
// position.
TComPtr<IEnumString> CreateAutoCompleteStrings(TAutoCompleteEntries entries);

// Lets the shell's auto-complete suggest the entries in the edit window (COM must be
// initialised on the thread). The binding lasts as long as the window.
void BindAutoComplete(HWND edit, TAutoCompleteEntries entries);

}  // namespace quillora
