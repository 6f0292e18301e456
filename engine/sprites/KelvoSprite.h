// The sprite engine: a component holding every sprite of a scene in drawing-layer order, moving
// and drawing them once per frame; the sprites themselves, each a box at a floating-point
// position showing one tile of an image-list picture; the animated sprite; and the rectangle
// and texel collision tests between sprites.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "engine/images/KelvoImageList.h"
#include "platform/d3d8/d3d8.h"
#include "platform/vcl/Classes.h"
#include "platform/win/Windows.h"

class TSprite;

// ---- Engine ----------------------------------------------------------------------------------

class TKelvoSprite : public TComponent {
 public:
  explicit TKelvoSprite(TComponent* AOwner);
  // Frees every sprite it holds, the last in drawing order first.
  ~TKelvoSprite() override;

  static const TClassInfo& StaticClassInfo();
  const TClassInfo& ClassInfo() const override;

  // Both read the count once and fetch each sprite afresh: a hook must not add or remove
  // sprites, and one that removes makes the last fetch raise EListError.
  void Move(float Delta);
  void Draw();
  // Puts Sprite in front of every sprite of its FZ already present (drawn before them).
  void Insert(TSprite* Sprite);
  // Takes Sprite out of the drawing order, if it is there.
  void Remove(TSprite* Sprite);

  // In drawing order: ascending FZ, the last inserted first within one FZ.
  const TList<TSprite>& Sprites() const { return FSprites; }
  // The sprites marked by Kill, in the order of marking. They stay in Sprites().
  const TList<TSprite>& DeadSprites() const { return FDeadSprites; }

  // Published and stored with the form. All four 0: no draw area; otherwise a sprite is drawn
  // only when its rounded top-left corner lies inside, bounds included.
  int32_t FDrawAreaX1 = 0;
  int32_t FDrawAreaY1 = 0;
  int32_t FDrawAreaX2 = 0;
  int32_t FDrawAreaY2 = 0;
  // View offset subtracted in draw mode 0.
  float FViewX = 0;
  float FViewY = 0;

 private:
  friend class TSprite;
  TList<TSprite> FSprites;
  TList<TSprite> FDeadSprites;
};

// ---- Sprite ----------------------------------------------------------------------------------

// A sprite is made with new, inserts itself into its engine as the last step of construction
// (so a subclass constructor runs with the sprite already in the engine) and is freed by the
// engine. Its fields are open for reading; changes with consequences go through the setters,
// which keep the corners, the middle, the bounds and the pattern position consistent.
class TSprite : public TObject {
 public:
  // Engine must not be null. Subclasses take the engine first in their own constructors; the
  // sprite is in the engine before their bodies run.
  explicit TSprite(TKelvoSprite* Engine);
  // Leaves the engine's lists. The picture belongs to its image list and stays.
  ~TSprite() override;
  TSprite(const TSprite&) = delete;
  TSprite& operator=(const TSprite&) = delete;

  // The overridable operations, in their fixed order (construction, which cannot be virtual
  // here, aside).
  // Clamps FPatternIndex into the picture's patterns and gives the tile's rectangle in the
  // picture. Needs a picture.
  virtual void GetPatternRect(RECT& R);
  virtual void SetName(const std::string& S);
  // The channel setters rebuild all four corner colours from the four channels (low bytes).
  virtual void SetRed(int32_t V);
  virtual void SetGreen(int32_t V);
  virtual void SetBlue(int32_t V);
  virtual void SetAlpha(int32_t V);
  // Clamps to the last pattern and places the tile, while a picture is set; a negative index
  // is kept as it is.
  virtual void SetPatternIndex(int32_t V);
  // Move the box and recompute its corners, its middle and its bounds.
  virtual void SetX(float V);
  virtual void SetY(float V);
  // A new layer reinserts the sprite, in front of the sprites of that layer.
  virtual void SetZ(int32_t V);
  // Takes the picture's tile size as the box size. Callers set the pattern afterwards. Null
  // leaves the sprite without a picture and its size unchanged.
  virtual void SetImage(TImageListItem* Item);
  // Resize the bounds only; the corners and the middle wait for the next SetX or SetY.
  virtual void SetWidth(int32_t V);
  virtual void SetHeight(int32_t V);
  // Copies another sprite's appearance and place; the picture last, so that the size follows
  // it. The pattern is set against this sprite's picture at that moment.
  virtual void Assign(TSprite* Source);
  // Tests this sprite against Other and tells both through DoCollision on a hit.
  virtual void Collision(TSprite* Other);
  // Marks the sprite dead once: it stays in the engine but collides no more.
  virtual void Kill();
  // Told of a hit. X, Y is the point of the hit in this sprite's box; 0, 0 when the rectangles
  // alone decided.
  virtual void DoCollision(TSprite* Other, int32_t X, int32_t Y);
  virtual void DoMove(float Delta);
  virtual void DoDraw();

