// The sprite engine, sprites, the animated sprite and the collision tests.
#include "engine/sprites/KelvoSprite.h"

#include <algorithm>
#include <cstring>

#include "engine/screen/KelvoScreen.h"
#include "engine/sprites/KelvoUtils.h"
#include "platform/d3d8/PixelFormat.h"
#include "platform/vcl/Rtti.h"

namespace {

// A picture that yields no whole tile has no patterns; placing one would divide by zero.
bool HasPatterns(const TImageListItem* Item) {
  return Item->PatternColumns() > 0 && Item->PatternRows() > 0;
}

// A corner from a corner and a size. Integer sums wrap around, as 32-bit arithmetic without
// overflow checks does, so that no stored size makes this undefined.
int32_t Beyond(int32_t Corner, int32_t Size) {
  return int32_t(uint32_t(Corner) + uint32_t(Size));
}

// The top-left pixel of a pattern's tile inside the picture, counted row by row.
POINT TileOrigin(const TImageListItem* Item, int32_t Pattern) {
  const int32_t columns = Item->PatternColumns();
  return POINT{Pattern % columns * Item->TileWidth(), Pattern / columns * Item->TileHeight()};
}

}  // namespace

// ---- Engine ----------------------------------------------------------------------------------

TKelvoSprite::TKelvoSprite(TComponent* AOwner) : TComponent(AOwner) {}

TKelvoSprite::~TKelvoSprite() {
  // Each sprite's destructor takes it out of both lists.
  while (FSprites.Count() > 0) delete FSprites.Items(FSprites.Count() - 1);
}

const TClassInfo& TKelvoSprite::StaticClassInfo() {
  static const TClassInfo info =
      TClassBuilder<TKelvoSprite>("TKelvoSprite", &TComponent::StaticClassInfo())
          .Creatable()
          .Property("DrawAreaX1", &TKelvoSprite::FDrawAreaX1)
          .Property("DrawAreaY1", &TKelvoSprite::FDrawAreaY1)
          .Property("DrawAreaX2", &TKelvoSprite::FDrawAreaX2)
          .Property("DrawAreaY2", &TKelvoSprite::FDrawAreaY2)
          .Build();
  return info;
}

const TClassInfo& TKelvoSprite::ClassInfo() const {
  return StaticClassInfo();
}

void TKelvoSprite::Move(float Delta) {
  const int count = FSprites.Count();
  for (int i = 0; i < count; ++i) FSprites.Items(i)->DoMove(Delta);
}

void TKelvoSprite::Draw() {
  const int count = FSprites.Count();
  for (int i = 0; i < count; ++i) FSprites.Items(i)->DoDraw();
}

void TKelvoSprite::Insert(TSprite* Sprite) {
  // The first place whose sprite is not below the new one's layer.
  int lo = 0;
  int hi = FSprites.Count() - 1;
  while (hi >= lo) {
    const int mid = (lo + hi) / 2;
    if (FSprites.Items(mid)->FZ < Sprite->FZ)
      lo = mid + 1;
    else
      hi = mid - 1;
  }
  FSprites.Insert(lo, Sprite);
}

void TKelvoSprite::Remove(TSprite* Sprite) {
  FSprites.Remove(Sprite);
}

// ---- Sprite: life ----------------------------------------------------------------------------

TSprite::TSprite(TKelvoSprite* Engine) : FEngine(Engine) {
  FEngine->Insert(this);
}

TSprite::~TSprite() {
  FEngine->Remove(this);
  FEngine->FDeadSprites.Remove(this);
}

