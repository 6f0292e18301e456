// Textures from PNG and BMP files in memory: size and format choice, placement, colour key,
// mip levels, and refusal of bad files.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <string>

#include "platform/d3dx8/d3dx8.h"
#include "tests/platform/d3dx8/D3DXFixture.h"
#include "tests/platform/d3dx8/ImageFiles.h"

namespace {

// Pictures built in memory go through D3DXCreateTextureFromFileInMemoryEx, and the resulting
// texels are read back and compared with values worked out by hand. Load makes the call with
// defaults that leave size, level count and format to the loader; Texels locks one level and
// copies it out row by row. The placement test swaps the fixture's device before loading, because
// Load uses whichever device device_ holds at that moment. The last test damages good files byte
// by byte and checks both the error code and the count of live Direct3D objects.
constexpr uint32_t kMagenta = 0xFFFF00FF;

// 5 x 3: magenta three times, one colour a step away from it, and no other repeats.
const std::vector<uint32_t> kPicture = {
    0xFFFF0000, kMagenta,   0xFF00FF00, 0xFF0000FF, 0xFF123456,  //
    kMagenta,   0xFFFFFFFF, 0xFF000000, 0xFF808080, kMagenta,    //
    0xFF102030, 0xFF405060, 0xFFFF00FE, 0xFF00FFFF, 0xFFFFFF00};

class TextureLoader : public D3DXFixture {
 protected:
  // Zero for width, height and levels, with D3DFMT_UNKNOWN, leaves those choices to the loader: a
  // 5 x 3 picture then gives an 8 x 4 texture on a power-of-two device, and a 4 x 4 picture gets
  // three levels.
  HRESULT Load(const std::vector<uint8_t>& file, D3DCOLOR key, TComRef<IDirect3DTexture8>& texture,
               D3DXIMAGE_INFO* info = nullptr, UINT width = 0, UINT height = 0, UINT levels = 0,
               D3DFORMAT format = D3DFMT_UNKNOWN, DWORD filter = D3DX_FILTER_NONE) {
    return D3DXCreateTextureFromFileInMemoryEx(device_.get(), file.data(), UINT(file.size()), width,
                                               height, levels, 0, format, D3DPOOL_MANAGED, filter,
                                               D3DX_FILTER_NONE, key, info, nullptr, &texture);
  }

