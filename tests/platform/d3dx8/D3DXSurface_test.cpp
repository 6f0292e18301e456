// Surfaces saved as BMP files: header fields, row order, alpha, the rectangle, and refusals.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/d3dx8/d3dx8.h"
#include "tests/platform/d3dx8/D3DXFixture.h"

namespace {

// The tests save a small surface as a bitmap, then read the file's bytes field by field or load it
// again as a texture. SetUp fills the surface from Texel and names a file after the running test,
// Saved reads that file, and TearDown removes it. As Texel gives the expected value for any
// position, a shifted, flipped or wrongly cut image shows at once. The little-endian fields are
// put together byte by byte, so neither the host's byte order nor alignment matters.
uint32_t Read32(const std::vector<uint8_t>& file, size_t at) {
  return uint32_t{file[at]} | uint32_t{file[at + 1]} << 8 | uint32_t{file[at + 2]} << 16 |
         uint32_t{file[at + 3]} << 24;
}
// The bytes widen to int before the shift, so the high byte is not lost: 0x20 and 0x00 give 32.
uint16_t Read16(const std::vector<uint8_t>& file, size_t at) {
  return uint16_t(file[at] | file[at + 1] << 8);
}

class SaveSurface : public D3DXFixture {
 protected:
  // Width and height differ, so an exchange of the two would be noticed.
  static constexpr UINT kSurfaceWidth = 6, kSurfaceHeight = 4;

  // A surface whose texel (x, y) is Texel(x, y): every texel different, alpha varied.
  static uint32_t Texel(UINT x, UINT y) { return (x * 40) << 24 | (y * 50) << 16 | x << 8 | y; }

  void SetUp() override {
    // Must come first: it makes the device that the surface is created on.
    D3DXFixture::SetUp();
    ASSERT_EQ(
        device_->CreateImageSurface(kSurfaceWidth, kSurfaceHeight, D3DFMT_A8R8G8B8, &surface_),
        D3D_OK);
    D3DLOCKED_RECT locked;
    ASSERT_EQ(surface_->LockRect(&locked, nullptr, 0), D3D_OK);
    // Rows are stepped in bytes by Pitch, which may be more than the 24 bytes of six texels; the
    // cast to 32-bit texels comes after that step.
    for (UINT y = 0; y < kSurfaceHeight; ++y)
      for (UINT x = 0; x < kSurfaceWidth; ++x)
        reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch)[x] =
            Texel(x, y);
    surface_->UnlockRect();
    path_ = testing::TempDir() + "d3dx8_save_" +
            testing::UnitTest::GetInstance()->current_test_info()->name() + ".bmp";
  }

  void TearDown() override {
    // Released before the base TearDown, which releases the device and fails the test if a device
    // object is still alive.
    surface_.reset();
    // The result is ignored, since a test whose saves were all refused has no file to remove.
    std::remove(path_.c_str());
    D3DXFixture::TearDown();
  }

  // A file that cannot be opened gives an empty vector, which the refusal test relies on.
  std::vector<uint8_t> Saved() const {
    std::ifstream file(path_, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
  }

  TComRef<IDirect3DSurface8> surface_;
  std::string path_;
};

TEST_F(SaveSurface, WritesTheRectangleAsA32BitBottomUpBitmap) {
  struct Case {
    const char* name;
    const RECT* rect;
    RECT area;
  };
  const RECT inner{1, 1, 5, 3};
  for (const Case& c :
       {Case{"rectangle", &inner, inner}, Case{"whole surface", nullptr, RECT{0, 0, 6, 4}}}) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(D3DXSaveSurfaceToFileA(path_.c_str(), D3DXIFF_BMP, surface_.get(), nullptr, c.rect),
              D3D_OK);
    std::vector<uint8_t> file = Saved();
    uint32_t width = uint32_t(c.area.right - c.area.left);
    uint32_t height = uint32_t(c.area.bottom - c.area.top);
    // 54 bytes of headers and 4 for each pixel: the inner 4 by 2 rectangle makes 86, the whole
    // surface 150. Rows of 32-bit pixels are already multiples of four bytes, so there is no
    // padding.
    ASSERT_EQ(file.size(), 54 + 4 * width * height);
    EXPECT_EQ(file[0], 'B');
    EXPECT_EQ(file[1], 'M');
    EXPECT_EQ(Read32(file, 2), file.size());
    EXPECT_EQ(Read32(file, 10), 54u);  // pixel offset
    EXPECT_EQ(Read32(file, 14), 40u);  // info header size
    EXPECT_EQ(Read32(file, 18), width);
    EXPECT_EQ(Read32(file, 22), height);  // positive: bottom-up
    EXPECT_EQ(Read16(file, 26), 1);       // planes
    EXPECT_EQ(Read16(file, 28), 32);      // bits per pixel
    EXPECT_EQ(Read32(file, 30), 0u);      // uncompressed
    EXPECT_EQ(Read32(file, 34), 4 * width * height);
    for (uint32_t row = 0; row < height; ++row)
      for (uint32_t x = 0; x < width; ++x) {
        // File row 0 is the rectangle's lowest row. For the inner rectangle its first pixel is
        // Texel(1, 2) = 0x28640102, expected in the file as 0xFF640102.
        uint32_t texel = Texel(UINT(c.area.left) + x, UINT(c.area.bottom) - 1 - row);
        EXPECT_EQ(Read32(file, 54 + 4 * (row * width + x)), texel | 0xFF000000)
            << "file row " << row << ", column " << x;
      }
  }
}

