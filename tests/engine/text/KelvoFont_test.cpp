// The text component on a real software device: colour handling, where text lands, the blend
// mode around a run of text, drawing without a font object or device, the default font, and the
// font object's life across device resets, font changes and destruction.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/screen/KelvoScreen.h"
#include "engine/text/KelvoFont.h"
#include "platform/d3d8/testing/D3D8Test.h"
#include "platform/d3dx8/d3dx8.h"
#include "platform/vcl/FormReader.h"
#include "platform/vcl/Forms.h"
#include "platform/win/Windows.h"

namespace {

constexpr D3DCOLOR kBlack = 0xFF000000;
constexpr D3DCOLOR kGreen = 0xFF00FF00;
constexpr D3DCOLOR kWhite = 0xFFFFFFFF;

// Thrown by the exit hook, so that a fatal error fails the test instead of ending the run.
struct TExitRequested {
  UINT code;
};

// The pixels of a frame that differ from the black background.
struct Ink {
  int left = 1 << 20, top = 1 << 20, right = -1, bottom = -1;  // right, bottom exclusive
  int count = 0;
  bool operator==(const Ink&) const = default;
};

Ink InkOf(const std::vector<uint32_t>& frame, int width) {
  Ink ink;
  for (size_t i = 0; i < frame.size(); ++i) {
    if (frame[i] == kBlack) continue;
    const int x = int(i) % width, y = int(i) / width;
    ink = {std::min(ink.left, x), std::min(ink.top, y), std::max(ink.right, x + 1),
           std::max(ink.bottom, y + 1), ink.count + 1};
  }
  return ink;
}

// True when every inked pixel is `color` scaled by coverage and the stems show it unscaled.
bool DrawnInColour(const std::vector<uint32_t>& frame, D3DCOLOR color) {
  bool full = false;
  for (uint32_t pixel : frame) {
    for (int shift : {0, 8, 16})
      if ((pixel >> shift & 0xFF) > (color >> shift & 0xFF)) return false;
    full |= pixel == color;
  }
  return full;
}

class TextTest : public ::testing::Test {
 protected:
  static constexpr int kWidth = 96;
  static constexpr int kHeight = 40;

  void SetUp() override {
    win::UseHeadless();
    liveBefore = D3DTestLiveObjects();
    win::SetMessageBoxSink([](const std::string&, const std::string&, UINT) { return IDOK; });
    win::SetExitHook([](UINT code) { throw TExitRequested{code}; });
    form = Create<TForm>(nullptr);
    screen = Create<TKelvoScreen>(form);
    screen->SetWidth(kWidth);
    screen->SetHeight(kHeight);
    screen->SetZBuffer(false);
    font = Create<TKelvoFont>(form);
    font->SetKelvoScreen(screen);
  }

  void TearDown() override {
    delete form;
    win::SetMessageBoxSink(nullptr);
    win::SetExitHook(nullptr);
    EXPECT_EQ(D3DTestLiveObjects(), liveBefore) << "a device object was not released";
  }

  // Brings the device up; the screen's chain gives every font on the form its font object.
  void Start() { ASSERT_NO_THROW(screen->Initialize()); }

  IDirect3DDevice8* device() const { return screen->Device(); }

  // One scene cleared to black with `draw` inside; the back buffer as it stands before present.
  std::vector<uint32_t> Frame(const std::function<void()>& draw) {
    screen->BeginScene();
    screen->Clear(0, 0, 0, 255);
    draw();
    const D3DTestPixels pixels = D3DTestBackBuffer(device());
    std::vector<uint32_t> frame;
    for (int y = 0; y < pixels.height; ++y)
      for (int x = 0; x < pixels.width; ++x) frame.push_back(pixels.at(x, y));
    screen->EndScene();
    return frame;
  }
  // A run of text as the demo draws it.
  std::vector<uint32_t> TextFrame(TKelvoFont* Font, int X, int Y, const std::string& Text) {
    return Frame([&] {
      Font->BeginText();
      Font->TextOut(X, Y, Text);
      Font->EndText();
    });
  }

