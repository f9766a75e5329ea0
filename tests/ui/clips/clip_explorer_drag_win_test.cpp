// An OLE drag of a clip from one clip explorer window into another's, by the mouse under
// Wine: the clip arrives in the category under the drop with a data file of its own in the
// target's store, and the source, which moved it, no longer holds it.
#include <gtest/gtest.h>
#include <windows.h>

#include <commctrl.h>

#include <atomic>
#include <filesystem>
#include <memory>

#include "clipboard/multi_clipboard_store.h"
#include "clipboard/win/clipboard_win.h"
#include "framework/win/wide_view.h"
#include "ui/clips/clip_windows_win.h"
#include "ui/ole_drag_win.h"
#include "window_driver.h"

namespace quillora {
namespace {

namespace fs = std::filesystem;

// A store in a folder of its own, emptied before and after.
struct TTestStore {
  explicit TTestStore(const char* name) : folder(fs::temp_directory_path() / name) {
    fs::remove_all(folder);
    store.SetStorePath(Utf8ToWide(folder.string()) + u"\\");
    manager.AddStore(store);
    store.Load();
  }
  ~TTestStore() {
    manager.RemoveStore(store);
    fs::remove_all(folder);
  }
  fs::path folder;
  TMultiClipboardManager manager;
  TMultiClipboardFilter store;
};

// The centre of a list row on the screen.
POINT RowCentre(HWND list, int row) {
  RECT rect{LVIR_LABEL, 0, 0, 0};
  SendMessageW(list, LVM_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&rect));
  POINT point{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
  ClientToScreen(list, &point);
  return point;
}

WideString TextOf(TMultiClipboard& clip) {
  clip.EnsureDataLoaded();
  WideString text;
  for (size_t i = 0; i < clip.Formats().Count(); ++i)
    if (const auto* unicode = dynamic_cast<const TClipboardFormatUnicodeText*>(&clip.Formats().Item(i)))
      text = unicode->GetText();
  clip.UnloadData();
  if (const size_t zero = text.find(u'\0'); zero != WideString::npos) text.resize(zero);
  return text;
}

TEST(ClipExplorerDragWinTest, AClipDraggedIntoAnotherExplorerArrivesWithADataFileOfItsOwn) {
  EnsureOleInitialized();
  TTestStore from("qv_clip_drag_from"), to("qv_clip_drag_to");
  TMultiClipboard& clip = from.store.RootCategory().List().Add(std::make_unique<TMultiClipboard>());
  {
    auto format = std::make_unique<TClipboardFormatUnicodeText>();
    const WideString text = u"dragged words";
    format->LoadFromMemory(text.c_str(), (text.size() + 1) * sizeof(char16_t));
    clip.Formats().Add(std::move(format));
  }
  clip.SetContentType(kContentText);
  clip.SetCaption(u"Text: dragged words");
  clip.MarkModified();
  clip.SaveData();
  clip.UnloadData();
  const fs::path sourceFile = WideToUtf8(clip.DataFilePath());

  TFormMultiClipbrdEditor source(from.store), target(to.store);
  MoveWindow(source.Handle(), 0, 0, 480, 400, TRUE);
  MoveWindow(target.Handle(), 500, 0, 480, 400, TRUE);
  ShowWindow(source.Handle(), SW_SHOW);
  ShowWindow(target.Handle(), SW_SHOW);
  SetForegroundWindow(source.Handle());
  std::atomic<bool> done{false};
  const DWORD mainThread = GetCurrentThreadId();
  {
    const test::TDriver driver([&] {
      Sleep(500);
      const POINT row = RowCentre(source.ListView->Handle(), 0);
      // Into the list's empty part: the category it shows, the target store's root.
      RECT list{};
      GetWindowRect(target.ListView->Handle(), &list);
      test::DragMouse(row, {(list.left + list.right) / 2, list.bottom - 20}, 12);
      Sleep(500);
      done = true;
      PostThreadMessageW(mainThread, WM_NULL, 0, 0);
    });
    MSG message;
    const ULONGLONG deadline = GetTickCount64() + 20000;
    while (!done && GetTickCount64() < deadline) {
      if (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
      } else {
        Sleep(5);
      }
    }
  }
  TMultiClipboardList& arrived = to.store.RootCategory().List();
  ASSERT_EQ(arrived.Count(), 1u) << "the clip did not arrive in the target's root";
  TMultiClipboard& copy = arrived.Item(0);
  EXPECT_EQ(copy.GetCaption(), u"Text: dragged words");
  EXPECT_EQ(TextOf(copy), u"dragged words");
  const fs::path copyFile = WideToUtf8(copy.DataFilePath());
  EXPECT_TRUE(fs::exists(copyFile));
  EXPECT_EQ(copyFile.parent_path(), to.folder) << "the copy's data file is in its own store";
  // A move: the source let go of its clip and of its file.
  EXPECT_EQ(from.store.RootCategory().List().Count(), 0u);
  EXPECT_FALSE(fs::exists(sourceFile));
}

}  // namespace
}  // namespace quillora
