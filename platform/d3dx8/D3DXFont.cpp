// Font objects: glyphs rasterised on first use into a managed A8R8G8B8 atlas (white, coverage
// in alpha) and drawn as textured quads modulated by the text colour, blended with
// SRCALPHA/INVSRCALPHA. Quads sit half a pixel up and left so every pixel centre samples the
// centre of its texel, whatever the rounding of the interpolation.
#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/d3dx8/FontFace.h"
#include "platform/d3dx8/d3dx8.h"

namespace {

using d3dx::FontFace;
using d3dx::GlyphBitmap;

// Draws text as textured quads through a Direct3D 8 device. D3DXCreateFont opens a face and builds
// a FontObject, whose Init must succeed before the font is handed out. DrawTextA splits the text
// into lines, which also puts the glyphs into the atlas, then lays out quads, clips them, turns
// them into vertices and submits them in batches. That order matters because the atlas may grow,
// and its texture be replaced, during the first step only. Begin and End save and restore device
// state around the drawing; DrawTextA calls them itself when the caller has not.
struct FontVertex {
  float x, y, z, rhw;
  D3DCOLOR diffuse;
  float u, v;
};
// The members follow the order kFontFvf implies: 16 bytes of position, 4 of colour and 8 of
// texture coordinates. Padding would break that layout.
static_assert(sizeof(FontVertex) == 28);
constexpr DWORD kFontFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;
constexpr UINT kQuadsPerBatch = 256;
constexpr UINT kVerticesPerQuad = 6;

// Texel (0, 0) of the atlas is opaque white, for underline and strike-out bars; glyphs are
// packed beside it, one texel apart. The atlas starts with room for a few rows of glyphs and
// doubles whenever it fills, so fonts cost texture memory for the characters they draw.
constexpr int32_t kGap = 1;
constexpr int32_t kMinAtlasSize = 64;
constexpr int32_t kFirstAtlasRows = 4;

struct StateValue {
  DWORD state;
  DWORD value;
};
// SavedState is indexed in step with this table and the next, so an entry added to either is
// saved, set and restored without further changes.
constexpr std::array kRenderStates = {
    StateValue{D3DRS_ALPHABLENDENABLE, TRUE},
    StateValue{D3DRS_SRCBLEND, D3DBLEND_SRCALPHA},
    StateValue{D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA},
    StateValue{D3DRS_BLENDOP, D3DBLENDOP_ADD},
    StateValue{D3DRS_ALPHATESTENABLE, FALSE},
    StateValue{D3DRS_CULLMODE, D3DCULL_NONE},
    StateValue{D3DRS_FILLMODE, D3DFILL_SOLID},
    StateValue{D3DRS_ZENABLE, D3DZB_FALSE},
    StateValue{D3DRS_STENCILENABLE, FALSE},
    StateValue{D3DRS_FOGENABLE, FALSE},
    StateValue{D3DRS_LIGHTING, FALSE},
};
// Colour and alpha are both texture times diffuse: white texels leave the text colour as it is,
// and coverage scales its alpha. Point sampling keeps neighbouring texels from mixing.
constexpr std::array kStageStates = {
    StateValue{D3DTSS_COLOROP, D3DTOP_MODULATE},    StateValue{D3DTSS_COLORARG1, D3DTA_TEXTURE},
    StateValue{D3DTSS_COLORARG2, D3DTA_DIFFUSE},    StateValue{D3DTSS_ALPHAOP, D3DTOP_MODULATE},
    StateValue{D3DTSS_ALPHAARG1, D3DTA_TEXTURE},    StateValue{D3DTSS_ALPHAARG2, D3DTA_DIFFUSE},
    StateValue{D3DTSS_MAGFILTER, D3DTEXF_POINT},    StateValue{D3DTSS_MINFILTER, D3DTEXF_POINT},
    StateValue{D3DTSS_MIPFILTER, D3DTEXF_NONE},     StateValue{D3DTSS_TEXCOORDINDEX, 0},
    StateValue{D3DTSS_ADDRESSU, D3DTADDRESS_CLAMP}, StateValue{D3DTSS_ADDRESSV, D3DTADDRESS_CLAMP},
};

// What Begin found on the device, for End to put back.
struct SavedState {
  std::array<DWORD, kRenderStates.size()> render{};
  std::array<DWORD, kStageStates.size()> stage{};
  // These hold references between Begin and End, so the caller's texture and stream stay alive
  // while the font's are bound.
  TComRef<IDirect3DBaseTexture8> texture;
  TComRef<IDirect3DVertexBuffer8> stream;
  UINT stride = 0;
  DWORD vertexShader = 0;
};

// A zero `width` means there is nothing to draw, either because the bitmap was empty or because it
// found no place; `advance` still moves the pen. `cached` is set in both cases, so a failed
// placement is not tried again.
struct AtlasGlyph {
  bool cached = false;
  int32_t x = 0, y = 0;  // top-left texel in the atlas
  int32_t width = 0, height = 0, left = 0, top = 0, advance = 0;
};

// A screen-aligned box of whole pixels and the atlas texel its top-left pixel shows; solid
// boxes show the white texel everywhere.
struct Quad {
  int32_t left, top, right, bottom;
  int32_t u, v;
  bool solid;
};

// `text` points into the caller's string and is not terminated, so a Line is of use only during
// the DrawTextA call that made it.
struct Line {
  const uint8_t* text;
  size_t length;
  int32_t width;
};

// Trims a quad to the rectangle and returns false if nothing remains. Cutting the left or top edge
// moves the texel origin by the same amount: left 10, u 40 and a clip edge at 13 give left 13, u
// 43. The right and bottom need no such step, since AddVertices takes the far texture edge from
// the quad's size.
bool ClipQuad(Quad& quad, const RECT& clip) {
  int32_t cutLeft = std::max(0, clip.left - quad.left);
  int32_t cutTop = std::max(0, clip.top - quad.top);
  quad.left += cutLeft;
  quad.u += cutLeft;
  quad.top += cutTop;
  quad.v += cutTop;
  quad.right = std::min(quad.right, clip.right);
  quad.bottom = std::min(quad.bottom, clip.bottom);
  return quad.left < quad.right && quad.top < quad.bottom;
}

class FontObject final : public TRefCounted<ID3DXFont> {
 public:
  FontObject(IDirect3DDevice8* device, std::unique_ptr<FontFace> face, const LOGFONTA& description,
             const D3DCAPS8& caps)
      : device_(device),
        face_(std::move(face)),
        underline_(description.lfUnderline != 0),
        strikeOut_(description.lfStrikeOut != 0),
        maxAtlasSize_(int32_t(
            std::min<DWORD>({caps.MaxTextureWidth, caps.MaxTextureHeight, DWORD{1} << 14}))) {}

