// The guide's code, compiled and run: every block between `// [guide:NAME]` markers is quoted by
// docs/guide.md or a page under docs/guide/, and each test checks that the quoted code does what
// the guide says it does.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>
#include <vector>

#include "engine/images/KelvoImageList.h"
#include "engine/screen/KelvoScreen.h"
#include "engine/sprites/KelvoSprite.h"
#include "engine/text/KelvoFont.h"
#include "engine/timer/KelvoTimer.h"
#include "platform/d3d8/testing/D3D8Test.h"
#include "platform/input/DirectInputKeys.h"
#include "platform/input/KelvoInput.h"
#include "platform/input/KeyCodes.h"
#include "platform/png/PNGObject.h"
#include "platform/png/PngCodec.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Rtti.h"
#include "platform/win/Windows.h"
#include "platform/win/testing/WinTest.h"
#include "tests/engine/EngineFixture.h"

namespace {

// ---- Helpers ---------------------------------------------------------------------------------

// A PNG file of Width by Height pixels, RGB, coloured by Pixel (0xRRGGBB).
template <class F>
void WritePng(const std::string& Path, int Width, int Height, F Pixel) {
  png::Image image;
  image.width = uint32_t(Width);
  image.height = uint32_t(Height);
  for (int y = 0; y < Height; ++y)
    for (int x = 0; x < Width; ++x) {
      const uint32_t rgb = Pixel(x, y);
      image.pixels.insert(image.pixels.end(),
                          {uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb)});
    }
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(png::Encode(image, bytes));
  std::ofstream(Path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// The folder of this test program, where a relative Filepath is looked up.
std::filesystem::path ProgramFolder() {
  return win::ProgramFolder();
}

// The colour of tile K of the tile sheet: red for bit 0, green for bit 1, blue for bit 2.
uint32_t TileColour(int K) {
  return (K & 1 ? 0xFF0000u : 0) | (K & 2 ? 0x00FF00u : 0) | (K & 4 ? 0x0000FFu : 0);
}

// What a texel channel of 255 becomes when drawn with bmAlpha over black under the screen's
// default tint, from the rules in the guide: the tint gives the vertex (255 * 255) >> 8, the
// stage multiplies, the blend multiplies by the source alpha again.
uint32_t FullChannelOverBlack() {
  const uint32_t vertex = (255u * 255u) >> 8;
  const uint32_t source = (255u * vertex + 127u) / 255u;
  const uint32_t alpha = (255u * vertex + 127u) / 255u;
  return (source * alpha + 127u) / 255u;
}

class GuideTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    RegisterPNGObject();
  }

  // A picture of the list from a tile sheet written beside the program.
  TImageListItem* AddSheet(TKelvoImageList* List, const std::string& File) {
    WritePng((ProgramFolder() / File).string(), 64, 32,
             [](int x, int y) { return TileColour(y / 16 * 4 + x / 16); });
    files.push_back(ProgramFolder() / File);
    auto* item = static_cast<TImageListItem*>(List->ImageList()->Add());
    item->SetFilepath(File);
    item->SetTileWidth(16);
    item->SetTileHeight(16);
    return item;
  }

  void TearDown() override {
    for (const auto& file : files) std::filesystem::remove(file);
    EngineTest::TearDown();
  }

  uint32_t Pixel(const std::vector<uint32_t>& Frame, int X, int Y) const {
    return Frame[size_t(Y) * screen->PresentParams().BackBufferWidth + size_t(X)] & 0xFFFFFF;
  }

  std::vector<std::filesystem::path> files;
};

// ---- Life cycle ------------------------------------------------------------------------------

TEST(GuideLifeCycle, ComponentsAreMadeWithCreateAndFreedByTheirOwner) {
  win::UseHeadless();
  const int liveBefore = D3DTestLiveObjects();
  int inits = 0;
  // [guide:lifecycle]
  TForm* game = Create<TForm>(nullptr);            // owns everything below
  auto* screen = Create<TKelvoScreen>(game);       // its owner must be a form
  auto* pictures = Create<TKelvoImageList>(game);  // links itself to the screen
  auto* sprites = Create<TKelvoSprite>(game);      // holds the sprites
  screen->SetOnInit([&](TObject*) { ++inits; });   // runs once the device is up
  screen->Initialize();                            // device, pictures, then OnInit
  // ... the game runs ...
  delete game;  // frees sprites, pictures and screen, the last created first
  // [/guide:lifecycle]
  (void)sprites;
  (void)pictures;
  EXPECT_EQ(inits, 1);
  EXPECT_EQ(D3DTestLiveObjects(), liveBefore) << "the screen gave its device back";
}

