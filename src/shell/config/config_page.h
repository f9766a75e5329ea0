#pragma once
// The preferences dialog's pages and the order it drives them in, platform-free: which page
// is shown (a page that fails to be entered leaves the previous one shown), every page read
// when the dialog opens, and OK: the pages that were entered write into a copy of the
// preferences; only when all of them succeed does the copy replace the preferences and do
// the pages hand their working lists over. A failure changes nothing and names the page.
#include <functional>
#include <vector>

#include "framework/exception.h"
#include "framework/wide_string.h"
#include "shell/preferences.h"

namespace quillora {

class TConfigPage {
 public:
  explicit TConfigPage(WideString caption) : caption_(std::move(caption)) {}
  virtual ~TConfigPage() = default;
  TConfigPage(const TConfigPage&) = delete;
  TConfigPage& operator=(const TConfigPage&) = delete;

  const WideString& Caption() const { return caption_; }
  bool Entered() const { return entered_; }

  // The page becomes the shown one; the base sets the entered flag.
  virtual void EnterPage() { entered_ = true; }
  virtual void LeavePage() {}
  // Shows or hides the page's controls.
  virtual void ShowPage(bool shown) {}
  virtual void ReadSettings(const TPreferences& preferences) = 0;
  // Checks what the page holds and writes it into the preferences (a copy of the user's);
  // raises a message naming the bad value. Shared lists are only made ready here.
  virtual void WriteSettings(TPreferences& preferences) = 0;
  // After every page wrote: the page's working lists replace the program's.
  virtual void CommitShared() {}

 private:
  WideString caption_;
  bool entered_ = false;
};

class TConfigPageController {
 public:
  // The pages in category order (not owned).
  explicit TConfigPageController(std::vector<TConfigPage*> pages) : pages_(std::move(pages)) {}

  const std::vector<TConfigPage*>& Pages() const { return pages_; }
  int CurrentIndex() const { return current_; }

  // ReadSettings on every page, in order.
  void LoadPages(const TPreferences& preferences);
  // Shows page n (-1: none). The new page is entered and shown before the current one is
  // left and hidden; an error entering it leaves the current page shown, an error leaving
  // the current one hides the new page again. Either error goes on to the caller.
  void SelectPage(int n);
  // OK: every entered page writes, in order, into a copy of the preferences. When one
  // fails, it is shown and its error goes on: nothing changed. Otherwise the copy replaces
  // the preferences, the pages commit their shared lists and apply runs.
  void Confirm(TPreferences& preferences, const std::function<void()>& apply);

 private:
  std::vector<TConfigPage*> pages_;
  int current_ = -1;
};

// A number typed into a page: the text must be a whole number from min to max, or the
// error names the setting ("Lines shown in the monitor window must be a number from 1 to 5.").
int ParseRangedNumber(const WideString& text, int min, int max, const WideString& setting);

// The ranges of the pages' number fields: what the windows reading them can show. The
// fields' arrows stop there and OK refuses a typed number outside.
struct TNumberRange {
  int Min = 0;
  int Max = 0;
};
inline constexpr TNumberRange kMonitorLinesRange{1, 5};
inline constexpr TNumberRange kSelectorRowsRange{1, 50};
inline constexpr TNumberRange kSelectorColumnsRange{1, 10};
inline constexpr TNumberRange kCaptureDelayRange{0, 10000};
inline int ParseRangedNumber(const WideString& text, TNumberRange range, const WideString& setting) {
  return ParseRangedNumber(text, range.Min, range.Max, setting);
}

// The monitor window page's rule: the count and the three styles follow the show box;
// "only when matched" only makes sense when the window may hide, not with "always visible".
struct TMonitorPageEnabling {
  bool CountAndStyles = false;
  bool OnlyWhenMatched = false;
  bool operator==(const TMonitorPageEnabling&) const = default;
};
TMonitorPageEnabling MonitorPageEnabling(bool showChecked, bool alwaysVisibleChecked);

// "Version 2.10", "Version 2.01" for 2.1, "Version 3.0".
WideString AboutVersionText(int major, int minor);

}  // namespace quillora