  HRESULT Init();

  HRESULT Begin() override;
  INT DrawTextA(const char* text, INT count, RECT* rect, DWORD format, D3DCOLOR color) override;
  HRESULT End() override;

 private:
  const AtlasGlyph& Glyph(uint8_t character);
  bool Place(int32_t width, int32_t height, int32_t& x, int32_t& y);
  HRESULT MakeAtlas(int32_t size, TComRef<IDirect3DTexture8>& atlas) const;
  bool GrowAtlas();
  void StoreGlyph(const GlyphBitmap& bitmap, int32_t x, int32_t y);

  void SplitLines(const uint8_t* text, size_t length, bool singleLine);
  void AddLineQuads(const Line& line, int32_t left, int32_t top);
  void AddVertices(const Quad& quad, D3DCOLOR color);
  void ApplyStates();
  void Submit();

  TComRef<IDirect3DDevice8> device_;
  std::unique_ptr<FontFace> face_;
  bool underline_;
  bool strikeOut_;
  int32_t maxAtlasSize_;

  TComRef<IDirect3DTexture8> atlas_;
  int32_t atlasSize_ = 0;
  // Packing starts at x = 2 on a shelf one texel high, which leaves texel (0, 0) and the gap
  // beside it untouched.
  int32_t shelfX_ = 1 + kGap, shelfY_ = 0, shelfHeight_ = 1;
  std::array<AtlasGlyph, 256> glyphs_;