TEST(GuideLifeCycle, AScreenNeedsAFormAsItsOwner) {
  win::UseHeadless();
  auto* owner = Create<TComponent>(nullptr);
  EXPECT_THROW(Create<TKelvoScreen>(owner), Exception);
  delete owner;
}

TEST_F(GuideTest, TheImageListFindsTheScreenOfItsForm) {
  auto* pictures = Create<TKelvoImageList>(form);
  EXPECT_EQ(pictures->KelvoScreen(), screen);
}

// [guide:frame]
// The frame. While the device is lost, BeginScene begins no scene and nothing is shown. Once
// it can be reset, BeginScene resets it, makes every picture's device objects again and raises
// OnInit again; that frame is not shown either.
void DrawFrame(TKelvoScreen* Screen, TKelvoSprite* Sprites) {
  if (!Screen->CanDraw()) return;
  Screen->BeginScene();
  Screen->Clear(0, 0, 0, 255);
  Sprites->Draw();
  Screen->EndScene();
}
// [/guide:frame]

TEST_F(GuideTest, AfterADeviceLossOnInitRunsAgainAndPicturesSurvive) {
  auto* pictures = Create<TKelvoImageList>(form);
  auto* sprites = Create<TKelvoSprite>(form);
  TImageListItem* sheet = AddSheet(pictures, "guide-loss.png");
  int inits = 0;
  screen->SetOnInit([&](TObject*) { ++inits; });
  screen->Initialize();
  auto* hero = new TSprite(sprites);
  hero->SetImage(sheet);
  IDirect3DTexture8* texture = sheet->Texture();

  D3DTestLoseDevice(screen->Device());
  D3DTestClearCallCounts(screen->Device());
  DrawFrame(screen, sprites);  // the reset frame: never shown
  EXPECT_EQ(D3DTestCallCounts(screen->Device()).Reset, 1);
  EXPECT_EQ(D3DTestCallCounts(screen->Device()).BeginScene, 0);
  EXPECT_EQ(D3DTestCallCounts(screen->Device()).Present, 0);
  EXPECT_EQ(inits, 2);
  EXPECT_EQ(sheet->Texture(), texture) << "a managed texture outlives the reset";
  D3DTestClearCallCounts(screen->Device());
  DrawFrame(screen, sprites);
  EXPECT_EQ(D3DTestCallCounts(screen->Device()).DrawPrimitive, 1);
  EXPECT_EQ(D3DTestCallCounts(screen->Device()).Present, 1);
}

// ---- Pictures --------------------------------------------------------------------------------

TEST_F(GuideTest, APatternIsOneTileCountedRowByRow) {
  auto* pictures = Create<TKelvoImageList>(form);
  WritePng((ProgramFolder() / "guide-tiles.png").string(), 64, 32,
           [](int x, int y) { return TileColour(y / 16 * 4 + x / 16); });
  files.push_back(ProgramFolder() / "guide-tiles.png");
  // [guide:pictures]
  auto* tiles = static_cast<TImageListItem*>(pictures->ImageList()->Add());
  tiles->SetName("tiles");
  tiles->SetFilepath("guide-tiles.png");  // 64 by 32, beside the program
  tiles->SetTileWidth(16);
  tiles->SetTileHeight(16);
  screen->Initialize();  // loads the file and makes the texture
  // 4 columns by 2 rows: patterns 0 to 3 on the top row, 4 to 7 below.
  const int32_t count = tiles->PatternCount();
  const auto draw = [&] {
    tiles->Draw(10, 10, 0, 0, 0, 1, 1, 0xFFFFFFFF, 5, bmAlpha);  // second row, second tile
  };
  // [/guide:pictures]
  EXPECT_EQ(count, 8);
  const std::vector<uint32_t> frame = Frame(draw);
  const uint32_t full = FullChannelOverBlack();
  EXPECT_EQ(Pixel(frame, 18, 18), full << 16 | full) << "tile 5 is red and blue";
}

