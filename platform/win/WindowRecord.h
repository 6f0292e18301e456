// What the window layer keeps for each window, shared by the layer and its backends.
#pragma once

#include <cstdint>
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

  int ClientWidth() const { return outer.right - outer.left - kFrameLeft - kFrameRight; }
  int ClientHeight() const { return outer.bottom - outer.top - kFrameTop - kFrameBottom; }
};