void TSprite::Assign(TSprite* Source) {
  SetName(Source->FName);
  FX = Source->FX;
  FY = Source->FY;
  FTopRightX = Source->FTopRightX;
  FTopRightY = Source->FTopRightY;
  FBottomRightX = Source->FBottomRightX;
  FBottomRightY = Source->FBottomRightY;
  FBottomLeftX = Source->FBottomLeftX;
  FBottomLeftY = Source->FBottomLeftY;
  SetZ(Source->FZ);
  SetRed(Source->FRed);
  SetGreen(Source->FGreen);
  SetBlue(Source->FBlue);
  SetAlpha(Source->FAlpha);
  // The source's own corner colours win over the one built from its channels.
  FColors = Source->FColors;
  SetPatternIndex(Source->FPatternIndex);
  FCollide = Source->FCollide;
  FPixelCheck = Source->FPixelCheck;
  FPixelOnly = Source->FPixelOnly;
  FRotation = Source->FRotation;
  SetImage(Source->FImage);
  FScaleX = Source->FScaleX;
  FScaleY = Source->FScaleY;
  FOffsetX = Source->FOffsetX;
  FOffsetY = Source->FOffsetY;
  FCenterX = Source->FCenterX;
  FCenterY = Source->FCenterY;
  FMirrorY = Source->FMirrorY;
  FMirrorX = Source->FMirrorX;
  FBlendMode = Source->FBlendMode;
  FVisible = Source->FVisible;
  FDrawMode = Source->FDrawMode;
}

// ---- Sprite: place, size, layer, picture -----------------------------------------------------

void TSprite::SetX(float V) {
  FX = V;
  FTopRightX = static_cast<float>(static_cast<long double>(V) + FWidth);
  FBottomRightX = FTopRightX;
  FBottomLeftX = V;
  FBounds.left = Rnd(V);
  FBounds.right = Beyond(FBounds.left, FWidth);
  FMiddleX = static_cast<float>(FWidth / 2.0L + FX);
}

void TSprite::SetY(float V) {
  FY = V;
  FTopRightY = V;
  FBottomRightY = static_cast<float>(static_cast<long double>(V) + FHeight);
  FBottomLeftY = FBottomRightY;
  FBounds.top = Rnd(V);
  FBounds.bottom = Beyond(FBounds.top, FHeight);
  FMiddleY = static_cast<float>(FHeight / 2.0L + FY);
}

void TSprite::SetWidth(int32_t V) {
  FWidth = V;
  FBounds.right = Beyond(FBounds.left, V);
}

void TSprite::SetHeight(int32_t V) {
  FHeight = V;
  FBounds.bottom = Beyond(FBounds.top, V);
}

void TSprite::SetZ(int32_t V) {
  if (V == FZ) return;
  FZ = V;
  FEngine->Remove(this);
  FEngine->Insert(this);
}

void TSprite::SetImage(TImageListItem* Item) {
  FImage = Item;
  if (!Item) return;
  FWidth = Item->TileWidth();
  FHeight = Item->TileHeight();
  FBounds.right = Beyond(FBounds.left, FWidth);
  FBounds.bottom = Beyond(FBounds.top, FHeight);
  SetX(FX);
  SetY(FY);
}

void TSprite::SetName(const std::string& S) {
  FName = S;
}

// ---- Sprite: patterns ------------------------------------------------------------------------

void TSprite::SetPatternIndex(int32_t V) {
  FPatternIndex = V;
  if (!FImage || !HasPatterns(FImage)) return;
  FPatternIndex = std::min(V, FImage->PatternCount() - 1);
  const POINT origin = TileOrigin(FImage, FPatternIndex);
  FPatternLeft = origin.x;
  FPatternTop = origin.y;
}

void TSprite::GetPatternRect(RECT& R) {
  R = RECT{0, 0, 0, 0};
  if (!FImage || !HasPatterns(FImage)) return;
  FPatternIndex = std::clamp(FPatternIndex, 0, FImage->PatternCount() - 1);
  const POINT origin = TileOrigin(FImage, FPatternIndex);
  R = RECT{origin.x, origin.y, origin.x + FImage->TileWidth(), origin.y + FImage->TileHeight()};
}

// ---- Sprite: colours -------------------------------------------------------------------------

void TSprite::SetColor(D3DCOLOR C) {
  FColors.fill(C);
}

void TSprite::SetChannel(int32_t& Channel, int32_t V) {
  Channel = V;
  // Only the low byte of each channel enters the colour.
  SetColor(MakeColor(uint8_t(FRed), uint8_t(FGreen), uint8_t(FBlue), uint8_t(FAlpha)));
}

void TSprite::SetRed(int32_t V) {
  SetChannel(FRed, V);
}
void TSprite::SetGreen(int32_t V) {
  SetChannel(FGreen, V);
}
void TSprite::SetBlue(int32_t V) {
  SetChannel(FBlue, V);
}
void TSprite::SetAlpha(int32_t V) {
  SetChannel(FAlpha, V);
}

