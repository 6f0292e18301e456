// Colour values, the screen tint and the vertex submission with its tint and transform.
#include <array>
#include <cstring>
#include <vector>

#include "tests/engine/screen/ScreenFixture.h"

namespace {

// The packed colour has alpha in the top byte, then red, green and blue: 50, 75, 70 become 0x32,
// 0x4B, 0x46. The last case uses four different bytes, so any two swapped channels would show.
TEST(KelvoColours, MakeColorTakesRedGreenBlueAlpha) {
  EXPECT_EQ(MakeColor(50, 75, 70, 255), 0xFF324B46u);
  EXPECT_EQ(MakeColor(0, 255, 0, 255), 0xFF00FF00u);
  EXPECT_EQ(MakeColor(1, 2, 3, 4), 0x04010203u);
}

// A TColor holds red in its lowest byte, so 0x00123456 is red 0x56, green 0x34, blue 0x12 and
// comes out as 0xFF563412 with full alpha. A value whose top byte is not zero passes through
// unchanged, even when that byte is just 1.
TEST(KelvoColours, TColorToColorMovesTheBytesOrKeepsAPackedColour) {
  const std::array<std::pair<TColor, D3DCOLOR>, 6> cases{{
      {0x000000FF, 0xFFFF0000},
      {0x00FFFFFF, 0xFFFFFFFF},
      {0x00123456, 0xFF563412},
      {-1, 0xFFFFFFFF},
      {TColor(0x8000000Fu), 0x8000000F},  // a system colour, not resolved
      {0x01000000, 0x01000000},
  }};
  for (const auto& [value, expected] : cases) EXPECT_EQ(TColorToColor(value), expected) << value;
}

TEST(KelvoColours, TColorToColorAlphaResolvesSystemColours) {
  // The OR forces the alpha byte on both sides, so this line and the next compare the colour bytes
  // alone.
  EXPECT_EQ(TColorToColorAlpha(clFuchsia, 0) | 0xFF000000u, 0xFFFF00FFu);
  EXPECT_EQ(TColorToColorAlpha(clBlack, 0) | 0xFF000000u, 0xFF000000u);
  EXPECT_EQ(TColorToColorAlpha(0x00123456, 0x80), 0x80563412u);
  // The usual highlight colour, 0x006A240A as a TColor.
  EXPECT_EQ(TColorToColorAlpha(clHighlight, 0x7F), 0x7F0A246Au);
}

using ScreenColourTest = ScreenTest;

TEST_F(ScreenColourTest, TintBytesAndPackedTintStayEqual) {
  // The other three channels still hold their initial 255, so one byte write changes one byte of
  // the packed value.
  screen->SetRed(128);
  EXPECT_EQ(screen->Color(), 0xFF80FFFFu);
  screen->SetColor(0x80402010);
  EXPECT_EQ(screen->Red(), 64);
  EXPECT_EQ(screen->Green(), 32);
  EXPECT_EQ(screen->Blue(), 16);
  EXPECT_EQ(screen->Alpha(), 128);
  // Red is left alone here and must survive as 0x40 from the packed write above.
  screen->SetAlpha(1);
  screen->SetGreen(255);
  screen->SetBlue(0);
  EXPECT_EQ(screen->Color(), 0x0140FF00u);
}

// A vertex at (X, Y) with a colour, as the quad renderer hands it over.
TKelvoVertex At(float X, float Y, D3DCOLOR Color = 0xFFFFFFFF) {
  // Z is 0 and the reciprocal W is 1, as for a vertex already in screen coordinates. The texture
  // coordinates differ from each other, so a swap would be noticed.
  return {X, Y, 0, 1, Color, 0.25f, 0.75f};
}

// Submission needs the device and its vertex buffer, which exist once Initialize has run.
class ScreenVertexTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    screen->Initialize();
  }
};

TEST_F(ScreenVertexTest, DefaultSettingsKeepPositionsAndTakeColoursTimes255Over256) {
  std::array<TKelvoVertex, 4> quad{At(0, 0), At(100.5f, 0, 0x80643200), At(100.5f, 100.5f, 0),
                                   At(0.25f, 100.5f, 0x01FF6401)};
  // The tint is written back into the caller's array. Each channel becomes channel * tint / 256,
  // rounded down: 0xFF gives 65025 / 256 = 254, 0x64 gives 99, and 1 gives 0.
  EXPECT_EQ(screen->SubmitVertices(quad.data(), 4), D3D_OK);
  EXPECT_EQ(quad[0].Color, 0xFEFEFEFEu);
  EXPECT_EQ(quad[1].Color, 0x7F633100u);
  EXPECT_EQ(quad[2].Color, 0u);
  EXPECT_EQ(quad[3].Color, 0x00FE6300u);
  EXPECT_EQ(quad[1].X, 100.5f);
  EXPECT_EQ(quad[2].Y, 100.5f);
  EXPECT_EQ(quad[3].X, 0.25f);
  EXPECT_EQ(quad[3].TV, 0.75f);

  // The device reads what was submitted, as 0x144 vertices 28 bytes apart.
  const std::vector<TKelvoVertex> stream = StreamContents(4);
  EXPECT_EQ(std::memcmp(stream.data(), quad.data(), sizeof quad), 0);
  DWORD fvf = 0;
  Device()->GetVertexShader(&fvf);
  EXPECT_EQ(fvf, 0x144u);

  // Submitted again without being set again, they take the tint a second time.
  screen->SubmitVertices(quad.data(), 4);
  // 254 * 255 / 256 is 253, so a quad submitted repeatedly darkens a little each time.
  EXPECT_EQ(quad[0].Color, 0xFDFDFDFDu);
}

