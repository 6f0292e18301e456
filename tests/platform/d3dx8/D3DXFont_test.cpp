// Font objects: where and in what colour text lands, line breaks and clipping, the height
// rules and styles, the device states around drawing, and the frame's edges.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/d3dx8/d3dx8.h"
#include "tests/platform/d3dx8/D3DXFixture.h"

namespace {

// The tests draw text with a font object on the fixture's 64 by 32 device, read the frame back and
// judge it from its pixels. MakeFont builds the font, DrawIn and Draw clear the frame to opaque
// black and draw within one scene, and InkOf and InkNow reduce the frame to a box, a count and a
// green sum. Most expectations are ranges or comparisons between two draws rather than fixed glyph
// shapes. As each of these draws clears the frame first, a test must read one result before it
// draws the next.
constexpr D3DCOLOR kGreen = 0xFF00FF00;
constexpr D3DCOLOR kBackground = 0xFF000000;

// The bounding box of the pixels that differ from the background, how many there are, and
// the sum of their green channels (the coverage of green text).
struct Ink {
  // The extremes start inverted, so the first inked pixel sets all four: a lone pixel at (3, 4)
  // gives left 3, top 4, right 4, bottom 5. A blank frame keeps these start values, so `count` is
  // what tells that there is no ink.
  int left = 1 << 20, top = 1 << 20, right = -1, bottom = -1;  // right, bottom exclusive
  int count = 0;
  // A half covered pixel adds about half of 255 here but a full 1 to `count`, so this sum follows
  // stem weight more closely.
  int green = 0;
  int Height() const { return bottom - top; }
};

// A positive height asks for a cell height and a negative one for an em height. All other fields
// stay zero, so italic, underline and strike-out are off until a test sets them.
LOGFONTA Describe(const char* face, int32_t height, int32_t weight = FW_NORMAL) {
  LOGFONTA description{};
  description.lfHeight = height;
  description.lfWeight = weight;
  // strncpy writes no terminator when the name fills the limit; the last byte, zeroed above, ends
  // the string then.
  std::strncpy(description.lfFaceName, face, LF_FACESIZE - 1);
  return description;
}

class Font : public D3DXFixture {
 protected:
  // The font handle is deleted at once: the font object must not need it.
  TComRef<ID3DXFont> MakeFont(const LOGFONTA& description) {
    HFONT handle = CreateFontIndirectA(&description);
    TComRef<ID3DXFont> font;
    // An EXPECT, since ASSERT macros return void and cannot be used in a function with a result.
    // After a failure the caller gets whatever `font` holds.
    EXPECT_EQ(D3DXCreateFont(device_.get(), handle, &font), D3D_OK);
    DeleteObject(handle);
    return font;
  }

  // Clears the frame and draws `text` in `rect` within a scene; returns DrawTextA's result.
  INT DrawIn(ID3DXFont* font, const char* text, RECT rect, DWORD format = DT_NOCLIP,
             D3DCOLOR color = kGreen, INT count = -1) {
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, kBackground, 1.0f, 0);
    device_->BeginScene();
    // `rect` is this function's own copy, so a rectangle changed by DT_CALCRECT would not reach
    // the caller; the measuring tests call DrawTextA directly for that reason. A count of -1 means
    // text up to its terminator.
    INT height = font->DrawTextA(text, count, &rect, format, color);
    device_->EndScene();
    return height;
  }
  // The same with the text's top-left at (x, y).
  INT Draw(ID3DXFont* font, const char* text, int x, int y, DWORD format = DT_NOCLIP,
           D3DCOLOR color = kGreen, INT count = -1) {
    // Right and bottom are 0, so only the top-left corner means anything. That is enough with
    // DT_NOCLIP; a test of clipping must give DrawIn a real rectangle.
    return DrawIn(font, text, RECT{x, y, 0, 0}, format, color, count);
  }

