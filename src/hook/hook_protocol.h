#pragma once
// What the program and the hook library "qvh.dll" agree on: the shortcut codes the hooks
// match, the block they share, and the notices the library queues for the program. Both
// sides include this header; the library includes nothing else of the program.
#include <cstddef>
#include <cstdint>

namespace quillora {

// ---- Shortcut codes (the layout the program's shortcut_code.h describes)
//
//   bits 0-15  key: a virtual-key code; mouse: a mouse code
//   bit 27 Shift, bit 28 Alt, bit 29 Ctrl held; bit 30 kind mouse click; bit 31 double press

constexpr uint32_t kShortcutShift = 0x08000000;
constexpr uint32_t kShortcutAlt = 0x10000000;
constexpr uint32_t kShortcutCtrl = 0x20000000;
constexpr uint32_t kShortcutMouse = 0x40000000;
constexpr uint32_t kShortcutDoublePress = 0x80000000;
constexpr uint32_t kShortcutModifierMask = kShortcutShift | kShortcutAlt | kShortcutCtrl;
constexpr uint32_t kShortcutKindMask = kShortcutMouse | kShortcutDoublePress;
constexpr uint32_t kShortcutCodeMask = 0x0000FFFF;

// The kind of gesture; also the kind parameter of the hook's "shortcut pressed" notice.
enum class TShortcutKind : int32_t { Key = 1, DoublePress = 2, Mouse = 3 };

// Mouse codes (low 16 bits of a mouse-kind code).
constexpr uint16_t kMouseLeftClick = 0x8000;
constexpr uint16_t kMouseRightClick = 0x4000;
constexpr uint16_t kMouseMiddleClick = 0x2000;
constexpr uint16_t kMouseLeftDoubleClick = 0x1000;
constexpr uint16_t kMouseRightDoubleClick = 0x0800;
constexpr uint16_t kMouseMiddleDoubleClick = 0x0400;
constexpr uint16_t kMouseLeftRightClick = 0xC000;
constexpr uint16_t kMouseLeftMiddleClick = 0xA000;
constexpr uint16_t kMouseMiddleRightClick = 0x6000;

// ---- The shared block: a named file mapping guarded by a named mutex. Fields are
// little-endian and unaligned: copy them with memcpy.

inline constexpr wchar_t kSharedBlockName[] = L"I_S_M__ME";
inline constexpr wchar_t kSharedBlockMutexName[] = L"I_S_M__MU";
constexpr size_t kSharedBlockSize = 16384;

constexpr size_t kBlockNoticeWindow = 0;        // 4: HWND kept as 32 bits
constexpr size_t kBlockCreatorProcess = 4;      // 4
constexpr size_t kBlockKeyboardReporting = 9;   // 4: 0 off, 1 on
constexpr size_t kBlockMouseReporting = 13;     // 4: 0 off, 1 on
constexpr size_t kBlockMouseCount = 17;         // 4
constexpr size_t kBlockMouseCodes = 21;         // 64 x 4, without the kind bit
constexpr size_t kBlockDoublePressCount = 277;  // 4
constexpr size_t kBlockDoublePressKeys = 281;   // 64 x 4, virtual keys
constexpr size_t kBlockKeyCount = 537;          // 4
constexpr size_t kBlockKeyCodes = 541;          // 1024 x 4
// In the reserved area: bumped after every rewrite of the lists, so the hook thread only
// copies them when they changed.
constexpr size_t kBlockListGeneration = 4637;   // 4
// In the reserved area: 1 while auto-correct is on; the user's keys after a character that
// ends a word are then held back until the program has handled that character.
constexpr size_t kBlockHoldAfterWordEnd = 4641; // 4

constexpr uint32_t kBlockMaxMouseCodes = 64;
constexpr uint32_t kBlockMaxDoublePressKeys = 64;
constexpr uint32_t kBlockMaxKeyCodes = 1024;

static_assert(kBlockKeyCodes + kBlockMaxKeyCodes * 4 == kBlockListGeneration);

// Every wait on the mutex is bounded so that no holder can stall input: the program's writes,
// the hook thread's periodic refresh, and the hook procedure itself (a couple of milliseconds).
constexpr uint32_t kBlockProgramWaitMs = 200;
constexpr uint32_t kBlockHookThreadWaitMs = 20;
constexpr uint32_t kBlockHookProcWaitMs = 2;

// dwExtraInfo of every input event the program synthesises; the hooks ignore such events.
constexpr uint32_t kQuilloraInputTag = 0x51564B59;
// dwExtraInfo of the user's keys that the hook held back and sends again: they count as typed.
constexpr uint32_t kQuilloraResentTag = 0x51564B52;

// ---- Notices

// Notice numbers, carried in the records the hook library queues for the program (taken
// with its export "TakeNotices"). None of them arrives as a window message: any program on
// the desktop could post one of those.
constexpr uint32_t kNoticeKeyDown = 256;     // wParam: virtual key
constexpr uint32_t kNoticeCharacter = 258;   // wParam: UTF-16 code unit; lParam: key flags
constexpr uint32_t kNoticeShortcut = 1162;   // wParam: code with modifiers; lParam: kind
constexpr uint32_t kNoticeReset = 1166;      // the foreground window changed
constexpr uint32_t kNoticeLeftButton = 1262; // left button down; wParam: mouse code
constexpr uint32_t kNoticeOtherButton = 1263;// right or middle button down; wParam: mouse code
// lParam of kNoticeKeyDown: key-message flags that would make no character.
constexpr uint32_t kNoticeKeyDownFlags = 0xC0000000;
// Set in the lParam of a key shortcut notice, or of a character notice that ends a word while
// auto-correct is on: the hook holds the user's next keys back until the program, having
// handled it, calls the export "ReleaseHeldKeys" with the number of such notices it took.
constexpr uint32_t kNoticeHoldsKeys = 0x20000000;

// One notice as "TakeNotices" hands it out: its number (kNoticeKeyDown, kNoticeCharacter,
// ...) and its two values, as the notice numbers describe them. Three 32-bit fields.
struct TNoticeRecord {
  uint32_t message = 0;
  uint32_t wParam = 0;
  uint32_t lParam = 0;
  bool operator==(const TNoticeRecord&) const = default;
};
static_assert(sizeof(TNoticeRecord) == 12);

// The one message the hook library posts to the window handed to StartHook, after each
// notice it queued: it carries nothing, it only wakes the window to take the queued notices.
constexpr uint32_t kNoticesWaiting = 0x8000 + 0x51;  // WM_APP + 0x51

}  // namespace quillora