// ---- Sprite: hooks, drawing ------------------------------------------------------------------

void TSprite::DoCollision(TSprite*, int32_t, int32_t) {}

void TSprite::DoMove(float) {}

bool TSprite::InDrawArea() const {
  const TKelvoSprite& e = *FEngine;
  if (e.FDrawAreaX1 == 0 && e.FDrawAreaY1 == 0 && e.FDrawAreaX2 == 0 && e.FDrawAreaY2 == 0)
    return true;
  // Only the top-left corner counts, bounds included.
  const int32_t x = Rnd(FX);
  const int32_t y = Rnd(FY);
  return e.FDrawAreaX1 <= x && x <= e.FDrawAreaX2 && e.FDrawAreaY1 <= y && y <= e.FDrawAreaY2;
}

void TSprite::DoDraw() {
  if (!FVisible || !FImage) return;
  if (!FImage->Ready()) {
    // Asked again on every draw while the picture has no texture; the answer changes nothing.
    MessageBoxA(nullptr, "No KelvoImageList assigned to sprite!", "Error", MB_OKCANCEL);
    return;
  }
  if (!InDrawArea()) return;
  long double x = static_cast<long double>(FX) + FOffsetX;
  long double y = static_cast<long double>(FY) + FOffsetY;
  if (FDrawMode == 0) {
    x -= FEngine->FViewX;
    y -= FEngine->FViewY;
  } else if (FDrawMode != 1) {
    return;
  }
  FImage->DrawEx(Rnd(x), Rnd(y), FRotation, FCenterX, FCenterY, FScaleX, FScaleY, FColors[0],
                 FColors[1], FColors[2], FColors[3], FMirrorY, FMirrorX, FPatternIndex, FBlendMode);
}

// ---- Animated sprite -------------------------------------------------------------------------

TSimpleAnimSprite::TSimpleAnimSprite(TKelvoSprite* Engine) : TSprite(Engine) {}

void TSimpleAnimSprite::SetAnimStart(int32_t V) {
  FAnimStart = V;
  FAnimPos = static_cast<float>(V);
}

void TSimpleAnimSprite::Assign(TSprite* Source) {
  if (auto* anim = dynamic_cast<TSimpleAnimSprite*>(Source)) {
    FAnimating = anim->FAnimating;
    SetAnimStart(anim->FAnimStart);
    FAnimCount = anim->FAnimCount;
    FAnimSpeed = anim->FAnimSpeed;
    FLooped = anim->FLooped;
  }
  TSprite::Assign(Source);
}

void TSimpleAnimSprite::DoMove(float Delta) {
  if (!FAnimating) return;
  const int32_t last = FAnimStart + FAnimCount - 1;
  if (FReverse) {
    FAnimPos = static_cast<float>(FAnimPos - static_cast<long double>(FAnimSpeed) * Delta);
    if (FAnimStart > static_cast<long double>(FAnimPos)) {
      if (FLooped) {
        FAnimPos = static_cast<float>(last);
      } else {
        FAnimPos = static_cast<float>(FAnimStart);
        FAnimating = false;
      }
    }
  } else {
    FAnimPos = static_cast<float>(static_cast<long double>(FAnimSpeed) * Delta + FAnimPos);
    // Written as a negation so that a position that is not a number counts as past the end.
    if (!(last >= static_cast<long double>(FAnimPos))) {
      if (FLooped) {
        FAnimPos = static_cast<float>(FAnimStart);
      } else {
        FAnimPos = static_cast<float>(last);
        FAnimating = false;
      }
    }
  }
  // Straight into the field: not clamped, and the tile position stays where it was.
  FPatternIndex = Rnd(FAnimPos);
}

// ---- Collision -------------------------------------------------------------------------------

void TSprite::Kill() {
  if (FDead) return;
  FDead = true;
  FEngine->FDeadSprites.Add(this);
}