  Ink InkOf(const std::vector<uint32_t>& frame) const {
    Ink ink;
    // All four channels are compared, so a pixel whose alpha alone changed counts as ink too. The
    // new Ink is computed in full from the old one before it is assigned.
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x)
        if (uint32_t pixel = frame[y * kWidth + x]; pixel != kBackground)
          ink = {std::min(ink.left, x),
                 std::min(ink.top, y),
                 std::max(ink.right, x + 1),
                 std::max(ink.bottom, y + 1),
                 ink.count + 1,
                 ink.green + int(pixel >> 8 & 0xFF)};
    return ink;
  }
  Ink InkNow() { return InkOf(BackBuffer()); }
};

TEST_F(Font, DrawsAtTheRectanglesTopLeftInTheAskedColour) {
  TComRef<ID3DXFont> font = MakeFont(Describe("Arial", -11));
  struct Case {
    D3DCOLOR color;
    bool visible;
  };
  // The last colour is white with zero alpha: if alpha were ignored it would show clearly, so a
  // blank frame proves that it is applied.
  for (const Case& c : {Case{kGreen, true}, Case{0xFFFF8000, true}, Case{0x00FFFFFF, false}}) {
    SCOPED_TRACE(c.color);
    INT height = Draw(font.get(), "Hg", 10, 5, DT_NOCLIP, c.color);
    // The em is 11 pixels and the line is at least as tall, with a few pixels allowed for the
    // face's own leading.
    EXPECT_GE(height, 11);
    EXPECT_LE(height, 16);
    std::vector<uint32_t> frame = BackBuffer();
    Ink ink = InkOf(frame);
    if (!c.visible) {
      EXPECT_EQ(ink.count, 0);
      continue;
    }
    EXPECT_GT(ink.count, 20);
    // The slack of 2 columns and 3 rows allows for the blank space a face leaves beside the H and
    // above capitals.
    EXPECT_GE(ink.left, 10);
    EXPECT_LE(ink.left, 12);
    EXPECT_GE(ink.top, 5);
    EXPECT_LE(ink.top, 8);
    EXPECT_LE(ink.bottom, 5 + height);
    EXPECT_LT(ink.right, 10 + 20);
    // Every pixel is the colour scaled by its coverage; the stems are fully covered.
    bool fullColour = false;
    for (uint32_t pixel : frame) {
      for (int shift : {0, 8, 16}) {
        // For the orange 0xFFFF8000, red may reach 0xFF and green 0x80, while blue must stay 0 in
        // every pixel.
        uint32_t channel = pixel >> shift & 0xFF, wanted = c.color >> shift & 0xFF;
        EXPECT_LE(channel, wanted);
        if (wanted == 0) {
          EXPECT_EQ(channel, 0u);
        }
      }
      fullColour |= pixel == c.color;
    }
    EXPECT_TRUE(fullColour);
  }
}

TEST_F(Font, BreaksLinesUnlessSingleLineAndCountsCharacters) {
  TComRef<ID3DXFont> font = MakeFont(Describe("Arial", -11));
  // This single H is the measure for the rest: line height and ink of the two-line texts are
  // expected as exact multiples or sums of it.
  INT lineHeight = Draw(font.get(), "H", 4, 2);
  Ink one = InkNow();
  for (const char* text : {"H\nH", "H\r\nH", "H\rH"}) {
    SCOPED_TRACE(text);
    // A carriage return with a line feed must count as one break; taken as two, it would give
    // three lines here.
    EXPECT_EQ(Draw(font.get(), text, 4, 2), 2 * lineHeight);
    Ink two = InkNow();
    EXPECT_EQ(two.count, 2 * one.count);
    EXPECT_EQ(two.top, one.top);
    // The second H lies one line lower, so with a line of 13 and a capital of 8 pixels the ink is
    // 21 tall.
    EXPECT_EQ(two.Height(), one.Height() + lineHeight);
    EXPECT_EQ(two.right, one.right);
  }
  // Only heights are compared, so what a face shows in place of the break does not matter.
  EXPECT_EQ(Draw(font.get(), "H\nH", 4, 2, DT_NOCLIP | DT_SINGLELINE), lineHeight);
  EXPECT_EQ(InkNow().Height(), one.Height());

  Draw(font.get(), "H", 4, 2);
  std::vector<uint32_t> single = BackBuffer();
  // The count of 1 ends the text before its terminator, so the frame must equal that of a lone H,
  // pixel for pixel.
  EXPECT_EQ(Draw(font.get(), "HHHH", 4, 2, DT_NOCLIP, kGreen, 1), lineHeight);
  EXPECT_EQ(BackBuffer(), single);
}

