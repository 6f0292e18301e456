// Finding the font file for a font description. On the desktop fontconfig answers
// (FontLookup.cpp); the web build has no fontconfig and names bundled files from a table
// (web/FontLookup.cpp). FreeType rasterises either way, so the same file gives the same pixels.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/win/Windows.h"

namespace d3dx {

// From this weight on a bold face is wanted.
constexpr int32_t kSemiBold = 600;

// A face in a font file, and the styles FreeType must synthesise because the face lacks them.
struct FaceFile {
  std::string file;
  int index = 0;
  bool embolden = false;
  bool slant = false;
};

// The face closest to the description's weight and slant in `family` (which replaces the
// description's face name, so that a caller can fall back to the default family). A family
// that is not known may be answered with another family's face, or with nothing.
std::optional<FaceFile> FindFaceFile(const std::string& family, const LOGFONTA& description);

}  // namespace d3dx
