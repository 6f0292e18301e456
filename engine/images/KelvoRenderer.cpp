// The quad renderer.
#include "engine/images/KelvoRenderer.h"

#include <cmath>

#include "engine/screen/KelvoScreen.h"

namespace {

// Corner whose texture coordinates vertex j shows is j XOR this mask: mirroring left-right
// swaps 0-1 and 2-3, top-bottom swaps 0-3 and 1-2, both swap 0-2 and 1-3.
int MirrorMask(bool MirrorY, bool MirrorX) {
  // With both flags the mask is 3 ^ 1 = 2, so vertex 0 shows corner 2 and vertex 1 shows corner 3.
  return (MirrorY ? 3 : 0) ^ (MirrorX ? 1 : 0);
}

}  // namespace

TKelvoRenderer::TKelvoRenderer() {
  for (TKelvoVertex& v : FVertices) {
    v.Z = 0;
    v.RHW = 1;
  }
}

void TKelvoRenderer::InitDevice() {
  // Without a screen or device, the quad and any device reference taken earlier stay as they were.
  if (!FScreen || !FScreen->Device()) return;
  FDevice = FScreen->Device();
  SetMirrorY(false);
  SetMirrorX(false);
  SetPositions(0, 0, 100, 0, 100, 100, 0, 100);
  SetTexCoords(0, 0, 1, 0, 1, 1, 0, 1);
  SetColors(0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF);
}

void TKelvoRenderer::SetTexCoords(float U0, float V0, float U1, float V1, float U2, float V2,
                                  float U3, float V3) {
  // The coordinates are kept unmirrored, so changing a flag starts from the originals and never
  // mirrors a mirrored result.
  FTexCoords = {U0, V0, U1, V1, U2, V2, U3, V3};
  ApplyTexCoords();
}

void TKelvoRenderer::ApplyTexCoords() {
  const int mask = MirrorMask(FMirrorY, FMirrorX);
  for (int j = 0; j < 4; ++j) {
    const int corner = j ^ mask;
    // U and V alternate in the array: corner 2 reads elements 4 and 5.
    FVertices[size_t(j)].TU = FTexCoords[size_t(2 * corner)];
    FVertices[size_t(j)].TV = FTexCoords[size_t(2 * corner + 1)];
  }
}

void TKelvoRenderer::SetMirrorY(bool Value) {
  FMirrorY = Value;
  ApplyTexCoords();
}

void TKelvoRenderer::SetPositions(float X0, float Y0, float X1, float Y1, float X2, float Y2,
                                  float X3, float Y3) {
  // The half goes by corner number, not by where the corner lies, so corner 0 never moves.
  const auto half = [](float Value) { return float(Value + 0.5L); };
  FVertices[0].X = X0;
  FVertices[0].Y = Y0;
  FVertices[1].X = half(X1);
  FVertices[1].Y = Y1;
  FVertices[2].X = half(X2);
  FVertices[2].Y = half(Y2);
  FVertices[3].X = X3;
  FVertices[3].Y = half(Y3);
}

void TKelvoRenderer::SetColors(D3DCOLOR Color1, D3DCOLOR Color2, D3DCOLOR Color3, D3DCOLOR Color4) {
  FVertices[0].Color = Color1;
  FVertices[1].Color = Color2;
  FVertices[2].Color = Color3;
  FVertices[3].Color = Color4;
}

void TKelvoRenderer::Rotate(float CenterX, float CenterY, float Angle) {
  ScaleRotate(CenterX, CenterY, Angle, 1, 1);
}

// Works on the stored positions, so calls add up until SetPositions starts afresh. With a = 2, d =
// 0 and centre 5, an X of 10 becomes 20 + 5 - 10 = 15.
void TKelvoRenderer::ScaleRotate(float CenterX, float CenterY, float Angle, float ScaleX,
                                 float ScaleY) {
  // Single factors; every sum is formed in extended precision before it is stored.
  using real = long double;
  const auto [a, b, d, e] = TScaleRotation::Of(Angle, ScaleX, ScaleY);
  const real cx = CenterX, cy = CenterY;
  for (TKelvoVertex& v : FVertices) {
    // Both old values are copied first because the new Y also depends on the old X.
    const real x = v.X, y = v.Y;
    v.X = float(a * x + d * y + cx - cx * a - cy * d);
    v.Y = float(b * x + e * y + cy - cx * b - cy * e);
  }
}

void TKelvoRenderer::SetTexture(IDirect3DBaseTexture8* Texture) {
  FDevice->SetTexture(0, Texture);
}

// Submission overwrites the stored colours and positions, so both must be set again before the
// next Render, or tint and transform apply twice. The fan's triangles are 0-1-2 and 0-2-3.
void TKelvoRenderer::Render() {
  if (SUCCEEDED(FScreen->SubmitVertices(FVertices.data(), int32_t(FVertices.size()))))
    FDevice->DrawPrimitive(D3DPT_TRIANGLEFAN, 0, 2);
}