TEST_F(Font, EmptyTextDrawsNothingAndCallsNothing) {
  TComRef<ID3DXFont> font = MakeFont(Describe("Arial", -11));
  device_->Clear(0, nullptr, D3DCLEAR_TARGET, kBackground, 1.0f, 0);
  // Reset after the Clear, so that the total below covers the two DrawTextA calls alone.
  D3DTestClearCallCounts(device_.get());
  RECT rect{4, 4, 0, 0};
  EXPECT_EQ(font->DrawTextA("", -1, &rect, DT_NOCLIP, kGreen), 0);
  // Empty by count although the string has characters; the call before is empty by its terminator.
  EXPECT_EQ(font->DrawTextA("HH", 0, &rect, DT_NOCLIP, kGreen), 0);
  EXPECT_EQ(D3DTestCallCounts(device_.get()).total, 0);
  EXPECT_EQ(InkNow().count, 0);
}

TEST_F(Font, ClipsToTheRectangleUnlessNoClipAndMeasuresWithCalcRect) {
  TComRef<ID3DXFont> font = MakeFont(Describe("Arial", -11));
  // The rectangle starts with no width or height, so the right and bottom checked below can only
  // come from the measuring.
  RECT measured{10, 5, 10, 5};
  device_->Clear(0, nullptr, D3DCLEAR_TARGET, kBackground, 1.0f, 0);
  INT height = font->DrawTextA("HHHH", -1, &measured, DT_CALCRECT, kGreen);
  EXPECT_EQ(InkNow().count, 0);
  EXPECT_EQ(measured.bottom, 5 + height);
  // Four capitals must take more than 20 pixels, over 5 for each.
  EXPECT_GT(measured.right, 10 + 20);

  Draw(font.get(), "HHHH", 10, 5, DT_NOCLIP);
  Ink whole = InkNow();
  // DT_LEFT is zero, so this is simply a format without DT_NOCLIP. The text starts at the
  // rectangle's corner, and its 6 by 4 pixels are too small for the line, so the right and bottom
  // edges do the cutting.
  DrawIn(font.get(), "HHHH", RECT{14, 7, 20, 11}, DT_LEFT);
  Ink clipped = InkNow();
  EXPECT_GT(clipped.count, 0);
  EXPECT_LT(clipped.count, whole.count);
  EXPECT_GE(clipped.left, 14);
  EXPECT_GE(clipped.top, 7);
  EXPECT_LE(clipped.right, 20);
  EXPECT_LE(clipped.bottom, 11);
}

TEST_F(Font, FollowsTheHeightRules) {
  TComRef<ID3DXFont> cell20 = MakeFont(Describe("Arial", 20));
  // A positive height is the whole cell, so the line height is exactly 20 and needs no range.
  EXPECT_EQ(Draw(cell20.get(), "H", 0, 0), 20);
  // Height 0 is an em height of 12 pixels.
  TComRef<ID3DXFont> em12 = MakeFont(Describe("Arial", -12));
  TComRef<ID3DXFont> zero = MakeFont(Describe("Arial", 0));
  INT em12Height = Draw(em12.get(), "Hg", 3, 3);
  std::vector<uint32_t> em12Frame = BackBuffer();
  EXPECT_EQ(Draw(zero.get(), "Hg", 3, 3), em12Height);
  EXPECT_EQ(BackBuffer(), em12Frame);
  // A capital of a 24-pixel em is about 17 pixels tall, one of a 12-pixel em about 9.
  TComRef<ID3DXFont> em24 = MakeFont(Describe("Arial", -24));
  Draw(em24.get(), "H", 0, 0);
  int capital24 = InkNow().Height();
  Draw(em12.get(), "H", 0, 0);
  int capital12 = InkNow().Height();
  // Arial's capitals are about 0.72 of the em: 24 gives 17.3 and 12 gives 8.6. The tolerance of 1
  // covers rounding to whole rows.
  EXPECT_NEAR(capital24, 17, 1);
  EXPECT_NEAR(capital12, 9, 1);
}

