// The clip selector on a store under Wine, driven from inside its modal run: a double click
// on a clip in the tree pastes it as Enter does (on a category nothing is chosen and the
// branch opens); a big top level is whole once the selector has been shown a moment; a
// category's clips appear when it is expanded; the preview follows the selection.
#include <gtest/gtest.h>
#include <windows.h>

#include <commctrl.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "clipboard/multi_clipboard_store.h"
#include "framework/win/message_pump_win.h"
#include "framework/win/wide_view.h"
#include "ui/clips/clip_windows_win.h"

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

}  // namespace
}  // namespace quillora
