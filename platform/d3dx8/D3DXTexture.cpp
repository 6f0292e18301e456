// Textures from image files in memory: decode, key, size by the device's caps, place or
// stretch the picture into level 0 and box-filter the smaller levels.
#include <algorithm>
#include <bit>
#include <span>
#include <vector>

#include "platform/d3d8/PixelFormat.h"
#include "platform/d3dx8/ImageFile.h"
#include "platform/d3dx8/PixelPacking.h"
#include "platform/d3dx8/d3dx8.h"

namespace {

using d3dx::ImageFile;

// A level's texels as A8R8G8B8, rows top-down without padding.
struct Texels {
  uint32_t width = 0;
  uint32_t height = 0;
  std::vector<uint32_t> argb;
};

// Runs on the decoded picture, before any stretching, averaging or packing, so that the exact
// comparison sees the file's own colours. In a picture without alpha a key must carry 0xFF in its
// top byte to match.
void ApplyColorKey(ImageFile& image, D3DCOLOR key) {
  if (key == 0) return;
  std::replace(image.pixels.begin(), image.pixels.end(), key, D3DCOLOR{0});
}

// The texture's size from the requested one, the picture's and the device's rules.
HRESULT ChooseSize(const D3DCAPS8& caps, const ImageFile& image, UINT& width, UINT& height) {
  if (width == 0 || width == D3DX_DEFAULT) width = image.width;
  if (height == 0 || height == D3DX_DEFAULT) height = image.height;
  // Oversized requests have to be turned away before the rounding below, because std::bit_ceil is
  // undefined when its result does not fit the type.
  if (width > d3dx::kMaxImageDimension || height > d3dx::kMaxImageDimension)
    return D3DERR_INVALIDCALL;
  if (caps.TextureCaps & D3DPTEXTURECAPS_POW2) {
    width = std::bit_ceil(width);
    height = std::bit_ceil(height);
  }
  // Squaring after the rounding keeps powers of two: 100 x 60 becomes 128 x 64 and then 128 x 128.
  if (caps.TextureCaps & D3DPTEXTURECAPS_SQUAREONLY) width = height = std::max(width, height);
  // Checked last, since the rounding and squaring above can push an acceptable request past the
  // device's limit.
  if (width > caps.MaxTextureWidth || height > caps.MaxTextureHeight) return D3DXERR_INVALIDDATA;
  return D3D_OK;
}

D3DFORMAT ChooseFormat(D3DFORMAT requested, const ImageFile& image, D3DCOLOR key) {
  if (requested != D3DFMT_UNKNOWN) return requested;
  // A key needs an alpha channel even if the file has none, because the keyed pixels turn into
  // alpha 0.
  return image.hasAlpha || key != 0 ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8;
}

// The top level: the picture unscaled at (0, 0) with transparent black around it, or, for any
// other filter, stretched over the whole level by point sampling.
Texels TopLevel(const ImageFile& image, UINT width, UINT height, DWORD filter) {
  Texels level{width, height, std::vector<uint32_t>(size_t{width} * height, 0)};
  // Only the low byte is compared, so flags in the higher bits do not matter. D3DX_DEFAULT leaves
  // 0xFF here and therefore stretches.
  bool unscaled = (filter & 0xFF) == D3DX_FILTER_NONE;
  for (uint32_t y = 0; y < height; ++y) {
    // Multiplying in 64 bits before the division rounds down and stays below image.height: 4 rows
    // stretched to 8 are read as 0, 0, 1, 1, 2, 2, 3, 3.
    uint32_t sourceY = unscaled ? y : uint32_t(uint64_t{y} * image.height / height);
    // Reached only by an unscaled picture shorter than the level; the remaining rows keep the
    // zeros they were created with.
    if (sourceY >= image.height) break;
    const uint32_t* row = &image.pixels[size_t{sourceY} * image.width];
    uint32_t* to = &level.argb[size_t{y} * width];
    if (unscaled) {
      // A picture wider than the level is cut at the right edge; a narrower one leaves zeros
      // there.
      std::copy_n(row, std::min(width, image.width), to);
      continue;
    }
    for (uint32_t x = 0; x < width; ++x) to[x] = row[uint64_t{x} * image.width / width];
  }
  return level;
}

// The next smaller level: each texel the rounded mean of the (up to four) texels above it.
Texels HalfLevel(const Texels& above) {
  // Each side halves, rounding down, but stops at 1, so 4 x 1 is followed by 2 x 1 and then 1 x 1.
  Texels level{std::max(1u, above.width / 2), std::max(1u, above.height / 2), {}};
  level.argb.resize(size_t{level.width} * level.height);
  for (uint32_t y = 0; y < level.height; ++y)
    for (uint32_t x = 0; x < level.width; ++x) {
      // The loop bounds stop at the edge of the level above, so count is 2 when one side is
      // already 1. It is at least 1, which the division below relies on.
      uint32_t sums[4] = {}, count = 0;
      for (uint32_t sy = 2 * y; sy < std::min(2 * y + 2, above.height); ++sy)
        for (uint32_t sx = 2 * x; sx < std::min(2 * x + 2, above.width); ++sx, ++count)
          for (int channel = 0; channel < 4; ++channel)
            sums[channel] += above.argb[size_t{sy} * above.width + sx] >> (8 * channel) & 0xFF;
      uint32_t mean = 0;
      // Adding count / 2 rounds to nearest: a channel sum of 7 over 4 texels gives (7 + 2) / 4 =
      // 2. Channels are averaged apart, so none carries into its neighbour.
      for (int channel = 0; channel < 4; ++channel)
        mean |= (sums[channel] + count / 2) / count << (8 * channel);
      level.argb[size_t{y} * level.width + x] = mean;
    }
  return level;
}

HRESULT WriteLevel(IDirect3DTexture8* texture, UINT level, const Texels& texels, D3DFORMAT format) {
  D3DSURFACE_DESC desc;
  if (HRESULT hr = texture->GetLevelDesc(level, &desc); FAILED(hr)) return hr;
  // The rows are written by the size in texels, so a level of another size must be refused before
  // it is locked.
  if (desc.Width != texels.width || desc.Height != texels.height) return D3DERR_INVALIDCALL;
  D3DLOCKED_RECT locked;
  if (HRESULT hr = texture->LockRect(level, &locked, nullptr, 0); FAILED(hr)) return hr;
  // The source rows are tightly packed while the locked rows lie Pitch bytes apart, so each row is
  // placed separately.
  for (uint32_t y = 0; y < texels.height; ++y)
    d3dx::PackRow(format, &texels.argb[size_t{y} * texels.width],
                  static_cast<uint8_t*>(locked.pBits) + ptrdiff_t(y) * locked.Pitch, texels.width);
  return texture->UnlockRect(level);
}

// Takes the top level by value and replaces it with its half on each round. Every level is
// averaged from unpacked A8R8G8B8 texels, so the rounding of a 16-bit format does not build up
// down the chain. The count comes from the texture, as a request for 0 levels does not tell it.
HRESULT FillLevels(IDirect3DTexture8* texture, Texels level, D3DFORMAT format) {
  DWORD levels = texture->GetLevelCount();
  for (DWORD index = 0; index < levels; ++index) {
    if (index > 0) level = HalfLevel(level);
    if (HRESULT hr = WriteLevel(texture, index, level, format); FAILED(hr)) return hr;
  }
  return D3D_OK;
}

D3DFORMAT SourceFormat(d3dx::StoredLayout layout) {
  switch (layout) {
    case d3dx::StoredLayout::Rgba:
      return D3DFMT_A8R8G8B8;
    case d3dx::StoredLayout::Rgb32:
      return D3DFMT_X8R8G8B8;
    case d3dx::StoredLayout::Rgb16:
      return D3DFMT_X1R5G5B5;
    default:
      return D3DFMT_R8G8B8;
  }
}

// Reports the picture's own size and layout, not those chosen for the texture. The cast of kind
// holds because ImageFileKind uses the numbers of D3DXIFF_BMP (0) and D3DXIFF_PNG (3); a new kind
// must keep to that.
void Describe(const ImageFile& image, D3DXIMAGE_INFO* info) {
  if (!info) return;
  *info = {image.width,
           image.height,
           1,
           1,
           SourceFormat(image.layout),
           D3DRTYPE_TEXTURE,
           static_cast<D3DXIMAGE_FILEFORMAT>(image.kind)};
}

}  // namespace

