// Font files on the web, where there is no fontconfig: the families the system asks for map to
// the Liberation fonts (metric-compatible with them, under the SIL Open Font License), which
// the page's module carries. The table gives the same files fontconfig chooses on the desktop
// for these names, so the glyphs come out the same.
#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>

#include "platform/d3dx8/FontLookup.h"

namespace d3dx {
namespace {

// Where Debian's fonts-liberation puts the files. The page's module holds its copies under the
// same path (cmake/Web.cmake), and the tests under node read the machine's own.
constexpr std::string_view kFontDirectory = "/usr/share/fonts/truetype/liberation/";

struct Family {
  std::string_view name;  // lower case
  std::string_view file;  // file name before its style ("LiberationSans" + "-Bold.ttf")
};

constexpr std::array kFamilies{
    Family{"arial", "LiberationSans"},
    Family{"helvetica", "LiberationSans"},
    Family{"liberation sans", "LiberationSans"},
    Family{"sans-serif", "LiberationSans"},
    Family{"arial narrow", "LiberationSansNarrow"},
    Family{"liberation sans narrow", "LiberationSansNarrow"},
    Family{"times new roman", "LiberationSerif"},
    Family{"times", "LiberationSerif"},
    Family{"liberation serif", "LiberationSerif"},
    Family{"serif", "LiberationSerif"},
    Family{"courier new", "LiberationMono"},
    Family{"courier", "LiberationMono"},
    Family{"liberation mono", "LiberationMono"},
    Family{"monospace", "LiberationMono"},
};

}  // namespace

std::optional<FaceFile> FindFaceFile(const std::string& family, const LOGFONTA& description) {
  std::string name = family;
  std::transform(name.begin(), name.end(), name.begin(),
                 [](unsigned char c) { return char(std::tolower(c)); });
  const auto known = std::find_if(kFamilies.begin(), kFamilies.end(),
                                  [&](const Family& f) { return f.name == name; });
  // An unknown family finds nothing here; FontFace falls back to the default family.
  if (known == kFamilies.end()) return std::nullopt;
  // Every family comes in all four styles: nothing is synthesised.
  const bool bold = description.lfWeight >= kSemiBold;
  const bool italic = description.lfItalic != 0;
  const std::string_view style = bold && italic ? "-BoldItalic.ttf"
                                 : bold         ? "-Bold.ttf"
                                 : italic       ? "-Italic.ttf"
                                                : "-Regular.ttf";
  FaceFile face;
  face.file.append(kFontDirectory).append(known->file).append(style);
  return face;
}

}  // namespace d3dx
