// Checks the committed scene pictures in app/assets: their PNG form, what each picture shows where
// the scene relies on it (tile spans, mirror images, colour sets, the glow's fall-off, the hall's
// layout), and that they are what the generator draws today.
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "tools/scene-pictures/ScenePictures.h"

namespace {

// Loads a picture through LoadAsset, which reads the chunks by hand and the pixels with libpng,
// then measures it with helpers for extents, mirror images, colour sets and block means. Pixels
// compare by red, then green, then blue, an order the sets, the map and the search for the glow's
// peak rely on. A failed ASSERT inside a helper leaves only that helper, so LoadAsset can return a
// partly filled picture. The tests that probe fixed coordinates therefore assert the pixel count
// first.
struct Pixel {
  uint8_t r, g, b;
  auto operator<=>(const Pixel&) const = default;
};

constexpr Pixel kBlack{0, 0, 0};
constexpr Pixel kMagenta{255, 0, 255};

// A PNG file as stored: its header fields and chunks straight from the bytes (libpng would
// report a gAMA it derived from an sRGB chunk as present), its pixels decoded by libpng.
struct StoredPng {
  uint32_t width = 0, height = 0;
  int bit_depth = 0, colour_type = 0, interlace = 0;
  std::map<std::string, std::vector<uint8_t>> chunks;
  std::vector<Pixel> pixels;

  // Pixels lie row by row with no bounds check: in a picture 64 wide, (3, 2) is entry 131.
  Pixel At(int x, int y) const { return pixels[size_t(y) * width + x]; }
  // Looks without inserting, whereas operator[] on the map would add an empty chunk under a
  // missing name.
  bool Has(const std::string& chunk) const { return chunks.count(chunk) != 0; }
};

// PNG stores its numbers high byte first: 00 00 B1 8F reads as 45455.
uint32_t BigEndian(const uint8_t* p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

void ReadChunks(const std::vector<uint8_t>& bytes, StoredPng& png) {
  // Skips the 8-byte signature, and goes on only while a chunk's 12 bytes of length, type and CRC
  // still fit.
  for (size_t at = 8; at + 12 <= bytes.size();) {
    const uint32_t length = BigEndian(&bytes[at]);
    const std::string type(bytes.begin() + at + 4, bytes.begin() + at + 8);
    // Checked before the copy below, which would otherwise read past the end of the file's bytes.
    ASSERT_LE(at + 12 + length, bytes.size()) << "chunk " << type << " runs past the end";
    // emplace keeps the first chunk of a type, so of several IDAT chunks only the first is held
    // here. The pixels come from libpng, not from this map.
    png.chunks.emplace(
        type, std::vector<uint8_t>(bytes.begin() + at + 8, bytes.begin() + at + 8 + length));
    at += 12 + length;
  }
  ASSERT_TRUE(png.Has("IHDR"));
  const std::vector<uint8_t>& ihdr = png.chunks["IHDR"];
  // IHDR holds the width in bytes 0-3, the height in 4-7, then bit depth, colour type,
  // compression, filter and interlace, one byte each.
  png.width = BigEndian(&ihdr[0]);
  png.height = BigEndian(&ihdr[4]);
  png.bit_depth = ihdr[8];
  png.colour_type = ihdr[9];
  png.interlace = ihdr[12];
}

void DecodePixels(const std::vector<uint8_t>& bytes, StoredPng& png) {
  png_image image{};
  // libpng's simplified reader wants the version set and the rest zeroed before the first call.
  image.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()))
      << image.message;
  // The output format is chosen between the two calls: begin has filled in the size, and finish
  // converts to this format whatever the file holds.
  image.format = PNG_FORMAT_RGB;
  png.pixels.resize(size_t(image.width) * image.height);
  // libpng writes 3 bytes a pixel straight into the array, so Pixel must have no padding.
  static_assert(sizeof(Pixel) == 3);
  // A row stride of 0 means rows packed with no gap, which is how At indexes them.
  ASSERT_TRUE(png_image_finish_read(&image, nullptr, png.pixels.data(), 0, nullptr))
      << image.message;
}

StoredPng LoadAsset(const std::string& name) {
  const std::string path = std::string(KELVO_SOURCE_DIR) + "/app/assets/" + name;
  std::ifstream file(path, std::ios::binary);
  const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(file), {}};
  StoredPng png;
  EXPECT_GT(bytes.size(), 8u) << "cannot read " << path;
  // An unreadable file gives no bytes; the empty picture goes back after this one failure, without
  // further ones from the readers.
  if (bytes.size() <= 8) return png;
  ReadChunks(bytes, png);
  DecodePixels(bytes, png);
  return png;
}

