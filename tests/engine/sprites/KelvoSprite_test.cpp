// Sprites: construction, the setters and the fields they keep, patterns, colours, copying,
// drawing one sprite; and the pixel rounding.
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/sprites/KelvoUtils.h"
#include "tests/engine/sprites/SpritesFixture.h"

// ---- Rnd -------------------------------------------------------------------------------------

TEST(RndTest, RoundsHalvesAwayFromZeroAfterFourDecimals) {
  struct Case {
    long double x;
    int32_t expected;
  };
  // The value is first rounded to four decimals, then to an integer. So 2.49999 becomes 2.5000 and
  // then 3, while 2.4999 already has four decimals and gives 2. Halves move away from zero on both
  // sides: 2.5 gives 3 and -2.5 gives -3.
  const Case cases[] = {
      {2.5L, 3},
      {-2.5L, -3},
      {0.5L, 1},
      {12.5L, 13},
      {-12.5L, -13},
      {2.4999L, 2},
      {2.49999L, 3},
      {-1.7L, -2},
      {-0.2L, 0},
      {0, 0},
      {-0.5L, -1},
      {-2.49999L, -3},
      {-2.4999L, -2},
      {7.0L, 7},
      {1e6L + 0.4L, 1000000},
      // Single fields reach Rnd widened, not re-read as decimals.
      {static_cast<long double>(2.49999f), 3},
  };
  for (const Case& c : cases) EXPECT_EQ(Rnd(c.x), c.expected) << double(c.x);
}

TEST(RndTest, KeepsTheLowThirtyTwoBitsOfLargeValues) {
  // The value is 2^32 + 5, and its low 32 bits are 5.
  EXPECT_EQ(Rnd(4294967296.0L + 5), 5);
  // 2^31 has only the top bit of the low 32 set, which reads as the smallest signed value.
  EXPECT_EQ(Rnd(2147483648.0L), std::numeric_limits<int32_t>::min());
}

// ---- Construction and place ------------------------------------------------------------------

TEST_F(SpritesTest, ANewSpriteHasItsConstructionValuesAndSitsInTheEngine) {
  auto* s = new TSprite(engine);
  EXPECT_EQ(s->FEngine, engine);
  EXPECT_EQ(engine->Sprites().IndexOf(s), 0);
  EXPECT_EQ(s->FName, "");
  EXPECT_EQ(s->FX, 0);
  EXPECT_EQ(s->FY, 0);
  EXPECT_EQ(s->FTopRightX, 10);
  EXPECT_EQ(s->FTopRightY, 0);
  EXPECT_EQ(s->FBottomRightX, 10);
  EXPECT_EQ(s->FBottomRightY, 10);
  EXPECT_EQ(s->FBottomLeftX, 0);
  EXPECT_EQ(s->FBottomLeftY, 10);
  // The middle starts at 0 rather than at half of the 10 by 10 size; it is worked out when a
  // position is set.
  EXPECT_EQ(s->FMiddleX, 0);
  EXPECT_EQ(s->FMiddleY, 0);
  EXPECT_EQ(s->FWidth, 10);
  EXPECT_EQ(s->FHeight, 10);
  // The bounds start empty despite the width and height of 10, so a new sprite overlaps nothing
  // until a position or size setter has run.
  EXPECT_EQ(s->FBounds, (RECT{0, 0, 0, 0}));
  EXPECT_EQ(s->FPatternIndex, 0);
  EXPECT_EQ(s->FPatternLeft, 0);
  EXPECT_EQ(s->FPatternTop, 0);
  EXPECT_TRUE(s->FVisible);
  EXPECT_EQ(s->FDrawMode, 0);
  EXPECT_EQ(s->FBlendMode, 0);
  EXPECT_EQ(s->FZ, 0);
  EXPECT_FALSE(s->FMirrorX || s->FMirrorY || s->FCollide || s->FPixelCheck || s->FPixelOnly ||
               s->FDead);
  EXPECT_EQ(s->FCenterX, 0);
  EXPECT_EQ(s->FCenterY, 0);
  for (D3DCOLOR c : s->FColors) EXPECT_EQ(c, 0xFFFFFFFFu);
  EXPECT_EQ(s->FRed + s->FGreen + s->FBlue + s->FAlpha, 4 * 255);
  EXPECT_EQ(s->FRotation, 0);
  EXPECT_EQ(s->FImage, nullptr);
  EXPECT_EQ(s->FScaleX, 1);
  EXPECT_EQ(s->FScaleY, 1);
  EXPECT_EQ(s->FOffsetX, 0);
  EXPECT_EQ(s->FOffsetY, 0);
}