TEST_F(SaveSurface, ASavedBitmapLoadsBackAsTheSameTexels) {
  // 5 by 3 texels, touching the top and right edges of the surface, which must still be accepted.
  const RECT area{1, 0, 6, 3};
  ASSERT_EQ(D3DXSaveSurfaceToFileA(path_.c_str(), D3DXIFF_BMP, surface_.get(), nullptr, &area),
            D3D_OK);
  std::vector<uint8_t> file = Saved();
  TComRef<IDirect3DTexture8> texture;
  D3DXIMAGE_INFO info{};
  ASSERT_EQ(D3DXCreateTextureFromFileInMemoryEx(
                device_.get(), file.data(), UINT(file.size()), 0, 0, 1, 0, D3DFMT_UNKNOWN,
                D3DPOOL_MANAGED, D3DX_FILTER_NONE, D3DX_FILTER_NONE, 0, &info, nullptr, &texture),
            D3D_OK);
  // The size of the image in the file. The texture itself may be larger, so only these 5 by 3
  // texels are compared.
  EXPECT_EQ(info.Width, 5u);
  EXPECT_EQ(info.Height, 3u);
  EXPECT_EQ(info.ImageFileFormat, D3DXIFF_BMP);
  D3DLOCKED_RECT locked;
  ASSERT_EQ(texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
  // Row 0 is the top again, so loading must undo the bottom-up order; x + 1 allows for the
  // rectangle's left edge.
  for (UINT y = 0; y < 3; ++y)
    for (UINT x = 0; x < 5; ++x)
      EXPECT_EQ(reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(locked.pBits) +
                                                  y * locked.Pitch)[x],
                Texel(x + 1, y) | 0xFF000000);
  texture->UnlockRect(0);
}

TEST_F(SaveSurface, RefusesOtherFormatsBadRectanglesAndUnwritableFiles) {
  // Each breaks one rule: a right edge of 7 on a surface 6 wide, left equal to right, and a left
  // edge below zero.
  const RECT outside{2, 2, 7, 3}, empty{2, 2, 2, 3}, negative{-1, 0, 2, 2};
  struct Case {
    const char* name;
    const char* file;
    D3DXIMAGE_FILEFORMAT format;
    const RECT* rect;
    HRESULT result;
  };
  const std::string path = path_;
  for (const Case& c : {
           Case{"PNG asked", path.c_str(), D3DXIFF_PNG, nullptr, D3DERR_INVALIDCALL},
           Case{"rectangle past the right edge", path.c_str(), D3DXIFF_BMP, &outside,
                D3DERR_INVALIDCALL},
           Case{"empty rectangle", path.c_str(), D3DXIFF_BMP, &empty, D3DERR_INVALIDCALL},
           Case{"rectangle left of the surface", path.c_str(), D3DXIFF_BMP, &negative,
                D3DERR_INVALIDCALL},
           Case{"no file name", nullptr, D3DXIFF_BMP, nullptr, D3DERR_INVALIDCALL},
           Case{"folder that does not exist", "/nonexistent-folder/shot.bmp", D3DXIFF_BMP, nullptr,
                E_FAIL},
       }) {
    SCOPED_TRACE(c.name);
    // Bad arguments give D3DERR_INVALIDCALL, while a valid request whose file cannot be created
    // gives E_FAIL.
    EXPECT_EQ(D3DXSaveSurfaceToFileA(c.file, c.format, surface_.get(), nullptr, c.rect), c.result);
    // Looks at the test's own path, so a refused save must not have left any content there.
    EXPECT_TRUE(Saved().empty());
  }
  EXPECT_EQ(D3DXSaveSurfaceToFileA(path_.c_str(), D3DXIFF_BMP, nullptr, nullptr, nullptr),
            D3DERR_INVALIDCALL);
}

}  // namespace
