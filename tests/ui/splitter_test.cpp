// The splitter dragged by the mouse under Wine: the bar follows the mouse from where it was
// grabbed, stops where a pane would get smaller than its minimum, and tells its owner once
// when the drag ends. Its platform-free rule is in ui_rules_test.cpp.
#include <gtest/gtest.h>

#include <atomic>

#include "ui/form_win.h"
#include "ui/splitter_win.h"
#include "window_driver.h"

namespace quillora {
namespace {

using test::TDriver;
using test::WaitFor;

constexpr int kClientWidth = 300;
constexpr int kClientHeight = 200;
constexpr int kBar = 6;
constexpr int kMinimumBefore = 40;
constexpr int kMinimumAfter = 60;

// Two edits with a splitter between them; the form places the panes where the bar is told
// to go, as an owner does.
class TSplitForm : public TForm {
 public:
  explicit TSplitForm(TSplitter::TOrientation orientation)
      : TForm({u"Splitter test", kClientWidth, kClientHeight}), vertical_(orientation == TSplitter::TOrientation::Vertical) {
    CreateForm();
    SetWindowLongPtrW(Handle(), GWL_EXSTYLE, GetWindowLongPtrW(Handle(), GWL_EXSTYLE) | WS_EX_TOPMOST);
    before = &Add<TEdit>({}, u"");
    after = &Add<TEdit>({}, u"");
    splitter = &Add<TSplitter>({}, u"", orientation);
    splitter->SetMinimums(kMinimumBefore, kMinimumAfter);
    splitter->OnMoving = [this](int position) {
      position_ = position;
      Arrange();
    };
    splitter->OnMoved = [this] { ++moved; };
    position_ = Scale(100);
    Arrange();
  }
  void Arrange() {
    const int bar = Scale(kBar), width = Scale(kClientWidth), height = Scale(kClientHeight);
    if (vertical_) {
      MoveWindow(before->Handle(), 0, 0, position_, height, TRUE);
      MoveWindow(splitter->Handle(), position_, 0, bar, height, TRUE);
      MoveWindow(after->Handle(), position_ + bar, 0, width - position_ - bar, height, TRUE);
    } else {
      MoveWindow(before->Handle(), 0, 0, width, position_, TRUE);
      MoveWindow(splitter->Handle(), 0, position_, width, bar, TRUE);
      MoveWindow(after->Handle(), 0, position_ + bar, width, height - position_ - bar, TRUE);
    }
  }
  TEdit* before = nullptr;
  TEdit* after = nullptr;
  TSplitter* splitter = nullptr;
  std::atomic<int> moved{0};

 private:
  bool vertical_;
  int position_ = 0;
};

struct TSplitCase {
  const char* name;
  TSplitter::TOrientation orientation;
  int mouseMove;  // 96 DPI, along the drag
  int expected;   // the bar's leading edge afterwards, 96 DPI
};

class SplitterTest : public ::testing::TestWithParam<TSplitCase> {};

TEST_P(SplitterTest, TheDraggedBarFollowsTheMouseWithinThePanesMinimums) {
  const TSplitCase& drag = GetParam();
  TSplitForm form(drag.orientation);
  const bool vertical = drag.orientation == TSplitter::TOrientation::Vertical;
  int before = 0;
  {
    const TDriver driver([&] {
      ASSERT_TRUE(WaitFor([&] { return IsWindowVisible(form.Handle()) != FALSE; }));
      Sleep(200);
      const POINT from = test::CenterOfWindow(form.splitter->Handle());
      const int move = form.Scale(drag.mouseMove);
      test::DragMouse(from, vertical ? POINT{from.x + move, from.y} : POINT{from.x, from.y + move});
      WaitFor([&] { return form.moved.load() > 0; });
      PostMessageW(form.Handle(), WM_CLOSE, 0, 0);
    });
    before = form.splitter->Position();
    form.ShowModal();
  }
  EXPECT_EQ(before, form.Scale(100));
  EXPECT_EQ(form.moved.load(), 1) << "told once, when the drag ended";
  // Within a pixel of rounding when the DPI is not 96.
  EXPECT_NEAR(form.splitter->Position(), form.Scale(drag.expected), 1);
  RECT pane{};
  GetWindowRect(form.before->Handle(), &pane);
  EXPECT_NEAR(vertical ? pane.right - pane.left : pane.bottom - pane.top, form.Scale(drag.expected), 1)
      << "the owner placed the pane before the bar where the bar went";
}

INSTANTIATE_TEST_SUITE_P(
    Drags, SplitterTest,
    ::testing::Values(
        TSplitCase{"RightFollows", TSplitter::TOrientation::Vertical, 50, 150},
        TSplitCase{"LeftStopsAtTheLeftMinimum", TSplitter::TOrientation::Vertical, -300, kMinimumBefore},
        TSplitCase{"RightStopsAtTheRightMinimum", TSplitter::TOrientation::Vertical, 400,
                   kClientWidth - kBar - kMinimumAfter},
        TSplitCase{"DownFollows", TSplitter::TOrientation::Horizontal, 20, 120},
        TSplitCase{"UpStopsAtTheUpperMinimum", TSplitter::TOrientation::Horizontal, -300, kMinimumBefore},
        TSplitCase{"DownStopsAtTheLowerMinimum", TSplitter::TOrientation::Horizontal, 300,
                   kClientHeight - kBar - kMinimumAfter}),
    [](const ::testing::TestParamInfo<TSplitCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quillora
