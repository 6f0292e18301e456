// The text component: lines of text drawn onto the frame through a D3DX font object, in one
// colour chosen in advance. The font object belongs to the screen's device: it is made whenever
// the device comes up and given back before every reset or release.
#pragma once

#include <cstdint>
#include <string>

#include "platform/d3d8/d3d8.h"
#include "platform/d3dx8/d3dx8.h"
#include "platform/vcl/Classes.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/KelvoComponent.h"

class TKelvoScreen;

class TKelvoFont : public TComponent, public IKelvoComponent {
 public:
  explicit TKelvoFont(TComponent* AOwner) : TComponent(AOwner) {}
  ~TKelvoFont() override;

  static const TClassInfo& StaticClassInfo();
  const TClassInfo& ClassInfo() const override;

  // Chooses face, size in points and style; resets the colour to opaque white and rebuilds the
  // font object. Always true, even when no font object could be made.
  bool SetFont(const std::string& Name, int32_t Size, TFontStyles Style);
  // The A8R8G8B8 colour of the plain TextOut.
  void SetColor(D3DCOLOR Color);
  D3DCOLOR Color() const { return FColor; }

  // Bracket a run of TextOut calls inside the screen's scene; the screen's blend mode at
  // BeginText is selected again by EndText.
  void BeginText();
  void EndText();
  // Draws Text with its top-left at (X, Y), unclipped.
  void TextOut(int32_t X, int32_t Y, const std::string& Text);
  void TextOut(int32_t X, int32_t Y, const std::string& Text, uint8_t Red, uint8_t Green,
               uint8_t Blue, uint8_t Alpha);

  // ---- Device resources ----
  TKelvoKind KelvoKind() const override { return TKelvoKind::kkFont; }
  void InitDevice() override;
  void FreeDevice();
  // The screen's chain passes the image list's flag too; it means nothing to text.
  void FreeDevice(bool) override { FreeDevice(); }

  // ---- Published property ----
  TKelvoScreen* KelvoScreen() const { return FKelvoScreen; }
  // Only stores the link: the screen does not set it, and no notification is asked for.
  void SetKelvoScreen(TKelvoScreen* Value) override { FKelvoScreen = Value; }

 private:
  // None without a linked screen or while that screen has no device.
  IDirect3DDevice8* Device() const;
  bool CanDraw() const { return FD3DXFont && Device(); }

  int32_t FSavedBlendMode = 0;
  TComRef<ID3DXFont> FD3DXFont;
  std::string FFontName;
  int32_t FFontSize = 0;
  TFontStyles FFontStyle = 0;
  TKelvoScreen* FKelvoScreen = nullptr;
  uint8_t FRed = 0, FBlue = 0, FGreen = 0, FAlpha = 0;
  D3DCOLOR FColor = 0;
};
