// The examples played headless under their key scripts (first-game.keys, form-game.keys) at
// 16 ms a tick: every frame kept in golden/<example>/ (by `ninja examples-golden-images`) is
// drawn again pixel for pixel, catching raises the score, and Escape ends the game.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "examples/first-game/FirstGame.h"
#include "examples/form-game/FormGame.h"
#include "platform/input/KeyCodes.h"
#include "platform/png/PngCodec.h"
#include "tools/capture/FrameCapture.h"

namespace {

namespace fs = std::filesystem;

const fs::path kHere = fs::path(KELVO_SOURCE_DIR) / "tests/examples";

// The golden frames of one example, by frame number (frame-0060.png is frame 60).
std::map<long, png::Image> ReadGoldenFrames(const std::string& Example) {
  std::map<long, png::Image> frames;
  for (const fs::directory_entry& file : fs::directory_iterator(kHere / "golden" / Example)) {
    const std::string name = file.path().filename().string();
    if (name.rfind("frame-", 0) != 0) continue;
    std::ifstream in(file.path(), std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    png::Image image;
    EXPECT_TRUE(png::Decode(bytes, image)) << name;
    frames[std::stol(name.substr(6, 4))] = std::move(image);
  }
  return frames;
}

// How many pixels differ from the golden frame (RGB only); -1 for another size.
int DifferingPixels(const D3DTestPixels& Frame, const png::Image& Golden) {
  if (Frame.width != int(Golden.width) || Frame.height != int(Golden.height)) return -1;
  int differing = 0;
  for (int y = 0; y < Frame.height; ++y)
    for (int x = 0; x < Frame.width; ++x) {
      const uint8_t* rgb = &Golden.pixels[(size_t(y) * Golden.width + size_t(x)) * Golden.channels];
      const uint32_t expected = uint32_t(rgb[0]) << 16 | uint32_t(rgb[1]) << 8 | rgb[2];
      if ((Frame.at(x, y) & 0xFFFFFF) != expected) ++differing;
    }
  return differing;
}

// The frame of the script's first Escape.
long EscapeFrame(const TKeyScript& Script) {
  const auto escape = std::find_if(Script.begin(), Script.end(), [](const TKeyChange& Change) {
    return Change.Code == DIK_ESCAPE && Change.Down;
  });
  return escape == Script.end() ? -1 : escape->Frame;
}

// Plays an example under its script up to its Escape, comparing the golden frames on the way.
template <class TGame>
void PlayExample(const std::string& Example) {
  const std::map<long, png::Image> golden = ReadGoldenFrames(Example);
  ASSERT_GE(golden.size(), 3u) << "run ninja examples-golden-images";
  const TKeyScript script = ReadKeyScriptFile((kHere / (Example + ".keys")).string());
  const long escape = EscapeFrame(script);
  ASSERT_GT(escape, golden.rbegin()->first);

  TFormCapture<TGame> capture(16);
  capture.SetKeyScript(script);
  int32_t score = 0;
  long firstScore = 0;
  while (capture.FrameCount() < escape) {
    ASSERT_FALSE(capture.Ended()) << "ended before its Escape, at frame " << capture.FrameCount();
    capture.RunFrame();
    if (auto it = golden.find(capture.FrameCount()); it != golden.end()) {
      EXPECT_EQ(DifferingPixels(capture.Frame(), it->second), 0) << "frame " << it->first;
    }
    // The score only grows, by whole catches.
    const int32_t now = capture.Form().Score;
    EXPECT_GE(now, score);
    if (now > score && !firstScore) firstScore = capture.FrameCount();
    score = now;
  }
  EXPECT_GT(firstScore, 0) << "the script catches nothing";
  EXPECT_TRUE(capture.Ended()) << "Escape did not end the game";
}

TEST(Examples, FirstGamePlaysItsScript) {
  PlayExample<TFirstGame>("first-game");
}

TEST(Examples, FormGamePlaysItsScript) {
  PlayExample<TFormGame>("form-game");
}

}  // namespace