TEST_F(SpritesTest, SetXAndSetYKeepCornersMiddleAndBounds) {
  auto* s = new TSprite(engine);
  s->SetX(2.5f);
  EXPECT_EQ(s->FBounds, (RECT{3, 0, 13, 0}));  // only the horizontal half so far
  s->SetY(-7.5f);
  // The size is added to the rounded corner: -7.5 rounds to -8 and -8 + 10 gives 2. Rounding the
  // sum -7.5 + 10 = 2.5 instead would give 3.
  EXPECT_EQ(s->FBounds, (RECT{3, -8, 13, 2}));
  EXPECT_FLOAT_EQ(s->FTopRightX, 12.5f);
  EXPECT_FLOAT_EQ(s->FTopRightY, -7.5f);
  EXPECT_FLOAT_EQ(s->FBottomRightX, 12.5f);
  EXPECT_FLOAT_EQ(s->FBottomRightY, 2.5f);
  EXPECT_FLOAT_EQ(s->FBottomLeftX, 2.5f);
  EXPECT_FLOAT_EQ(s->FBottomLeftY, 2.5f);
  // The middle and corners stay unrounded: 2.5 + 10 / 2 = 7.5.
  EXPECT_FLOAT_EQ(s->FMiddleX, 7.5f);
  EXPECT_FLOAT_EQ(s->FMiddleY, -2.5f);
}

TEST_F(SpritesTest, SetWidthAndHeightMoveTheBoundsButNotTheCorners) {
  auto* s = new TSprite(engine);
  s->SetX(4);
  s->SetY(6);
  s->SetWidth(30);
  s->SetHeight(3);
  // Size changes reach the bounds at once, 4 + 30 = 34 and 6 + 3 = 9, while the corners and the
  // middle below still follow the old size of 10.
  EXPECT_EQ(s->FBounds, (RECT{4, 6, 34, 9}));
  EXPECT_EQ(s->FTopRightX, 14);  // the old width until the next SetX
  EXPECT_EQ(s->FBottomLeftY, 16);
  EXPECT_EQ(s->FMiddleX, 9);
  // Setting the same x again is not a no-op: it recomputes the right corner as 4 + 30 and the
  // middle as 4 + 15. Skipping equal values in SetX would leave them stale.
  s->SetX(4);
  EXPECT_EQ(s->FTopRightX, 34);
  EXPECT_EQ(s->FMiddleX, 19);
}

// Counts the virtual position setters SetImage goes through.
class TCountingSprite : public TSprite {
 public:
  using TSprite::TSprite;
  // Counts the call and then does the real work, so the sprite's state stays that of a plain
  // TSprite.
  void SetX(float V) override {
    ++calls;
    TSprite::SetX(V);
  }
  void SetY(float V) override {
    ++calls;
    TSprite::SetY(V);
  }
  int calls = 0;
};

TEST_F(SpritesTest, SetImageTakesTheTileSizeThroughTheVirtualSetters) {
  TImageListItem* item = AddItem({"##.", "##.", "...", "..."}, 2, 3);
  auto* s = new TCountingSprite(engine);
  s->SetPatternIndex(0);
  // The bounds below come from this value: 1.5 rounds to 2, and the tile width 2 makes the right
  // edge 4.
  s->FX = 1.5f;  // written without SetX: SetImage brings the rest up to date
  s->SetImage(item);
  // One call for each axis, and through the virtual methods, so a derived class that overrides the
  // setters also sees a change of picture.
  EXPECT_EQ(s->calls, 2);
  EXPECT_EQ(s->FWidth, 2);
  EXPECT_EQ(s->FHeight, 3);
  EXPECT_EQ(s->FBounds, (RECT{2, 0, 4, 3}));
  EXPECT_FLOAT_EQ(s->FTopRightX, 3.5f);
  EXPECT_FLOAT_EQ(s->FMiddleY, 1.5f);
}

// ---- Patterns --------------------------------------------------------------------------------

// A picture of 5 by 2 tiles of 4 by 3 pixels.
static std::vector<std::string> TenTiles() {
  // Twenty columns by six rows, giving tile numbers 0 to 4 in the upper row and 5 to 9 in the
  // lower.
  return std::vector<std::string>(6, std::string(20, '#'));
}