HRESULT D3DXCreateTextureFromFileInMemoryEx(IDirect3DDevice8* device, const void* data, UINT size,
                                            UINT width, UINT height, UINT mipLevels, DWORD usage,
                                            D3DFORMAT format, D3DPOOL pool, DWORD filter,
                                            DWORD /*mipFilter*/, D3DCOLOR colorKey,
                                            D3DXIMAGE_INFO* srcInfo, PALETTEENTRY* /*palette*/,
                                            IDirect3DTexture8** texture) {
  if (!device || !data || size == 0 || !texture) return D3DERR_INVALIDCALL;
  *texture = nullptr;
  ImageFile image;
  if (!d3dx::DecodeImageFile({static_cast<const uint8_t*>(data), size}, image))
    return D3DXERR_INVALIDDATA;
  D3DCAPS8 caps;
  if (HRESULT hr = device->GetDeviceCaps(&caps); FAILED(hr)) return hr;
  if (HRESULT hr = ChooseSize(caps, image, width, height); FAILED(hr)) return hr;
  format = ChooseFormat(format, image, colorKey);
  // PackRow accepts only formats the device stores, so others are stopped before a texture is
  // made.
  if (d3d8::BytesPerPixel(format) == 0) return D3DERR_INVALIDCALL;
  ApplyColorKey(image, colorKey);

  // Holds the texture until detach() below, so a failure while filling the levels releases it and
  // the caller's pointer stays null.
  TComRef<IDirect3DTexture8> made;
  UINT levels = mipLevels == D3DX_DEFAULT ? 0 : mipLevels;
  if (HRESULT hr = device->CreateTexture(width, height, levels, usage, format, pool, &made);
      FAILED(hr))
    return hr;
  if (HRESULT hr = FillLevels(made.get(), TopLevel(image, width, height, filter), format);
      FAILED(hr))
    return hr;
  // Filled in only after every level is written; on failure srcInfo is left untouched.
  Describe(image, srcInfo);
  *texture = made.detach();
  return D3D_OK;
}
