// What tests and tools reach inside the window layer with: a headless backend whose message
// boxes, beeps and process end go to the caller and whose keys the caller holds down, a counter
// source stepped by hand, the cursor display count, and the user's minimising. Linked by tests and
// tools, never by the program.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "platform/win/Windows.h"

// Minimises or restores a window as a user does with the title bar.
void SetMinimized(HWND wnd, bool minimized);

namespace win {

// Puts the testing backend in place: headless, with the sinks and the exit hook below, every key
// up. The sinks, the hook, the keys and CursorDisplayCount act on it only.
void UseHeadless();

// Exactly these keys are down from now on (window-layer key indexes, SDL scancodes), as
// KeyboardState reports them; indexes outside the layer's range are ignored. Empty: all up.
void SetKeysDown(std::span<const int> keys);

// Counters set by hand in place of the machine's clock.
struct CounterSource {
  bool highResolution = true;  // QueryPerformanceFrequency succeeds
  int64_t frequency = 1'000'000;
  int64_t count = 0;          // QueryPerformanceCounter
  uint32_t milliseconds = 0;  // timeGetTime
  int periodRequests = 0;     // timeBeginPeriod minus timeEndPeriod
};
// The layer reads `source` until this is called again; nullptr puts the machine's clock back.
void SetCounterSource(CounterSource* source);

// Receives message boxes and beeps instead of the user; returns the button pressed. Without a
// sink, both go to stderr and a message box answers IDOK.
using MessageBoxSink =
    std::function<int(const std::string& text, const std::string& caption, UINT type)>;
void SetMessageBoxSink(MessageBoxSink sink);
using BeepSink = std::function<void(UINT type)>;
void SetBeepSink(BeepSink sink);
// Runs in ExitProcess before the process ends; throw from it to carry on instead.
using ExitHook = std::function<void(UINT code)>;
void SetExitHook(ExitHook hook);

int CursorDisplayCount();

}  // namespace win
