// Font faces rasterised by FreeType: metrics and anti-aliased glyphs of the file FindFaceFile
// names. Bold and italic are synthesised when the family has no such face.
#include "platform/d3dx8/FontFace.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "platform/d3dx8/FontLookup.h"

namespace d3dx {

// Owns the FreeType handles. The face goes first because FT_Done_FreeType also destroys the faces
// of its library. Either may still be null when Open gives up halfway.
struct FontFace::Library {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  ~Library() {
    if (face) FT_Done_Face(face);
    if (library) FT_Done_FreeType(library);
  }
};

namespace {

// Font units to whole pixels, rounded to nearest: 1854 units at em 16 with 2048 units per em are
// 14.48, so 14.
int32_t Scale(double fontUnits, double em, double unitsPerEm) {
  return static_cast<int32_t>(std::lround(fontUnits * em / unitsPerEm));
}

}  // namespace

std::unique_ptr<FontFace> FontFace::Open(const LOGFONTA& description) {
  // A name may fill the whole array without a terminating zero, so the length is bounded by
  // LF_FACESIZE.
  std::string name(description.lfFaceName, strnlen(description.lfFaceName, LF_FACESIZE));
  // A name that finds no scalable face falls back to the default sans face.
  for (const std::string& family :
       {name.empty() ? std::string("sans-serif") : name, std::string("sans-serif")}) {
    std::optional<FaceFile> match = FindFaceFile(family, description);
    if (!match) continue;
    // Each attempt has its own Library, so a face that fails to open or is not scalable is freed
    // before the next family is tried.
    auto library = std::make_unique<Library>();
    if (FT_Init_FreeType(&library->library) != 0) return nullptr;
    if (FT_New_Face(library->library, match->file.c_str(), match->index, &library->face) != 0 ||
        !FT_IS_SCALABLE(library->face))
      continue;
    std::unique_ptr<FontFace> face(new FontFace(std::move(library), match->embolden, match->slant));
    // A refused size ends the search; the default family is not tried for it.
    return face->SetSize(description.lfHeight) ? std::move(face) : nullptr;
  }
  return nullptr;
}

FontFace::FontFace(std::unique_ptr<Library> library, bool embolden, bool slant)
    : library_(std::move(library)), embolden_(embolden), slant_(slant) {}

// Defined here because deleting a Library needs its full type, which the header only declares.
FontFace::~FontFace() = default;

bool FontFace::SetSize(int32_t height) {
  FT_Face face = library_->face;
  double unitsPerEm = face->units_per_EM;
  double ascender = face->ascender, descender = -face->descender;
  // The cell of a Windows font spans its OS/2 "Win" ascent and descent.
  if (auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
      os2 && os2->usWinAscent + os2->usWinDescent > 0) {
    ascender = os2->usWinAscent;
    descender = os2->usWinDescent;
  }
  if (unitsPerEm <= 0 || ascender + descender <= 0) return false;
  // A cell height is turned into an em height by the font's own proportions: height 20 with 2048
  // units per em and a cell of 2288 units gives 20 * 2048 / 2288 = 17.9.
  double em = height < 0   ? -static_cast<double>(height)
              : height > 0 ? height * unitsPerEm / (ascender + descender)
                           : kDefaultEmHeight;
  if (em > kMaxEmHeight) return false;
  em = std::max(em, 1.0);
  // FreeType takes sizes in 1/64 points, and at 72 dpi a point is a pixel, so em * 64 is the pixel
  // size.
  if (FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(std::lround(em * 64)), 72, 72) != 0)
    return false;
  ascent_ = Scale(ascender, em, unitsPerEm);
  // A requested cell height is kept exactly; adding the separately rounded ascent and descent
  // could miss it by a pixel.
  cellHeight_ = height > 0 ? height : ascent_ + Scale(descender, em, unitsPerEm);

  int32_t lineThickness = std::max(1, Scale(face->underline_thickness, em, unitsPerEm));
  // Font positions grow upwards and bar tops downwards, hence the subtraction. A face without
  // underline data gets the middle of the descent: ascent 16 in a cell of 20 gives 18.
  int32_t underlineCentre = face->underline_thickness
                                ? ascent_ - Scale(face->underline_position, em, unitsPerEm)
                                : ascent_ + std::max(1, cellHeight_ - ascent_) / 2;
  underline_ = {underlineCentre - lineThickness / 2, lineThickness};
  // Three tenths of the ascent above the baseline, 12 for an ascent of 16, unless the OS/2 table
  // below gives a strike-out of its own.
  strikeOut_ = {ascent_ - ascent_ * 3 / 10, lineThickness};
  if (auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
      os2 && os2->yStrikeoutSize > 0)
    strikeOut_ = {ascent_ - Scale(os2->yStrikeoutPosition, em, unitsPerEm),
                  std::max(1, Scale(os2->yStrikeoutSize, em, unitsPerEm))};
  for (Bar* bar : {&underline_, &strikeOut_}) {
    // The thickness is limited first, because std::clamp needs an upper bound that is not below 0.
    // In a cell of 20, a bar 2 thick with top 19 moves up to 18.
    bar->thickness = std::min(bar->thickness, cellHeight_);
    bar->top = std::clamp(bar->top, 0, cellHeight_ - bar->thickness);
  }
  return true;
}

GlyphBitmap FontFace::Render(uint8_t character) const {
  FT_Face face = library_->face;
  GlyphBitmap glyph;
  FT_UInt index = FT_Get_Char_Index(face, CodePointOf(character));
  if (FT_Load_Glyph(face, index, FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP) != 0) return glyph;
  FT_GlyphSlot slot = face->glyph;
  // Both styles change the outline, so they must come before the rendering. Emboldening also
  // widens the advance, which is therefore read afterwards.
  if (slant_) FT_GlyphSlot_Oblique(slot);
  if (embolden_) FT_GlyphSlot_Embolden(slot);
  // Rounds 1/64 pixels to whole ones: 474 gives 7 and 480 gives 8. Set before rendering, so a
  // glyph that yields no bitmap still moves the pen.
  glyph.advance = static_cast<int32_t>((slot->advance.x + 32) >> 6);
  if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0 ||
      slot->bitmap.pixel_mode != FT_PIXEL_MODE_GRAY)
    return glyph;
  const FT_Bitmap& bitmap = slot->bitmap;
  glyph.width = static_cast<int32_t>(bitmap.width);
  glyph.height = static_cast<int32_t>(bitmap.rows);
  glyph.left = slot->bitmap_left;
  glyph.top = slot->bitmap_top;
  // The slot belongs to the face and is overwritten by the next load, so the coverage is copied
  // out. It goes row by row because pitch may exceed the width.
  glyph.coverage.resize(size_t(glyph.width) * size_t(glyph.height));
  for (int32_t row = 0; row < glyph.height; ++row)
    std::memcpy(&glyph.coverage[size_t(row) * size_t(glyph.width)],
                bitmap.buffer + std::ptrdiff_t{row} * bitmap.pitch, size_t(glyph.width));
  return glyph;
}

char32_t CodePointOf(uint8_t character) {
  // 0x80-0x9F hold punctuation and letters in Windows-1252; the five it leaves undefined are
  // taken as the control characters of the same number.
  static constexpr char16_t kHighControls[32] = {
      0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
      0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
      0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
  if (character >= 0x80 && character < 0xA0) return kHighControls[character - 0x80];
  // Outside that range Windows-1252 agrees with the first 256 Unicode code points, so 0xE9 stays
  // 0xE9.
  return character;
}

}  // namespace d3dx
