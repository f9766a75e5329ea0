#pragma once
// The one way the program serves a thread's messages: its main loop, waits that go on
// serving, and the modal loop of its own dialogs. Every loop translates keys, except for
// messages an untranslated-dispatch rule claims (a posted key notice would make a character),
// and a quit met in a nested loop is posted again for the loop that owns the thread.
#include <windows.h>

#include <functional>

#include "framework/worker_task.h"

namespace quillora {

// Says whether a message is to be dispatched as it is, without TranslateMessage.
using TUntranslatedRule = bool (*)(const MSG& message);
// Adds a rule every loop asks (the same rule once only); for any thread.
void AddUntranslatedDispatchRule(TUntranslatedRule rule);

// Looks at a message before any loop dispatches it; true when it handled it (the message then
// goes no further). Popup windows that keep the keyboard from their focused controls use it.
using TPreDispatchFilter = bool (*)(MSG& message);
// Adds a filter every loop asks first (the same filter once only), and removes it again.
void AddPreDispatchFilter(TPreDispatchFilter filter);
void RemovePreDispatchFilter(TPreDispatchFilter filter);

// Dispatches one message as every loop of the program does. A dialog's keyboard handling
// (Tab, Enter, Esc) takes the dialog's messages first when a dialog is given.
void DispatchThreadMessage(MSG& message, HWND dialog = nullptr);

// The thread's own loop: serves messages until the quit message, whose exit code it answers.
int RunMessageLoop();

// Serves this thread's messages for the time given (what is queued, at least). A quit
// message is posted again and the rest of the time is slept, so the thread's own loop
// still ends.
void ServeMessagesFor(TMilliseconds duration);

// Serves messages until done() is true or the dialog (when given) is gone; messages for the
// dialog go through its keyboard handling. Answers false when a quit message arrived (it is
// posted again).
bool RunModalLoop(HWND dialog, const std::function<bool()>& done);

}  // namespace quillora
