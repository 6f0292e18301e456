// The device's render states and texture-stage states, with Direct3D 8's defaults.
#pragma once

#include <array>

#include "platform/d3d8/D3D8Types.h"

namespace d3d8 {

struct RenderStates {
  std::array<DWORD, D3D_RENDERSTATE_COUNT> render{};
  std::array<std::array<DWORD, D3D_STAGESTATE_COUNT>, D3D_STAGE_COUNT> stage{};

  // The defaults of a new (or reset) device; depth testing starts on when a depth buffer
  // was asked for.
  static RenderStates Defaults(bool depthBuffer);
};

}  // namespace d3d8