TEST_F(Font, AppliesStylesAndFindsAFaceForAnyName) {
  TComRef<ID3DXFont> plain = MakeFont(Describe("Arial", -16));
  Draw(plain.get(), "HHH", 2, 2);
  Ink plainInk = InkNow();

  TComRef<ID3DXFont> bold = MakeFont(Describe("Arial", -16, FW_BOLD));
  Draw(bold.get(), "HHH", 2, 2);
  // Bold must add more than a quarter: if the plain text sums to 4000, bold must exceed 5000. The
  // green sum also catches stems that only fill pixels already partly covered.
  EXPECT_GT(InkNow().green, plainInk.green * 5 / 4);

  LOGFONTA italicDescription = Describe("Arial", -16);
  italicDescription.lfItalic = 1;
  TComRef<ID3DXFont> italic = MakeFont(italicDescription);
  // An l is a single stem, so its slant shows directly: the top inked row starts further right
  // than the bottom one.
  Draw(italic.get(), "l", 20, 2);
  std::vector<uint32_t> frame = BackBuffer();
  Ink italicInk = InkOf(frame);
  // Gives the first inked column of a row, or -1 for a blank row. The ink's bottom is exclusive,
  // hence the - 1 when its last row is asked for.
  auto leftmostIn = [&](int row) {
    for (int x = 0; x < kWidth; ++x)
      if (frame[row * kWidth + x] != kBackground) return x;
    return -1;
  };
  EXPECT_GT(leftmostIn(italicInk.top), leftmostIn(italicInk.bottom - 1));

  // Spaces have no ink: whatever shows is the bar, as wide as the text's advance.
  for (bool underline : {true, false}) {
    SCOPED_TRACE(underline ? "underline" : "strike-out");
    LOGFONTA barred = Describe("Arial", -16);
    (underline ? barred.lfUnderline : barred.lfStrikeOut) = 1;
    TComRef<ID3DXFont> font = MakeFont(barred);
    RECT extent{2, 2, 2, 2};
    font->DrawTextA("    ", -1, &extent, DT_CALCRECT, kGreen);
    INT height = Draw(font.get(), "    ", 2, 2);
    Ink bar = InkNow();
    EXPECT_EQ(bar.left, 2);
    EXPECT_EQ(bar.right, extent.right);
    EXPECT_GE(bar.Height(), 1);
    EXPECT_LE(bar.Height(), 2);
    // A count equal to the box's area means a solid bar, with no gaps between the four spaces.
    EXPECT_EQ(bar.count, (bar.right - bar.left) * bar.Height());
    // The text was drawn at y = 2, so this is the bar's row within the line. With a height of 18,
    // an underline must lie below row 12 and a strike-out in rows 5 to 11.
    int barRow = bar.top - 2;
    if (underline) {
      EXPECT_GT(barRow, height * 2 / 3);
    } else {
      EXPECT_GT(barRow, height / 4);
      EXPECT_LT(barRow, height * 2 / 3);
    }
  }

  for (const char* face : {"", "No Such Face Anywhere"}) {
    SCOPED_TRACE(face);
    TComRef<ID3DXFont> fallback = MakeFont(Describe(face, -16));
    // Stops here if no font was made, as the next line calls through it.
    ASSERT_TRUE(fallback);
    Draw(fallback.get(), "HHH", 2, 2);
    EXPECT_GT(InkNow().count, 30);
  }
}

