// Choosing between the fast and the general drawing routines.
#include "platform/d3d8/Rasterizer.h"

#include "platform/d3d8/GeneralPath.h"

namespace d3d8 {

void Rasterizer::SetTarget(const RenderTarget& target) {
  target_ = target;
  fast_.Reserve(target.width, target.height);
}

void Rasterizer::SetState(const DrawState& state) {
  state_ = state;
  // A state recorded for the whole target is drawn here in this target's band only.
  state_.setup.top = target_.top;
  state_.setup.bottom = target_.bottom;
  useFast_ = fast_.Configure(state);
}

void Rasterizer::DrawTriangle(const RasterVertex& a, const RasterVertex& b, const RasterVertex& c) {
  Triangle t;
  if (!SetupTriangle(a, b, c, state_.setup, &t)) return;
  if (useFast_) {
    fast_.DrawTriangle(target_, t);
  } else {
    DrawTriangleGeneral(state_, target_, t);
  }
}

void Rasterizer::DrawQuad(const RasterVertex v[4]) {
  if (useFast_ && fast_.DrawRect(target_, v)) return;
  DrawTriangle(v[0], v[1], v[2]);
  DrawTriangle(v[0], v[2], v[3]);
}

}  // namespace d3d8
