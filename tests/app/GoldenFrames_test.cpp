// The demo's frames from a deterministic run (16 ms per tick, a device loss at frame 500),
// compared pixel for pixel with the golden images made by `ninja golden-images`.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "app/Unit1.h"
#include "platform/png/PngCodec.h"
#include "tools/capture/FrameCapture.h"

namespace {

png::Image ReadGolden(long frame) {
  char name[32];
  std::snprintf(name, sizeof name, "/frame-%04ld.png", frame);
  std::ifstream in(std::string(KELVO_SOURCE_DIR) + "/tests/app/golden" + name, std::ios::binary);
  const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
  png::Image image;
  EXPECT_TRUE(png::Decode(bytes, image)) << name;
  return image;
}

// How many pixels differ from the golden frame (RGB only).
int DifferingPixels(const D3DTestPixels& frame, const png::Image& golden) {
  if (frame.width != int(golden.width) || frame.height != int(golden.height)) return -1;
  int differing = 0;
  for (int y = 0; y < frame.height; ++y)
    for (int x = 0; x < frame.width; ++x) {
      const uint8_t* rgb = &golden.pixels[(size_t(y) * golden.width + size_t(x)) * golden.channels];
      const uint32_t expected = uint32_t(rgb[0]) << 16 | uint32_t(rgb[1]) << 8 | rgb[2];
      if ((frame.at(x, y) & 0xFFFFFF) != expected) ++differing;
    }
  return differing;
}

TEST(GoldenFramesTest, DeterministicRunMatchesTheGoldenImages) {
  // 1: flames still at 0, 0; 2: on the torch; 520: two torches after the reset at 500;
  // 940: just after the first torch turned at the right edge.
  const std::map<long, const char*> checked = {
      {1, "first frame"}, {2, "second frame"}, {520, "after the reset"}, {940, "after the turn"}};
  TFormCapture<TForm1> capture(16);
  for (long frame = 1; frame <= 940; ++frame) {
    capture.RunFrame(frame == 500);
    if (auto it = checked.find(frame); it != checked.end()) {
      EXPECT_EQ(DifferingPixels(capture.Frame(), ReadGolden(frame)), 0) << it->second;
    }
  }
  EXPECT_EQ(capture.Form().KelvoSprite1->Sprites().Count(), 6);  // two torches, two flames each
}

}  // namespace
