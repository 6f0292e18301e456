// The list of scene pictures, in the image list's order.
#include "tools/scene-pictures/ScenePictures.h"

#include <array>

std::span<const ScenePicture> ScenePictures() {
  static constexpr std::array<ScenePicture, 4> kPictures{{
      {"tlo.png", DrawHall, ColourChunks::SrgbAndGamma},
      {"drzewce.png", DrawShaft, ColourChunks::SrgbAndGamma},
      // The flame has always been saved without an sRGB chunk; keep it that way.
      {"plomien.png", DrawFlame, ColourChunks::GammaOnly},
      {"swiatlo.png", DrawGlow, ColourChunks::SrgbAndGamma},
  }};
  return kPictures;
}
