// Fuzz target: the program's own form class read from form data, as the program reads the stored
// copy compiled into it: the six components, their settings, the image list's pictures and the
// key table. The form's OnCreate (which brings the device up) is not raised.
// Whatever the bytes, reading ends in success or in an EReadError; nothing else may escape, and
// a failed read leaves nothing behind.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>

#include "app/Unit1.h"
#include "platform/d3d8/testing/D3D8Test.h"
#include "platform/win/testing/WinTest.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  win::UseHeadless();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const int liveBefore = D3DTestLiveObjects();
  try {
    // Read only: the global new, past Create, leaves OnCreate out.
    std::unique_ptr<TForm1> form(::new TForm1(nullptr, std::span(Data, Size), "Unit1.dfm"));
  } catch (const EReadError&) {
  }
  // The screen's Direct3D object goes with the form, read in full or not.
  if (D3DTestLiveObjects() != liveBefore) std::abort();
  return 0;
}