// All four edges are inclusive, so a single pixel has left equal to right and top equal to bottom.
struct Box {
  int left, top, right, bottom;
  bool operator==(const Box&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Box& b) {
  return os << "columns " << b.left << "-" << b.right << ", rows " << b.top << "-" << b.bottom;
}

// Bounding box of the pixels in a tile that differ from the background, in tile coordinates.
Box Extent(const StoredPng& png, int tile_x, int tile_y, int w, int h, Pixel background) {
  // Starts inside out, so the first differing pixel sets all four edges. A tile of nothing but
  // background comes back as {w, h, -1, -1}.
  Box box{w, h, -1, -1};
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      if (png.At(tile_x + x, tile_y + y) == background) continue;
      box = {std::min(box.left, x), std::min(box.top, y), std::max(box.right, x),
             std::max(box.bottom, y)};
    }
  }
  return box;
}

// Counts the tile's pixels that differ from its mirror image, left to right, in another tile.
int MirrorMismatches(const StoredPng& png, int ax, int ay, int bx, int by, int w, int h) {
  int mismatches = 0;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      // Column x is held against column w - 1 - x of the other tile: with w 32, column 0 against
      // 31 and 5 against 26.
      mismatches += png.At(ax + x, ay + y) != png.At(bx + w - 1 - x, by + y);
    }
  }
  return mismatches;
}

std::set<Pixel> Colours(const StoredPng& png) {
  return {png.pixels.begin(), png.pixels.end()};
}

TEST(ScenePictures, FilesAreTruecolourPngsWithTheirColourChunks) {
  struct Case {
    const char* file;
    uint32_t width, height;
    bool srgb;
  };
  for (const Case& c : {Case{"tlo.png", 629, 158, true}, Case{"drzewce.png", 64, 48, true},
                        Case{"plomien.png", 160, 96, false}, Case{"swiatlo.png", 128, 128, true}}) {
    SCOPED_TRACE(c.file);
    StoredPng png = LoadAsset(c.file);
    EXPECT_EQ(std::tie(png.width, png.height), std::tie(c.width, c.height));
    // Colour type 2 is RGB without palette or alpha.
    EXPECT_EQ(png.colour_type, 2);
    EXPECT_EQ(png.bit_depth, 8);
    EXPECT_EQ(png.interlace, 0);
    ASSERT_TRUE(png.Has("gAMA"));
    // gAMA stores the value times 100000, so 45455 stands for 0.45455, or 1/2.2.
    EXPECT_EQ(BigEndian(png.chunks["gAMA"].data()), 45455u);
    EXPECT_EQ(png.Has("sRGB"), c.srgb);
    if (c.srgb) {
      EXPECT_EQ(png.chunks["sRGB"], std::vector<uint8_t>{0}) << "perceptual intent";
    }
    // These chunks would bring in other colour data, transparency or a palette.
    EXPECT_FALSE(png.Has("cHRM") || png.Has("iCCP") || png.Has("tRNS") || png.Has("PLTE"));
  }
}

// A picture whose generator changed without the files being written again shows up here.
TEST(ScenePictures, CommittedFilesAreWhatTheGeneratorDraws) {
  for (const ScenePicture& picture : ScenePictures()) {
    SCOPED_TRACE(picture.file_name);
    const StoredPng png = LoadAsset(picture.file_name);
    const Raster drawn = picture.draw();
    // Has to hold before the loops, which run over the drawn size but also index the loaded
    // picture.
    ASSERT_EQ(std::tie(png.width, png.height),
              std::make_tuple(uint32_t(drawn.Width()), uint32_t(drawn.Height())));
    // Counted over the whole picture, so a change gives one failure with its extent rather than
    // one per pixel.
    int differing = 0;
    for (int y = 0; y < drawn.Height(); ++y) {
      for (int x = 0; x < drawn.Width(); ++x) {
        const Rgb& d = drawn.At(x, y);
        differing += png.At(x, y) != Pixel{d.r, d.g, d.b};
      }
    }
    EXPECT_EQ(differing, 0) << "run the scene-pictures target to write the pictures again";
  }
}

