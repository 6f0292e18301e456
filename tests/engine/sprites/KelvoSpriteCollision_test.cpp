// Collision between sprites: the rectangle test and its gates, the texel test on real textures
// of a running software device, and dead sprites.
#include <string>
#include <vector>

#include "tests/engine/sprites/SpritesFixture.h"

using Journal = std::vector<std::string>;

namespace {

// A 4 by 4 picture, transparent but for one pixel.
std::vector<std::string> Dot(int X, int Y) {
  std::vector<std::string> rows(4, "....");
  rows[size_t(Y)][size_t(X)] = '#';
  return rows;
}

}  // namespace

// Builds pairs of probes and reads back what a collision test reported. A hit appears as two
// journal entries, first the one of the sprite whose Collision was called, then the other's. The
// numbers in an entry are the hit point in the reporting sprite's own box.
class CollisionTest : public SpritesTest {
 protected:
  // A colliding sprite showing pattern 0 of Item at (X, Y).
  TProbeSprite* Collider(const std::string& Name, TImageListItem* Item, float X, float Y,
                         bool PixelCheck = true) {
    TProbeSprite* s = AddProbe(Name);
    // The picture must come before the pattern: without a picture SetPatternIndex only stores the
    // number and places no tile.
    s->SetImage(Item);
    s->SetPatternIndex(0);
    s->SetX(X);
    s->SetY(Y);
    s->FCollide = true;
    s->FPixelCheck = PixelCheck;
    return s;
  }

  // The journal of one collision test of A against B.
  Journal Collide(TSprite* A, TSprite* B) {
    // Deleted probes and earlier calls leave entries of their own, so the journal is emptied first
    // and the result holds this one test alone.
    journal.clear();
    A->Collision(B);
    return journal;
  }
};

// ---- Rectangles ------------------------------------------------------------------------------

TEST_F(CollisionTest, RectanglesDecideUnlessTexelsAreAskedForAndHitBothWithZeroPoints) {
  // Fully transparent pictures: only the rectangles can make these hit.
  TImageListItem* empty = AddItem(std::vector<std::string>(4, "...."), 4, 4);
  // Sprite a sits at (0, 0) and b at (bx, 1), both 4 by 4. With bx 2 they share columns 2 and 3;
  // with bx 4 a's right edge is b's left edge and they share nothing.
  struct Case {
    const char* what;
    bool collideA, collideB, deadA, deadB, checkA, checkB, onlyA, onlyB;
    float bx;
    bool hit;
  };
  // Each row without a hit differs from a hitting pair by the gate it names, so a gate that
  // stopped working would show up as an unexpected hit. Texels are compared only when both sides
  // have PixelCheck; PixelOnly then refuses the fallback to rectangles when one side lacks it.
  const Case cases[] = {
      {"both collide, no texel test", true, true, false, false, false, false, false, false, 2,
       true},
      {"one side with PixelCheck is not enough for texels", true, true, false, false, true, false,
       false, false, 2, true},
      {"edges that only touch do not overlap", true, true, false, false, false, false, false, false,
       4, false},
      {"this sprite does not collide", false, true, false, false, false, false, false, false, 2,
       false},
      {"the other does not collide", true, false, false, false, false, false, false, false, 2,
       false},
      {"this sprite is dead", true, true, true, false, false, false, false, false, 2, false},
      {"the other is dead", true, true, false, true, false, false, false, false, 2, false},
      {"PixelOnly against no PixelCheck never collides", true, true, false, false, true, false,
       true, false, 2, false},
      {"PixelOnly on the other side too", true, true, false, false, false, true, false, true, 2,
       false},
      {"both PixelCheck go to the texels, which are empty", true, true, false, false, true, true,
       false, false, 2, false},
  };
  for (const Case& c : cases) {
    TProbeSprite* a = Collider("a", empty, 0, 0, c.checkA);
    TProbeSprite* b = Collider("b", empty, c.bx, 1, c.checkB);
    a->FCollide = c.collideA;
    b->FCollide = c.collideB;
    a->FPixelOnly = c.onlyA;
    b->FPixelOnly = c.onlyB;
    if (c.deadA) a->Kill();
    if (c.deadB) b->Kill();
    // A hit decided by rectangles reports 0,0 for both sprites, although the overlap starts at (2,
    // 1) in a's box.
    const Journal want = c.hit ? Journal{"a.Hit(b 0,0)", "b.Hit(a 0,0)"} : Journal{};
    EXPECT_EQ(Collide(a, b), want) << c.what;
    delete a;
    delete b;
  }
}

