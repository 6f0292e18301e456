// Image files that claim absurd sizes are refused before anything is allocated for their pixels,
// on each path by which the program meets image bytes: the picture data stored with the form
// (PNG) and the texture loader (PNG and BMP).
#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "platform/d3d8/d3d8.h"
#include "platform/d3d8/testing/D3D8Test.h"
#include "platform/d3dx8/d3dx8.h"
#include "platform/png/PNGObject.h"
#include "platform/vcl/Picture.h"
#include "platform/win/testing/WinTest.h"
#include "tests/reliability/AllocationWatch.h"

namespace {

// Far below any claim in the table, far above what refusing one needs.
constexpr size_t kSmallAllocation = size_t{1} << 20;

// PNG stores numbers with the most significant byte first: 100000 (0x000186A0) becomes 00 01 86
// A0. The caller must leave four bytes from `at`; nothing is checked or grown here.
void PutBig32(std::vector<uint8_t>& file, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) file[at + size_t(i)] = uint8_t(value >> (24 - 8 * i));
}
// BMP stores the least significant byte first: 54 becomes 36 00 00 00. The same four bytes must
// already exist.
void PutLittle32(std::vector<uint8_t>& file, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) file[at + size_t(i)] = uint8_t(value >> (8 * i));
}

// A real 4 x 4 PNG whose header claims another size, with a CRC that matches the claim.
std::vector<uint8_t> PngClaiming(uint32_t width, uint32_t height) {
  png::Image image{.width = 4, .height = 4, .channels = 3};
  image.pixels.assign(4 * 4 * 3, 0x80);
  std::vector<uint8_t> file;
  EXPECT_TRUE(png::Encode(image, file));
  // The signature takes 8 bytes, then the IHDR chunk's length and type take 4 each, so the width
  // lies at 16 and the height at 20.
  PutBig32(file, 16, width);
  PutBig32(file, 20, height);
  // The CRC covers the 4 type bytes and the 13 header bytes, 17 from offset 12, and is stored
  // right after them at 29. With a stale CRC the file could be refused for its checksum, and the
  // claimed size would go untested.
  PutBig32(file, 29, uint32_t(crc32(0, &file[12], 17)));
  return file;
}

// An uncompressed BMP header claiming `width` x `height` (negative: top-down), with a few bytes
// of pixels after it.
std::vector<uint8_t> BmpClaiming(int32_t width, int32_t height, uint16_t bits) {
  // A 14-byte file header and a 40-byte info header, room for 8 palette entries of 4 bytes, and 64
  // bytes of pixels: 150 in all. The zero fill also leaves the compression field at 0, which means
  // uncompressed.
  std::vector<uint8_t> file(54 + 8 * 4 + 64, 0);
  file[0] = 'B';
  file[1] = 'M';
  PutLittle32(file, 2, uint32_t(file.size()));
  // Where the pixels start: 86 with a palette (8 bits or fewer), 54 without.
  PutLittle32(file, 10, 54 + (bits <= 8 ? 8 * 4 : 0));
  PutLittle32(file, 14, 40);
  PutLittle32(file, 18, uint32_t(width));
  // The cast keeps the two's complement bits, so -65535 is stored as 0xFFFF0001 and reads back as
  // a negative height.
  PutLittle32(file, 22, uint32_t(height));
  file[26] = 1;  // planes
  file[28] = uint8_t(bits);
  PutLittle32(file, 46, bits <= 8 ? 8 : 0);  // palette entries
  return file;
}

struct TClaim {
  const char* name;
  std::vector<uint8_t> file;
};

// At 3 bytes a pixel, 100000 x 100000 needs 30,000,000,000 bytes, more than 32 bits can count. The
// 4000 x 4000 claim is a size a real picture could have, but asks for 48,000,000 bytes where the
// data hold 48.
std::vector<TClaim> PngClaims() {
  return {{"PNG 100000 x 100000", PngClaiming(100000, 100000)},
          {"PNG 16384 x 16384", PngClaiming(16384, 16384)},
          {"PNG 4000 x 4000 with 4 x 4 pixels of data", PngClaiming(4000, 4000)},
          {"PNG 1 x 2147483647", PngClaiming(1, 0x7FFFFFFF)}};
}