TEST_F(GuideTest, AFileThatIsNotThereLeavesThePictureEmpty) {
  auto* pictures = Create<TKelvoImageList>(form);
  auto* missing = static_cast<TImageListItem*>(pictures->ImageList()->Add());
  missing->SetFilepath("guide-no-such-picture.png");
  screen->Initialize();
  EXPECT_FALSE(missing->Ready());
  EXPECT_TRUE(boxes.empty());
}

// ---- Device rules ----------------------------------------------------------------------------

TEST_F(GuideTest, ATileCoversOneMorePixelToTheRightAndBelow) {
  auto* pictures = Create<TKelvoImageList>(form);
  TImageListItem* sheet = AddSheet(pictures, "guide-cover.png");
  screen->Initialize();
  // [guide:cover]
  // A 16 by 16 tile at (20, 30) covers columns 20 to 36 and rows 30 to 46: 17 by 17 pixels.
  const auto draw = [&] { sheet->Draw(20, 30, 0, 0, 0, 1, 1, 0xFFFFFFFF, 1, bmAdd); };
  // [/guide:cover]
  const std::vector<uint32_t> frame = Frame(draw);
  int left = 1000, right = -1, top = 1000, bottom = -1;
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 100; ++x)
      if (Pixel(frame, x, y) != 0) {
        left = std::min(left, x), right = std::max(right, x);
        top = std::min(top, y), bottom = std::max(bottom, y);
      }
  EXPECT_EQ(left, 20);
  EXPECT_EQ(right, 36);
  EXPECT_EQ(top, 30);
  EXPECT_EQ(bottom, 46);
  // bmAdd adds the source in full: 255 under the default tint arrives as 254.
  EXPECT_EQ(Pixel(frame, 25, 35), 0xFE0000u);
}

// ---- Sprites ---------------------------------------------------------------------------------

TEST_F(GuideTest, SpritesAreDrawnInAscendingZ) {
  auto* sprites = Create<TKelvoSprite>(form);
  // [guide:zorder]
  auto* floor = new TSprite(sprites);  // the engine frees it
  auto* hero = new TSprite(sprites);
  hero->SetZ(2);
  auto* coin = new TSprite(sprites);
  coin->SetZ(1);
  auto* shadow = new TSprite(sprites);
  shadow->SetZ(1);  // the same layer as the coin: inserted later, drawn before it
  // Drawing order: floor (0), shadow (1), coin (1), hero (2).
  // [/guide:zorder]
  const std::vector<TSprite*> expected{floor, shadow, coin, hero};
  ASSERT_EQ(sprites->Sprites().Count(), 4);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(sprites->Sprites().Items(i), expected[size_t(i)]);
}

TEST_F(GuideTest, AnAnimationStepsThroughItsRunAndWraps) {
  auto* sprites = Create<TKelvoSprite>(form);
  // [guide:animation]
  auto* coin = new TSimpleAnimSprite(sprites);
  coin->SetAnimStart(2);  // patterns 2, 3, 4 and 5
  coin->FAnimCount = 4;
  coin->FAnimSpeed = 10;  // patterns per second
  coin->FLooped = true;   // back to the start after the last
  coin->FAnimating = true;
  sprites->Move(0.25f);  // position 4.5: pattern 5
  const int32_t first = coin->FPatternIndex;
  sprites->Move(0.25f);  // position 7, past 5: back to 2
  const int32_t second = coin->FPatternIndex;
  // [/guide:animation]
  EXPECT_EQ(first, 5);
  EXPECT_EQ(second, 2);
  coin->FLooped = false;
  sprites->Move(1.0f);
  EXPECT_EQ(coin->FPatternIndex, 5) << "an unlooped run stops on its last pattern";
  EXPECT_FALSE(coin->FAnimating);
}

// [guide:collision]
// A sprite that counts what it runs into, and is gone after its first hit.
class TCoin : public TSprite {
 public:
  using TSprite::TSprite;
  void DoCollision(TSprite* Other, int32_t X, int32_t Y) override {
    (void)Other, (void)X, (void)Y;
    ++FHits;
    Kill();  // marked now, freed at a safe point
  }
  int FHits = 0;
};
// [/guide:collision]

