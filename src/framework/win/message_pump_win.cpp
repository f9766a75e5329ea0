/*
 * Every loop sends its messages through DispatchThreadMessage, which asks the pre-dispatch filters
 * first, then the untranslated-dispatch rules, then a given dialog's keyboard handling, and only
 * then translates and dispatches. Filters and rules live in static lists behind one mutex and are
 * copied out before they are called.
 */
#include "framework/win/message_pump_win.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include "framework/exception.h"
#include "framework/win/wide_view.h"

namespace quillora {
namespace {

constexpr ULONGLONG kServeSliceMilliseconds = 10;

std::mutex& RulesLock() {
  static std::mutex lock;
  return lock;
}

std::vector<TUntranslatedRule>& Rules() {
  static std::vector<TUntranslatedRule> rules;
  return rules;
}

bool DispatchesUntranslated(const MSG& message) {
  std::vector<TUntranslatedRule> rules;
  {
    const std::lock_guard<std::mutex> lock(RulesLock());
    if (Rules().empty()) return false;
    // The rules run on a copy outside the lock, so a rule may register others without deadlocking
    // on this non-recursive mutex.
    rules = Rules();
  }
  return std::any_of(rules.begin(), rules.end(), [&](TUntranslatedRule rule) { return rule(message); });
}

std::vector<TPreDispatchFilter>& Filters() {
  static std::vector<TPreDispatchFilter> filters;
  return filters;
}

bool FilteredBeforeDispatch(MSG& message) {
  std::vector<TPreDispatchFilter> filters;
  {
    const std::lock_guard<std::mutex> lock(RulesLock());
    if (Filters().empty()) return false;
    filters = Filters();
  }
  return std::any_of(filters.begin(), filters.end(), [&](TPreDispatchFilter filter) { return filter(message); });
}

}  // namespace

void AddPreDispatchFilter(TPreDispatchFilter filter) {
  const std::lock_guard<std::mutex> lock(RulesLock());
  // Function pointers compare by address, so adding the same filter twice keeps a single entry;
  // null is ignored.
  if (filter && std::find(Filters().begin(), Filters().end(), filter) == Filters().end()) Filters().push_back(filter);
}

void RemovePreDispatchFilter(TPreDispatchFilter filter) {
  const std::lock_guard<std::mutex> lock(RulesLock());
  std::erase(Filters(), filter);
}

void AddUntranslatedDispatchRule(TUntranslatedRule rule) {
  const std::lock_guard<std::mutex> lock(RulesLock());
  if (rule && std::find(Rules().begin(), Rules().end(), rule) == Rules().end()) Rules().push_back(rule);
}

void DispatchThreadMessage(MSG& message, HWND dialog) {
  if (FilteredBeforeDispatch(message)) return;
  if (DispatchesUntranslated(message)) {
    DispatchMessageW(&message);
    return;
  }
  // An earlier message may have destroyed the dialog; IsWindow keeps a stale handle away from
  // IsDialogMessageW.
  if (dialog && IsWindow(dialog) && IsDialogMessageW(dialog, &message)) return;
  TranslateMessage(&message);
  DispatchMessageW(&message);
}

int RunMessageLoop() {
  MSG message;
  for (;;) {
    const BOOL got = GetMessageW(&message, nullptr, 0, 0);
    if (got == -1) throw Exception(u"Can't read the window messages: " + SystemErrorText(GetLastError()) + u".");
    // GetMessageW answers 0 for WM_QUIT, whose wParam carries the exit code given to
    // PostQuitMessage.
    if (got == 0) return static_cast<int>(message.wParam);
    DispatchThreadMessage(message);
  }
}

void ServeMessagesFor(TMilliseconds duration) {
  const ULONGLONG start = GetTickCount64();
  const auto total = static_cast<ULONGLONG>(std::max<int64_t>(duration.count(), 0));
  for (;;) {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      if (message.message == WM_QUIT) {
        // Left for the loop that owns the thread; reading it again now would spin.
        PostQuitMessage(static_cast<int>(message.wParam));
        const ULONGLONG elapsed = GetTickCount64() - start;
        // Sleeping out the rest keeps the wait as long as the caller asked, even though no more
        // messages are served.
        if (elapsed < total) Sleep(static_cast<DWORD>(total - elapsed));
        return;
      }
      DispatchThreadMessage(message);
    }
    const ULONGLONG elapsed = GetTickCount64() - start;
    if (elapsed > total) return;
    // Short slices, as the typing waits always had.
    const ULONGLONG remaining = total - elapsed + 1;
    MsgWaitForMultipleObjectsEx(0, nullptr, static_cast<DWORD>(std::min<ULONGLONG>(remaining, kServeSliceMilliseconds)),
                                QS_ALLINPUT, MWMO_INPUTAVAILABLE);
  }
}

bool RunModalLoop(HWND dialog, const std::function<bool()>& done) {
  // done is checked before each wait, so a message that makes it true ends the loop right after
  // its dispatch.
  while (!done() && (!dialog || IsWindow(dialog))) {
    MSG message;
    const BOOL got = GetMessageW(&message, nullptr, 0, 0);
    if (got == -1) throw Exception(u"Can't read the window messages: " + SystemErrorText(GetLastError()) + u".");
    if (got == 0) {
      PostQuitMessage(static_cast<int>(message.wParam));
      return false;
    }
    DispatchThreadMessage(message, dialog);
  }
  return true;
}

}  // namespace quillora
