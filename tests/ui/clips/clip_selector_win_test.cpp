// The clip selector on a store under Wine, driven from inside its modal run: a double click
// on a clip in the tree pastes it as Enter does (on a category nothing is chosen and the
// branch opens); a big top level is whole once the selector has been shown a moment; a
// category's clips appear when it is expanded; the preview follows the selection; the
// splitters of the selector and the explorer drag, and the sizes they leave are kept.
#include <gtest/gtest.h>
#include <windows.h>

#include <commctrl.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "clipboard/multi_clipboard_store.h"
#include "framework/win/message_pump_win.h"
#include "framework/win/wide_view.h"
#include "ui/clips/clip_windows_win.h"
#include "window_driver.h"

namespace quillora {
namespace {

constexpr UINT kStep = WM_APP + 0x2C7;

std::unique_ptr<TClipboardFormat> UnicodeText(const WideString& text) {
  auto format = std::make_unique<TClipboardFormatUnicodeText>();
  WideString stored = text;
  stored.push_back(u'\0');
  format->LoadFromMemory(stored.data(), stored.size() * sizeof(char16_t));
  return format;
}

class ClipSelectorWinTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::remove_all(folder_);
    store.SetStorePath(Utf8ToWide(folder_.string()) + u"\\");
    manager_.AddStore(store);
    store.Load();
  }
  void TearDown() override {
    manager_.RemoveStore(store);
    std::filesystem::remove_all(folder_);
  }

  TMultiClipboard& AddText(TMultiClipboardList& list, const WideString& text) {
    TMultiClipboard& clip = list.Add(std::make_unique<TMultiClipboard>());
    clip.Formats().Add(UnicodeText(text));
    clip.SetContentType(kContentText);
    clip.SetCaption(u"Text: " + text);
    clip.SetCaptureTime(store.Clock().NowUtc());
    clip.MarkModified();
    clip.SaveData();
    clip.UnloadData();
    return clip;
  }
  TMultiClipboardCategory& AddCategory(const WideString& caption) {
    auto& category = static_cast<TMultiClipboardCategory&>(
        store.RootCategory().List().Add(std::make_unique<TMultiClipboardCategory>()));
    category.SetCaption(caption);
    return category;
  }

  // Runs the selector; `step` is called inside its modal loop once it shows.
  int Run(const std::function<void()>& step) {
    TThreadMessageFilter filter([&](MSG& message) {
      if (message.message != kStep || message.hwnd) return false;
      step();
      return true;
    });
    PostThreadMessageW(GetCurrentThreadId(), kStep, 0, 0);
    return selector.Run(store);
  }

