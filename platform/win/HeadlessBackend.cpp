// The backend for machines without a display: windows exist only as records, presenting keeps
// the picture in memory, message boxes and the beep go to stderr, and waiting is a short sleep.
//
// It is also the skeleton a new backend starts from: copy this file beside it, rename the class
// and its maker, and fill in each entry point as its comment says. A half-finished copy already
// runs the program, as this one does. Install the finished backend with win::InstallBackend, or
// choose it in win::Startup.
//
// Throughout: every call comes on the message loop's thread; nothing here may throw (except
// EndProcess) or block (except WaitEvents, for at most its timeout, and ShowMessageBox); and a
// backend never calls a window procedure itself: it posts to the queue (PostMessageA) and the
// loop delivers.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "platform/win/WindowBackend.h"

namespace win {
namespace {

class HeadlessBackend final : public WindowBackend {
 public:
  // Called when a top-level window is made, and for every top-level window when this backend is
  // installed. Make the native window hidden, with its client area at wnd.outer less the frame
  // (kFrameLeft, kFrameTop...), and keep it in wnd.native. On failure leave wnd.native null:
  // the window then lives on as a record, and nothing else may fail because of it.
  void CreateNative(WindowRecord&) override {}

  // Free what CreateNative made and set wnd.native to null. Post nothing for the window: it is
  // being destroyed, and its queued messages are dropped.
  void DestroyNative(WindowRecord&) override {}

  // The record changed (caption, outer, visible, minimized): make the native window match. The
  // record is the truth here; do not write back to it.
  void SyncNative(WindowRecord&) override {}

  // Show wnd.presented, wnd.presentedWidth x wnd.presentedHeight A8R8G8B8 pixels already
  // stretched to the client area. Copy them now: the buffer changes with the next frame. The
  // native window may have been resized since; show what fits.
  void Present(WindowRecord&) override {}

  // Take every pending native event without waiting. What the user did to a window is written
  // into its record (FindWindowByNative finds it): outer when moved or sized, visible,
  // minimized; a request to close is posted as WM_CLOSE.
  void PollEvents() override {}

  // Wait for native input for at most `timeoutMs` (the next window timer is due then), less if
  // input comes. Never longer: timers and signals are checked when this returns.
  void WaitEvents(int timeoutMs) override {
    std::this_thread::sleep_for(std::chrono::milliseconds(timeoutMs));
  }

  // The size of the desktop the windows are placed on; a usual screen size when unknown.
  void DesktopSize(int* width, int* height) override {
    *width = 1280;
    *height = 1024;
  }

  // Ask the user, with OK (and Cancel for MB_OKCANCEL) and an error icon for MB_ICONERROR, and
  // return IDOK or IDCANCEL. This is the one call that waits for the user, and it must not
  // outlast a request to end: while waiting, call PollEvents and check QuitPending(), and close
  // the box with IDCANCEL once it is true. With no way to ask, say it on stderr and answer IDOK.
  int ShowMessageBox(const std::string& text, const std::string& caption, UINT) override {
    std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
    return IDOK;
  }

  // A short sound for `type` (an MB_ICON... value); the terminal's bell when there is no other.
  void Beep(UINT) override { std::fputc('\a', stderr); }

  // The layer keeps the count; show the pointer over our windows while it is 0 or more. Called
  // on install too, so the pointer starts as the program left it.
  void SetCursorDisplayCount(int) override {}

  // Which keys are down, one byte per key (non-zero: down), indexed by SDL scancode; set *count
  // to the number of entries. Never return null: all keys up is an array of zeroes. The array
  // must stay valid until the next call.
  const uint8_t* KeyboardState(int* count) override {
    static const uint8_t none[512] = {};
    *count = int(sizeof none);
    return none;
  }

  // End the process with `code`, after tidying what the process end would not (the native
  // display connection usually closes by itself).
  void EndProcess(UINT code) override { std::exit(int(code)); }
};

}  // namespace

std::unique_ptr<WindowBackend> MakeHeadlessBackend() {
  return std::make_unique<HeadlessBackend>();
}

}  // namespace win