  TComRef<IDirect3DVertexBuffer8> vertexBuffer_;
  bool begun_ = false;
  SavedState saved_;

  // Kept between calls so drawing allocates nothing once warmed up.
  std::vector<Line> lines_;
  std::vector<Quad> quads_;
  std::vector<FontVertex> vertices_;
};

// ---- Atlas -----------------------------------------------------------------------------------

HRESULT FontObject::MakeAtlas(int32_t size, TComRef<IDirect3DTexture8>& atlas) const {
  if (HRESULT hr = device_->CreateTexture(UINT(size), UINT(size), 1, 0, D3DFMT_A8R8G8B8,
                                          D3DPOOL_MANAGED, &atlas);
      FAILED(hr))
    return hr;
  D3DLOCKED_RECT locked;
  if (HRESULT hr = atlas->LockRect(0, &locked, nullptr, 0); FAILED(hr)) return hr;
  // Rows are cleared one at a time because Pitch may exceed 4 * size. Clearing also makes the gaps
  // between glyphs transparent.
  for (int32_t y = 0; y < size; ++y)
    std::memset(static_cast<uint8_t*>(locked.pBits) + ptrdiff_t{y} * locked.Pitch, 0,
                4 * size_t(size));
  *static_cast<uint32_t*>(locked.pBits) = 0xFFFFFFFF;
  return atlas->UnlockRect(0);
}

HRESULT FontObject::Init() {
  // Four rows of a 20-pixel cell need 80 texels, rounded up to 128. The inner max below keeps the
  // upper bound from falling under the lower one, which std::clamp does not allow.
  auto wanted = int32_t(std::bit_ceil(uint32_t(kFirstAtlasRows * face_->CellHeight())));
  int32_t size = std::clamp(wanted, kMinAtlasSize, std::max(kMinAtlasSize, maxAtlasSize_));
  if (HRESULT hr = MakeAtlas(size, atlas_); FAILED(hr)) return hr;
  atlasSize_ = size;
  return device_->CreateVertexBuffer(kQuadsPerBatch * kVerticesPerQuad * sizeof(FontVertex),
                                     D3DUSAGE_WRITEONLY, kFontFvf, D3DPOOL_MANAGED, &vertexBuffer_);
}

// Doubles the atlas, keeping what it holds at the same texels.
bool FontObject::GrowAtlas() {
  int32_t size = atlasSize_ * 2;
  TComRef<IDirect3DTexture8> grown;
  if (size > maxAtlasSize_ || FAILED(MakeAtlas(size, grown))) return false;
  D3DLOCKED_RECT from, to;
  if (FAILED(atlas_->LockRect(0, &from, nullptr, D3DLOCK_READONLY))) return false;
  if (FAILED(grown->LockRect(0, &to, nullptr, 0))) {
    atlas_->UnlockRect(0);
    return false;
  }
  for (int32_t y = 0; y < atlasSize_; ++y)
    std::memcpy(static_cast<uint8_t*>(to.pBits) + ptrdiff_t{y} * to.Pitch,
                static_cast<const uint8_t*>(from.pBits) + ptrdiff_t{y} * from.Pitch,
                4 * size_t(atlasSize_));
  atlas_->UnlockRect(0);
  grown->UnlockRect(0);
  // Texel positions in glyphs_ remain right after the swap; the normalised coordinates change,
  // which is why AddVertices divides by the current size.
  atlas_ = std::move(grown);
  atlasSize_ = size;
  return true;
}

// Shelf packing: glyphs fill a row left to right; a glyph that does not fit opens a new row
// below the tallest glyph of this one, and the atlas grows when it runs out of rows.
bool FontObject::Place(int32_t width, int32_t height, int32_t& x, int32_t& y) {
  for (;;) {
    // A row that is already empty is not skipped: a glyph too wide for it needs a larger atlas,
    // not another row. In a 64-texel atlas with shelfX_ at 60 and a first row 12 high, a 10 x 14
    // glyph moves to (0, 13) and leaves shelfX_ at 11.
    if (shelfX_ + width > atlasSize_ && shelfX_ > 0) {
      shelfY_ += shelfHeight_ + kGap;
      shelfX_ = 0;
      shelfHeight_ = 0;
    }
    if (width <= atlasSize_ && shelfY_ + height <= atlasSize_) break;
    // The fit is tested again after growing, since one doubling may not be enough; the loop ends
    // when GrowAtlas refuses.
    if (!GrowAtlas()) return false;
  }
  x = shelfX_;
  y = shelfY_;
  shelfX_ += width + kGap;
  shelfHeight_ = std::max(shelfHeight_, height);
  return true;
}

void FontObject::StoreGlyph(const GlyphBitmap& bitmap, int32_t x, int32_t y) {
  D3DLOCKED_RECT locked;
  if (FAILED(atlas_->LockRect(0, &locked, nullptr, 0))) return;
  for (int32_t row = 0; row < bitmap.height; ++row) {
    auto* texel = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.pBits) +
                                              ptrdiff_t{y + row} * locked.Pitch) +
                  x;
    const uint8_t* coverage = &bitmap.coverage[size_t(row) * size_t(bitmap.width)];
    for (int32_t column = 0; column < bitmap.width; ++column)
      texel[column] = uint32_t{coverage[column]} << 24 | 0x00FFFFFF;
  }
  atlas_->UnlockRect(0);
}