void TSprite::Collision(TSprite* Other) {
  if (!FCollide || !Other->FCollide || FDead || Other->FDead) return;
  RECT overlap;
  if (!IntersectRect(&overlap, &FBounds, &Other->FBounds)) return;
  // Either side asking for texels only means the rectangles can never settle it.
  if ((FPixelCheck && Other->FPixelCheck) || FPixelOnly || Other->FPixelOnly) {
    const std::optional<TPixelHit> hit = PixelCollide(this, Other, overlap);
    if (!hit) return;
    DoCollision(Other, hit->InA.x, hit->InA.y);
    Other->DoCollision(this, hit->InB.x, hit->InB.y);
    return;
  }
  DoCollision(Other, 0, 0);
  Other->DoCollision(this, 0, 0);
}

namespace {

// A read-only lock on level 0, held for one test.
class TLevelLock {
 public:
  explicit TLevelLock(IDirect3DTexture8* Texture) : FTexture(Texture) {
    if (FAILED(FTexture->LockRect(0, &FLocked, nullptr, D3DLOCK_READONLY))) FTexture = nullptr;
  }
  ~TLevelLock() {
    if (FTexture) FTexture->UnlockRect(0);
  }
  TLevelLock(const TLevelLock&) = delete;
  TLevelLock& operator=(const TLevelLock&) = delete;
  bool Locked() const { return FTexture != nullptr; }
  const D3DLOCKED_RECT& Rect() const { return FLocked; }

 private:
  IDirect3DTexture8* FTexture;
  D3DLOCKED_RECT FLocked{};
};

// The screen rectangle a sprite's tile covers from its top-left corner: a box larger than its
// tile shows nothing beyond it.
RECT TileCover(const TSprite* S) {
  return RECT{S->FBounds.left, S->FBounds.top, S->FBounds.left + S->FImage->TileWidth(),
              S->FBounds.top + S->FImage->TileHeight()};
}

// The top-left texel of the tile drawing shows for the sprite's pattern, clamped to the last
// pattern as drawing clamps it. An animated sprite writes its pattern without placing the tile,
// so FPatternLeft and FPatternTop cannot be trusted here.
POINT DrawnTileOrigin(const TSprite* S) {
  return TileOrigin(S->FImage, std::min(S->FPatternIndex, S->FImage->PatternCount() - 1));
}

// A sprite can be read texel by texel when it shows a real tile lying inside its texture.
bool TileReadable(const TSprite* S, const D3DSURFACE_DESC& Level) {
  const int64_t w = S->FImage->TileWidth();
  const int64_t h = S->FImage->TileHeight();
  if (S->FPatternIndex < 0 || w <= 0 || h <= 0 || !HasPatterns(S->FImage)) return false;
  const POINT origin = DrawnTileOrigin(S);
  return origin.x >= 0 && origin.y >= 0 && origin.x + w <= int64_t{Level.Width} &&
         origin.y + h <= int64_t{Level.Height};
}

// Where the texel drawn at screen pixel (x, y) lies in a locked level: column Column0 +
// x * ColumnStep and row Row0 + y * RowStep. Mirroring flips within the tile, as drawing does.
struct TTexelWalk {
  const uint8_t* Bits;
  int64_t Pitch;
  int64_t Column0, ColumnStep;
  int64_t Row0, RowStep;