TEST_F(GuideTest, RectanglesDecideUnlessBothAskForTexels) {
  auto* pictures = Create<TKelvoImageList>(form);
  auto* sprites = Create<TKelvoSprite>(form);
  // A 16 by 16 tile whose left half is the transparent colour.
  WritePng((ProgramFolder() / "guide-half.png").string(), 16, 16,
           [](int x, int) { return x < 8 ? 0xFF00FFu : 0xFFFFFFu; });
  files.push_back(ProgramFolder() / "guide-half.png");
  auto* half = static_cast<TImageListItem*>(pictures->ImageList()->Add());
  half->SetFilepath("guide-half.png");
  half->SetTransparentColor(clFuchsia);
  half->SetTransparent(true);
  half->SetTileWidth(16);
  half->SetTileHeight(16);
  screen->Initialize();
  ASSERT_TRUE(half->Ready());

  // [guide:pixelcheck]
  auto* a = new TCoin(sprites);
  auto* b = new TCoin(sprites);
  for (TCoin* coin : {a, b}) {
    coin->SetImage(half);
    coin->FCollide = true;
  }
  a->SetX(0);
  b->SetX(10);  // the boxes overlap on columns 10 to 15, where b shows its transparent half
  a->Collision(b);
  const int byRectangles = a->FHits;  // 1: the boxes alone decide
  a->FPixelCheck = b->FPixelCheck = true;
  a->FDead = b->FDead = false;  // (back to life for the second try)
  a->Collision(b);
  const int byTexels = a->FHits - byRectangles;  // 0: no texel is solid in both
  // [/guide:pixelcheck]
  EXPECT_EQ(byRectangles, 1);
  EXPECT_EQ(byTexels, 0);
  b->FMirrorX = true;
  a->FDead = b->FDead = false;
  a->Collision(b);
  EXPECT_EQ(a->FHits, 2) << "mirrored, b's solid half lies over a's solid half";
}

TEST_F(GuideTest, DeadSpritesAreFreedAfterTheFrame) {
  auto* sprites = Create<TKelvoSprite>(form);
  auto* player = new TSprite(sprites);
  player->FCollide = true;
  player->SetWidth(100);
  player->SetHeight(100);
  player->SetX(0);
  player->SetY(0);
  std::vector<TCoin*> coins;
  for (int i = 0; i < 3; ++i) {
    coins.push_back(new TCoin(sprites));
    coins.back()->FCollide = true;
    coins.back()->SetX(i == 2 ? 500.0f : 10.0f * float(i));
    coins.back()->SetY(0);
  }
  // [guide:kill]
  // Collisions are asked for by the game, sprite against sprite, outside Move and Draw.
  for (TCoin* coin : coins) coin->Collision(player);
  // Dead sprites stay in the engine (drawn and moved) until the game frees them.
  while (sprites->DeadSprites().Count() > 0) delete sprites->DeadSprites().Items(0);
  // [/guide:kill]
  EXPECT_EQ(sprites->Sprites().Count(), 2) << "the player and the coin far away";
  EXPECT_GE(sprites->Sprites().IndexOf(coins[2]), 0);
  EXPECT_EQ(sprites->DeadSprites().Count(), 0);
}

// ---- Input -----------------------------------------------------------------------------------

TEST_F(GuideTest, KeySlotsReportTheirKeys) {
  // [guide:input]
  auto* input = Create<TKelvoInput>(form);  // before screen->Initialize(), which readies it
  input->Keyboard()->Enabled = true;
  input->Keyboard()->Assigns[0] = DIK_LEFT;
  input->Keyboard()->Assigns[1] = DIK_RIGHT;
  input->Keyboard()->Assigns[2] = DIK_SPACE;
  bool jumped = false;
  input->OnKeyDown = [&](TObject*, int32_t Slot) { jumped = jumped || Slot == 2; };
  // [/guide:input]
  screen->Initialize();
  const int down[] = {ScancodeOfDirectInputKey(DIK_SPACE), ScancodeOfDirectInputKey(DIK_RIGHT)};
  win::SetKeysDown(down);
  // [guide:poll]
  input->Poll();  // once a frame, before the game looks at the keys
  const bool right = input->SlotDown(1);
  // [/guide:poll]
  EXPECT_TRUE(right);
  EXPECT_FALSE(input->SlotDown(0));
  EXPECT_TRUE(jumped);
  EXPECT_EQ(input->SlotsDown(), 0b110u);
}

// ---- Text ------------------------------------------------------------------------------------

