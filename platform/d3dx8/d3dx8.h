// The D3DX 8.1 helpers the system uses, over our software device: textures from image files in
// memory (PNG, BMP), font objects that draw single-byte text through the device, and surfaces
// saved as BMP files.
#pragma once

#include "platform/d3d8/d3d8.h"
#include "platform/win/Windows.h"

// The bytes are not an image file we can read: unknown kind, damaged, truncated, or a picture
// too large for the decoder or for the device's textures.
constexpr HRESULT D3DXERR_INVALIDDATA = static_cast<HRESULT>(0x88760B59u);

// "Take it from the file" for sizes and mip levels, "the usual" for filters.
constexpr UINT D3DX_DEFAULT = 0xFFFFFFFFu;

// Filters: the low byte picks one. NONE places the picture unscaled at texel (0, 0); every
// other filter stretches it over the texture with point sampling.
constexpr DWORD D3DX_FILTER_NONE = 1;
constexpr DWORD D3DX_FILTER_POINT = 2;
constexpr DWORD D3DX_FILTER_LINEAR = 3;
constexpr DWORD D3DX_FILTER_TRIANGLE = 4;
constexpr DWORD D3DX_FILTER_BOX = 5;

enum D3DXIMAGE_FILEFORMAT : uint32_t {
  D3DXIFF_BMP = 0,
  D3DXIFF_JPG = 1,
  D3DXIFF_TGA = 2,
  D3DXIFF_PNG = 3,
  D3DXIFF_DDS = 4,
  D3DXIFF_PPM = 5,
  D3DXIFF_DIB = 6,
};

// What an image file held. Format: A8R8G8B8 for pictures with an alpha channel, X8R8G8B8 for
// 32-bit ones without, X1R5G5B5 for 16-bit ones, R8G8B8 for the rest (palettised included).
struct D3DXIMAGE_INFO {
  UINT Width;
  UINT Height;
  UINT Depth;
  UINT MipLevels;
  D3DFORMAT Format;
  D3DRESOURCETYPE ResourceType;
  D3DXIMAGE_FILEFORMAT ImageFileFormat;
};

struct PALETTEENTRY {
  BYTE peRed;
  BYTE peGreen;
  BYTE peBlue;
  BYTE peFlags;
};

// A texture from a PNG or BMP file held in memory.
// - width, height: 0 or D3DX_DEFAULT take the picture's size; each is rounded up to a power of
//   two when the device reports D3DPTEXTURECAPS_POW2 (and made equal under SQUAREONLY).
// - mipLevels: 0 or D3DX_DEFAULT make the full chain; the smaller levels are box-filtered from
//   the one above (mipFilter is not consulted).
// - format: D3DFMT_UNKNOWN picks A8R8G8B8 when the picture has alpha or a colour key is given,
//   X8R8G8B8 otherwise; any other format the device stores is written as asked.
// - colorKey: 0 keys nothing; otherwise every pixel whose A8R8G8B8 value equals it exactly
//   (pixels without alpha read alpha 0xFF) becomes transparent black, 0x00000000.
// - filter D3DX_FILTER_NONE: texels outside the picture are transparent black.
// - srcInfo, when given, receives what the file held; palette is not used (textures are never
//   palettised).
// Failures: D3DERR_INVALIDCALL for missing pointers or sizes, D3DXERR_INVALIDDATA for bytes
// that do not make a picture, or whatever the device reported. No texture is handed out then.
HRESULT D3DXCreateTextureFromFileInMemoryEx(IDirect3DDevice8* device, const void* data, UINT size,
                                            UINT width, UINT height, UINT mipLevels, DWORD usage,
                                            D3DFORMAT format, D3DPOOL pool, DWORD filter,
                                            DWORD mipFilter, D3DCOLOR colorKey,
                                            D3DXIMAGE_INFO* srcInfo, PALETTEENTRY* palette,
                                            IDirect3DTexture8** texture);

// DrawTextA formats. Vertical centring and bottom alignment apply to the whole block of lines.
constexpr DWORD DT_TOP = 0x0;
constexpr DWORD DT_LEFT = 0x0;
constexpr DWORD DT_CENTER = 0x1;
constexpr DWORD DT_RIGHT = 0x2;
constexpr DWORD DT_VCENTER = 0x4;
constexpr DWORD DT_BOTTOM = 0x8;
constexpr DWORD DT_SINGLELINE = 0x20;
constexpr DWORD DT_NOCLIP = 0x100;
constexpr DWORD DT_CALCRECT = 0x400;

// Text drawn through a device with the glyphs of one font. The object keeps a reference to the
// device and copies what it needs of the font description, so the font handle it was made from
// may be deleted at once.
class ID3DXFont : public IUnknown {
 public:
  // Saves every device state the drawing changes (render and stage-0 states, the stage-0
  // texture, stream 0, the vertex shader); End puts them back. D3DERR_INVALIDCALL when already
  // begun.
  virtual HRESULT Begin() = 0;
  // Draws `count` characters of single-byte (Windows-1252) text, or up to the terminating zero
  // when `count` is negative, in `color` (A8R8G8B8). The text's top-left is the rectangle's
  // left and top; lines break at line feeds and carriage returns unless DT_SINGLELINE; the text
  // is clipped to the rectangle unless DT_NOCLIP. DT_CALCRECT only sets the rectangle's right
  // and bottom to the text's extent. Returns the text's height in pixels (0 for empty text,
  // which draws nothing). Outside Begin/End it makes its own pair.
  virtual INT DrawTextA(const char* text, INT count, RECT* rect, DWORD format, D3DCOLOR color) = 0;
  // D3DERR_INVALIDCALL without a Begin.
  virtual HRESULT End() = 0;
};

// A font object for the description behind `font`: face (through fontconfig, so "Arial" finds
// its metric-compatible stand-in and an empty name the default sans face), height (negative:
// em height; positive: cell height; 0: em height 12), weight, italic, underline and strike-out.
// D3DERR_INVALIDCALL for missing pointers or a dead handle, E_FAIL when no face can be used.
HRESULT D3DXCreateFont(IDirect3DDevice8* device, HFONT font, ID3DXFont** result);

// Writes `rect` of `surface` (all of it when null) as a 32-bit bottom-up BMP file with alpha
// 0xFF. Only D3DXIFF_BMP is written (D3DERR_INVALIDCALL otherwise, and for a rectangle outside
// the surface); E_FAIL when the file cannot be written. palette is not used.
HRESULT D3DXSaveSurfaceToFileA(const char* fileName, D3DXIMAGE_FILEFORMAT format,
                               IDirect3DSurface8* surface, const PALETTEENTRY* palette,
                               const RECT* rect);