TEST_F(CollisionTest, ANewSpriteCollidesOnlyOnceItHasBounds) {
  auto* a = new TProbeSprite(engine, "a", &journal);
  auto* b = new TProbeSprite(engine, "b", &journal);
  // Neither sprite has PixelCheck, so the rectangles alone decide here.
  a->FCollide = b->FCollide = true;
  EXPECT_EQ(Collide(a, b), Journal{}) << "10 by 10, but empty bounds";
  // One sprite gets its bounds from the position setters and the other from the size setters, as
  // either pair fills both halves of the rectangle: a becomes 0,0,10,10 and b 0,0,5,5.
  a->SetX(0);
  a->SetY(0);
  b->SetWidth(5);
  b->SetHeight(5);
  EXPECT_EQ(Collide(a, b), (Journal{"a.Hit(b 0,0)", "b.Hit(a 0,0)"}));
}

// ---- Texels ----------------------------------------------------------------------------------

TEST_F(CollisionTest, TexelsHitOnlyWhereBothPicturesAreOpaque) {
  // Dots are given in picture coordinates, before mirroring, while want holds points in each
  // sprite's box, after mirroring.
  struct Case {
    const char* what;
    int ax, ay;  // A's opaque pixel in its picture
    bool aMirrorX, aMirrorY;
    float aLeft, aTop;
    int bx, by;
    bool bMirrorX, bMirrorY;
    float bLeft, bTop;
    Journal want;
  };
  // Mirroring maps column x of a 4 wide tile to 3 - x, and rows likewise. In the second row b's
  // dot at column 2 is therefore shown at column 1, right on a's dot. When the boxes are apart,
  // positions are added: a at (10, 20) with dot (1, 2) and b at (11, 22) with dot (0, 0) meet at
  // (11, 22), which each sprite reports in its own box. The one pixel overlaps catch loops that
  // miss the first or last column or row.
  const Case cases[] = {
      {"opaque pixels side by side", 1, 2, false, false, 0, 0, 2, 2, false, false, 0, 0, {}},
      {"the other mirrored left to right",
       1,
       2,
       false,
       false,
       0,
       0,
       2,
       2,
       true,
       false,
       0,
       0,
       {"a.Hit(b 1,2)", "b.Hit(a 1,2)"}},
      {"this one mirrored left to right",
       1,
       2,
       true,
       false,
       0,
       0,
       2,
       2,
       false,
       false,
       0,
       0,
       {"a.Hit(b 2,2)", "b.Hit(a 2,2)"}},
      {"the other mirrored top to bottom",
       1,
       2,
       false,
       false,
       0,
       0,
       1,
       1,
       false,
       true,
       0,
       0,
       {"a.Hit(b 1,2)", "b.Hit(a 1,2)"}},
      {"mirrored both ways",
       0,
       0,
       true,
       true,
       0,
       0,
       3,
       3,
       false,
       false,
       0,
       0,
       {"a.Hit(b 3,3)", "b.Hit(a 3,3)"}},
      {"the points are in each sprite's own box",
       1,
       2,
       false,
       false,
       10,
       20,
       0,
       0,
       false,
       false,
       11,
       22,
       {"a.Hit(b 1,2)", "b.Hit(a 0,0)"}},
      {"an overlap one pixel wide",
       3,
       1,
       false,
       false,
       0,
       0,
       0,
       1,
       false,
       false,
       3,
       0,
       {"a.Hit(b 3,1)", "b.Hit(a 0,1)"}},
      {"an overlap one pixel high",
       2,
       3,
       false,
       false,
       0,
       0,
       2,
       0,
       false,
       false,
       0,
       3,
       {"a.Hit(b 2,3)", "b.Hit(a 2,0)"}},
      {"an overlap of one pixel",
       3,
       3,
       false,
       false,
       0,
       0,
       0,
       0,
       false,
       false,
       3,
       3,
       {"a.Hit(b 3,3)", "b.Hit(a 0,0)"}},
      {"one pixel wide, mirrored",
       0,
       1,
       true,
       false,
       0,
       0,
       3,
       1,
       true,
       false,
       3,
       0,
       {"a.Hit(b 3,1)", "b.Hit(a 0,1)"}},
      {"one pixel off in the overlap", 3, 1, false, false, 0, 0, 0, 2, false, false, 3, 0, {}},
  };
  for (const Case& c : cases) {
    // Each sprite gets a picture of its own, so these cases read two different textures.
    TProbeSprite* a = Collider("a", AddItem(Dot(c.ax, c.ay), 4, 4), c.aLeft, c.aTop);
    TProbeSprite* b = Collider("b", AddItem(Dot(c.bx, c.by), 4, 4), c.bLeft, c.bTop);
    // The mirror flags are plain fields with no setter work behind them, so they can be written
    // after the sprite is placed.
    a->FMirrorX = c.aMirrorX;
    a->FMirrorY = c.aMirrorY;
    b->FMirrorX = c.bMirrorX;
    b->FMirrorY = c.bMirrorY;
    EXPECT_EQ(Collide(a, b), c.want) << c.what;
    delete a;
    delete b;
  }
}