TEST(ScenePictures, FlameFramesSpanTheirColumnsAndRowsAndMirror) {
  const StoredPng png = LoadAsset("plomien.png");
  ASSERT_EQ(png.pixels.size(), 160u * 96u);
  // Inclusive left, top, right and bottom of each frame within its own 32 by 48 tile.
  const Box kSpans[10] = {{11, 33, 18, 46}, {6, 24, 23, 46}, {7, 17, 22, 46}, {7, 7, 21, 46},
                          {8, 0, 22, 46},   {10, 2, 23, 46}, {9, 0, 23, 46},  {10, 7, 24, 46},
                          {9, 17, 24, 46},  {8, 24, 25, 46}};
  for (int i = 0; i < 10; ++i) {
    SCOPED_TRACE("frame " + std::to_string(i));
    // Frames lie five to a row: frame 7 is in column 2 of row 1, so its tile starts at (64, 48).
    EXPECT_EQ(Extent(png, i % 5 * 32, i / 5 * 48, 32, 48, kBlack), kSpans[i]);
    // Frames 6 to 9 mirror frames 4 to 1, while 0 and 5 have no partner. Frame 1 spans columns
    // 6-23, which mirrored are 31 - 23 = 8 to 31 - 6 = 25, the span listed for frame 9.
    if (i >= 6) {
      const int source = 10 - i;
      EXPECT_EQ(
          MirrorMismatches(png, i % 5 * 32, i / 5 * 48, source % 5 * 32, source / 5 * 48, 32, 48),
          0)
          << "not frame " << source << " mirrored";
    }
  }
  const std::set<Pixel> kFlameColours{kBlack,          {250, 115, 5},  {232, 101, 4},
                                      {255, 165, 62},  {224, 95, 3},   {255, 181, 82},
                                      {255, 196, 102}, {255, 149, 42}, {255, 212, 122}};
  // Comparing whole sets catches a colour that has gone missing as well as a stray one.
  EXPECT_EQ(Colours(png), kFlameColours);
}

TEST(ScenePictures, ShaftLeansRightOnMagentaAndTile1IsItsMirror) {
  const StoredPng png = LoadAsset("drzewce.png");
  ASSERT_EQ(png.pixels.size(), 64u * 48u);
  EXPECT_EQ(Extent(png, 0, 0, 32, 48, kMagenta), (Box{7, 8, 24, 41}));
  EXPECT_EQ(MirrorMismatches(png, 0, 0, 32, 0, 32, 48), 0);
  const auto shaft_pixels =
      std::count_if(png.pixels.begin(), png.pixels.end(), [](Pixel p) { return p != kMagenta; });
  // The count covers both tiles, so half of it is one shaft: 157 to 181 pixels pass.
  EXPECT_NEAR(shaft_pixels / 2, 169, 12) << "a shaft about 5 pixels thick";
  // The upper end is to the right, the lower end to the left.
  struct End {
    int row, from, to;
  };
  // Rows 8 and 41 are the top and bottom of the extent checked above, and columns 24 and 7 its
  // right and left edges.
  for (const End& end : {End{8, 19, 24}, End{41, 7, 9}}) {
    for (int x = 0; x < 32; ++x) {
      // Checks both ways: a gap inside the span fails, and so does a shaft pixel outside it.
      EXPECT_EQ(png.At(x, end.row) != kMagenta, x >= end.from && x <= end.to)
          << "row " << end.row << " column " << x;
    }
  }
  const std::set<Pixel> kShaftColours{kMagenta, {128, 0, 0},   {128, 64, 0}, {128, 97, 66},
                                      kBlack,   {128, 64, 64}, {128, 128, 0}};
  EXPECT_EQ(Colours(png), kShaftColours);
}