  // Lets the selector handle what it posted to itself.
  void Pump() {
    for (MSG message; PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE);) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
  }

  HTREEITEM Node(HTREEITEM parent, int index) const {
    auto node = reinterpret_cast<HTREEITEM>(SendMessageW(selector.TreeView->Handle(), TVM_GETNEXTITEM,
                                                         parent ? TVGN_CHILD : TVGN_ROOT, reinterpret_cast<LPARAM>(parent)));
    for (; node && index > 0; --index)
      node = reinterpret_cast<HTREEITEM>(
          SendMessageW(selector.TreeView->Handle(), TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(node)));
    return node;
  }
  int Children(HTREEITEM parent) const {
    int count = 0;
    for (HTREEITEM node = Node(parent, 0); node; ++count)
      node = reinterpret_cast<HTREEITEM>(
          SendMessageW(selector.TreeView->Handle(), TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(node)));
    return count;
  }
  // A click and a double click in the middle of the node's text, as the mouse gives them.
  void DoubleClick(HTREEITEM node) {
    RECT rect{};
    // TVM_GETITEMRECT takes the item in the rectangle's place.
    std::memcpy(&rect, &node, sizeof node);
    ASSERT_TRUE(SendMessageW(selector.TreeView->Handle(), TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&rect)));
    const LPARAM at = MAKELPARAM((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
    const HWND tree = selector.TreeView->Handle();
    SendMessageW(tree, WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessageW(tree, WM_LBUTTONUP, 0, at);
    Pump();
    SendMessageW(tree, WM_LBUTTONDBLCLK, MK_LBUTTON, at);
    SendMessageW(tree, WM_LBUTTONUP, 0, at);
    Pump();
  }

  std::filesystem::path folder_ = std::filesystem::temp_directory_path() / "qv_clip_selector_win_test";
  TMultiClipboardManager manager_;
  TMultiClipboardFilter store;
  TFormMultiClipbrdSelector selector;
};

TEST_F(ClipSelectorWinTest, ADoubleClickOnAClipPastesItAndOnACategoryOpensTheBranch) {
  SelectorUIState() = {};
  TMultiClipboardCategory& notes = AddCategory(u"Notes");
  TMultiClipboard& inside = AddText(notes.List(), u"inside");
  TMultiClipboard& second = AddText(store.RootCategory().List(), u"second");
  bool stillOpen = false;
  int childrenAfter = 0;
  const int result = Run([&] {
    const HTREEITEM category = Node(nullptr, 0);
    DoubleClick(category);
    // A category is no choice: the selector stays, and the branch shows its clip.
    stillOpen = selector.ModalResult() == mrNone;
    childrenAfter = Children(category);
    if (!stillOpen) return;
    DoubleClick(Node(nullptr, 1));
    // Not chosen by the double click: the run ends as cancelled.
    if (selector.ModalResult() == mrNone) selector.Close(mrCancel);
  });
  EXPECT_TRUE(stillOpen);
  EXPECT_EQ(childrenAfter, 1);
  EXPECT_EQ(result, mrOk);
  EXPECT_EQ(selector.Chosen(), &second);
  (void)inside;
}

TEST_F(ClipSelectorWinTest, TheTreeIsWholeAfterShowingAndACategoryShowsItsClipsWhenExpanded) {
  SelectorUIState() = {};
  TMultiClipboardCategory& notes = AddCategory(u"Notes");
  for (int i = 0; i < 3; ++i) AddText(notes.List(), u"note " + Utf8ToWide(std::to_string(i)));
  // Far more than a page holds: the rest is added after the selector shows.
  constexpr int kTopClips = 700;
  for (int i = 0; i < kTopClips; ++i) {
    TMultiClipboard& clip = store.RootCategory().List().Add(std::make_unique<TMultiClipboard>());
    clip.SetCaption(u"Text: clip " + Utf8ToWide(std::to_string(i)));
    clip.SetContentType(kContentText);
  }
  int topLevel = 0, beforeExpanding = -1, afterExpanding = -1;
  WideString lastCaption, firstNote;
  Run([&] {
    const auto all = [&] { return static_cast<int>(SendMessageW(selector.TreeView->Handle(), TVM_GETCOUNT, 0, 0)); };
    for (int rounds = 0; rounds < 100 && all() < kTopClips + 1; ++rounds) Pump();
    topLevel = Children(nullptr);
    lastCaption = selector.TreeView->ItemText(Node(nullptr, kTopClips));
    const HTREEITEM category = Node(nullptr, 0);
    beforeExpanding = Children(category);
    selector.TreeView->Expand(category);
    afterExpanding = Children(category);
    if (afterExpanding > 0) firstNote = selector.TreeView->ItemText(Node(category, 0));
    selector.Close(mrCancel);
  });
  EXPECT_EQ(topLevel, kTopClips + 1);
  EXPECT_EQ(lastCaption, u"Text: clip 699");
  EXPECT_EQ(beforeExpanding, 0);
  EXPECT_EQ(afterExpanding, 3);
  EXPECT_EQ(firstNote, u"Text: note 0");
}

TEST_F(ClipSelectorWinTest, ThePreviewFollowsTheSelection) {
  SelectorUIState() = {};
  AddText(store.RootCategory().List(), u"first words");
  AddText(store.RootCategory().List(), u"second words");
  WideString first, second;
  const auto previewText = [&] {
    const HWND view = selector.Viewer->RichEditViewer->Handle();
    wchar_t buffer[128] = {};
    GetWindowTextW(view, buffer, 128);
    return FromWin(buffer);
  };
  Run([&] {
    Pump();
    first = previewText();
    SendMessageW(selector.TreeView->Handle(), WM_KEYDOWN, VK_DOWN, 0);
    Pump();
    second = previewText();
    selector.Close(mrCancel);
  });
  EXPECT_EQ(first, u"first words");
  EXPECT_EQ(second, u"second words");
}

// A picture of random pixels (they don't compress), so its data file is as big as it.
TMultiClipboard& AddBigPicture(TMultiClipboardList& list, int side) {
  const uint32_t stride = static_cast<uint32_t>(side) * 3;
  std::vector<uint8_t> dib(40 + stride * static_cast<uint32_t>(side));
  const int32_t header[] = {40, side, side};
  std::memcpy(dib.data(), header, sizeof header);
  dib[12] = 1;
  dib[14] = 24;
  uint32_t seed = 7;
  for (size_t i = 40; i < dib.size(); ++i) dib[i] = static_cast<uint8_t>((seed = seed * 1664525u + 1013904223u) >> 24);
  auto format = std::make_unique<TClipboardFormatDIB>();
  format->LoadFromMemory(dib.data(), dib.size());
  TMultiClipboard& clip = list.Add(std::make_unique<TMultiClipboard>());
  clip.Formats().Add(std::move(format));
  clip.SetContentType(kContentImage);
  clip.SetCaption(u"Image");
  clip.MarkModified();
  clip.SaveData();
  clip.UnloadData();
  return clip;
}

// The splitters of a window by their orientation (a vertical bar is taller than wide).
HWND SplitterOf(HWND window, bool vertical) {
  for (HWND child = FindWindowExW(window, nullptr, L"QuilloraSplitter", nullptr); child;
       child = FindWindowExW(window, child, L"QuilloraSplitter", nullptr)) {
    RECT rect{};
    GetWindowRect(child, &rect);
    if ((rect.bottom - rect.top > rect.right - rect.left) == vertical) return child;
  }
  return nullptr;
}

// The window's leading edge (left or top) in its parent's client area.
int EdgeOf(HWND window, bool vertical) {
  RECT rect{};
  GetWindowRect(window, &rect);
  MapWindowPoints(nullptr, GetParent(window), reinterpret_cast<POINT*>(&rect), 2);
  return vertical ? rect.left : rect.top;
}

POINT Moved(POINT point, bool vertical, int by) {
  return vertical ? POINT{point.x + by, point.y} : POINT{point.x, point.y + by};
}

int Scaled(int value) { return ScaleForDpi(value, SystemDpi()); }

TEST_F(ClipSelectorWinTest, ABigClipIsReadOnTheWorkerAndTheNewestSelectionWins) {
  SelectorUIState() = {};
  TMultiClipboard& text = AddText(store.RootCategory().List(), u"small words");
  TMultiClipboard& big = AddBigPicture(store.RootCategory().List(), 700);
  ASSERT_GE(big.DataFileSize(), TFrameMultiClipbrdFormatViewer::kBackgroundLoadBytes);
  bool loadingAtOnce = false, loadedInTime = false, textWins = false;
  TFormatViewKind shown = TFormatViewKind::Unknown, afterwards = TFormatViewKind::Picture;
  WideString textShown;
  Run([&] {
    // The selector's own preview of its first selection first.
    Pump();
    TFrameMultiClipbrdFormatViewer& viewer = *selector.Viewer;
    // The window goes on while the file is read: the view says so and the call returns.
    viewer.ShowClip(&big);
    loadingAtOnce = viewer.Loading() && viewer.ShownKind() == TFormatViewKind::Unknown && !big.IsLoaded();
    for (int i = 0; i < 1000 && viewer.Loading(); ++i) {
      Pump();
      Sleep(10);
    }
    loadedInTime = !viewer.Loading();
    shown = viewer.ShownKind();
    // Another clip chosen while the big one is read: the big one never shows over it.
    viewer.ShowClip(nullptr);
    viewer.ShowClip(&big);
    viewer.ShowClip(&text);
    textWins = !viewer.Loading();
    for (int i = 0; i < 100; ++i) {
      Pump();
      Sleep(10);
    }
    afterwards = viewer.ShownKind();
    wchar_t buffer[64] = {};
    GetWindowTextW(viewer.RichEditViewer->Handle(), buffer, 64);
    textShown = FromWin(buffer);
    selector.Close(mrCancel);
  });
  EXPECT_TRUE(loadingAtOnce);
  EXPECT_TRUE(loadedInTime);
  EXPECT_EQ(shown, TFormatViewKind::Picture);
  EXPECT_FALSE(big.IsLoaded()) << "the worker read the file, not the clip";
  EXPECT_TRUE(textWins);
  EXPECT_EQ(afterwards, TFormatViewKind::UnicodeText);
  EXPECT_EQ(textShown, u"small words");
}

TEST_F(ClipSelectorWinTest, TheExplorersSplittersDragAndTheirPlacesAreKeptForTheNextOpening) {
  ExplorerUIState() = {};
  AddText(store.RootCategory().List(), u"some words");
  // The bars' edges before and after the drags, and at the next opening.
  int treeBefore = 0, treeAfter = 0, treeAgain = 0, previewBefore = 0, previewAfter = 0, previewAgain = 0;
  int treeWidth = 0, listBottom = 0;
  const auto explorer = [] { return FindWindowW(nullptr, L"Quillora - Clip Explorer"); };
  {
    const test::TDriver driver([&] {
      ASSERT_TRUE(test::WaitFor([&] { return explorer() && IsWindowVisible(explorer()); }));
      Sleep(300);
      const HWND tree = SplitterOf(explorer(), true), preview = SplitterOf(explorer(), false);
      treeBefore = EdgeOf(tree, true);
      previewBefore = EdgeOf(preview, false);
      test::DragMouse(test::CenterOfWindow(tree), Moved(test::CenterOfWindow(tree), true, Scaled(60)));
      Sleep(200);
      test::DragMouse(test::CenterOfWindow(preview), Moved(test::CenterOfWindow(preview), false, -Scaled(50)));
      Sleep(300);
      treeAfter = EdgeOf(tree, true);
      previewAfter = EdgeOf(preview, false);
      RECT rect{};
      GetWindowRect(FindWindowExW(explorer(), nullptr, L"SysTreeView32", nullptr), &rect);
      treeWidth = rect.right - rect.left;
      GetWindowRect(FindWindowExW(explorer(), nullptr, L"SysListView32", nullptr), &rect);
      MapWindowPoints(nullptr, explorer(), reinterpret_cast<POINT*>(&rect), 2);
      listBottom = rect.bottom;
      PostMessageW(explorer(), WM_CLOSE, 0, 0);
    });
    ShowClipExplorer(store);
  }
  {
    const test::TDriver driver([&] {
      ASSERT_TRUE(test::WaitFor([&] { return explorer() && IsWindowVisible(explorer()); }));
      Sleep(200);
      treeAgain = EdgeOf(SplitterOf(explorer(), true), true);
      previewAgain = EdgeOf(SplitterOf(explorer(), false), false);
      PostMessageW(explorer(), WM_CLOSE, 0, 0);
    });
    ShowClipExplorer(store);
  }
  // Within a pixel or two of rounding between pixels and 96-DPI units.
  EXPECT_NEAR(treeAfter - treeBefore, Scaled(60), 2);
  EXPECT_NEAR(previewAfter - previewBefore, -Scaled(50), 2);
  EXPECT_NEAR(treeWidth, treeAfter - Scaled(4), 2) << "the tree ends where the bar begins";
  EXPECT_NEAR(listBottom, previewAfter, 2) << "the list ends where the bar begins";
  EXPECT_NEAR(ExplorerUIState().LeftWidth, 240, 1);
  EXPECT_NEAR(treeAgain, treeAfter, 2);
  EXPECT_NEAR(previewAgain, previewAfter, 2);
}

TEST_F(ClipSelectorWinTest, TheSelectorsPreviewSplitterDragsAndItsPlaceIsKeptForTheNextRun) {
  SelectorUIState() = {};
  AddText(store.RootCategory().List(), u"some words");
  int before = 0, after = 0, again = 0, pagesBottom = 0;
  const auto shown = [&] { return IsWindowVisible(selector.Handle()) && selector.IsModal(); };
  {
    const test::TDriver driver([&] {
      ASSERT_TRUE(test::WaitFor(shown));
      Sleep(300);
      const HWND bar = selector.PreviewSplitter->Handle();
      before = EdgeOf(bar, false);
      test::DragMouse(test::CenterOfWindow(bar), Moved(test::CenterOfWindow(bar), false, -Scaled(50)));
      Sleep(300);
      after = EdgeOf(bar, false);
      RECT rect{};
      GetWindowRect(selector.PageControl->Handle(), &rect);
      MapWindowPoints(nullptr, selector.Handle(), reinterpret_cast<POINT*>(&rect), 2);
      pagesBottom = rect.bottom;
      PostMessageW(selector.Handle(), WM_CLOSE, 0, 0);
    });
    selector.Run(store);
  }
  {
    const test::TDriver driver([&] {
      ASSERT_TRUE(test::WaitFor(shown));
      Sleep(200);
      again = EdgeOf(selector.PreviewSplitter->Handle(), false);
      PostMessageW(selector.Handle(), WM_CLOSE, 0, 0);
    });
    selector.Run(store);
  }
  EXPECT_NEAR(after - before, -Scaled(50), 2);
  EXPECT_NEAR(pagesBottom, after, 2) << "the pages end where the bar begins";
  EXPECT_GT(SelectorUIState().BottomHeight, 38);
  EXPECT_NEAR(again, after, 2);
}

}  // namespace
}  // namespace quillora
