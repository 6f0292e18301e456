// The animated sprite: stepping forwards and in reverse, wrapping or stopping, restarting and
// copying a run.
#include <cmath>
#include <limits>

#include "tests/engine/sprites/SpritesFixture.h"

// Checks how a running TSimpleAnimSprite turns elapsed time into a position and that position into
// a pattern index. Most tests write the sprite's fields directly and call DoMove, so each starts
// from an exact state; one goes through the engine's Move instead. The position is a fraction,
// while the pattern is that position rounded at each move, so the two can differ until the next
// move. The last pattern of a run is start + count - 1, and what happens beyond either end depends
// on the looped and reverse flags.
TEST_F(SpritesTest, AnimationMovesFollowTheirEdgeCases) {
  struct Case {
    const char* what;
    int32_t start, count;
    float speed;
    bool looped, reverse;
    float pos, delta;
    int moves;
    float wantPos;
    int32_t wantPattern;
    bool wantAnimating;
  };
  // A step is speed times delta. In the first row 8.9 + 15 * 0.02 = 9.2 lies past the last pattern
  // 9, so the position becomes 0, not 0.2. In reverse, 2.1 - 0.3 = 1.8 lies before the start 2, so
  // the loop goes on at 2 + 4 - 1 = 5. With count 0 the last pattern is start - 1, which is why
  // the empty run ends at 3.
  const Case cases[] = {
      {"forward loop passes the end: wraps, the rest dropped", 0, 10, 15, true, false, 8.9f, 0.02f,
       1, 0, 0, true},
      {"forward loop short of the end", 0, 10, 15, true, false, 8.9f, 0.005f, 1, 8.975f, 9, true},
      {"forward once passes the end: stops on the last, then stays", 0, 10, 15, false, false, 8.9f,
       0.02f, 3, 9, 9, false},
      {"landing exactly on the last neither wraps nor stops", 0, 10, 2, false, false, 8.5f, 0.25f,
       1, 9, 9, true},
      {"reverse loop passes the start: the last pattern", 2, 4, 15, true, true, 2.1f, 0.02f, 1, 5,
       5, true},
      {"reverse once passes the start: stops there", 2, 4, 15, false, true, 2.1f, 0.02f, 2, 2, 2,
       false},
      {"reverse landing exactly on the start goes on", 2, 4, 2, false, true, 2.5f, 0.25f, 1, 2, 2,
       true},
      {"halves round away from zero", 0, 10, 0, true, false, 2.5f, 1, 4, 2.5f, 3, true},
      {"an empty run stops one before its start", 4, 0, 1, false, false, 4, 0.5f, 2, 3, 3, false},
      {"an empty looped run returns to its start", 4, 0, 1, true, false, 4, 0.5f, 2, 4, 4, true},
      {"a position that is not a number counts as past the end", 1, 3, 1, true, false,
       std::numeric_limits<float>::quiet_NaN(), 0.1f, 1, 1, 1, true},
  };
  for (const Case& c : cases) {
    auto* s = new TSimpleAnimSprite(engine);
    s->FAnimating = true;
    s->FAnimStart = c.start;
    s->FAnimCount = c.count;
    s->FAnimSpeed = c.speed;
    s->FLooped = c.looped;
    s->FReverse = c.reverse;
    s->FAnimPos = c.pos;
    // Several moves show that the result is stable: a run that has stopped ignores the later
    // calls, and a position of 2.5 at speed 0 gives pattern 3 each time without creeping.
    for (int i = 0; i < c.moves; ++i) s->DoMove(c.delta);
    EXPECT_FLOAT_EQ(s->FAnimPos, c.wantPos) << c.what;
    EXPECT_EQ(s->FPatternIndex, c.wantPattern) << c.what;
    EXPECT_EQ(s->FAnimating, c.wantAnimating) << c.what;
  }
}

TEST_F(SpritesTest, AStoppedAnimationChangesNothing) {
  auto* s = new TSimpleAnimSprite(engine);
  EXPECT_FALSE(s->FAnimating);
  EXPECT_EQ(s->FAnimCount, 0);
  s->FAnimCount = 5;
  s->FAnimSpeed = 10;
  s->FAnimPos = 1.5f;
  s->FPatternIndex = 4;
  // Were the run active, this step would add 10 and carry the position from 1.5 past the last
  // pattern 4, so unchanged values prove that FAnimating is tested first.
  engine->Move(1);
  EXPECT_EQ(s->FAnimPos, 1.5f);
  EXPECT_EQ(s->FPatternIndex, 4);
}

TEST_F(SpritesTest, TheAnimatedPatternIsWrittenWithoutClampingOrPlacing) {
  auto* s = new TSimpleAnimSprite(engine);
  s->SetImage(AddItem({"##..", "##.."}, 2, 2));  // two patterns
  s->SetPatternIndex(1);
  s->FAnimating = true;
  s->FAnimCount = 10;
  s->FAnimPos = 7;
  // A zero step still writes the pattern, here 7 for a picture that has only two.
  s->DoMove(0);
  EXPECT_EQ(s->FPatternIndex, 7);
  EXPECT_EQ(s->FPatternLeft, 2) << "still the tile of the last SetPatternIndex";
}

TEST_F(SpritesTest, SetAnimStartRestartsTheRunAtTheNextMove) {
  auto* s = new TSimpleAnimSprite(engine);
  s->FAnimating = true;
  s->FAnimCount = 5;
  s->FAnimPos = 7;
  s->FPatternIndex = 7;
  // Only the start and the position change here; the shown pattern stays 7 until a move derives it
  // from the position again.
  s->SetAnimStart(3);
  EXPECT_EQ(s->FAnimStart, 3);
  EXPECT_EQ(s->FAnimPos, 3);
  EXPECT_EQ(s->FPatternIndex, 7);
  s->DoMove(0);
  EXPECT_EQ(s->FPatternIndex, 3);
}

TEST_F(SpritesTest, AssignCopiesTheRunRestartedAndThenTheSprite) {
  auto* source = new TSimpleAnimSprite(engine);
  source->SetName("flame");
  source->FAnimating = true;
  source->FLooped = true;
  source->FReverse = true;
  source->FAnimStart = 2;
  source->FAnimCount = 4;
  source->FAnimSpeed = 6;
  source->FAnimPos = 3.7f;
  source->SetZ(4);

  auto* copy = new TSimpleAnimSprite(engine);
  copy->Assign(source);
  EXPECT_TRUE(copy->FAnimating);
  EXPECT_TRUE(copy->FLooped);
  EXPECT_FALSE(copy->FReverse) << "the direction is not copied";
  EXPECT_EQ(copy->FAnimStart, 2);
  EXPECT_EQ(copy->FAnimPos, 2) << "restarted, not the source's position";
  EXPECT_EQ(copy->FAnimCount, 4);
  EXPECT_EQ(copy->FAnimSpeed, 6);
  EXPECT_EQ(copy->FName, "flame");
  EXPECT_EQ(copy->FZ, 4);

  // From a plain sprite only the sprite's part is copied.
  auto* plain = new TSprite(engine);
  plain->SetName("plain");
  // The animation fields must survive this call, since a plain TSprite has none to offer, while
  // the name is overwritten.
  copy->Assign(plain);
  EXPECT_EQ(copy->FAnimCount, 4);
  EXPECT_EQ(copy->FName, "plain");
}