TEST_F(ScreenVertexTest, TintMultipliesEachChannelByItsOwnByte) {
  // On a white vertex the tint bytes give 255 * 128 / 256 = 127 for alpha, 254 for red, 0 for
  // green and 255 * 64 / 256 = 63 for blue.
  screen->SetColor(0x80FF0040);
  TKelvoVertex vertex = At(0, 0, 0xFFFFFFFF);
  screen->SubmitVertices(&vertex, 1);
  EXPECT_EQ(vertex.Color, 0x7FFE003Fu);
}

TEST_F(ScreenVertexTest, ScreenTransformScalesTurnsAboutTheCentreThenMoves) {
  struct Case {
    float scaleX, scaleY, rotation;
    int32_t centerX, centerY, offsetX, offsetY;
    float x, y, expectX, expectY, tolerance;
  };
  // In the fourth case the point lies 10 right of the centre; a quarter turn puts it 10 below, at
  // (100, 110), and the offset then adds 5 to X. Unrotated cases must match exactly, while rotated
  // ones allow for rounding in the sine and cosine.
  const std::array<Case, 5> cases{{
      {2, 1, 0, 10, 10, 0, 0, 20, 30, 30, 30, 0},
      {1, 1, 0, 0, 0, 5, -3, 1.25f, 2.5f, 6.25f, -0.5f, 0},
      {1, 1, 90, 0, 0, 0, 0, 1, 0, 0, 1, 1e-6f},  // clockwise on a screen whose y points down
      {1, 1, 90, 100, 100, 5, 0, 110, 100, 105, 110, 1e-4f},
      {1, 3, 180, 0, 0, 0, 0, 1, 2, -1, -6, 1e-5f},
  }};
  // The same screen serves all cases, so each one writes all seven settings and inherits nothing
  // from the case before.
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "rotation " << c.rotation << " centre " << c.centerX);
    screen->SetScaleX(c.scaleX);
    screen->SetScaleY(c.scaleY);
    screen->SetRotation(c.rotation);
    screen->SetCenterX(c.centerX);
    screen->SetCenterY(c.centerY);
    screen->SetOffsetX(c.offsetX);
    screen->SetOffsetY(c.offsetY);
    TKelvoVertex vertex = At(c.x, c.y);
    screen->SubmitVertices(&vertex, 1);
    EXPECT_NEAR(vertex.X, c.expectX, c.tolerance);
    EXPECT_NEAR(vertex.Y, c.expectY, c.tolerance);
  }
}

TEST_F(ScreenVertexTest, SubmittedQuadIsDrawnWithTheTint) {
  screen->BeginScene();
  screen->Clear(0, 0, 0, 0);
  // bmAdd adds source to destination without using alpha. Over a black frame the pixel is
  // therefore the tinted colour itself: 0x20, 0x40, 0x60 become 0x1F, 0x3F, 0x5F.
  screen->SetBlendMode(bmAdd);
  std::array<TKelvoVertex, 4> quad{At(0, 0, 0xFF204060), At(4, 0, 0xFF204060), At(4, 4, 0xFF204060),
                                   At(0, 4, 0xFF204060)};
  screen->SubmitVertices(quad.data(), 4);
  Device()->DrawPrimitive(D3DPT_TRIANGLEFAN, 0, 2);
  screen->EndScene();
  const D3DTestPixels pixels = D3DTestBackBuffer(Device());
  EXPECT_EQ(pixels.at(0, 0), 0xFF1F3F5Fu);
  EXPECT_EQ(pixels.at(3, 3), 0xFF1F3F5Fu);
  // The quad spans 0 to 4, and its right and bottom edges are not filled, so pixel 3 is the last
  // one covered and pixel 4 keeps the clear colour.
  EXPECT_EQ(pixels.at(4, 4), 0xFF000000u);
}

TEST_F(ScreenVertexTest, SubmissionBeyondTheBufferCopiesNothingAndFails) {
  TKelvoVertex first = At(7, 8);
  // This vertex is the marker: it sits at the start of the buffer, where a partial copy of the
  // oversized batch would overwrite it.
  screen->SubmitVertices(&first, 1);
  std::vector<TKelvoVertex> tooMany(TKelvoScreen::kKelvoVertexCapacity + 1, At(1, 2));
  EXPECT_TRUE(FAILED(screen->SubmitVertices(tooMany.data(), int32_t(tooMany.size()))));
  const TKelvoVertex kept = StreamContents(1)[0];
  EXPECT_EQ(kept.X, 7.0f);
  EXPECT_EQ(kept.Color, 0xFEFEFEFEu);
}

}  // namespace