TEST_F(Font, KeepsEarlierGlyphsWhenItsAtlasGrows) {
  TComRef<ID3DXFont> font = MakeFont(Describe("Arial", -14));
  // Drawn first, so that these two glyphs are already in use when the many others are asked for.
  Draw(font.get(), "Hg", 3, 3);
  std::vector<uint32_t> before = BackBuffer();
  std::string everything;
  // Characters 0x21 to 0xFF, 223 in all; starting above the space leaves out the control
  // characters, line breaks among them.
  for (int c = 0x21; c < 0x100; ++c) everything += char(c);
  Draw(font.get(), everything.c_str(), 0, 0, DT_NOCLIP | DT_SINGLELINE);
  // Same text and place as the first draw, on a freshly cleared frame, so any glyph that was lost
  // or moved shows as a difference.
  Draw(font.get(), "Hg", 3, 3);
  EXPECT_EQ(BackBuffer(), before);
}

// ---- Device states ---------------------------------------------------------------------------

struct DeviceStates {
  // Values are kept in the order they are asked for, so two snapshots can be compared as whole
  // vectors.
  std::vector<DWORD> render, stage;
  TComRef<IDirect3DBaseTexture8> texture;
  TComRef<IDirect3DVertexBuffer8> stream;
  UINT stride = 0;
  DWORD shader = 0;

  explicit DeviceStates(IDirect3DDevice8* device) {
    for (uint32_t state = 0; state < D3D_RENDERSTATE_COUNT; ++state) {
      // Set anew for each state: one that the device does not write keeps this same marker in both
      // snapshots and compares equal, instead of holding a leftover value.
      DWORD value = 0xDEADBEEF;
      device->GetRenderState(D3DRENDERSTATETYPE(state), &value);
      render.push_back(value);
    }
    for (uint32_t s = 0; s < D3D_STAGE_COUNT; ++s)
      for (uint32_t state = 0; state < D3D_STAGESTATE_COUNT; ++state) {
        DWORD value = 0xDEADBEEF;
        device->GetTextureStageState(s, D3DTEXTURESTAGESTATETYPE(state), &value);
        stage.push_back(value);
      }
    // The Get calls add references, which the snapshot then holds. It must be gone before the
    // fixture releases the device and counts live objects.
    device->GetTexture(0, &texture);
    device->GetStreamSource(0, &stream, &stride);
    device->GetVertexShader(&shader);
  }
};

TEST_F(Font, DrawsWhateverTheStatesAndPutsThemAllBack) {
  TComRef<ID3DXFont> font = MakeFont(Describe("Arial", -11));
  TComRef<IDirect3DTexture8> texture;
  ASSERT_EQ(device_->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture), D3D_OK);
  TComRef<IDirect3DVertexBuffer8> buffer;
  ASSERT_EQ(
      device_->CreateVertexBuffer(200, 0, D3DFVF_XYZRHW | D3DFVF_DIFFUSE, D3DPOOL_MANAGED, &buffer),
      D3D_OK);
  // The reference frame is drawn before any state is disturbed; both later draws must match it
  // exactly.
  Draw(font.get(), "H", 4, 4);
  std::vector<uint32_t> expected = BackBuffer();
  EXPECT_GT(InkOf(expected).count, 10);
  // States under which the font's quads would not show as wanted if it relied on them.
  device_->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
  // With blending on, a source factor of zero and a destination factor of one would leave the
  // frame as it was, so no text would show.
  device_->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ZERO);
  device_->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
  device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
  device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
  device_->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
  device_->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
  device_->SetTexture(0, texture.get());
  // The stride is 16 bytes of XYZRHW position and 4 of colour. It is checked again after drawing,
  // as it is set together with the buffer.
  device_->SetStreamSource(0, buffer.get(), 20);
  device_->SetVertexShader(D3DFVF_XYZRHW | D3DFVF_DIFFUSE);

  // DrawTextA alone must save and restore the states itself; in the second pass Begin and End
  // enclose it, and the snapshots are taken outside that pair.
  for (bool ownPair : {true, false}) {
    SCOPED_TRACE(ownPair ? "DrawTextA alone" : "inside Begin and End");
    DeviceStates before(device_.get());
    if (!ownPair) {
      ASSERT_EQ(font->Begin(), D3D_OK);
      // Begin does not nest: the second call is refused, and a single End still closes the pair.
      EXPECT_EQ(font->Begin(), D3DERR_INVALIDCALL);
    }
    EXPECT_GT(Draw(font.get(), "H", 4, 4), 0);
    EXPECT_EQ(BackBuffer(), expected);
    if (!ownPair) {
      ASSERT_EQ(font->End(), D3D_OK);
    }
    DeviceStates after(device_.get());
    EXPECT_EQ(after.render, before.render);
    EXPECT_EQ(after.stage, before.stage);
    // Compared with the objects bound above rather than with the first snapshot, so the check does
    // not depend on what that one read.
    EXPECT_EQ(after.texture.get(), texture.get());
    EXPECT_EQ(after.stream.get(), buffer.get());
    EXPECT_EQ(after.stride, 20u);
    EXPECT_EQ(after.shader, D3DFVF_XYZRHW | D3DFVF_DIFFUSE);
  }
  // The pair was closed in the loop, so an End without a Begin is refused.
  EXPECT_EQ(font->End(), D3DERR_INVALIDCALL);
  // Unbound before the test's own references to the texture and the buffer go at its end.
  device_->SetTexture(0, nullptr);
  device_->SetStreamSource(0, nullptr, 0);
}