TEST_F(SpritesTest, SetPatternIndexClampsAboveAndPlacesTheTile) {
  TImageListItem* item = AddItem(TenTiles(), 4, 3);
  auto* s = new TSprite(engine);
  s->SetPatternIndex(4);  // no picture yet: stored only
  EXPECT_EQ(s->FPatternIndex, 4);
  EXPECT_EQ(s->FPatternLeft, 0);
  s->SetImage(item);
  EXPECT_EQ(s->FPatternLeft, 0) << "SetImage does not place the pattern";

  struct Case {
    int32_t set, index, left, top;
  };
  // With five tiles in a row, the column is index % 5 and the row index / 5. Index 10 is clamped
  // to 9, which is column 4, row 1, at texel (16, 3). Negative numbers pass unclamped, and as C++
  // division truncates towards zero, -6 gives column -1 and row -1, at (-4, -3).
  for (const Case& c : {Case{10, 9, 16, 3}, Case{7, 7, 8, 3}, Case{4, 4, 16, 0},
                        Case{-1, -1, -4, 0}, Case{-6, -6, -4, -3}}) {
    s->SetPatternIndex(c.set);
    EXPECT_EQ(s->FPatternIndex, c.index) << c.set;
    EXPECT_EQ(s->FPatternLeft, c.left) << c.set;
    EXPECT_EQ(s->FPatternTop, c.top) << c.set;
  }
}

TEST_F(SpritesTest, GetPatternRectClampsTheIndexAndGivesTheTile) {
  TImageListItem* item = AddItem(TenTiles(), 4, 3);
  auto* s = new TSprite(engine);
  s->SetImage(item);
  struct Case {
    int32_t index, clamped;
    RECT rect;
  };
  for (const Case& c : {Case{7, 7, {8, 3, 12, 6}}, Case{-3, 0, {0, 0, 4, 3}},
                        Case{12, 9, {16, 3, 20, 6}}, Case{4, 4, {16, 0, 20, 3}}}) {
    // Written straight to the field, since the setter would clamp the large index before
    // GetPatternRect saw it.
    s->FPatternIndex = c.index;
    // Starts with values that match no expected tile, so a call that left the rectangle alone
    // would fail.
    RECT r{1, 1, 1, 1};
    s->GetPatternRect(r);
    EXPECT_EQ(r, c.rect) << c.index;
    // The clamped index is written back to the sprite. Unlike SetPatternIndex this also clamps
    // below, so -3 becomes 0.
    EXPECT_EQ(s->FPatternIndex, c.clamped) << c.index;
  }
}

// ---- Colours ---------------------------------------------------------------------------------

TEST_F(SpritesTest, ChannelSettersRebuildAllFourCornersFromTheLowBytes) {
  auto* s = new TSprite(engine);
  // Four different corners, to show that setting one channel replaces them all.
  s->FColors = {1, 2, 3, 4};
  s->SetRed(0x1FF);  // low byte 0xFF
  // The field keeps the full number; only the low byte enters the corner colours.
  EXPECT_EQ(s->FRed, 0x1FF);
  for (D3DCOLOR c : s->FColors) EXPECT_EQ(c, 0xFFFFFFFFu);
  s->SetGreen(0x80);
  s->SetBlue(0x102);
  s->SetAlpha(0x40);
  // Put together as alpha 40, red FF from 0x1FF, green 80 and blue 02 from 0x102.
  for (D3DCOLOR c : s->FColors) EXPECT_EQ(c, 0x40FF8002u);
  s->SetColor(0x11223344);
  for (D3DCOLOR c : s->FColors) EXPECT_EQ(c, 0x11223344u);
}

// ---- Copying ---------------------------------------------------------------------------------

