// Colours and fonts.
#pragma once

#include <cstdint>
#include <string>

#include "platform/vcl/Classes.h"
#include "platform/vcl/Rtti.h"
#include "platform/win/Windows.h"

// 0x00BBGGRR; a negative value (top bit set) names a system colour by its low byte.
using TColor = int32_t;

constexpr TColor clSystemColor = TColor(0x80000000u);
constexpr TColor clBlack = 0x000000, clMaroon = 0x000080, clGreen = 0x008000, clOlive = 0x008080,
                 clNavy = 0x800000, clPurple = 0x800080, clTeal = 0x808000, clGray = 0x808080,
                 clSilver = 0xC0C0C0, clRed = 0x0000FF, clLime = 0x00FF00, clYellow = 0x00FFFF,
                 clBlue = 0xFF0000, clFuchsia = 0xFF00FF, clAqua = 0xFFFF00, clWhite = 0xFFFFFF,
                 clNone = 0x1FFFFFFF, clDefault = 0x20000000;
constexpr TColor clScrollBar = clSystemColor | 0, clBackground = clSystemColor | 1,
                 clActiveCaption = clSystemColor | 2, clInactiveCaption = clSystemColor | 3,
                 clMenu = clSystemColor | 4, clWindow = clSystemColor | 5,
                 clWindowFrame = clSystemColor | 6, clMenuText = clSystemColor | 7,
                 clWindowText = clSystemColor | 8, clCaptionText = clSystemColor | 9,
                 clActiveBorder = clSystemColor | 10, clInactiveBorder = clSystemColor | 11,
                 clAppWorkSpace = clSystemColor | 12, clHighlight = clSystemColor | 13,
                 clHighlightText = clSystemColor | 14, clBtnFace = clSystemColor | 15,
                 clBtnShadow = clSystemColor | 16, clGrayText = clSystemColor | 17,
                 clBtnText = clSystemColor | 18, clInactiveCaptionText = clSystemColor | 19,
                 clBtnHighlight = clSystemColor | 20, cl3DDkShadow = clSystemColor | 21,
                 cl3DLight = clSystemColor | 22, clInfoText = clSystemColor | 23,
                 clInfoBk = clSystemColor | 24;

// The colour the system shows for a system colour index (0x00BBGGRR), the usual defaults.
uint32_t GetSysColor(int Index);
// A system colour resolved to its RGB value; other colours unchanged.
TColor ColorToRGB(TColor Color);
// The identifiers form data may use for colours (clBlack, clBtnFace, ...).
const TIdentTable& ColorIdents();

enum TFontStyle { fsBold, fsItalic, fsUnderline, fsStrikeOut };
// A set of TFontStyle as bits: bit 0 fsBold, 1 fsItalic, 2 fsUnderline, 3 fsStrikeOut.
using TFontStyles = uint8_t;
const TIdentTable& FontStyleIdents();
const TIdentTable& CharsetIdents();

// The screen's pixels per inch, which turns point sizes into pixel heights.
constexpr int kScreenPixelsPerInch = 96;

// A font description (name, height, style, colour) and the system font handle made from it.
class TFont : public TPersistent {
 public:
  TFont();
  ~TFont() override;
  TFont(const TFont&) = delete;
  TFont& operator=(const TFont&) = delete;

  static const TClassInfo& StaticClassInfo();
  const TClassInfo& ClassInfo() const override;
  void Assign(TPersistent* Source) override;

  const std::string& Name() const { return FName; }
  // An empty name keeps the current face.
  void SetName(std::string Value);
  // Character height in pixels; negative values measure the em square.
  int32_t Height() const { return FHeight; }
  void SetHeight(int32_t Value);
  // Size in points: Height = -round(Size * PixelsPerInch / 72).
  int32_t Size() const;
  void SetSize(int32_t Value);
  int32_t PixelsPerInch() const { return FPixelsPerInch; }
  void SetPixelsPerInch(int32_t Value) { FPixelsPerInch = Value; }
  TFontStyles Style() const { return FStyle; }
  void SetStyle(TFontStyles Value);
  TColor Color() const { return FColor; }
  void SetColor(TColor Value) { FColor = Value; }
  uint8_t Charset() const { return FCharset; }
  void SetCharset(uint8_t Value);
  // A font handle for the current description, made on first use and kept until it changes.
  HFONT Handle();

 private:
  void Changed();
  std::string FName = "MS Sans Serif";
  int32_t FHeight = -11;
  int32_t FPixelsPerInch = kScreenPixelsPerInch;
  TFontStyles FStyle = 0;
  TColor FColor = clWindowText;
  uint8_t FCharset = DEFAULT_CHARSET;
  HFONT FHandle = nullptr;
};

// Rounds A * B / C to the nearest integer, halves away from zero; -1 when C is 0 or the result
// does not fit in 32 bits.
int32_t MulDiv(int32_t A, int32_t B, int32_t C);