TEST_F(GuideTest, TextIsDrawnInItsColour) {
  screen->Initialize();
  // [guide:text]
  auto* text = Create<TKelvoFont>(form);
  text->SetKelvoScreen(screen);               // the screen does not link text components itself
  text->SetFont("Arial", 12, 1 << fsBold);    // the font object is made now, or with the device
  text->SetColor(MakeColor(0, 255, 0, 255));  // after SetFont, which resets it to white
  const auto draw = [&] {
    text->BeginText();
    text->TextOut(4, 4, "Score: 10");
    text->EndText();
  };
  // [/guide:text]
  const std::vector<uint32_t> frame = Frame(draw);
  int green = 0, other = 0;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 120; ++x) {
      const uint32_t p = Pixel(frame, x, y);
      if (p == 0) continue;
      (p & 0xFF00FF) == 0 ? ++green : ++other;
    }
  EXPECT_GT(green, 20);
  EXPECT_EQ(other, 0);
}

// ---- Timer -----------------------------------------------------------------------------------

class GuideTimerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    win::UseHeadless();
    clock.frequency = 1'000'000;
    win::SetCounterSource(&clock);
    owner = Create<TComponent>(nullptr);
  }
  void TearDown() override {
    delete owner;
    Application->OnIdle = nullptr;
    win::SetCounterSource(nullptr);
  }
  // One idle pass of the loop, Seconds after the previous one.
  void Pass(double Seconds) {
    clock.count += int64_t(Seconds * double(clock.frequency));
    bool done = true;
    if (Application->OnIdle) Application->OnIdle(Application, done);
  }
  win::CounterSource clock;
  TComponent* owner = nullptr;
};

TEST_F(GuideTimerTest, DeltaIsSecondsSinceTheLastTickHeldToMinFPS) {
  std::vector<float> deltas;
  std::vector<float> factors;
  // [guide:timer]
  auto* timer = Create<TKelvoTimer>(owner);
  timer->SetTargetFPS(60);  // FrameFactor counts frames of 1/60 s
  timer->SetMinFPS(10);     // Delta never above 1/10 s
  timer->SetMaxFPS(0);      // no extra cap
  timer->SetOnTimer([&](TObject*) {
    deltas.push_back(timer->Delta());  // seconds since the last OnTimer
    factors.push_back(timer->FrameFactor());
  });
  timer->SetEnabled(true);  // after SetOnTimer: Enabled picks the way it is driven
  // [/guide:timer]
  Pass(1.0 / 60);
  Pass(0.005);  // too soon for 60 per second: no OnTimer
  Pass(0.5);    // a stall: held to 1/10 s
  ASSERT_EQ(deltas.size(), 2u);
  EXPECT_NEAR(deltas[0], 1.0 / 60, 1e-6);
  EXPECT_NEAR(factors[0], 1.0, 1e-3);
  EXPECT_NEAR(deltas[1], 0.1, 1e-6);
  EXPECT_NEAR(factors[1], 6.0, 1e-3);
}

TEST_F(GuideTimerTest, FPSCountsTheTicksOfTheLastSecond) {
  int ticks = 0;
  auto* timer = Create<TKelvoTimer>(owner);
  timer->SetMaxFPS(0);
  timer->SetOnTimer([&](TObject*) { ++ticks; });
  timer->SetEnabled(true);
  for (int i = 0; i < 30; ++i) Pass(0.02);
  EXPECT_EQ(timer->FPS(), 0) << "no whole second yet";
  for (int i = 0; i < 25; ++i) Pass(0.02);
  EXPECT_EQ(timer->FPS(), 49) << "the ticks between the first and the fiftieth pass";
  EXPECT_EQ(ticks, 55);
}

TEST_F(GuideTimerTest, AHandlerSetAfterEnabledIsNeverCalled) {
  int ticks = 0;
  auto* timer = Create<TKelvoTimer>(owner);
  timer->SetEnabled(true);
  timer->SetOnTimer([&](TObject*) { ++ticks; });
  Pass(0.1);
  EXPECT_EQ(ticks, 0);
}

TEST_F(GuideTimerTest, LossyModeTicksFromAWindowTimerWithoutLimits) {
  auto* timer = Create<TKelvoTimer>(owner);
  timer->SetLossyMode(true);
  timer->SetTargetFPS(50);
  timer->SetOnTimer([](TObject*) {});
  timer->SetEnabled(true);
  EXPECT_EQ(Application->OnIdle, nullptr) << "lossy mode leaves the idle event alone";
}

// ---- Form data -------------------------------------------------------------------------------