  TForm* form = nullptr;
  TKelvoScreen* screen = nullptr;
  TKelvoFont* font = nullptr;
  int liveBefore = 0;
};

TEST_F(TextTest, ColourIsTransparentUntilChosenThenTextLandsWhereAsked) {
  Start();
  EXPECT_EQ(font->Color(), 0u);
  EXPECT_EQ(InkOf(TextFrame(font, 10, 5, "HH"), kWidth).count, 0) << "colour 0 is invisible";

  ASSERT_TRUE(font->SetFont("Arial", 8, 0));
  font->SetColor(MakeColor(0, 255, 0, 255));
  EXPECT_EQ(font->Color(), kGreen);
  const std::vector<uint32_t> frame = TextFrame(font, 30, 10, "HH");
  EXPECT_TRUE(DrawnInColour(frame, kGreen));
  const Ink ink = InkOf(frame, kWidth);
  EXPECT_GT(ink.count, 20);
  // Arial at 8 points is an 11-pixel em: two capitals fit well inside 16 by 16.
  EXPECT_GE(ink.left, 30);
  EXPECT_GE(ink.top, 10);
  EXPECT_LE(ink.right, 30 + 16);
  EXPECT_LE(ink.bottom, 10 + 16);

  // The same text elsewhere is the same ink moved by the same amount.
  const Ink moved = InkOf(TextFrame(font, 37, 13, "HH"), kWidth);
  EXPECT_EQ(moved, (Ink{ink.left + 7, ink.top + 3, ink.right + 7, ink.bottom + 3, ink.count}));
}

TEST_F(TextTest, SetFontResetsTheColourToOpaqueWhite) {
  Start();
  font->SetColor(kGreen);
  font->SetFont("Arial", 8, 0);
  EXPECT_EQ(font->Color(), kWhite);
  EXPECT_TRUE(DrawnInColour(TextFrame(font, 4, 4, "HH"), kWhite));
}

TEST_F(TextTest, ColourBytesKeepTheirPlaces) {
  Start();
  font->SetFont("Arial", 8, 0);
  constexpr D3DCOLOR kStored = 0xFF2080C0;
  font->SetColor(kStored);
  EXPECT_TRUE(DrawnInColour(TextFrame(font, 4, 4, "HH"), kStored));

  // The explicit colour is red, green, blue, alpha and leaves the stored one alone.
  const std::vector<uint32_t> frame = Frame([&] {
    font->BeginText();
    font->TextOut(4, 4, "HH", 0xFF, 0x80, 0x10, 0xFF);
    font->EndText();
  });
  EXPECT_TRUE(DrawnInColour(frame, 0xFFFF8010));
  EXPECT_EQ(font->Color(), kStored);
  EXPECT_TRUE(DrawnInColour(TextFrame(font, 4, 4, "HH"), kStored));
}

TEST_F(TextTest, EndTextSelectsTheModeOfBeginTextAgainOnlyWhenAnotherWasChosen) {
  Start();
  font->SetFont("Arial", 8, 0);
  font->SetColor(kGreen);

  // What a font object's own End sets, for comparison.
  LOGFONTA description{};
  description.lfHeight = -11;
  std::strcpy(description.lfFaceName, "Arial");
  const HFONT handle = CreateFontIndirectA(&description);
  TComRef<ID3DXFont> bare;
  ASSERT_EQ(D3DXCreateFont(device(), handle, &bare), D3D_OK);
  DeleteObject(handle);
  bare->Begin();
  D3DTestClearCallCounts(device());
  bare->End();
  const int endOnly = D3DTestCallCounts(device()).SetRenderState;

  struct Case {
    int32_t atBegin;
    int32_t between;  // bmKeep: nothing else is drawn between the two calls
    int extraCalls;   // a blend mode is one source and one destination factor
  };
  for (const Case c : {Case{bmAlpha, bmKeep, 0}, Case{bmAlpha, bmAddAlpha, 2},
                       Case{bmAddAlpha, bmKeep, 0}, Case{bmAddAlpha, bmAlpha, 2}}) {
    SCOPED_TRACE(testing::Message() << c.atBegin << " then " << c.between);
    screen->SetBlendMode(c.atBegin);
    int endTextCalls = -1;
    Frame([&] {
      font->BeginText();
      font->TextOut(2, 2, "H");
      screen->SetBlendMode(c.between);
      D3DTestClearCallCounts(device());
      font->EndText();
      endTextCalls = D3DTestCallCounts(device()).SetRenderState;
    });
    EXPECT_EQ(endTextCalls, endOnly + c.extraCalls);
    EXPECT_EQ(screen->CurrentBlendMode(), c.atBegin);
  }
}

TEST_F(TextTest, DrawsNothingWithoutAFontObjectOrADevice) {
  // The screen has no device yet: the font cannot be made, and nothing fails.
  const int liveBeforeStart = D3DTestLiveObjects();
  EXPECT_TRUE(font->SetFont("Arial", 8, 0));
  EXPECT_EQ(D3DTestLiveObjects(), liveBeforeStart);
  EXPECT_NO_THROW({
    font->BeginText();
    font->TextOut(0, 0, "H");
    font->EndText();
  });

  Start();  // the chain makes the font object it could not make before
  EXPECT_GT(InkOf(TextFrame(font, 4, 4, "H"), kWidth).count, 0);

  auto* unlinked = Create<TKelvoFont>(form);
  unlinked->SetFont("Arial", 8, 0);
  auto* neverMade = Create<TKelvoFont>(form);  // linked, but no InitDevice since
  neverMade->SetKelvoScreen(screen);
  neverMade->SetColor(kWhite);
  font->FreeDevice();
  for (TKelvoFont* silent : {unlinked, neverMade, font}) {
    SCOPED_TRACE(silent == unlinked ? "unlinked" : silent == font ? "freed" : "never made");
    int calls = -1;
    const std::vector<uint32_t> frame = Frame([&] {
      D3DTestClearCallCounts(device());
      silent->BeginText();
      silent->TextOut(4, 4, "HH");
      silent->TextOut(4, 4, "HH", 255, 255, 255, 255);
      silent->EndText();
      calls = D3DTestCallCounts(device()).total;
    });
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(InkOf(frame, kWidth).count, 0);
  }
}

TEST_F(TextTest, InitDeviceBeforeSetFontUsesTheFrameworkFontsFaceAtTheDefaultHeight) {
  Start();
  font->SetColor(kGreen);
  const std::vector<uint32_t> frame = TextFrame(font, 4, 4, "Hg");
  EXPECT_GT(InkOf(frame, kWidth).count, 0);

  // The framework's default face at height 0, made by hand.
  LOGFONTA description{};
  description.lfWeight = FW_NORMAL;
  description.lfCharSet = DEFAULT_CHARSET;
  std::strcpy(description.lfFaceName, "MS Sans Serif");
  const HFONT handle = CreateFontIndirectA(&description);
  TComRef<ID3DXFont> expected;
  ASSERT_EQ(D3DXCreateFont(device(), handle, &expected), D3D_OK);
  DeleteObject(handle);
  EXPECT_EQ(Frame([&] {
              RECT rect{4, 4, 0, 0};
              expected->DrawTextA("Hg", -1, &rect, DT_NOCLIP, kGreen);
            }),
            frame);
}

TEST_F(TextTest, FontObjectIsRemadeForEachDeviceAndReleasedWhenDone) {
  Start();
  font->SetFont("Arial", 8, 1 << fsBold);
  font->SetColor(kGreen);
  const std::vector<uint32_t> before = TextFrame(font, 4, 4, "Hi");
  const int live = D3DTestLiveObjects();

  // A reset runs FreeDevice and InitDevice through the screen's chains.
  D3DTestLoseDevice(device(), true);
  screen->BeginScene();  // resets, and skips the frame of the reset
  EXPECT_EQ(device()->TestCooperativeLevel(), D3D_OK);
  EXPECT_EQ(TextFrame(font, 4, 4, "Hi"), before);
  EXPECT_EQ(D3DTestLiveObjects(), live);

  // A new face replaces the object instead of adding one.
  font->SetFont("Arial", 8, 1 << fsBold);
  EXPECT_EQ(D3DTestLiveObjects(), live);

  delete font;
  EXPECT_LT(D3DTestLiveObjects(), live);
  font = nullptr;
}

TEST_F(TextTest, FormDataLinksTheScreenByName) {
  RegisterClass(TKelvoScreen::StaticClassInfo());
  RegisterClass(TKelvoFont::StaticClassInfo());
  auto* loaded = Create<TForm>(nullptr);
  const std::string text =
      "object Form2: TForm\n"
      "  object KelvoScreen1: TKelvoScreen\n"
      "  end\n"
      "  object KelvoFont1: TKelvoFont\n"
      "    KelvoScreen = KelvoScreen1\n"
      "    Left = 72\n"
      "  end\n"
      "end\n";
  ReadComponentData(*loaded, {reinterpret_cast<const uint8_t*>(text.data()), text.size()},
                    "Unit2.dfm");
  auto* stored = dynamic_cast<TKelvoFont*>(loaded->FindComponent("KelvoFont1"));
  ASSERT_NE(stored, nullptr);
  EXPECT_EQ(stored->KelvoScreen(), loaded->FindComponent("KelvoScreen1"));
  delete loaded;
}

}  // namespace