  void SetColor(D3DCOLOR C);

  TKelvoSprite* FEngine;
  std::string FName;
  float FX = 0, FY = 0;
  float FTopRightX = 10, FTopRightY = 0;
  float FBottomRightX = 10, FBottomRightY = 10;
  float FBottomLeftX = 0, FBottomLeftY = 10;
  int32_t FPatternLeft = 0, FPatternTop = 0;
  int32_t FPatternIndex = 0;
  bool FVisible = true;
  // 0: drawn relative to the engine's view offset; 1: drawn where it is; others: not drawn.
  uint8_t FDrawMode = 0;
  float FMiddleX = 0, FMiddleY = 0;
  int32_t FBlendMode = 0;
  int32_t FZ = 0;
  bool FMirrorX = false, FMirrorY = false;
  float FCenterX = 0, FCenterY = 0;
  // Top-left, top-right, bottom-right, bottom-left.
  std::array<D3DCOLOR, 4> FColors{0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};
  int32_t FRed = 255, FGreen = 255, FBlue = 255, FAlpha = 255;
  bool FCollide = false;
  bool FPixelCheck = false;
  bool FPixelOnly = false;
  float FRotation = 0;
  TImageListItem* FImage = nullptr;
  float FScaleX = 1, FScaleY = 1;
  float FOffsetX = 0, FOffsetY = 0;
  int32_t FWidth = 10, FHeight = 10;
  // Whole pixels, right and bottom exclusive. Empty until a position, size or picture is set.
  RECT FBounds{0, 0, 0, 0};
  bool FDead = false;

 private:
  void SetChannel(int32_t& Channel, int32_t V);
  bool InDrawArea() const;
};

// ---- Animated sprite -------------------------------------------------------------------------

// Steps through the patterns FAnimStart .. FAnimStart + FAnimCount - 1 at FAnimSpeed patterns
// per second, forwards or in reverse, wrapping at the end of the run or stopping there. After
// each move the pattern is Rnd(FAnimPos), written without clamping. Set the fields directly.
class TSimpleAnimSprite : public TSprite {
 public:
  explicit TSimpleAnimSprite(TKelvoSprite* Engine);

  // Copies the run (restarting it at its first pattern, direction not copied), then the rest.
  void Assign(TSprite* Source) override;
  void DoMove(float Delta) override;

  // Restarts the run at V; the pattern follows at the next move.
  void SetAnimStart(int32_t V);

  bool FAnimating = false;
  bool FLooped = false;
  int32_t FAnimStart = 0;
  int32_t FAnimCount = 0;
  bool FReverse = false;
  float FAnimSpeed = 0;
  float FAnimPos = 0;
};

// ---- Collision -------------------------------------------------------------------------------

// Where a texel test found both sprites opaque: a point in each sprite's box.
struct TPixelHit {
  POINT InA;
  POINT InB;
};

// The texel test of A against B over I, the intersection of their bounds. Every screen pixel of
// I is checked against the texel drawn there in the tile each sprite shows for its FPatternIndex
// (the last tile for an index beyond it, as drawing does; mirroring included); pixels of a box
// beyond its tile show nothing. A texel is solid when its alpha is not 0, or for a format
// without alpha when it is not 0 at all. A hit that locates no texel (the same
// sprite twice, textures of different formats) gives I's top-left corner in each box. No hit
// when either lacks FPixelCheck, has no texture, shows a negative pattern or a tile outside its
// texture, or when a texture cannot be locked or has a format we cannot read.
std::optional<TPixelHit> PixelCollide(TSprite* A, TSprite* B, const RECT& I);