// Even the smallest claim, 4096 x 4096 at 8 bits, is 16,777,216 bytes, sixteen times
// kSmallAllocation. INT32_MIN has no positive counterpart in 32 bits, so a reader cannot simply
// negate that height.
std::vector<TClaim> BmpClaims() {
  return {{"BMP 100000 x 100000, 24-bit", BmpClaiming(100000, 100000, 24)},
          {"BMP 16384 x 16384, 1-bit", BmpClaiming(16384, 16384, 1)},
          {"BMP 65535 x 65535 top-down, 32-bit", BmpClaiming(65535, -65535, 32)},
          {"BMP 4096 x 4096, 8-bit, data for 64 pixels", BmpClaiming(4096, 4096, 8)},
          {"BMP -2147483648 rows", BmpClaiming(4, INT32_MIN, 24)}};
}

void* volatile escaped;  // so that an allocation cannot be optimised away

// Checks the watch itself: if it saw nothing, every upper limit tested below would hold without
// proving anything.
TEST(AbsurdSizes, TheWatchSeesALargeAllocation) {
  TAllocationWatch watch;
  std::vector<uint8_t> block(4 * kSmallAllocation);
  escaped = block.data();
  EXPECT_GE(watch.Largest(), block.size());
}

TEST(AbsurdSizes, StoredPictureDataIsRefusedBeforeItsPixelsAreAllocated) {
  RegisterPNGObject();
  const std::string className = "TPNGObject";
  for (const TClaim& claim : PngClaims()) {
    SCOPED_TRACE(claim.name);
    TMemoryStream stored;
    // The stored form is one length byte, the class name and then the file's bytes, so a name can
    // have at most 255 characters.
    const auto length = uint8_t(className.size());
    stored.Write(&length, 1);
    stored.Write(className.data(), length);
    stored.Write(claim.file.data(), int64_t(claim.file.size()));
    stored.Seek(0, TSeekOrigin::soBeginning);
    TPicture picture;
    // Opened only once the stream is filled, so that the test's own buffers are not counted.
    TAllocationWatch watch;
    EXPECT_THROW(picture.ReadData(stored), EInvalidGraphic);
    EXPECT_LT(watch.Largest(), kSmallAllocation);
    EXPECT_TRUE(picture.Empty());
  }
}

class AbsurdTextureSizes : public ::testing::Test {
 protected:
  void SetUp() override {
    win::UseHeadless();
    // Counted before the first Direct3D object is made, so that TearDown can tell whether a
    // refused file left one alive.
    liveBefore = D3DTestLiveObjects();
    window = CreateTopLevelWindow("sizes", RECT{0, 0, 72, 59});
    direct3d.attach(Direct3DCreate8(D3D_SDK_VERSION));
    ASSERT_TRUE(direct3d);
    D3DPRESENT_PARAMETERS params{};
    params.BackBufferWidth = 64;
    params.BackBufferHeight = 32;
    params.BackBufferCount = 1;
    params.SwapEffect = D3DSWAPEFFECT_DISCARD;
    params.hDeviceWindow = window;
    params.Windowed = TRUE;
    ASSERT_EQ(direct3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window,
                                     D3DCREATE_SOFTWARE_VERTEXPROCESSING, &params, &device),
              D3D_OK);
  }
  void TearDown() override {
    // Both references must be let go before the live objects are counted, and the device goes
    // before the window it draws to.
    device.reset();
    direct3d.reset();
    DestroyWindow(window);
    EXPECT_EQ(D3DTestLiveObjects(), liveBefore);
  }

  TComRef<IDirect3D8> direct3d;
  TComRef<IDirect3DDevice8> device;
  HWND window = nullptr;
  int liveBefore = 0;
};

TEST_F(AbsurdTextureSizes, PngAndBmpFilesAreRefusedBeforeTheirPixelsAreAllocated) {
  std::vector<TClaim> claims = PngClaims();
  // The temporary list lives until the loop ends, so its files can be moved out of it.
  for (TClaim& claim : BmpClaims()) claims.push_back(std::move(claim));
  for (const TClaim& claim : claims) {
    SCOPED_TRACE(claim.name);
    TComRef<IDirect3DTexture8> texture;
    // A new watch for each claim starts again from 0, so one claim's largest request does not
    // count against the next.
    TAllocationWatch watch;
    // Zero width and height ask for the file's own size, so the claim reaches the loader without a
    // smaller size from the caller in its place.
    EXPECT_EQ(D3DXCreateTextureFromFileInMemoryEx(device.get(), claim.file.data(),
                                                  UINT(claim.file.size()), 0, 0, 0, 0,
                                                  D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_FILTER_NONE,
                                                  D3DX_FILTER_NONE, 0, nullptr, nullptr, &texture),
              D3DXERR_INVALIDDATA);
    EXPECT_LT(watch.Largest(), kSmallAllocation);
    EXPECT_FALSE(texture);
  }
}

}  // namespace
