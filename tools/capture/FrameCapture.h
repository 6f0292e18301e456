// Runs the demo's form headless with a fixed time per tick, one frame at a time, and hands out
// the frames it draws. Used by flarwick-capture and by the golden-image tests.
#pragma once

#include <cstdint>
#include <string>

#include "app/Unit1.h"
#include "platform/d3d8/testing/D3D8Test.h"
#include "platform/win/testing/WinTest.h"

class TFrameCapture {
 public:
  // Creates the form on the headless backend; throws what reading the form data throws.
  explicit TFrameCapture(int64_t TickMilliseconds);
  ~TFrameCapture();
  TFrameCapture(const TFrameCapture&) = delete;
  TFrameCapture& operator=(const TFrameCapture&) = delete;

  // One tick of the loop; the device is lost first when asked (it then recovers in that tick).
  void RunFrame(bool LoseDevice = false);
  // The frame as it stands in the back buffer.
  D3DTestPixels Frame() const;
  // The frame as an RGB PNG file; false when it cannot be written.
  bool SaveFrame(const std::string& Path) const;
  TForm1& Form() const { return *FForm; }

 private:
  win::CounterSource FClock;
  int64_t FTickMilliseconds;
  TForm1* FForm = nullptr;
};