TEST_F(SpritesTest, AssignCopiesInItsOrder) {
  TImageListItem* big = AddItem(TenTiles(), 4, 3);
  TImageListItem* small = AddItem({"##", "##"}, 1, 1);  // 2 by 2 tiles of one pixel
  // A sprite already in layer 3, so that the place within the layer has something to be measured
  // against.
  AddProbe("other", 3);
  auto* source = new TSprite(engine);
  source->SetName("source");
  source->SetImage(big);
  source->SetPatternIndex(7);
  source->SetX(5.5f);
  source->SetY(-2);
  source->SetZ(3);
  source->SetRed(10);
  // Has to follow SetRed, which rebuilds all four corners and would wipe out this one.
  source->FColors[2] = 0x12345678;
  source->FCollide = true;
  source->FPixelOnly = true;
  source->FRotation = 45;
  source->FScaleX = 2;
  source->FOffsetY = 7;
  source->FCenterX = 0.5f;
  source->FMirrorX = true;
  source->FBlendMode = 2;
  source->FVisible = false;
  source->FDrawMode = 1;
  source->Kill();

  auto* copy = new TSprite(engine);
  copy->SetImage(small);
  copy->Assign(source);
  EXPECT_EQ(copy->FName, "source");
  EXPECT_EQ(copy->FImage, big);
  // The pattern ran against the small picture, before the big one arrived.
  EXPECT_EQ(copy->FPatternIndex, 3);
  // The index 7 was clamped to 3, the last of the four small tiles, which lies at column 1, row 1.
  // Assign does not place it again for the big picture, so these texel offsets still belong to the
  // small one.
  EXPECT_EQ(copy->FPatternLeft, 1);
  EXPECT_EQ(copy->FPatternTop, 1);
  EXPECT_EQ(copy->FWidth, 4);
  EXPECT_EQ(copy->FHeight, 3);
  // Position 5.5 rounds to 6, and the new tile size of 4 by 3 is added to that.
  EXPECT_EQ(copy->FBounds, (RECT{6, -2, 10, 1}));
  EXPECT_FLOAT_EQ(copy->FTopRightX, 9.5f);
  EXPECT_EQ(copy->FZ, 3);
  // SetZ puts a sprite in front of the others in its new layer, so the copy ends up directly
  // before its source.
  EXPECT_EQ(engine->Sprites().IndexOf(copy), engine->Sprites().IndexOf(source) - 1)
      << "reinserted in front of layer 3";
  EXPECT_EQ(copy->FRed, 10);
  // Includes the corner that was changed on its own, so the corners are copied as they are and not
  // rebuilt from the channels.
  EXPECT_EQ(copy->FColors, source->FColors);
  EXPECT_TRUE(copy->FCollide);
  EXPECT_TRUE(copy->FPixelOnly);
  EXPECT_FALSE(copy->FPixelCheck);
  EXPECT_EQ(copy->FRotation, 45);
  EXPECT_EQ(copy->FScaleX, 2);
  EXPECT_EQ(copy->FOffsetY, 7);
  EXPECT_EQ(copy->FCenterX, 0.5f);
  EXPECT_TRUE(copy->FMirrorX);
  EXPECT_EQ(copy->FBlendMode, 2);
  EXPECT_FALSE(copy->FVisible);
  EXPECT_EQ(copy->FDrawMode, 1);
  EXPECT_FALSE(copy->FDead) << "being dead is not copied";
}

// ---- Drawing one sprite ----------------------------------------------------------------------

TEST_F(SpritesTest, APictureThatIsNotReadyAsksOnEveryDrawAndDrawsNothing) {
  TImageListItem* item = AddSolidItem(4, 4);
  auto* s = new TSprite(engine);
  s->SetImage(item);
  // Takes the texture away while the sprite keeps its picture, so the sprite has an image that is
  // not ready.
  item->FreeDevice(false);
  // DrawFrame gives -1 when no pixel was drawn.
  EXPECT_EQ(DrawFrame().x, -1);
  EXPECT_EQ(DrawFrame().x, -1);
  const TShownBox box{"No KelvoImageList assigned to sprite!", "Error", MB_OKCANCEL};
  EXPECT_EQ(boxes, (std::vector<TShownBox>{box, box}));

  s->FVisible = false;  // checked first: no question, no drawing
  EXPECT_EQ(DrawFrame().x, -1);
  EXPECT_EQ(boxes.size(), 2u);
}

TEST_F(SpritesTest, DrawsTheTileAtTheRoundedPositionWithOffsetAndView) {
  TImageListItem* item = AddSolidItem(4, 4);
  auto* s = new TSprite(engine);
  s->SetImage(item);
  s->SetX(20.5f);
  s->SetY(30.4f);
  s->FOffsetX = 3;
  s->FOffsetY = -2;
  engine->FViewX = 10;
  engine->FViewY = 5.5f;
  struct Case {
    uint8_t mode;
    POINT drawn;
  };
  // Mode 0 subtracts the view: 20.5 + 3 - 10 = 13.5 is drawn at 14, and 30.4 - 2 - 5.5 = 22.9 at
  // 23. Mode 1 ignores it: 23.5 goes to 24 and 28.4 to 28. Other modes draw nothing, and without a
  // message box.
  for (const Case& c :
       {Case{0, {14, 23}}, Case{1, {24, 28}}, Case{2, {-1, -1}}, Case{255, {-1, -1}}}) {
    s->FDrawMode = c.mode;
    const POINT drawn = DrawFrame();
    EXPECT_EQ(drawn.x, c.drawn.x) << int(c.mode);
    EXPECT_EQ(drawn.y, c.drawn.y) << int(c.mode);
  }
  EXPECT_TRUE(boxes.empty());
}

