// The quad renderer: one textured, coloured quad in screen space, set up corner by corner,
// scaled and turned about a point, and drawn through the screen's vertex submission as a fan of
// two triangles. An image list owns one and shares it among its pictures.
#pragma once

#include <array>

#include "engine/screen/KelvoVertex.h"
#include "platform/d3d8/d3d8.h"
#include "platform/vcl/SysUtils.h"

class TKelvoScreen;

class TKelvoRenderer : public TObject {
 public:
  // Z 0 and RHW 1 in every vertex, for good.
  TKelvoRenderer();
  ~TKelvoRenderer() override = default;
  TKelvoRenderer(const TKelvoRenderer&) = delete;
  TKelvoRenderer& operator=(const TKelvoRenderer&) = delete;

  void SetScreen(TKelvoScreen* Screen) { FScreen = Screen; }
  TKelvoScreen* Screen() const { return FScreen; }
  // Takes the screen's device and resets the quad to a white, unmirrored 100 by 100 square.
  void InitDevice();

  // Corners 0 to 3: top-left, top-right, bottom-right, bottom-left.
  void SetTexCoords(float U0, float V0, float U1, float V1, float U2, float V2, float U3, float V3);
  // Half a pixel is added to the right and bottom edges, so that a quad reaching pixel
  // coordinate 100 covers pixel 100 as well.
  void SetPositions(float X0, float Y0, float X1, float Y1, float X2, float Y2, float X3, float Y3);
  void SetColors(D3DCOLOR Color1, D3DCOLOR Color2, D3DCOLOR Color3, D3DCOLOR Color4);
  // Applies the stored texture coordinates again at once.
  void SetMirrorY(bool Value);
  // Takes effect at the next SetTexCoords.
  void SetMirrorX(bool Value) { FMirrorX = Value; }

  // Angles in degrees, clockwise on the screen.
  void Rotate(float CenterX, float CenterY, float Angle);
  void ScaleRotate(float CenterX, float CenterY, float Angle, float ScaleX, float ScaleY);

  void SetTexture(IDirect3DBaseTexture8* Texture);
  // Hands the quad to the screen, which tints and transforms it in place, then draws it (unless
  // the screen could not take it).
  void Render();

  IDirect3DDevice8* Device() const { return FDevice.get(); }
  const std::array<TKelvoVertex, 4>& Vertices() const { return FVertices; }

 private:
  void ApplyTexCoords();

  std::array<float, 8> FTexCoords{};
  bool FMirrorY = false;
  bool FMirrorX = false;
  TComRef<IDirect3DDevice8> FDevice;
  TKelvoScreen* FScreen = nullptr;
  std::array<TKelvoVertex, 4> FVertices{};
};
