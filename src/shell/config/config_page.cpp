/*
 * Carries out the controller's three steps: reading every page, switching the shown page, and the
 * two-phase write on OK. Also holds the helpers the pages share: parsing a number typed into a
 * ranged field, the monitor page's enabling rule, and the About box's version text.
 */
#include "shell/config/config_page.h"

#include <memory>
#include <string>

namespace quillora {

void TConfigPageController::LoadPages(const TPreferences& preferences) {
  for (TConfigPage* page : pages_) page->ReadSettings(preferences);
}

void TConfigPageController::SelectPage(int n) {
  // Choosing the page already shown, or an index past the end, does nothing; n = -1 only leaves
  // and hides the current page.
  if (n == current_ || n >= static_cast<int>(pages_.size())) return;
  if (n >= 0) {
    pages_[static_cast<size_t>(n)]->EnterPage();
    pages_[static_cast<size_t>(n)]->ShowPage(true);
  }
  if (current_ >= 0) {
    try {
      pages_[static_cast<size_t>(current_)]->LeavePage();
    } catch (...) {
      if (n >= 0) pages_[static_cast<size_t>(n)]->ShowPage(false);
      throw;
    }
    pages_[static_cast<size_t>(current_)]->ShowPage(false);
  }
  // Assigned last, so after an exception CurrentIndex still names the page left on screen.
  current_ = n;
}

void TConfigPageController::Confirm(TPreferences& preferences, const std::function<void()>& apply) {
  TPreferences copy;
  copy.Assign(preferences);
  for (size_t i = 0; i < pages_.size(); ++i) {
    // Pages never shown hold only what ReadSettings put in, so they write nothing and the copy
    // keeps those values.
    if (!pages_[i]->Entered()) continue;
    try {
      pages_[i]->WriteSettings(copy);
    } catch (...) {
      // The page with the bad value comes to the front; showing it must not hide the error.
      try {
        SelectPage(static_cast<int>(i));
      } catch (...) {
      }
      throw;
    }
  }
  preferences.Assign(copy);
  for (TConfigPage* page : pages_)
    if (page->Entered()) page->CommitShared();
  if (apply) apply();
}

int ParseRangedNumber(const WideString& text, int min, int max, const WideString& setting) {
  const WideString range = Utf8ToWide(std::to_string(min) + " to " + std::to_string(max));
  const Exception error(setting + u" must be a number from " + range + u".");
  size_t begin = 0, end = text.size();
  while (begin < end && text[begin] <= u' ') ++begin;
  while (end > begin && text[end - 1] <= u' ') --end;
  // Blank text is refused. A limit of nine digits keeps value * 10 within int, since 999999999 is
  // below 2147483647.
  if (begin == end || end - begin > 9) throw error;
  int value = 0;
  for (size_t i = begin; i < end; ++i) {
    if (text[i] < u'0' || text[i] > u'9') throw error;
    value = value * 10 + (text[i] - u'0');
  }
  // For example, "  12 " with range 1 to 5 trims to "12", parses to 12, and fails because 12 > 5.
  if (value < min || value > max) throw error;
  return value;
}

TMonitorPageEnabling MonitorPageEnabling(bool showChecked, bool alwaysVisibleChecked) {
  return {showChecked, showChecked && !alwaysVisibleChecked};
}

WideString AboutVersionText(int major, int minor) {
  std::string text = "Version " + std::to_string(major) + ".";
  // Only a minor from 1 to 9 gains a leading zero: (2, 1) gives "Version 2.01", while 0 and values
  // from 10 up are printed as they are.
  if (minor >= 1 && minor <= 9) text += "0";
  return Utf8ToWide(text + std::to_string(minor));
}

}  // namespace quillora
