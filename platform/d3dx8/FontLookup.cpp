// Font files found by fontconfig from a family name, weight and slant.
#include "platform/d3dx8/FontLookup.h"

#include <fontconfig/fontconfig.h>

#include <cstdlib>

namespace d3dx {
namespace {

// fontconfig keeps caches for the life of the process; they are given back at exit so that
// leak checkers see a clean process.
void ReleaseFontconfigAtExit() {
  static const bool registered = std::atexit(FcFini) == 0;
  (void)registered;
}

}  // namespace

std::optional<FaceFile> FindFaceFile(const std::string& family, const LOGFONTA& description) {
  ReleaseFontconfigAtExit();
  int32_t weight = description.lfWeight > 0 ? description.lfWeight : FW_NORMAL;
  FcPattern* pattern = FcPatternCreate();
  if (!pattern) return std::nullopt;
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcPatternAddInteger(pattern, FC_WEIGHT, FcWeightFromOpenType(weight));
  FcPatternAddInteger(pattern, FC_SLANT, description.lfItalic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result;
  FcPattern* found = FcFontMatch(nullptr, pattern, &result);
  FcPatternDestroy(pattern);
  if (!found) return std::nullopt;
  std::optional<FaceFile> match;
  FcChar8* file = nullptr;
  int foundWeight = FC_WEIGHT_REGULAR, foundSlant = FC_SLANT_ROMAN, index = 0;
  if (FcPatternGetString(found, FC_FILE, 0, &file) == FcResultMatch) {
    FcPatternGetInteger(found, FC_INDEX, 0, &index);
    FcPatternGetInteger(found, FC_WEIGHT, 0, &foundWeight);
    FcPatternGetInteger(found, FC_SLANT, 0, &foundSlant);
    match = FaceFile{reinterpret_cast<const char*>(file), index,
                     weight >= kSemiBold && foundWeight < FC_WEIGHT_DEMIBOLD,
                     description.lfItalic && foundSlant == FC_SLANT_ROMAN};
  }
  FcPatternDestroy(found);
  return match;
}

}  // namespace d3dx