TEST_F(CollisionTest, TexelsAreReadFromTheCurrentTileOfATiledPicture) {
  // Four tiles of 4 by 4: tile 0 has a dot at (0, 0), tile 3 one at (1, 2).
  TImageListItem* tiles = AddItem({"#.......", "........", "........", "........", "........",
                                   "........", ".....#..", "........"},
                                  4, 4);
  // Both sprites start on tile 0, whose dot lies at (0, 0). For b that is the point (1, 2) on the
  // screen, where a's tile 0 is transparent.
  TProbeSprite* a = Collider("a", tiles, 0, 0);
  TProbeSprite* b = Collider("b", tiles, 1, 2);  // one texture, read through one lock
  EXPECT_EQ(Collide(a, b), Journal{});
  // Tile 3 starts at texel (4, 4), so its dot at texel (5, 6) is (1, 2) within the tile and meets
  // b's dot.
  a->SetPatternIndex(3);
  EXPECT_EQ(Collide(a, b), (Journal{"a.Hit(b 1,2)", "b.Hit(a 0,0)"}));
}

TEST_F(CollisionTest, HitsThatLocateNoTexelNameTheOverlapsTopLeft) {
  // Keyed: A8R8G8B8 and empty. Not keyed: X8R8G8B8 and opaque everywhere.
  TImageListItem* keyed = AddItem(std::vector<std::string>(4, "...."), 4, 4);
  // The last argument turns keying off, which gives this picture another texture format than the
  // keyed one.
  TImageListItem* plain = AddItem(std::vector<std::string>(4, "...."), 4, 4, false);
  TProbeSprite* a = Collider("a", keyed, 0, 0);
  TProbeSprite* b = Collider("b", plain, 2, 1);
  // The keyed picture is wholly transparent, so comparing texels could not have produced this hit.
  // The overlap starts at (2, 1) on the screen, which is (2, 1) in a's box and (0, 0) in b's.
  EXPECT_EQ(Collide(a, b), (Journal{"a.Hit(b 2,1)", "b.Hit(a 0,0)"}))
      << "different formats are not compared";
  // A sprite tested against itself is told twice, once in each role.
  EXPECT_EQ(Collide(a, a), (Journal{"a.Hit(a 0,0)", "a.Hit(a 0,0)"})) << "the same sprite";
}

