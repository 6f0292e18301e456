// The text component.
#include "engine/text/KelvoFont.h"

#include "engine/screen/KelvoScreen.h"
#include "platform/vcl/Rtti.h"

TKelvoFont::~TKelvoFont() {
  FreeDevice();
}

const TClassInfo& TKelvoFont::StaticClassInfo() {
  static const TClassInfo info =
      TClassBuilder<TKelvoFont>("TKelvoFont", &TComponent::StaticClassInfo())
          .Creatable()
          .Property("KelvoScreen", &TKelvoFont::SetKelvoScreen)
          .Build();
  return info;
}

const TClassInfo& TKelvoFont::ClassInfo() const {
  return StaticClassInfo();
}

bool TKelvoFont::SetFont(const std::string& Name, int32_t Size, TFontStyles Style) {
  FFontName = Name;
  FFontSize = Size;
  FFontStyle = Style;
  SetColor(0xFFFFFFFF);
  FreeDevice();
  InitDevice();
  return true;
}

void TKelvoFont::SetColor(D3DCOLOR Color) {
  FColor = Color;
  FRed = uint8_t(Color >> 16);
  FBlue = uint8_t(Color);
  FGreen = uint8_t(Color >> 8);
  FAlpha = uint8_t(Color >> 24);
}

// ---- Device resources ------------------------------------------------------------------------

void TKelvoFont::InitDevice() {
  // The framework font turns points into a pixel height and makes the handle D3DX reads; the
  // font object copies what it needs, so the handle may die with this scope on any path.
  TFont font;
  font.SetName(FFontName);
  font.SetSize(FFontSize);
  font.SetStyle(FFontStyle);
  FD3DXFont.reset();
  // A failure (no screen, no device yet) just leaves the component without a font object.
  D3DXCreateFont(Device(), font.Handle(), &FD3DXFont);
}

void TKelvoFont::FreeDevice() {
  FD3DXFont.reset();
}

IDirect3DDevice8* TKelvoFont::Device() const {
  return FKelvoScreen ? FKelvoScreen->Device() : nullptr;
}

// ---- Drawing ---------------------------------------------------------------------------------

void TKelvoFont::BeginText() {
  if (!CanDraw()) return;
  FSavedBlendMode = FKelvoScreen->CurrentBlendMode();
  FD3DXFont->Begin();
}

void TKelvoFont::EndText() {
  if (!CanDraw()) return;
  FD3DXFont->End();
  // The screen skips a mode that is already current, so this costs nothing unless something
  // drawn between the two calls chose another one.
  FKelvoScreen->SetBlendMode(FSavedBlendMode);
}

void TKelvoFont::TextOut(int32_t X, int32_t Y, const std::string& Text) {
  TextOut(X, Y, Text, FRed, FGreen, FBlue, FAlpha);
}

void TKelvoFont::TextOut(int32_t X, int32_t Y, const std::string& Text, uint8_t Red, uint8_t Green,
                         uint8_t Blue, uint8_t Alpha) {
  if (!CanDraw()) return;
  // Unclipped and top-left aligned, the text starts at (X, Y) whatever the rectangle's far edges.
  RECT rect{X, Y, 0, 0};
  const D3DCOLOR color = D3DCOLOR(Alpha) << 24 | D3DCOLOR(Red) << 16 | D3DCOLOR(Green) << 8 | Blue;
  FD3DXFont->DrawTextA(Text.c_str(), -1, &rect, DT_NOCLIP, color);
}
