// The contract between the window layer and what it runs on: the part that differs between a
// real display and none. The layer keeps the windows, the queue, the timers and the counters;
// a backend turns records into native windows and native input into window state, and answers
// for what leaves the program (dialogs, the beep, the cursor, the end of the process).
//
// Every entry point is called on the message loop's thread. None may block except WaitEvents,
// for as long as it is told, and ShowMessageBox, until the user answers or QuitPending() turns
// true; none may throw except EndProcess. A new backend starts
// from platform/win/HeadlessBackend.cpp, which spells out each entry point's duties.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/win/WindowRecord.h"
#include "platform/win/Windows.h"

namespace win {

class WindowBackend {
 public:
  virtual ~WindowBackend() = default;
  // Makes the native window of a new top-level record (hidden) and stores it in wnd.native; on
  // failure leaves it null and the window lives on as a record.
  virtual void CreateNative(WindowRecord& wnd) = 0;
  virtual void DestroyNative(WindowRecord& wnd) = 0;
  // Makes the native window match the record (caption, place, size, shown, minimised).
  virtual void SyncNative(WindowRecord& wnd) = 0;
  // Shows wnd.presented, which the caller has just filled.
  virtual void Present(WindowRecord& wnd) = 0;
  // Turns pending input into window state and queued messages; never blocks.
  virtual void PollEvents() = 0;
  // Returns when input arrives or after `timeoutMs`, whichever is first.
  virtual void WaitEvents(int timeoutMs) = 0;
  virtual void DesktopSize(int* width, int* height) = 0;
  // Asks the user; returns the button pressed (IDOK or IDCANCEL). A box that waits for the user
  // keeps checking QuitPending() (calling PollEvents, so that a closed main window counts) and
  // closes with IDCANCEL soon after it turns true: a box must never keep the program from ending.
  virtual int ShowMessageBox(const std::string& text, const std::string& caption, UINT type) = 0;
  virtual void Beep(UINT type) = 0;
  // The cursor display count changed: the pointer shows over our windows while it is 0 or more.
  virtual void SetCursorDisplayCount(int count) = 0;
  // Which keys are down, indexed by SDL scancode; `count` gets the size. Never null.
  virtual const uint8_t* KeyboardState(int* count) = 0;
  // Ends the process with `code`. A backend may throw instead, for a caller that must go on.
  virtual void EndProcess(UINT code) = 0;
};

std::unique_ptr<WindowBackend> MakeHeadlessBackend();
// nullptr when no display can be opened.
std::unique_ptr<WindowBackend> MakeSdlBackend();

// Puts `backend` in place of the one in use (before any window is made, or with none but
// hidden helper windows alive). It is told the cursor display count at once.
void InstallBackend(std::unique_ptr<WindowBackend> backend);

// Used by a backend to report what the user did to a window.
HWND FindWindowByNative(void* native);

}  // namespace win