// The glyph of a character, rasterised and packed on first use. A glyph that cannot be packed
// keeps its advance and draws nothing.
const AtlasGlyph& FontObject::Glyph(uint8_t character) {
  AtlasGlyph& glyph = glyphs_[character];
  if (glyph.cached) return glyph;
  GlyphBitmap bitmap = face_->Render(character);
  glyph = {true, 0, 0, 0, 0, bitmap.left, bitmap.top, bitmap.advance};
  if (bitmap.width > 0 && bitmap.height > 0 &&
      Place(bitmap.width, bitmap.height, glyph.x, glyph.y)) {
    glyph.width = bitmap.width;
    glyph.height = bitmap.height;
    StoreGlyph(bitmap, glyph.x, glyph.y);
  }
  return glyph;
}

// ---- Layout ----------------------------------------------------------------------------------

// Breaks the text at "\r\n", "\n" and "\r" (unless single-line) and measures each line; every
// glyph is in the atlas afterwards, so the atlas no longer changes while quads are made.
void FontObject::SplitLines(const uint8_t* text, size_t length, bool singleLine) {
  lines_.clear();
  Line line{text, 0, 0};
  for (size_t i = 0; i < length; ++i) {
    uint8_t character = text[i];
    if (!singleLine && (character == '\n' || character == '\r')) {
      lines_.push_back(line);
      if (character == '\r' && i + 1 < length && text[i + 1] == '\n') ++i;
      line = {text + i + 1, 0, 0};
      continue;
    }
    line.width += Glyph(character).advance;
    ++line.length;
  }
  // The last line is added even when empty, so "a\n" makes two lines and is two cell heights tall.
  lines_.push_back(line);
}

void FontObject::AddLineQuads(const Line& line, int32_t left, int32_t top) {
  int32_t pen = left;
  // glyph.top is measured upwards from the baseline: with `top` 100 and an ascent of 13, a glyph
  // whose own top is 10 starts at y = 103.
  int32_t baseline = top + face_->Ascent();
  for (size_t i = 0; i < line.length; ++i) {
    const AtlasGlyph& glyph = glyphs_[line.text[i]];
    if (glyph.width > 0)
      quads_.push_back({pen + glyph.left, baseline - glyph.top, pen + glyph.left + glyph.width,
                        baseline - glyph.top + glyph.height, glyph.x, glyph.y, false});
    pen += glyph.advance;
  }
  // Bars follow the glyphs of their line and so are blended over them; an empty line gets none.
  for (auto [wanted, bar] :
       {std::pair{underline_, face_->Underline()}, std::pair{strikeOut_, face_->StrikeOut()}})
    if (wanted && line.width > 0)
      quads_.push_back(
          {left, top + bar.top, left + line.width, top + bar.top + bar.thickness, 0, 0, true});
}

