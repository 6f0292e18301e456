// The torch and its two flames, as the stored form makes them when its screen comes up: where
// they start, how the torch turns at the edges and carries its flames, and where they are drawn.
#include <gtest/gtest.h>

#include <string>

#include "app/Unit1.h"
#include "platform/win/testing/WinTest.h"
#include "tests/engine/SubmittedQuad.h"

namespace {

// Each test gets a newly created form on the headless backend, and takes the torch from the front
// of its sprite list and the flames through the torch. The tests set a sprite's state directly,
// make a single DoMove or DoDraw call, and compare the fields or the submitted vertex, so no timer
// or message loop is involved. The backend has to be in place before the form is created, because
// the form brings its screen up then.
class TorchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    win::UseHeadless();
    form = Create<TForm1>(nullptr);
    const TList<TSprite>& sprites = form->KelvoSprite1->Sprites();
    // These are fatal checks, so a form without its torch ends the test here instead of reaching a
    // null pointer in the test body.
    ASSERT_EQ(sprites.Count(), 3);
    torch = dynamic_cast<TPochodnia*>(sprites.Items(0));
    ASSERT_NE(torch, nullptr);
  }
  void TearDown() override { delete form; }

  IDirect3DDevice8* device() const { return form->KelvoScreen1->Device(); }

  // The first corner and colour of the quad Sprite draws.
  TKelvoVertex drawnCorner(TSprite* Sprite) {
    // DoDraw runs inside a scene, and the quad is read back from the device afterwards.
    form->KelvoScreen1->BeginScene();
    Sprite->DoDraw();
    form->KelvoScreen1->EndScene();
    return SubmittedQuad(device())[0];
  }

  TForm1* form = nullptr;
  TPochodnia* torch = nullptr;
};

TEST_F(TorchTest, StartsAtItsPlaceWithItsFlamesBehindItInTheList) {
  const TList<TSprite>& sprites = form->KelvoSprite1->Sprites();
  EXPECT_EQ(sprites.Items(1), torch->FFlame);
  EXPECT_EQ(sprites.Items(2), torch->FGlow);
  EXPECT_EQ(torch->FX, 200);
  EXPECT_EQ(torch->FY, 250);
  EXPECT_EQ(torch->FZ, 1);
  EXPECT_EQ(torch->FPatternIndex, 0);
  EXPECT_EQ(torch->FSpeed, 40);
  EXPECT_EQ(torch->FImage, form->KelvoImageList1->ImageList()->Items(1));
  EXPECT_EQ(torch->FFlame->FImage, form->KelvoImageList1->ImageList()->Items(2));
  EXPECT_EQ(torch->FGlow->FImage, form->KelvoImageList1->ImageList()->Items(3));
  // Both flames are still at 0, 0 because they take their place from the torch in DoMove, which
  // has not run yet.
  for (TPlomien* flame : {torch->FFlame, torch->FGlow}) {
    EXPECT_EQ(flame->FX, 0);
    EXPECT_EQ(flame->FY, 0);
    EXPECT_EQ(flame->FZ, 2);
    EXPECT_EQ(flame->FPatternIndex, 0);
    EXPECT_EQ(flame->FAnimCount, 10);
    EXPECT_EQ(flame->FAnimSpeed, 15);
    EXPECT_TRUE(flame->FLooped);
    EXPECT_TRUE(flame->FAnimating);
  }
}

// One DoMove call: the starting x, speed, pattern and time step, then the expected torch state and
// the positions of both flames.
struct TMoveCase {
  const char* name;
  float x, speed;
  int pattern;
  float delta;
  float endX, endSpeed;
  int endPattern;
  float flameX, flameY, glowX, glowY;
};

class TorchMoveTest : public TorchTest, public ::testing::WithParamInterface<TMoveCase> {};

TEST_P(TorchMoveTest, TurnsOnlyPastAnEdgeAndCarriesItsFlamesOnItsTip) {
  const TMoveCase& c = GetParam();
  torch->SetX(c.x);
  torch->FSpeed = c.speed;
  torch->SetPatternIndex(c.pattern);
  torch->DoMove(c.delta);
  EXPECT_EQ(torch->FX, c.endX);
  EXPECT_EQ(torch->FY, 250);
  EXPECT_EQ(torch->FSpeed, c.endSpeed);
  EXPECT_EQ(torch->FPatternIndex, c.endPattern);
  EXPECT_EQ(torch->FFlame->FX, c.flameX);
  EXPECT_EQ(torch->FFlame->FY, c.flameY);
  EXPECT_EQ(torch->FGlow->FX, c.glowX);
  EXPECT_EQ(torch->FGlow->FY, c.glowY);
}

// In the first case 790 + 40 x 0.5 = 810 lies past 800, so x is held at 800, the speed changes
// sign and the pattern becomes 1. Landing exactly on 800 or 0 does not turn. The flames follow the
// pattern after the turn: with pattern 0 they sit at x + 6 and x - 42, at heights 214 and 198;
// with pattern 1 at x - 4 and x - 52, at heights 212 and 196.
INSTANTIATE_TEST_SUITE_P(
    Torch, TorchMoveTest,
    ::testing::Values(
        TMoveCase{"past the right edge", 790, 40, 0, 0.5f, 800, -40, 1, 796, 212, 748, 196},
        TMoveCase{"onto the right edge", 760, 40, 0, 1, 800, 40, 0, 806, 214, 758, 198},
        TMoveCase{"past the left edge", 10, -40, 1, 1, 0, 40, 0, 6, 214, -42, 198},
        TMoveCase{"onto the left edge", 40, -40, 1, 1, 0, -40, 1, -4, 212, -52, 196},
        TMoveCase{"mid-hall to the right", 200, 40, 0, 0.25f, 210, 40, 0, 216, 214, 168, 198}),
    [](const ::testing::TestParamInfo<TMoveCase>& Info) {
      // GoogleTest accepts only letters, digits and underscores in these names, so "mid-hall to
      // the right" becomes "mid_hall_to_the_right".
      std::string name = Info.param.name;
      for (char& ch : name)
        if (ch == ' ' || ch == '-') ch = '_';
      return name;
    });

TEST_F(TorchTest, TorchAndFlameRoundHalvesDifferently) {
  // Both halves follow an even number, so the two rules give different results: 212.5 goes up to
  // 213, while 218.5 goes down to 218.
  torch->SetX(212.5f);
  torch->FFlame->SetX(218.5f);
  EXPECT_EQ(drawnCorner(torch).X, 213) << "the torch rounds halves up";
  EXPECT_EQ(drawnCorner(torch->FFlame).X, 218) << "a flame rounds halves to even";
}

TEST_F(TorchTest, AFlameDrawsItsRoundedAnimationPositionAddedInAWarmTint) {
  TPlomien* flame = torch->FFlame;
  // 2.5 rounds to the even 2, so the quad's left edge lies two tiles into the texture. Pattern 3
  // would put it at three.
  flame->FAnimPos = 2.5f;
  flame->SetPatternIndex(3);  // what the animation step would leave; the flame draws 2
  const TKelvoVertex corner = drawnCorner(flame);
  const float tileU = float(flame->FImage->TileWidth()) / float(flame->FImage->GetTextureWidth());
  EXPECT_FLOAT_EQ(corner.TU, 2 * tileU);
  EXPECT_EQ(corner.TV, 0);
  // (200, 200, 100, 255), then the screen's full tint: (c x 255) div 256.
  EXPECT_EQ(corner.Color, 0xFEC7C763u);
  EXPECT_EQ(form->KelvoScreen1->CurrentBlendMode(), 2);
}

}  // namespace
