// A font face found from a font description (FontLookup.h) and rasterised by FreeType: the
// metrics text layout needs and the coverage of single-byte (Windows-1252) characters.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/win/Windows.h"

namespace d3dx {

// The em height taken when a description asks for height 0.
constexpr int32_t kDefaultEmHeight = 12;
// Larger fonts are refused: their glyphs would not fit a texture.
constexpr int32_t kMaxEmHeight = 1024;

struct GlyphBitmap {
  int32_t width = 0;
  int32_t height = 0;
  int32_t left = 0;               // from the pen position to the bitmap's left column
  int32_t top = 0;                // from the baseline up to the bitmap's top row
  int32_t advance = 0;            // pen movement in whole pixels
  std::vector<uint8_t> coverage;  // width * height bytes, rows top-down
};

// A horizontal bar (underline, strike-out): its top row below the cell top, and its height.
struct Bar {
  int32_t top = 0;
  int32_t thickness = 0;
};

class FontFace {
 public:
  // Resolves the face name through FindFaceFile ("Arial" becomes its metric-compatible
  // stand-in, an empty name the default sans face) and sizes it by the height rules: negative
  // heights are em heights, positive ones cell heights, 0 is an em height of kDefaultEmHeight. Null
  // when no usable face is found or the size is out of range.
  static std::unique_ptr<FontFace> Open(const LOGFONTA& description);
  ~FontFace();

  int32_t Ascent() const { return ascent_; }
  int32_t CellHeight() const { return cellHeight_; }
  const Bar& Underline() const { return underline_; }
  const Bar& StrikeOut() const { return strikeOut_; }

  // The glyph of a Windows-1252 character; an empty bitmap for blanks and failures.
  GlyphBitmap Render(uint8_t character) const;

 private:
  struct Library;
  FontFace(std::unique_ptr<Library> library, bool embolden, bool slant);
  bool SetSize(int32_t height);

  std::unique_ptr<Library> library_;
  bool embolden_;
  bool slant_;
  int32_t ascent_ = 0;
  int32_t cellHeight_ = 0;
  Bar underline_;
  Bar strikeOut_;
};

// The Unicode code point of a Windows-1252 character.
char32_t CodePointOf(uint8_t character);

}  // namespace d3dx
