#pragma once
// One running Quillora per user session. A named mutex, taken before anything else, decides
// which of two processes started together is the first; the first also keeps the global atom
// "__QV_SI_ATOM__" while it runs and publishes the window that answers message 1264. A later
// process hands that window message 1264 (the first comes to the front or shows its main
// window) and ends with exit code 0.
#include <windows.h>

#include <cstdint>

#include "framework/win/owners.h"

namespace quillora {

inline constexpr wchar_t kSingleInstanceAtom[] = L"__QV_SI_ATOM__";
inline constexpr wchar_t kSingleInstanceMutexName[] = L"Local\\Quillora.SingleInstance";
// Holds the published window (64 bits at both pointer sizes) and says when it is there.
inline constexpr wchar_t kSingleInstanceWindowName[] = L"Local\\Quillora.SingleInstance.Window";
inline constexpr wchar_t kSingleInstanceReadyName[] = L"Local\\Quillora.SingleInstance.Ready";
// Posted to the first instance's window by a later one.
constexpr UINT kActivateInstanceMessage = 1264;
// Posted to the running instance's window (class "TFormMain") to end it as File > Exit does:
// the setup program asks it so before it replaces the program's files.
constexpr UINT kExitInstanceMessage = 1265;
// How long a later instance waits for the first one to publish its window.
constexpr DWORD kPublishWaitMs = 10000;

class TSingleInstance {
 public:
  // Takes the mutex when no other process holds it. The first instance then deletes a stale
  // atom left by a crashed run and adds its own.
  TSingleInstance();
  // The first instance withdraws its window, deletes the atom and gives the mutex back.
  ~TSingleInstance();
  TSingleInstance(const TSingleInstance&) = delete;
  TSingleInstance& operator=(const TSingleInstance&) = delete;

  bool IsFirst() const { return first_; }
  // The first instance names the window that answers kActivateInstanceMessage.
  void PublishWindow(HWND window);

  // For a later instance: waits (up to timeoutMs) for the first instance's window and posts
  // kActivateInstanceMessage to it. False when no live window was published in that time;
  // the caller ends the process either way.
  static bool SignalFirstInstance(DWORD timeoutMs = kPublishWaitMs);

 private:
  TOwnedHandle mutex_;
  TOwnedHandle windowMapping_;
  TMappedView windowView_;
  TOwnedHandle ready_;
  ATOM atom_ = 0;
  bool first_ = false;
};

}  // namespace quillora
