// Colours and fonts.
#include "platform/vcl/Graphics.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

// ---- Colours ---------------------------------------------------------------------------------

uint32_t GetSysColor(int Index) {
  // The classic desktop scheme, 0x00BBGGRR.
  static const uint32_t colors[] = {
      0xC8D0D4, 0xA56E3A, 0x6A240A, 0x808080, 0xC8D0D4, 0xFFFFFF, 0x000000, 0x000000, 0x000000,
      0xFFFFFF, 0xC8D0D4, 0xC8D0D4, 0x808080, 0x6A240A, 0xFFFFFF, 0xC8D0D4, 0x808080, 0x808080,
      0x000000, 0xC8D0D4, 0xFFFFFF, 0x404040, 0xC8D0D4, 0x000000, 0xE1FFFF};
  // Valid indexes are 0 to 24, the low bytes of clScrollBar to clInfoBk; anything else gives black
  // instead of reading past the table.
  return Index >= 0 && Index < int(std::size(colors)) ? colors[Index] : 0;
}

TColor ColorToRGB(TColor Color) {
  // clBtnFace is 0x8000000F, which is negative as a TColor; its low byte 15 selects 0xC8D0D4.
  // clNone and clDefault are positive, so they come back unchanged and the caller has to deal with
  // them.
  return Color < 0 ? TColor(GetSysColor(Color & 0xFF)) : Color;
}

const TIdentTable& ColorIdents() {
  // StoredToEnum searches this table in order, ignoring case, and rejects names it lacks, so a new
  // colour constant can be used by name in form data only once it is added here.
  static const TIdentTable table = {{"clBlack", clBlack},
                                    {"clMaroon", clMaroon},
                                    {"clGreen", clGreen},
                                    {"clOlive", clOlive},
                                    {"clNavy", clNavy},
                                    {"clPurple", clPurple},
                                    {"clTeal", clTeal},
                                    {"clGray", clGray},
                                    {"clSilver", clSilver},
                                    {"clRed", clRed},
                                    {"clLime", clLime},
                                    {"clYellow", clYellow},
                                    {"clBlue", clBlue},
                                    {"clFuchsia", clFuchsia},
                                    {"clAqua", clAqua},
                                    {"clWhite", clWhite},
                                    {"clNone", clNone},
                                    {"clDefault", clDefault},
                                    {"clScrollBar", clScrollBar},
                                    {"clBackground", clBackground},
                                    {"clActiveCaption", clActiveCaption},
                                    {"clInactiveCaption", clInactiveCaption},
                                    {"clMenu", clMenu},
                                    {"clWindow", clWindow},
                                    {"clWindowFrame", clWindowFrame},
                                    {"clMenuText", clMenuText},
                                    {"clWindowText", clWindowText},
                                    {"clCaptionText", clCaptionText},
                                    {"clActiveBorder", clActiveBorder},
                                    {"clInactiveBorder", clInactiveBorder},
                                    {"clAppWorkSpace", clAppWorkSpace},
                                    {"clHighlight", clHighlight},
                                    {"clHighlightText", clHighlightText},
                                    {"clBtnFace", clBtnFace},
                                    {"clBtnShadow", clBtnShadow},
                                    {"clGrayText", clGrayText},
                                    {"clBtnText", clBtnText},
                                    {"clInactiveCaptionText", clInactiveCaptionText},
                                    {"clBtnHighlight", clBtnHighlight},
                                    {"cl3DDkShadow", cl3DDkShadow},
                                    {"cl3DLight", cl3DLight},
                                    {"clInfoText", clInfoText},
                                    {"clInfoBk", clInfoBk}};
  return table;
}

const TIdentTable& FontStyleIdents() {
  // The numbers are bit positions, not masks: StoredToSet shifts 1 by them, so bold with underline
  // becomes 1 | 4 = 5. Handle tests the same positions.
  static const TIdentTable table = {{"fsBold", fsBold},
                                    {"fsItalic", fsItalic},
                                    {"fsUnderline", fsUnderline},
                                    {"fsStrikeOut", fsStrikeOut}};
  return table;
}

const TIdentTable& CharsetIdents() {
  static const TIdentTable table = {
      {"ANSI_CHARSET", 0}, {"DEFAULT_CHARSET", 1}, {"SYMBOL_CHARSET", 2}, {"OEM_CHARSET", 255}};
  return table;
}