// [guide:formclass]
// A form whose components and handlers the form data names.
class TGameForm : public TForm {
 public:
  TGameForm(TComponent* AOwner, std::span<const uint8_t> Data) : TForm(AOwner) {
    ReadFormData(Data, "Game.dfm");
  }
  static const TClassInfo& StaticClassInfo() {
    static const TClassInfo info =
        TClassBuilder<TGameForm>("TGameForm", &TForm::StaticClassInfo())
            .Field("Screen", &TGameForm::Screen, TKelvoScreen::StaticClassInfo())
            .Field("Pictures", &TGameForm::Pictures, TKelvoImageList::StaticClassInfo())
            .Field("Input", &TGameForm::Input, TKelvoInput::StaticClassInfo())
            .Method("ScreenInit", &TGameForm::ScreenInit)
            .Build();
    return info;
  }
  const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }

  void ScreenInit(TObject*) { ++Inits; }

  TKelvoScreen* Screen = nullptr;
  TKelvoImageList* Pictures = nullptr;
  TKelvoInput* Input = nullptr;
  int Inits = 0;
};
// [/guide:formclass]

constexpr char kGameDfm[] = R"(
// [guide:formdata]
object GameForm: TGameForm
  Caption = 'Rock' + #39 + 'n' + #39'roll'
  Width = 656
  Height = 518
  Font.Name = 'Arial'
  Font.Style = [fsBold, fsItalic]
  object Screen: TKelvoScreen
    Width = 640
    Height = 480
    ScaleX = 1.5
    Red = $FF
    Green = 255
    Blue = 255
    Alpha = 255
    OnInit = ScreenInit
  end
  object Pictures: TKelvoImageList
    ImageList = <
      item
        Name = 'hero'
        Filepath = 'hero.png'
        TileWidth = 32
        TileHeight = 48
        TransparentColor = clFuchsia
        Transparent = True
      end
      item
        Name = 'hall'
        Filepath = 'pictures/hall.png'
      end>
    KelvoScreen = Screen
  end
  object Input: TKelvoInput
    Keyboard.Enabled = True
  end
end
// [/guide:formdata]
)";

// The form data without the marker lines, which are not form data.
std::string GameDfm() {
  std::string text = kGameDfm;
  for (const char* marker : {"// [guide:formdata]\n", "// [/guide:formdata]\n"})
    text.erase(text.find(marker), std::strlen(marker));
  return text;
}

TEST_F(GuideTest, HandWrittenFormDataIsRead) {
  const std::string dfm = GameDfm();
  auto* game = Create<TGameForm>(
      nullptr, std::span(reinterpret_cast<const uint8_t*>(dfm.data()), dfm.size()));
  EXPECT_EQ(game->Caption(), "Rock'n'roll");
  EXPECT_EQ(game->Font()->Style(), (1 << fsBold) | (1 << fsItalic));
  ASSERT_NE(game->Screen, nullptr);
  EXPECT_EQ(game->Screen->Width(), 640);
  EXPECT_EQ(game->Screen->ScaleX(), 1.5f);
  EXPECT_EQ(game->Screen->Color(), 0xFFFFFFFFu);
  ASSERT_EQ(game->Pictures->ImageList()->Count(), 2);
  TImageListItem* hero = game->Pictures->ImageList()->Items(0);
  EXPECT_EQ(hero->Name(), "hero");
  EXPECT_EQ(hero->Filepath(), "hero.png");
  EXPECT_EQ(hero->TileWidth(), 32);
  EXPECT_EQ(hero->TransparentColor(), clFuchsia);
  EXPECT_EQ(game->Pictures->KelvoScreen(), game->Screen);
  EXPECT_TRUE(game->Input->Keyboard()->Enabled);
  game->Screen->Initialize();
  EXPECT_EQ(game->Inits, 1);
  delete game;
}

TEST_F(GuideTest, FormDataErrorsNameTheLineAndTheProperty) {
  const std::string dfm =
      "object GameForm: TGameForm\n  object Screen: TKelvoScreen\n"
      "    Widht = 640\n  end\nend\n";
  try {
    delete Create<TGameForm>(nullptr,
                             std::span(reinterpret_cast<const uint8_t*>(dfm.data()), dfm.size()));
    FAIL() << "the misspelt property was accepted";
  } catch (const EReadError& e) {
    EXPECT_EQ(std::string(e.what()), "Game.dfm(3): unknown property Screen.Widht");
  }
}

}  // namespace