void FontObject::AddVertices(const Quad& quad, D3DCOLOR color) {
  float scale = 1.0f / float(atlasSize_);
  // For a quad with left 10 and u 2, x starts at 9.5, so the centre of pixel 10 falls on texel
  // position 2.5, the middle of texel 2.
  float x0 = float(quad.left) - 0.5f, x1 = float(quad.right) - 0.5f;
  float y0 = float(quad.top) - 0.5f, y1 = float(quad.bottom) - 0.5f;
  // The corners of a solid quad all sample the centre of texel (0, 0), so the u and v that
  // ClipQuad may have shifted are ignored.
  float u0 = quad.solid ? 0.5f * scale : float(quad.u) * scale;
  float v0 = quad.solid ? 0.5f * scale : float(quad.v) * scale;
  float u1 = quad.solid ? u0 : float(quad.u + quad.right - quad.left) * scale;
  float v1 = quad.solid ? v0 : float(quad.v + quad.bottom - quad.top) * scale;
  FontVertex topLeft{x0, y0, 0, 1, color, u0, v0}, topRight{x1, y0, 0, 1, color, u1, v0};
  FontVertex bottomLeft{x0, y1, 0, 1, color, u0, v1}, bottomRight{x1, y1, 0, 1, color, u1, v1};
  for (const FontVertex& vertex :
       {topLeft, topRight, bottomRight, topLeft, bottomRight, bottomLeft})
    vertices_.push_back(vertex);
}

// ---- Drawing ---------------------------------------------------------------------------------

void FontObject::ApplyStates() {
  // Everything is set again on each draw, even between Begin and End: the caller may have changed
  // states since, and GrowAtlas may have replaced the texture.
  for (const StateValue& entry : kRenderStates)
    device_->SetRenderState(D3DRENDERSTATETYPE(entry.state), entry.value);
  for (const StateValue& entry : kStageStates)
    device_->SetTextureStageState(0, D3DTEXTURESTAGESTATETYPE(entry.state), entry.value);
  device_->SetTexture(0, atlas_.get());
  device_->SetVertexShader(kFontFvf);
  device_->SetStreamSource(0, vertexBuffer_.get(), sizeof(FontVertex));
}

void FontObject::Submit() {
  const UINT batch = kQuadsPerBatch * kVerticesPerQuad;
  // Each batch is written from the start of the buffer and drawn before the next overwrites it.
  // 300 quads make 1800 vertices: one batch of 1536 and one of 264, or 512 and 88 triangles.
  for (size_t first = 0; first < vertices_.size(); first += batch) {
    UINT count = UINT(std::min<size_t>(batch, vertices_.size() - first));
    BYTE* data = nullptr;
    if (FAILED(vertexBuffer_->Lock(0, count * sizeof(FontVertex), &data, 0))) return;
    std::memcpy(data, &vertices_[first], count * sizeof(FontVertex));
    vertexBuffer_->Unlock();
    device_->DrawPrimitive(D3DPT_TRIANGLELIST, 0, count / 3);
  }
}

HRESULT FontObject::Begin() {
  // A second Begin would save the font's own states over the caller's, so it is refused until End.
  if (begun_) return D3DERR_INVALIDCALL;
  for (size_t i = 0; i < kRenderStates.size(); ++i)
    device_->GetRenderState(D3DRENDERSTATETYPE(kRenderStates[i].state), &saved_.render[i]);
  for (size_t i = 0; i < kStageStates.size(); ++i)
    device_->GetTextureStageState(0, D3DTEXTURESTAGESTATETYPE(kStageStates[i].state),
                                  &saved_.stage[i]);
  device_->GetTexture(0, &saved_.texture);
  device_->GetStreamSource(0, &saved_.stream, &saved_.stride);
  device_->GetVertexShader(&saved_.vertexShader);
  begun_ = true;
  return D3D_OK;
}