  // A level's stored texels, `bytes` wide each, rows top-down.
  static std::vector<uint32_t> Texels(IDirect3DTexture8* texture, UINT level, int bytes = 4) {
    D3DSURFACE_DESC desc;
    // Non-fatal checks, since the ASSERT macros need a function that returns void.
    EXPECT_EQ(texture->GetLevelDesc(level, &desc), D3D_OK);
    D3DLOCKED_RECT locked;
    EXPECT_EQ(texture->LockRect(level, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    std::vector<uint32_t> texels;
    // Rows are found through Pitch, as the driver may make a stored row longer than Width * bytes.
    for (UINT y = 0; y < desc.Height; ++y)
      for (UINT x = 0; x < desc.Width; ++x) {
        // Cleared first, because a 16-bit format copies only two bytes; they land in the low half
        // and the upper half stays 0.
        uint32_t texel = 0;
        std::memcpy(&texel,
                    static_cast<const uint8_t*>(locked.pBits) + y * locked.Pitch + x * bytes,
                    bytes);
        texels.push_back(texel);
      }
    texture->UnlockRect(level);
    return texels;
  }
};

TEST_F(TextureLoader, PlacesThePictureAtTheOriginKeyedAndPaddedWithTransparentBlack) {
  struct Case {
    const char* name;
    std::vector<uint8_t> file;
    D3DCOLOR key;
    D3DFORMAT format;  // of the texture
    D3DFORMAT sourceFormat;
    D3DXIMAGE_FILEFORMAT fileFormat;
  };
  std::vector<uint32_t> translucent = kPicture;
  translucent[9] = 0x80FF00FF;  // magenta, but not opaque: the key does not match it
  // Red with alpha 0x40, so the RGBA rows also show that a file's own alpha reaches the texel
  // unchanged.
  translucent[0] = 0x40FF0000;
  // The expected formats follow one rule: alpha in the file or a nonzero key gives A8R8G8B8,
  // otherwise X8R8G8B8. The key 0x00FF00FF still selects the alpha format although no opaque pixel
  // equals it.
  const std::vector<Case> cases = {
      {"PNG RGB", testfiles::Png(5, 3, kPicture, false), 0, D3DFMT_X8R8G8B8, D3DFMT_R8G8B8,
       D3DXIFF_PNG},
      {"PNG RGB keyed", testfiles::Png(5, 3, kPicture, false), kMagenta, D3DFMT_A8R8G8B8,
       D3DFMT_R8G8B8, D3DXIFF_PNG},
      {"PNG RGB, key with alpha 0 matches nothing", testfiles::Png(5, 3, kPicture, false),
       0x00FF00FF, D3DFMT_A8R8G8B8, D3DFMT_R8G8B8, D3DXIFF_PNG},
      {"PNG RGBA", testfiles::Png(5, 3, translucent, true), 0, D3DFMT_A8R8G8B8, D3DFMT_A8R8G8B8,
       D3DXIFF_PNG},
      {"PNG RGBA keyed", testfiles::Png(5, 3, translucent, true), kMagenta, D3DFMT_A8R8G8B8,
       D3DFMT_A8R8G8B8, D3DXIFF_PNG},
      {"BMP 24-bit bottom-up keyed", testfiles::Bmp(24, false, 5, 3, kPicture), kMagenta,
       D3DFMT_A8R8G8B8, D3DFMT_R8G8B8, D3DXIFF_BMP},
      {"BMP 24-bit top-down", testfiles::Bmp(24, true, 5, 3, kPicture), 0, D3DFMT_X8R8G8B8,
       D3DFMT_R8G8B8, D3DXIFF_BMP},
      {"BMP 32-bit bottom-up", testfiles::Bmp(32, false, 5, 3, kPicture), 0, D3DFMT_X8R8G8B8,
       D3DFMT_X8R8G8B8, D3DXIFF_BMP},
      {"BMP 32-bit top-down keyed", testfiles::Bmp(32, true, 5, 3, kPicture), kMagenta,
       D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8, D3DXIFF_BMP},
      {"BMP 8-bit palettised keyed", testfiles::Bmp(8, false, 5, 3, kPicture), kMagenta,
       D3DFMT_A8R8G8B8, D3DFMT_R8G8B8, D3DXIFF_BMP},
  };
  for (bool pow2 : {true, false}) {
    // Must come before the loads below, which use the new device.
    ReplaceDevice(pow2);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (pow2 ? ", power-of-two device" : ", any-size device"));
      // Only the rows built from the translucent picture report A8R8G8B8 as their source format,
      // so that field tells which pixels to compare with.
      const std::vector<uint32_t>& picture =
          c.sourceFormat == D3DFMT_A8R8G8B8 ? translucent : kPicture;
      TComRef<IDirect3DTexture8> texture;
      D3DXIMAGE_INFO info{};
      ASSERT_EQ(Load(c.file, c.key, texture, &info), D3D_OK);
      // The info describes the file, so it stays 5 x 3 even where the texture is 8 x 4.
      EXPECT_EQ(info.Width, 5u);
      EXPECT_EQ(info.Height, 3u);
      EXPECT_EQ(info.Format, c.sourceFormat);
      EXPECT_EQ(info.ImageFileFormat, c.fileFormat);
      D3DSURFACE_DESC desc;
      ASSERT_EQ(texture->GetLevelDesc(0, &desc), D3D_OK);
      // Without a requested size, each side rises to the next power of two on the restricted
      // device: 5 to 8, 3 to 4.
      EXPECT_EQ(desc.Width, pow2 ? 8u : 5u);
      EXPECT_EQ(desc.Height, pow2 ? 4u : 3u);
      EXPECT_EQ(desc.Format, c.format);
      EXPECT_EQ(desc.Pool, D3DPOOL_MANAGED);
      std::vector<uint32_t> texels = Texels(texture.get(), 0);
      for (UINT y = 0; y < desc.Height; ++y)
        for (UINT x = 0; x < desc.Width; ++x) {
          // Texel (4, 2) is picture[14], while (5, 0) lies in the padding and must be 0. The top
          // byte is compared for X8R8G8B8 too: 0xFF inside the picture, 0 outside it.
          uint32_t expected = x < 5 && y < 3 ? picture[y * 5 + x] : 0;
          // Only an exact match of all four bytes is cleared: 0xFFFF00FE survives a magenta key.
          // With key 0 this line changes nothing.
          if (expected == c.key) expected = 0;
          EXPECT_EQ(texels[y * desc.Width + x], expected) << "texel " << x << ", " << y;
        }
    }
  }
}

TEST_F(TextureLoader, BuildsTheFullMipChainByBoxFiltering) {
  // 2 x 2 blocks of four colours: level 1 holds the blocks, level 2 their mean.
  const uint32_t a = 0xFF000000, b = 0xFF0000FF, c = 0xFF00FF00, d = 0xFFFF0000;
  const std::vector<uint32_t> blocks = {a, a, b, b, a, a, b, b, c, c, d, d, c, c, d, d};
  TComRef<IDirect3DTexture8> texture;
  ASSERT_EQ(Load(testfiles::Png(4, 4, blocks, false), 0, texture), D3D_OK);
  // 4 x 4, 2 x 2 and 1 x 1.
  ASSERT_EQ(texture->GetLevelCount(), 3u);
  EXPECT_EQ(Texels(texture.get(), 1), (std::vector<uint32_t>{a, b, c, d}));
  // Red, green and blue are each full in just one of the four colours, so each averages 255 / 4 =
  // 63.75, rounded to 64 = 0x40; alpha is 255 in all four and stays 0xFF.
  EXPECT_EQ(Texels(texture.get(), 2), (std::vector<uint32_t>{0xFF404040}));

  // An explicit level count of 1 stops the chain at the base level.
  ASSERT_EQ(Load(testfiles::Png(4, 4, blocks, false), 0, texture, nullptr, 0, 0, 1), D3D_OK);
  EXPECT_EQ(texture->GetLevelCount(), 1u);
}

TEST_F(TextureLoader, WritesAnExplicitFormatAndStretchesForOtherFilters) {
  const std::vector<uint32_t> pair = {0xFFFF0000, kMagenta};
  struct Case {
    D3DFORMAT format;
    std::vector<uint32_t> expected;  // 4 x 2 texels, 16-bit formats in the low half
  };
  // Full red in R5G6B5 is 31 << 11 = 0xF800, and magenta adds 31 for blue, giving 0xF81F. In
  // A1R5G5B5 opaque red is 0x8000 + 0x7C00 = 0xFC00. The keyed magenta becomes 0 wherever the
  // format has alpha.
  const std::vector<Case> cases = {
      {D3DFMT_R5G6B5, {0xF800, 0xF800, 0xF81F, 0xF81F}},
      {D3DFMT_A1R5G5B5, {0xFC00, 0xFC00, 0x0000, 0x0000}},
      {D3DFMT_A4R4G4B4, {0xFF00, 0xFF00, 0x0000, 0x0000}},
      {D3DFMT_A8R8G8B8, {0xFFFF0000, 0xFFFF0000, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    // The key applies to every format; R5G6B5 has no alpha to show it, only black.
    D3DCOLOR key = c.format == D3DFMT_R5G6B5 ? 0 : kMagenta;
    TComRef<IDirect3DTexture8> texture;
    // Going from 2 x 1 to 4 x 2 with the point filter repeats each pixel twice both ways without
    // blending, so exact values can be expected.
    ASSERT_EQ(Load(testfiles::Png(2, 1, pair, false), key, texture, nullptr, 4, 2, 1, c.format,
                   D3DX_FILTER_POINT),
              D3D_OK);
    // A case lists one row of four texels; the source is one pixel high, so the second row repeats
    // the first. The range is taken from c.expected because a vector may not insert a range of
    // itself.
    std::vector<uint32_t> row = c.expected;
    row.insert(row.end(), c.expected.begin(), c.expected.end());
    EXPECT_EQ(Texels(texture.get(), 0, c.format == D3DFMT_A8R8G8B8 ? 4 : 2), row);
  }
}

// ---- Bad input -------------------------------------------------------------------------------

void Patch32(std::vector<uint8_t>& file, size_t at, uint32_t value) {
  // Lowest byte first, the order of BMP header fields. The vector must already reach at + 4;
  // nothing here grows it.
  for (int i = 0; i < 4; ++i) file[at + i] = uint8_t(value >> (8 * i));
}

// Claims another width in the PNG header, with a CRC that matches the claim.
void ClaimPngWidth(std::vector<uint8_t>& file, uint32_t width) {
  // PNG numbers are stored highest byte first; the width follows the 8-byte signature and the
  // chunk's length and type, 4 bytes each.
  for (int i = 0; i < 4; ++i) file[16 + i] = uint8_t(width >> (24 - 8 * i));
  // The CRC covers the 4 type bytes and the 13 header bytes, from 12 up to 29, where it is stored.
  // Left stale, it would make this case a second test of a damaged CRC.
  uint32_t crc = uint32_t(crc32(0, &file[12], 17));
  for (int i = 0; i < 4; ++i) file[29 + i] = uint8_t(crc >> (24 - 8 * i));
}

TEST_F(TextureLoader, RefusesBadFilesWithoutMakingATexture) {
  const std::vector<uint8_t> png = testfiles::Png(5, 3, kPicture, false);
  const std::vector<uint8_t> bmp = testfiles::Bmp(24, false, 5, 3, kPicture);
  const std::vector<uint8_t> palettised = testfiles::Bmp(8, false, 5, 3, kPicture);
  // The file is taken by value, so each change works on a copy and the good files stay usable for
  // later rows.
  auto changed = [](std::vector<uint8_t> file, auto change) {
    change(file);
    return file;
  };
  auto cut = [](const std::vector<uint8_t>& file, size_t size) {
    return std::vector<uint8_t>(file.begin(), file.begin() + ptrdiff_t(size));
  };
  struct Case {
    const char* name;
    std::vector<uint8_t> file;
  };
  // The BMP offsets follow from the writer: 10 pixel offset, 18 width, 22 height, 28 bits per
  // pixel, 30 compression, 46 palette count, with pixels from 54 on when there is no palette. The
  // huge pixel offset in the last row is chosen at the edge of 32 bits: adding the 48 bytes of
  // pixels would wrap round to 32, which lies inside the file.
  const std::vector<Case> cases = {
      {"neither PNG nor BMP", {'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0, 0, 0}},
      {"PNG cut short", cut(png, png.size() / 2)},
      {"PNG with a damaged header CRC", changed(png, [](auto& f) { f[29] ^= 1; })},
      {"PNG claiming 100000 pixels wide", changed(png, [](auto& f) { ClaimPngWidth(f, 100000); })},
      {"BMP headers only", cut(bmp, 54)},
      {"BMP pixels cut short", cut(bmp, bmp.size() - 10)},
      {"BMP claiming 100000 pixels wide", changed(bmp, [](auto& f) { Patch32(f, 18, 100000); })},
      {"BMP claiming 100000 rows top-down",
       changed(bmp, [](auto& f) { Patch32(f, 22, uint32_t(-100000)); })},
      {"BMP claiming 16384 x 16384", changed(bmp,
                                             [](auto& f) {
                                               // At 24 bits per pixel this claims 16384 * 49152 =
                                               // 805306368 bytes of pixels, against the 48 the file
                                               // holds.
                                               Patch32(f, 18, 16384);
                                               Patch32(f, 22, 16384);
                                             })},
      {"BMP with 7 bits per pixel", changed(bmp, [](auto& f) { f[28] = 7; })},
      {"BMP run-length compressed", changed(palettised, [](auto& f) { Patch32(f, 30, 1); })},
      {"BMP with 1000 palette entries", changed(palettised, [](auto& f) { Patch32(f, 46, 1000); })},
      {"BMP pixel offset past the end", changed(bmp, [](auto& f) { Patch32(f, 10, 0xFFFFFFF0); })},
  };
  // Counted after the device exists and before the first load, so that any object left behind by a
  // refused file shows as a difference.
  int live = D3DTestLiveObjects();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TComRef<IDirect3DTexture8> texture;
    EXPECT_EQ(Load(c.file, kMagenta, texture), D3DXERR_INVALIDDATA);
    EXPECT_FALSE(texture);
  }
  EXPECT_EQ(D3DTestLiveObjects(), live);

  IDirect3DTexture8* untouched = nullptr;
  // A size of 0, like the missing device below, is a wrong argument and gives D3DERR_INVALIDCALL;
  // unreadable contents gave D3DXERR_INVALIDDATA above.
  EXPECT_EQ(
      D3DXCreateTextureFromFileInMemoryEx(device_.get(), png.data(), 0, 0, 0, 0, 0, D3DFMT_UNKNOWN,
                                          D3DPOOL_MANAGED, 1, 1, 0, nullptr, nullptr, &untouched),
      D3DERR_INVALIDCALL);
  EXPECT_EQ(D3DXCreateTextureFromFileInMemoryEx(nullptr, png.data(), UINT(png.size()), 0, 0, 0, 0,
                                                D3DFMT_UNKNOWN, D3DPOOL_MANAGED, 1, 1, 0, nullptr,
                                                nullptr, &untouched),
            D3DERR_INVALIDCALL);
  EXPECT_EQ(untouched, nullptr);
}

}  // namespace