TEST_F(SpritesTest, TheDrawAreaTestsTheRoundedTopLeftCornerInclusively) {
  TImageListItem* item = AddSolidItem(4, 4);
  auto* s = new TSprite(engine);
  s->SetImage(item);
  // Mode 1 leaves the view out, so the sprite's own position is what the area is tested against.
  s->FDrawMode = 1;
  engine->FDrawAreaX2 = 799;
  engine->FDrawAreaY2 = 599;
  struct Case {
    float x, y;
    bool drawn;
  };
  // The corner is rounded before the test: -0.5 becomes -1 and falls outside, -0.4 becomes 0 and
  // is inside; 799.4 becomes 799, which still counts, and 799.5 becomes 800, which does not.
  for (const Case& c :
       {Case{-1, 10, false}, Case{-0.5f, 10, false}, Case{-0.4f, 10, true}, Case{799.4f, 10, true},
        Case{799.5f, 10, false}, Case{10, 599, true}, Case{10, -1, false}}) {
    s->SetX(c.x);
    s->SetY(c.y);
    EXPECT_EQ(DrawFrame().x >= 0, c.drawn) << c.x << ", " << c.y;
  }
  // One bound set is enough for an area: x must now be exactly 0.
  engine->FDrawAreaX2 = 0;
  engine->FDrawAreaY2 = 0;
  // The area is now x from 0 to 0 and y from -1 to 0, so a sprite at (5, 0) passes on y and fails
  // on x.
  engine->FDrawAreaY1 = -1;
  s->SetX(5);
  s->SetY(0);
  EXPECT_EQ(DrawFrame().x, -1);
}

// Which of red, green and blue are strong in a colour, as bits 2, 1 and 0.
static int Channels(D3DCOLOR C) {
  // Each channel is reduced to whether it exceeds 0x80, so yellow, for example, gives binary 110,
  // or 6.
  return (((C >> 16) & 0xFF) > 0x80) << 2 | (((C >> 8) & 0xFF) > 0x80) << 1 | ((C & 0xFF) > 0x80);
}

TEST_F(SpritesTest, DrawPassesPatternMirrorsColoursAndBlendMode) {
  TImageListItem* item = AddItem({"##br", "##rr"}, 2, 2);  // two tiles in a 4 by 2 texture
  auto* s = new TSprite(engine);
  s->SetImage(item);
  s->SetPatternIndex(1);
  // One channel for each corner, so that the screen's tint cannot hide a swap.
  s->FColors = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};
  s->FBlendMode = bmAddAlpha;
  struct Case {
    bool mirrorX, mirrorY;
    float leftU, topV;  // at the top-left corner
  };
  // Tile 1 covers the right half of the texture, so U runs from 2 / 4 = 0.5 to 1 and V from 0 to
  // 1. A mirror swaps the two ends of its axis, so the top-left corner then gets the far end.
  for (const Case& c : {Case{false, false, 0.5f, 0}, Case{true, false, 1, 0},
                        Case{false, true, 0.5f, 1}, Case{true, true, 1, 1}}) {
    s->FMirrorX = c.mirrorX;
    s->FMirrorY = c.mirrorY;
    DrawFrame();
    const std::array<TKelvoVertex, 4> quad = SubmittedQuad();
    EXPECT_EQ(quad[0].TU, c.leftU) << c.mirrorX << c.mirrorY;
    EXPECT_EQ(quad[0].TV, c.topV) << c.mirrorX << c.mirrorY;
    // Mirroring must leave the colours where they are, as they belong to the corners of the sprite
    // and not to the picture.
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(Channels(quad[i].Color), Channels(s->FColors[i])) << i;
  }
  EXPECT_EQ(screen->CurrentBlendMode(), bmAddAlpha);
}

TEST_F(SpritesTest, AnInvisibleSpriteIsNotDrawnButStillMoved) {
  auto* s = new TSimpleAnimSprite(engine);
  s->SetImage(AddSolidItem(4, 4));
  s->FVisible = false;
  s->FAnimating = true;
  s->FAnimCount = 5;
  s->FAnimSpeed = 10;
  // Moves the run by 10 * 0.25 to position 2.5, short of the last pattern 4, so nothing wraps or
  // stops.
  engine->Move(0.25f);
  EXPECT_EQ(s->FPatternIndex, 3);  // Rnd(2.5)
  EXPECT_EQ(DrawFrame().x, -1);
}