TEST_F(CollisionTest, ATextureThatCannotBeLockedGivesNoHit) {
  TImageListItem* solidA = AddSolidItem(4, 4);
  TImageListItem* solidB = AddSolidItem(4, 4);
  TProbeSprite* a = Collider("a", solidA, 0, 0);
  TProbeSprite* b = Collider("b", solidB, 1, 1);
  // Establishes that the pair does hit while both textures are free, so the empty journals below
  // can only come from the lock.
  ASSERT_EQ(Collide(a, b), (Journal{"a.Hit(b 1,1)", "b.Hit(a 0,0)"}));

  // Each texture is held in turn, so that the failing lock is once a's and once b's. In the second
  // case the test may already hold the other lock and has to give it back.
  for (TImageListItem* busy : {solidA, solidB}) {
    D3DLOCKED_RECT held{};
    // Direct3D refuses a second lock on a level that is already locked, which makes the collision
    // test's own lock fail.
    ASSERT_EQ(busy->Texture()->LockRect(0, &held, nullptr, 0), D3D_OK);
    EXPECT_EQ(Collide(a, b), Journal{});
    busy->Texture()->UnlockRect(0);
  }
  // Nothing stayed locked behind the failed tests.
  for (TImageListItem* item : {solidA, solidB}) {
    D3DLOCKED_RECT locked{};
    // This lock would be refused if a failed collision test had left its own lock in place.
    EXPECT_EQ(item->Texture()->LockRect(0, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    item->Texture()->UnlockRect(0);
  }
}

TEST_F(CollisionTest, TexelsAreNeverReadOutsideTheTile) {
  TImageListItem* solid = AddSolidItem(4, 4);
  // Eight by eight texels cut into four tiles of 4 by 4, all opaque.
  TImageListItem* tiles = AddItem(std::vector<std::string>(8, "########"), 4, 4);
  TProbeSprite* b = Collider("b", solid, 3, 0);

  // A box wider than its tile shows nothing beyond the tile.
  TProbeSprite* wide = Collider("wide", solid, 0, 0);
  // The box now spans columns 0 to 7, but the tile fills only 0 to 3. With b at column 3 the
  // single shared column that has texels is 3.
  wide->SetWidth(8);
  EXPECT_EQ(Collide(wide, b), (Journal{"wide.Hit(b 3,0)", "b.Hit(wide 0,0)"}));
  // Now b covers columns 5 to 8, which overlap the box but lie beyond the tile, so the rectangles
  // meet and the texels do not.
  b->SetX(5);
  EXPECT_EQ(Collide(wide, b), Journal{});
  // Puts b back at column 3, where the next two sprites are expected to meet it.
  b->SetX(3);

  // A negative pattern names no tile.
  TProbeSprite* negative = Collider("negative", solid, 0, 0);
  // Negative numbers are not clamped by the setter, so the stored tile position lies left of the
  // texture and must not be read.
  negative->SetPatternIndex(-1);
  EXPECT_EQ(Collide(negative, b), Journal{});

  // A pattern left from an earlier, larger picture is drawn as the new picture's last tile,
  // and that tile is what is read.
  TProbeSprite* stale = Collider("stale", tiles, 0, 0);
  stale->SetPatternIndex(3);
  // SetImage keeps the old tile position, here texel (4, 4), which is outside the new 4 by 4
  // texture. Reading at that position would leave the locked level.
  stale->SetImage(solid);
  ASSERT_EQ(stale->FPatternLeft, 4);
  EXPECT_EQ(Collide(stale, b), (Journal{"stale.Hit(b 3,0)", "b.Hit(stale 0,0)"}));
}

TEST_F(CollisionTest, AnAnimatedSpriteCollidesOnTheTileItDraws) {
  // Two tiles of 4 by 4: tile 0 has a dot at (0, 0), tile 1 one at (1, 2).
  TImageListItem* tiles = AddItem({"#.......", "........", ".....#..", "........"}, 4, 4);
  TImageListItem* pixel = AddSolidItem(1, 1);
  // The placed tile and the animated pattern disagree in each case, so a test that read the tile
  // of the last SetPatternIndex would find the wrong dot.
  struct Case {
    const char* what;
    int32_t placed;  // the last SetPatternIndex
    float animPos;   // where the animation has got to
    POINT dot;       // the dot of the tile drawn for the pattern the animation wrote
  };
  const Case cases[] = {
      {"moved on from tile 0 to tile 1", 0, 1, {1, 2}},
      {"moved back from tile 1 to tile 0", 1, 0, {0, 0}},
      {"beyond the last tile draws the last", 0, 7, {1, 2}},
  };
  for (const Case& c : cases) {
    auto* anim = new TSimpleAnimSprite(engine);
    anim->SetImage(tiles);
    anim->SetPatternIndex(c.placed);
    anim->SetX(0);
    anim->SetY(0);
    anim->FCollide = true;
    anim->FPixelCheck = true;
    anim->FAnimating = true;
    // A long run keeps even position 7 well short of its last pattern, so the move neither wraps
    // nor stops.
    anim->FAnimCount = 100;
    anim->FAnimPos = c.animPos;
    // Writes the pattern from the position without placing a tile, leaving the stored tile
    // position at that of c.placed.
    anim->DoMove(0);
    ASSERT_EQ(anim->FPatternIndex, int32_t(c.animPos)) << c.what;

    // A one-pixel probe on the drawn dot hits it; one on the other tile's dot does not.
    const POINT other = c.dot.x == 0 ? POINT{1, 2} : POINT{0, 0};
    TProbeSprite* onDrawn = Collider("drawn", pixel, float(c.dot.x), float(c.dot.y));
    TProbeSprite* onOther = Collider("other", pixel, float(other.x), float(other.y));
    // The animated sprite is no probe and writes nothing, so a hit leaves just the probe's entry.
    EXPECT_EQ(Collide(onDrawn, anim), Journal{"drawn.Hit(" + anim->FName + " 0,0)"}) << c.what;
    EXPECT_EQ(Collide(onOther, anim), Journal{}) << c.what;
    delete onDrawn;
    delete onOther;
    delete anim;
  }
}

TEST_F(CollisionTest, OnlyTexelsWithAlphaAreSolidInAPictureWithAlpha) {
  // A picture with an alpha channel (never keyed): one texel of the given colour, alpha first.
  const auto texel = [this](uint32_t Argb) {
    png::Image image;
    image.width = image.height = 1;
    image.channels = 4;
    // The image wants red, green, blue and alpha in that order, so the alpha byte moves from the
    // front to the end.
    image.pixels = {uint8_t(Argb >> 16), uint8_t(Argb >> 8), uint8_t(Argb), uint8_t(Argb >> 24)};
    TPNGObject graphic;
    graphic.SetImage(std::move(image));
    auto* item = static_cast<TImageListItem*>(list->ImageList()->Add());
    item->Picture()->Assign(&graphic);
    item->InitDevice();
    EXPECT_TRUE(item->Ready());
    D3DSURFACE_DESC level{};
    item->Texture()->GetLevelDesc(0, &level);
    // Both pictures of a pair must share this format, or the collision test would skip the texels
    // and report a hit regardless of alpha.
    EXPECT_EQ(level.Format, D3DFMT_A8R8G8B8);
    return item;
  };
  struct Case {
    const char* what;
    uint32_t argb;
    bool hit;
  };
  // Any alpha above zero counts as solid, even 1 of 255, and the colour has no say: white with
  // alpha 0 is missed while black with alpha 1 is hit.
  const Case cases[] = {
      {"invisible white", 0x00FFFFFF, false},       {"invisible black", 0x00000000, false},
      {"barely visible black", 0x01000000, true},   {"opaque black", 0xFF000000, true},
      {"half-transparent white", 0x80FFFFFF, true},
  };
  TImageListItem* opaque = texel(0xFFFFFFFF);
  for (const Case& c : cases) {
    TProbeSprite* a = Collider("a", texel(c.argb), 0, 0);
    TProbeSprite* b = Collider("b", opaque, 0, 0);
    const Journal want = c.hit ? Journal{"a.Hit(b 0,0)", "b.Hit(a 0,0)"} : Journal{};
    EXPECT_EQ(Collide(a, b), want) << c.what;
    delete a;
    delete b;
  }
}

// ---- Dead sprites ----------------------------------------------------------------------------

TEST_F(CollisionTest, ADeadSpriteIsMovedAndDrawnButNeverCollides) {
  TImageListItem* solid = AddSolidItem(4, 4);
  TProbeSprite* a = Collider("a", solid, 0, 0, false);
  TProbeSprite* b = Collider("b", solid, 1, 1, false);
  b->Kill();
  // The second call must not add the sprite to the dead list again; the count below is still 1.
  b->Kill();
  EXPECT_TRUE(b->FDead);
  ASSERT_EQ(engine->DeadSprites().Count(), 1);
  EXPECT_EQ(engine->DeadSprites().Items(0), b);
  // Index 0 because b was added after a in the same layer, and the newest goes first.
  EXPECT_EQ(engine->Sprites().IndexOf(b), 0) << "still in the drawing order";

  EXPECT_EQ(Collide(a, b), Journal{});
  // Being dead counts on both sides: b neither starts a collision nor receives one.
  EXPECT_EQ(Collide(b, a), Journal{});
  journal.clear();
  engine->Move(0.5f);
  engine->Draw();
  EXPECT_EQ(journal, (Journal{"b.Move(0.50)", "a.Move(0.50)", "b.Draw", "a.Draw"}));
}