TEST(ScenePictures, GlowIsAGreyDiscFallingOffLinearlyFromItsPeak) {
  const StoredPng png = LoadAsset("swiatlo.png");
  ASSERT_EQ(png.pixels.size(), 128u * 128u);
  // With all three channels equal, red alone can stand for brightness in the checks below.
  for (const Pixel& p : png.pixels) ASSERT_TRUE(p.r == p.g && p.g == p.b);
  const auto peak = std::max_element(png.pixels.begin(), png.pixels.end());
  EXPECT_EQ(peak->r, 254);
  // The iterator's distance from the start is a row-by-row index: row 60, column 64 is 7744.
  EXPECT_EQ(peak - png.pixels.begin(), 60 * 128 + 64) << "the peak belongs at (64, 60)";
  // A flat top of several equal pixels would fail here.
  EXPECT_EQ(std::count(png.pixels.begin(), png.pixels.end(), *peak), 1);
  struct Probe {
    int x, y;
  };
  // Probes lie on both axes, on diagonals, near the rim and in two corners.
  for (const Probe& p : {Probe{74, 60}, Probe{64, 90}, Probe{34, 30}, Probe{64, 5}, Probe{100, 100},
                         Probe{122, 60}, Probe{0, 0}, Probe{127, 127}}) {
    const double distance = std::hypot(p.x - 64.0, p.y - 60.0);
    // Each pixel of distance costs 4.4 levels: (74, 60) is 10 away and expects 210, (64, 90) is 30
    // away and expects 122. Past about 57.7 pixels the line goes below zero and is held at 0, as
    // at (122, 60), 58 away.
    const double expected = std::max(0.0, 254.0 - 4.4 * distance);
    EXPECT_NEAR(png.At(p.x, p.y).r, expected, 1.0) << "at (" << p.x << ", " << p.y << ")";
  }
}

// Mean of each channel over a block of the picture.
struct Mean {
  double r, g, b;
};

// The corners are inclusive, hence the + 1 in the count: columns 0-628 and rows 0-11 make 629 * 12
// = 7548 pixels.
Mean MeanOver(const StoredPng& png, int left, int top, int right, int bottom) {
  Mean m{0, 0, 0};
  for (int y = top; y <= bottom; ++y) {
    for (int x = left; x <= right; ++x) {
      m = {m.r + png.At(x, y).r, m.g + png.At(x, y).g, m.b + png.At(x, y).b};
    }
  }
  const double n = double(right - left + 1) * (bottom - top + 1);
  return {m.r / n, m.g / n, m.b / n};
}

TEST(ScenePictures, HallHasItsBandsAndWindowWhereTheSceneExpectsThem) {
  const StoredPng png = LoadAsset("tlo.png");
  ASSERT_EQ(png.pixels.size(), 629u * 158u);
  const Pixel kCeiling{48, 40, 40};
  std::map<Pixel, int> counts;
  for (const Pixel& p : png.pixels) ++counts[p];
  // Compares by count; the map's own order is by colour.
  const auto most = std::max_element(counts.begin(), counts.end(),
                                     [](auto& a, auto& b) { return a.second < b.second; });
  EXPECT_EQ(most->first, kCeiling);
  EXPECT_GT(counts.size(), 2000u) << "shading and texture give thousands of colours";

  struct Region {
    const char* what;
    int left, top, right, bottom;
    bool (*holds)(Mean);
  };
  // The two plain regions can be compared with == because sums of whole channel values are exact
  // in a double, so a uniform block averages to exactly its colour. The others allow a margin: the
  // bay tops pass with a green mean between 168 and 198, their feet between 65 and 95.
  const Region kRegions[] = {
      {"ceiling above the window", 0, 0, 628, 11,
       [](Mean m) { return m.r == 48 && m.g == 40 && m.b == 40; }},
      {"dark corner under the window", 0, 95, 10, 125,
       [](Mean m) { return m.r == 48 && m.g == 40 && m.b == 40; }},
      {"light grey bay tops", 48, 36, 628, 40, [](Mean m) { return std::abs(m.g - 183) < 15; }},
      {"bays darkening to their feet", 48, 88, 628, 92,
       [](Mean m) { return std::abs(m.g - 80) < 15; }},
      {"light window panes", 4, 40, 36, 80, [](Mean m) { return m.b > 150; }},
      {"brown beam across the window", 2, 30, 38, 31,
       [](Mean m) { return m.r > m.g + 20 && m.g > m.b + 10; }},
      {"red-brown and grey floor tiles", 12, 93, 628, 110,
       [](Mean m) { return m.r > m.g + 20 && m.g > 70; }},
      {"dark grey-brown rubble", 0, 126, 628, 157,
       [](Mean m) { return m.r < 110 && m.r >= m.g && m.g >= m.b - 5; }},
  };
  for (const Region& region : kRegions) {
    const Mean m = MeanOver(png, region.left, region.top, region.right, region.bottom);
    // Uses EXPECT, so every region is checked and each one that fails prints the mean it found.
    EXPECT_TRUE(region.holds(m)) << region.what << ": mean " << m.r << ", " << m.g << ", " << m.b;
  }
}

}  // namespace