// ---- Frame edges -----------------------------------------------------------------------------

TEST_F(Font, TextPastTheFrameEdgesStaysInTheFrame) {
  TComRef<ID3DXFont> font = MakeFont(Describe("Arial", -14));
  struct Case {
    const char* name;
    const char* text;
    int x, y;
    // Where ink written outside the frame would show (a row runs on into the next one).
    RECT untouched;
    bool inked;
  };
  // Pixels are stored row after row, so x = -1 would land in column 63 of the row above; the
  // left-edge case therefore watches columns from 12 on. The right-edge text starts at column 58
  // and columns 0 to 55 must stay blank, where a run into the next row would show.
  const Case cases[] = {
      {"past the right edge", "WWWW", kWidth - 6, 2, {0, 0, kWidth - 8, kHeight}, true},
      {"past the bottom edge", "WWWW", 2, kHeight - 5, {0, 0, kWidth, kHeight - 8}, true},
      {"past the left and top edges", "W", -6, -6, {12, 0, kWidth, kHeight}, true},
      {"entirely outside", "WWWW", kWidth + 10, kHeight + 10, {0, 0, kWidth, kHeight}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Draw(font.get(), c.text, c.x, c.y);
    std::vector<uint32_t> frame = BackBuffer();
    for (int y = c.untouched.top; y < c.untouched.bottom; ++y)
      for (int x = c.untouched.left; x < c.untouched.right; ++x)
        ASSERT_EQ(frame[y * kWidth + x], kBackground) << "pixel " << x << ", " << y;
    // Also guards against the opposite error: text only partly outside must still show its visible
    // part, not be dropped whole.
    EXPECT_EQ(InkOf(frame).count > 0, c.inked);
  }
}

TEST_F(Font, RefusesMissingArgumentsAndDeadHandles) {
  LOGFONTA description = Describe("Arial", -11);
  HFONT handle = CreateFontIndirectA(&description);
  TComRef<ID3DXFont> font;
  // The handle is still live in these two calls, so the missing argument alone is the reason for
  // the refusal.
  EXPECT_EQ(D3DXCreateFont(nullptr, handle, &font), D3DERR_INVALIDCALL);
  EXPECT_EQ(D3DXCreateFont(device_.get(), handle, nullptr), D3DERR_INVALIDCALL);
  DeleteObject(handle);
  EXPECT_EQ(D3DXCreateFont(device_.get(), handle, &font), D3DERR_INVALIDCALL);
  // Holds after both refused calls that were given `font`: neither may leave an object in it.
  EXPECT_FALSE(font);
}

}  // namespace
