// The window layer in a browser page: the page's canvas shows the main window, and the message
// loop hands control back to the browser once per frame. Built into the web build only.
#pragma once

#include <memory>

#include "platform/win/WindowBackend.h"

namespace win {

// The backend for the page's <canvas id="canvas">. `paced`: every present, and a loop that has
// not presented for a while, waits for the browser's next frame (the program must be linked
// with ASYNCIFY), so a program whose loop never returns still lets the page draw and take
// input. Unpaced, the caller lets the browser in itself (WaitForBrowserFrame).
std::unique_ptr<WindowBackend> MakeWebBackend(bool paced);

// Suspends the program until the browser is about to draw its next frame (ASYNCIFY).
void WaitForBrowserFrame();

}  // namespace win
