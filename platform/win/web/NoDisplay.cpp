// The web build has no SDL2, so the window layer finds no display there and runs headless, as it
// does natively without one, until the page gets a backend of its own.
#include "platform/win/WindowRecord.h"

namespace win {

std::unique_ptr<WindowBackend> MakeSdlBackend() {
  return nullptr;
}

}  // namespace win