int32_t MulDiv(int32_t A, int32_t B, int32_t C) {
  if (C == 0) return -1;
  // Even the largest product, INT32_MIN squared, is 2 to the power 62 and fits in 64 bits.
  const int64_t product = int64_t(A) * B;
  // Adding half the divisor before the truncating division rounds to nearest. With C = 3 half is
  // 1, so 4 / 3 gives 5 / 3 = 1 and 5 / 3 gives 6 / 3 = 2.
  const int64_t half = std::llabs(C) / 2;
  // The sign is set aside and put back last, which makes halves round away from zero on both
  // sides. A zero product with a negative C counts as negative here, but negating 0 changes
  // nothing.
  const bool negative = (product < 0) != (C < 0);
  const int64_t magnitude = (std::llabs(product) + half) / std::llabs(C);
  if (magnitude > INT32_MAX) return -1;  // a result that does not fit, as for C = 0
  return int32_t(negative ? -magnitude : magnitude);
}

// ---- TFont -----------------------------------------------------------------------------------

TFont::TFont() = default;

TFont::~TFont() {
  // The font owns its handle, so one obtained from Handle() must not be deleted elsewhere or used
  // after the font is gone.
  if (FHandle) DeleteObject(FHandle);
}

const TClassInfo& TFont::StaticClassInfo() {
  // Height and Size both end up in FHeight, so whichever is applied last decides the height.
  static const TClassInfo info = TClassBuilder<TFont>("TFont", &TPersistent::StaticClassInfo())
                                     .Enum("Charset", &TFont::SetCharset, CharsetIdents(), true)
                                     .Enum("Color", &TFont::SetColor, ColorIdents(), true)
                                     .Property("Height", &TFont::SetHeight)
                                     .Property("Name", &TFont::SetName)
                                     .Property("Size", &TFont::SetSize)
                                     .Set("Style", &TFont::SetStyle, FontStyleIdents())
                                     .Build();
  return info;
}

const TClassInfo& TFont::ClassInfo() const {
  return StaticClassInfo();
}

void TFont::Assign(TPersistent* Source) {
  auto* other = dynamic_cast<TFont*>(Source);
  // A null source also arrives here, since the cast of null gives null; the base class decides
  // what happens to sources that are not fonts.
  if (!other) return TPersistent::Assign(Source);
  // Only the description is copied, not the handle. Each font deletes its own handle, so a shared
  // one would be deleted twice.
  FName = other->FName;
  FHeight = other->FHeight;
  FPixelsPerInch = other->FPixelsPerInch;
  FStyle = other->FStyle;
  FColor = other->FColor;
  FCharset = other->FCharset;
  Changed();
}

void TFont::SetName(std::string Value) {
  // Returning early also keeps the cached handle, as nothing has changed.
  if (Value.empty()) return;
  FName = std::move(Value);
  Changed();
}

void TFont::SetHeight(int32_t Value) {
  FHeight = Value;
  Changed();
}

int32_t TFont::Size() const {
  // The minus turns the usual negative height into a positive size: -11 at 96 pixels per inch is
  // -8.25, rounded to -8, so the size is 8. A positive height gives a negative size.
  return -MulDiv(FHeight, 72, FPixelsPerInch);
}

void TFont::SetSize(int32_t Value) {
  // Uses the pixels per inch in force now; a later change of scale does not recompute the height.
  // Size 10 at 96 is 13.33, stored as -13, and reads back as 9.75, rounded to 10.
  SetHeight(-MulDiv(Value, FPixelsPerInch, 72));
}

void TFont::SetStyle(TFontStyles Value) {
  FStyle = Value;
  Changed();
}

void TFont::SetCharset(uint8_t Value) {
  FCharset = Value;
  Changed();
}

HFONT TFont::Handle() {
  if (!FHandle) {
    LOGFONTA description{};
    // The sign is passed on as it is, because the system reads a negative height as the em size
    // and a positive one as the cell height.
    description.lfHeight = FHeight;
    description.lfWeight = (FStyle & (1 << fsBold)) ? FW_BOLD : FW_NORMAL;
    description.lfItalic = (FStyle & (1 << fsItalic)) ? 1 : 0;
    description.lfUnderline = (FStyle & (1 << fsUnderline)) ? 1 : 0;
    description.lfStrikeOut = (FStyle & (1 << fsStrikeOut)) ? 1 : 0;
    description.lfCharSet = FCharset;
    description.lfQuality = DEFAULT_QUALITY;
    description.lfPitchAndFamily = DEFAULT_PITCH;
    // At most LF_FACESIZE - 1 characters are copied, so a longer name is cut. The last byte stays
    // zero from the initialisation above, which strncpy would not ensure for a long name.
    std::strncpy(description.lfFaceName, FName.c_str(), LF_FACESIZE - 1);
    // If creation fails the handle stays null, and the next call tries again.
    FHandle = CreateFontIndirectA(&description);
  }
  return FHandle;
}

void TFont::Changed() {
  // A handle fetched before the change is dead from here on, so callers ask Handle() again instead
  // of keeping it. Colour is not part of LOGFONTA, which is why setting it need not come through
  // here.
  if (FHandle) DeleteObject(FHandle);
  // Makes Handle() build a new font and keeps the destructor from deleting the old one twice.
  FHandle = nullptr;
}
