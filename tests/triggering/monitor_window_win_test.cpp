// The monitor window on the system: shown and hidden without ever taking the activation,
// sized by the line count at the screen's DPI, placed in the work area, and a click on a line
// that hands its command to the program.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "../support/window_test_support.h"
#include "actions/action_item_list.h"
#include "triggering/win/monitor_window_win.h"

namespace quillora {
namespace {

class TListed : public TAction {
 public:
  const TActionClass& Class() const override { return TActionCategory::StaticClass(); }
  uint32_t BodySize() const override { return 0; }
};

std::wstring TextOf(HWND window) {
  wchar_t text[512] = {};
  GetWindowTextW(window, text, 512);
  return text;
}

class MonitorWindow : public ::testing::Test {
 protected:
  MonitorWindow() {
    for (const char* command : {"sig", "sign", "signature"}) {
      auto action = std::make_unique<TListed>();
      action->SetCommand(command);
      action->SetDescription(u"about " + AnsiToWide(command));
      actions_.Add(std::move(action));
    }
    finder_.Build(actions_);
    TMonitorHost host;
    host.BufferText = [this] { return buffer_; };
    host.Finder = &finder_;
    host.RunClicked = [this](const WideString& command) { clicked_.push_back(WideToUtf8(command)); };
    monitor_ = std::make_unique<TMonitorWindow>(host);
    // A window of the test's own in front, as the user's program would be.
    front_.reset(CreateWindowExW(0, L"STATIC", L"the user's program", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 300,
                                 200, nullptr, nullptr, nullptr, nullptr));
    SetForegroundWindow(front_.get());
    test::PollUntil([this] { return GetForegroundWindow() == front_.get(); });
  }

  void Type(const WideString& text) {
    buffer_ = text;
    monitor_->Refresh();
  }
  RECT Bounds() const {
    RECT rect{};
    GetWindowRect(monitor_->Handle(), &rect);
    return rect;
  }
  void Click(int x, int y) {
    const LPARAM at = MAKELPARAM(x, y);
    SendMessageW(monitor_->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessageW(monitor_->Handle(), WM_LBUTTONUP, 0, at);
  }

  TActionList actions_{nullptr, true};
  TCommandFinder finder_;
  WideString buffer_;
  std::vector<std::string> clicked_;
  std::unique_ptr<TMonitorWindow> monitor_;
  test::TUniqueWindow front_;
};

TEST_F(MonitorWindow, ShowsAndHidesWithoutTakingTheActivation) {
  TMonitorSettings settings;
  settings.ShowStyle = THintWindowShowStyle::ssAutoPopup;
  monitor_->ApplySettings(settings, true);
  EXPECT_FALSE(monitor_->IsShown());

  Type(u"si");
  EXPECT_TRUE(monitor_->IsShown());
  test::PollUntil([] { return false; }, 100);
  EXPECT_EQ(GetForegroundWindow(), front_.get());
  EXPECT_EQ(TextOf(monitor_->Handle()), L"sig [about sig]");
  // Enabled, so that its lines can be clicked, and never activated by a click.
  EXPECT_TRUE(IsWindowEnabled(monitor_->Handle()));
  EXPECT_TRUE(GetWindowLongPtrW(monitor_->Handle(), GWL_EXSTYLE) & WS_EX_NOACTIVATE);
  EXPECT_TRUE(GetWindowLongPtrW(monitor_->Handle(), GWL_EXSTYLE) & WS_EX_TOPMOST);
  EXPECT_EQ(SendMessageW(monitor_->Handle(), WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(monitor_->Handle()),
                         MAKELPARAM(HTCLIENT, WM_LBUTTONDOWN)),
            MA_NOACTIVATE);

  Type(u"xyz");
  EXPECT_FALSE(monitor_->IsShown());
  // A trigger that found nothing shows its message even in the popup styles.
  monitor_->ShowMessage(u"Invalid command.", false);
  EXPECT_TRUE(monitor_->IsShown());
  EXPECT_EQ(TextOf(monitor_->Handle()), L"Invalid command.");
  test::PollUntil([] { return false; }, 100);
  EXPECT_EQ(GetForegroundWindow(), front_.get());
}

TEST_F(MonitorWindow, TheAlwaysVisibleStyleFollowsRecognitionAndTheSwitch) {
  TMonitorSettings settings;
  monitor_->ApplySettings(settings, true);
  EXPECT_TRUE(monitor_->IsShown());
  Type(u"xyz");
  EXPECT_TRUE(monitor_->IsShown());
  monitor_->ApplySettings(settings, false);
  EXPECT_FALSE(monitor_->IsShown());
  settings.ShowHintWindow = false;
  monitor_->ApplySettings(settings, true);
  EXPECT_FALSE(monitor_->IsShown());
  monitor_->ShowMessage(u"Invalid command.", false);
  EXPECT_FALSE(monitor_->IsShown());
  monitor_->ShowMessage(u"Invalid command.", true);
  EXPECT_TRUE(monitor_->IsShown());
}

TEST_F(MonitorWindow, IsSizedByItsLinesAtTheScreenDpiInTheWorkAreasCorner) {
  const TMonitorMetrics metrics(SystemDpi());
  RECT work{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  // A stored count of thousands still gives five lines.
  for (const auto& [asked, lines] : std::vector<std::pair<int, int>>{{1, 1}, {3, 3}, {5, 5}, {20, 5}, {5000, 5}, {0, 1}}) {
    TMonitorSettings settings;
    settings.LineCount = asked;
    monitor_->ApplySettings(settings, true);
    const RECT bounds = Bounds();
    EXPECT_EQ(bounds.right - bounds.left, metrics.ClientWidth()) << asked;
    EXPECT_EQ(bounds.bottom - bounds.top, metrics.ClientHeight(lines)) << asked;
    EXPECT_EQ(bounds.right, work.right) << asked;
    EXPECT_EQ(bounds.bottom, work.bottom) << asked;
  }
}

TEST_F(MonitorWindow, AClickOnALineWithCandidatesHandsItsCommandOver) {
  TMonitorSettings settings;
  settings.LineCount = 3;
  monitor_->ApplySettings(settings, true);
  const TMonitorMetrics metrics(SystemDpi());
  const auto lineMiddle = [&](int line) { return metrics.LineRect(line).Top + metrics.LineHeight() / 2; };

  Type(u"sig");
  Click(40, lineMiddle(1));
  Click(40, lineMiddle(0));
  EXPECT_EQ(clicked_, (std::vector<std::string>{"sign", "sig"}));

  // No candidates: a click runs nothing; nor does a press on one line released on another.
  Type(u"xyz");
  Click(40, lineMiddle(0));
  Type(u"si");
  SendMessageW(monitor_->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(40, lineMiddle(0)));
  SendMessageW(monitor_->Handle(), WM_LBUTTONUP, 0, MAKELPARAM(40, lineMiddle(2)));
  EXPECT_EQ(clicked_.size(), 2u);
  EXPECT_EQ(GetForegroundWindow(), front_.get());
}

}  // namespace
}  // namespace quillora