HRESULT FontObject::End() {
  if (!begun_) return D3DERR_INVALIDCALL;
  for (size_t i = 0; i < kRenderStates.size(); ++i)
    device_->SetRenderState(D3DRENDERSTATETYPE(kRenderStates[i].state), saved_.render[i]);
  for (size_t i = 0; i < kStageStates.size(); ++i)
    device_->SetTextureStageState(0, D3DTEXTURESTAGESTATETYPE(kStageStates[i].state),
                                  saved_.stage[i]);
  device_->SetTexture(0, saved_.texture.get());
  device_->SetStreamSource(0, saved_.stream.get(), saved_.stride);
  device_->SetVertexShader(saved_.vertexShader);
  saved_ = {};
  begun_ = false;
  return D3D_OK;
}

INT FontObject::DrawTextA(const char* text, INT count, RECT* rect, DWORD format, D3DCOLOR color) {
  if (!text || !rect) return 0;
  // A negative count means the text ends at a zero byte; otherwise exactly `count` bytes are used,
  // zeros included.
  size_t length = count < 0 ? std::strlen(text) : size_t(count);
  if (length == 0) return 0;
  SplitLines(reinterpret_cast<const uint8_t*>(text), length, format & DT_SINGLELINE);
  int32_t lineHeight = face_->CellHeight();
  int32_t height = int32_t(lines_.size()) * lineHeight;
  if (format & DT_CALCRECT) {
    int32_t widest = 0;
    for (const Line& line : lines_) widest = std::max(widest, line.width);
    rect->right = rect->left + widest;
    rect->bottom = rect->top + height;
    return height;
  }
  // DT_BOTTOM wins over DT_VCENTER. For a rectangle from 0 to 100 and 40 pixels of text, they give
  // 60 and 30.
  int32_t top = format & DT_BOTTOM    ? rect->bottom - height
                : format & DT_VCENTER ? rect->top + (rect->bottom - rect->top - height) / 2
                                      : rect->top;
  quads_.clear();
  for (const Line& line : lines_) {
    // `room` is negative for a line wider than the rectangle, so right-aligned and centred text
    // then starts left of it and is clipped unless DT_NOCLIP is set.
    int32_t room = rect->right - rect->left - line.width;
    int32_t left = format & DT_RIGHT    ? rect->left + room
                   : format & DT_CENTER ? rect->left + room / 2
                                        : rect->left;
    AddLineQuads(line, left, top);
    top += lineHeight;
  }
  vertices_.clear();
  for (Quad& quad : quads_)
    if ((format & DT_NOCLIP) || ClipQuad(quad, *rect)) AddVertices(quad, color);
  // With nothing visible the device's state is neither saved nor set, yet the height is still
  // returned.
  if (vertices_.empty()) return height;
  // Inside the caller's own Begin and End, several calls share one save; otherwise this call
  // brackets itself and puts the saved state back.
  bool ownPair = !begun_;
  if (ownPair) Begin();
  ApplyStates();
  Submit();
  if (ownPair) End();
  return height;
}

}  // namespace

HRESULT D3DXCreateFont(IDirect3DDevice8* device, HFONT font, ID3DXFont** result) {
  if (!device || !font || !result) return D3DERR_INVALIDCALL;
  *result = nullptr;
  LOGFONTA description;
  if (!GetFontDescription(font, &description)) return D3DERR_INVALIDCALL;
  std::unique_ptr<FontFace> face = FontFace::Open(description);
  if (!face) return E_FAIL;
  D3DCAPS8 caps;
  if (HRESULT hr = device->GetDeviceCaps(&caps); FAILED(hr)) return hr;
  // `made` owns the object until detach hands its reference to the caller, so a failing Init
  // releases it.
  TComRef<FontObject> made;
  made.attach(new FontObject(device, std::move(face), description, caps));
  if (HRESULT hr = made->Init(); FAILED(hr)) return hr;
  *result = made.detach();
  return D3D_OK;
}