  TTexelWalk(const TSprite* S, const D3DLOCKED_RECT& Locked)
      : Bits(static_cast<const uint8_t*>(Locked.pBits)), Pitch(Locked.Pitch) {
    const POINT origin = DrawnTileOrigin(S);
    const int64_t lastColumn = origin.x + int64_t{S->FImage->TileWidth()} - 1;
    const int64_t lastRow = origin.y + int64_t{S->FImage->TileHeight()} - 1;
    ColumnStep = S->FMirrorX ? -1 : 1;
    Column0 = S->FMirrorX ? lastColumn + S->FBounds.left : origin.x - S->FBounds.left;
    RowStep = S->FMirrorY ? -1 : 1;
    Row0 = S->FMirrorY ? lastRow + S->FBounds.top : origin.y - S->FBounds.top;
  }
  const uint8_t* Row(int32_t Y) const { return Bits + (Row0 + Y * RowStep) * Pitch; }
  int64_t Column(int32_t X) const { return Column0 + X * ColumnStep; }
};

// The bits of a texel that make it solid: its alpha where the format has one, so that an
// invisible texel never collides whatever its colour; otherwise any bit. A colour-keyed
// picture keys to all zeros, which neither rule counts.
uint32_t SolidMask(D3DFORMAT Format) {
  switch (Format) {
    case D3DFMT_A8R8G8B8:
      return 0xFF000000u;
    case D3DFMT_A1R5G5B5:
      return 0x8000u;
    case D3DFMT_A4R4G4B4:
      return 0xF000u;
    default:
      return 0xFFFFFFFFu;
  }
}

template <int Size>
bool Solid(const uint8_t* Texel, uint32_t Mask) {
  uint32_t value = 0;
  std::memcpy(&value, Texel, Size);
  return (value & Mask) != 0;
}

POINT InBox(const TSprite* S, int32_t X, int32_t Y) {
  return POINT{X - S->FBounds.left, Y - S->FBounds.top};
}

template <int Size>
std::optional<TPixelHit> Scan(const TSprite* A, const TTexelWalk& WalkA, const TSprite* B,
                              const TTexelWalk& WalkB, const RECT& R, uint32_t Mask) {
  for (int32_t y = R.top; y < R.bottom; ++y) {
    const uint8_t* rowA = WalkA.Row(y);
    const uint8_t* rowB = WalkB.Row(y);
    for (int32_t x = R.left; x < R.right; ++x) {
      if (Solid<Size>(rowA + WalkA.Column(x) * Size, Mask) &&
          Solid<Size>(rowB + WalkB.Column(x) * Size, Mask))
        return TPixelHit{InBox(A, x, y), InBox(B, x, y)};
    }
  }
  return std::nullopt;
}

std::optional<TPixelHit> ScanTexels(const TSprite* A, const TSprite* B, const RECT& R,
                                    D3DFORMAT Format) {
  IDirect3DTexture8* textureA = A->FImage->Texture();
  IDirect3DTexture8* textureB = B->FImage->Texture();
  const TLevelLock lockA(textureA);
  if (!lockA.Locked()) return std::nullopt;
  // Two sprites of one picture read through the one lock.
  std::optional<TLevelLock> lockB;
  if (textureB != textureA) {
    lockB.emplace(textureB);
    if (!lockB->Locked()) return std::nullopt;
  }
  const TTexelWalk walkA(A, lockA.Rect());
  const TTexelWalk walkB(B, lockB ? lockB->Rect() : lockA.Rect());
  const uint32_t mask = SolidMask(Format);
  switch (d3d8::BytesPerPixel(Format)) {
    case 4:
      return Scan<4>(A, walkA, B, walkB, R, mask);
    default:
      return Scan<2>(A, walkA, B, walkB, R, mask);
  }
}

}  // namespace

std::optional<TPixelHit> PixelCollide(TSprite* A, TSprite* B, const RECT& I) {
  if (!A->FPixelCheck || !B->FPixelCheck) return std::nullopt;
  // A hit that cannot name a texel names the overlap's top-left corner, a point in both boxes.
  const TPixelHit unlocated{InBox(A, I.left, I.top), InBox(B, I.left, I.top)};
  if (A == B) return unlocated;
  if (!A->FImage || !B->FImage || !A->FImage->Texture() || !B->FImage->Texture())
    return std::nullopt;
  D3DSURFACE_DESC levelA{};
  D3DSURFACE_DESC levelB{};
  if (FAILED(A->FImage->Texture()->GetLevelDesc(0, &levelA)) ||
      FAILED(B->FImage->Texture()->GetLevelDesc(0, &levelB)))
    return std::nullopt;
  if (levelA.Format != levelB.Format) return unlocated;
  const int texelBytes = d3d8::BytesPerPixel(levelA.Format);
  // Never read outside the tile: a negative pattern (the whole picture squeezed into a tile)
  // or a tile off its texture is not tested.
  if (texelBytes == 0 || !TileReadable(A, levelA) || !TileReadable(B, levelB)) return std::nullopt;
  const RECT coverA = TileCover(A);
  const RECT coverB = TileCover(B);
  const RECT scan{std::max({I.left, coverA.left, coverB.left}),
                  std::max({I.top, coverA.top, coverB.top}),
                  std::min({I.right, coverA.right, coverB.right}),
                  std::min({I.bottom, coverA.bottom, coverB.bottom})};
  if (scan.left >= scan.right || scan.top >= scan.bottom) return std::nullopt;
  return ScanTexels(A, B, scan, levelA.Format);
}
