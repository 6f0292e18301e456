// Saving a rectangle of a surface as a 32-bit BMP file.
#include <cstdio>
#include <memory>
#include <vector>

#include "platform/d3d8/PixelFormat.h"
#include "platform/d3dx8/BmpFile.h"
#include "platform/d3dx8/d3dx8.h"

namespace {

// The signed tests come before the casts: with left at least 0 and right beyond it, right is
// positive and UINT(rect.right) cannot wrap. Empty and inverted rectangles fail as well, so the
// widths and heights later taken by subtraction are at least 1.
bool InsideSurface(const RECT& rect, const D3DSURFACE_DESC& desc) {
  return rect.left >= 0 && rect.top >= 0 && rect.left < rect.right && rect.top < rect.bottom &&
         UINT(rect.right) <= desc.Width && UINT(rect.bottom) <= desc.Height;
}

// The rectangle's texels as A8R8G8B8 rows.
HRESULT ReadRect(IDirect3DSurface8* surface, D3DFORMAT format, const RECT& rect,
                 std::vector<uint32_t>& argb) {
  uint32_t width = uint32_t(rect.right - rect.left), height = uint32_t(rect.bottom - rect.top);
  argb.resize(size_t{width} * height);
  D3DLOCKED_RECT locked;
  if (HRESULT hr = surface->LockRect(&locked, nullptr, D3DLOCK_READONLY); FAILED(hr)) return hr;
  const auto* bits = static_cast<const uint8_t*>(locked.pBits);
  // The lock covers the whole surface, so bits points at its texel (0, 0) and the rectangle's
  // offset is added here. For left 2 and top 3 the first row starts at 3 * Pitch + 2 *
  // BytesPerPixel.
  for (uint32_t y = 0; y < height; ++y)
    d3d8::ConvertToArgb(format,
                        bits + ptrdiff_t{rect.top + int32_t(y)} * locked.Pitch +
                            rect.left * d3d8::BytesPerPixel(format),
                        &argb[size_t{y} * width], int(width));
  return surface->UnlockRect();
}

HRESULT WriteFile(const char* fileName, const std::vector<uint8_t>& bytes) {
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(fileName, "wb"), std::fclose);
  if (!file) return E_FAIL;
  if (std::fwrite(bytes.data(), 1, bytes.size(), file.get()) != bytes.size()) return E_FAIL;
  // release() takes the handle from the unique_ptr, which would otherwise close it a second time.
  // The result of fclose counts because buffered bytes may reach the disk only then.
  return std::fclose(file.release()) == 0 ? D3D_OK : E_FAIL;
}

}  // namespace

HRESULT D3DXSaveSurfaceToFileA(const char* fileName, D3DXIMAGE_FILEFORMAT format,
                               IDirect3DSurface8* surface, const PALETTEENTRY* /*palette*/,
                               const RECT* rect) {
  if (!fileName || !surface || format != D3DXIFF_BMP) return D3DERR_INVALIDCALL;
  D3DSURFACE_DESC desc;
  if (HRESULT hr = surface->GetDesc(&desc); FAILED(hr)) return hr;
  RECT area = rect ? *rect : RECT{0, 0, int32_t(desc.Width), int32_t(desc.Height)};
  if (!InsideSurface(area, desc) || d3d8::BytesPerPixel(desc.Format) == 0)
    return D3DERR_INVALIDCALL;
  // A BMP file states its size in 32 bits.
  uint64_t width = uint64_t(area.right - area.left), height = uint64_t(area.bottom - area.top);
  // The operands are 64-bit so that the product cannot wrap before the comparison: 32768 x 32768
  // gives 4294967350, just above UINT32_MAX, and is refused before any texel is read.
  if (4 * width * height + 54 > UINT32_MAX) return D3DERR_INVALIDCALL;
  std::vector<uint32_t> argb;
  if (HRESULT hr = ReadRect(surface, desc.Format, area, argb); FAILED(hr)) return hr;
  return WriteFile(fileName,
                   d3dx::EncodeBmp32(uint32_t(width), uint32_t(height), argb.data(), width));
}
