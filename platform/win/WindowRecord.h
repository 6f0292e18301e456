// What the window layer keeps for each window, shared by the two backends.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/win/NearestStretch.h"
#include "platform/win/Windows.h"

struct WindowRecord {
  std::string caption;
  RECT outer{};  // screen coordinates; a hidden helper window has an empty one
  bool topLevel = false;
  bool visible = false;
  bool minimized = false;
  TWndMethod proc;
  std::vector<uint32_t> presented;  // client-sized copy of what was shown last
  int presentedWidth = 0;
  int presentedHeight = 0;
  win::NearestStretch stretch;  // kept between presents: its plan is made once per size
  void* native = nullptr;       // the backend's own window, if any

  int clientWidth() const { return outer.right - outer.left - kFrameLeft - kFrameRight; }
  int clientHeight() const { return outer.bottom - outer.top - kFrameTop - kFrameBottom; }
};

namespace win {

// The part of the window layer that differs between a real display and none.
class WindowBackend {
 public:
  virtual ~WindowBackend() = default;
  virtual bool headless() const = 0;
  virtual void createNative(WindowRecord& wnd) = 0;
  virtual void destroyNative(WindowRecord& wnd) = 0;
  // Makes the native window match the record (caption, place, size, shown, minimised).
  virtual void syncNative(WindowRecord& wnd) = 0;
  // Shows wnd.presented, which the caller has just filled.
  virtual void present(WindowRecord& wnd) = 0;
  // Turns pending input into window state and queued messages; never blocks.
  virtual void pollEvents() = 0;
  virtual void waitEvents(int timeoutMs) = 0;
  virtual void desktopSize(int* width, int* height) = 0;
  virtual int messageBox(const std::string& text, const std::string& caption, UINT type) = 0;
  virtual void showCursor(bool show) = 0;
  virtual const uint8_t* keyboardState(int* count) = 0;
};

std::unique_ptr<WindowBackend> MakeHeadlessBackend();
// nullptr when no display can be opened.
std::unique_ptr<WindowBackend> MakeSdlBackend();

// Used by the SDL backend to report what the user did to a window.
HWND FindWindowByNative(void* native);

}  // namespace win
