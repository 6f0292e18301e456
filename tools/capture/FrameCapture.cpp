// The headless frame runner and its key scripts.
#include "tools/capture/FrameCapture.h"

#include <fstream>
#include <sstream>
#include <vector>

#include "platform/input/DirectInputKeys.h"
#include "platform/input/KeyCodes.h"
#include "platform/png/PngCodec.h"

// ---- Key scripts -----------------------------------------------------------------------------

TKeyScript ReadKeyScript(std::istream& Text, const std::string& SourceName) {
  TKeyScript script;
  long lineNumber = 0;
  long lastFrame = 1;
  for (std::string line; std::getline(Text, line);) {
    // Skipped lines count too, so the number in an error matches the line in the text.
    ++lineNumber;
    const auto fail = [&](const std::string& Problem) {
      throw EReadError(SourceName + "(" + std::to_string(lineNumber) + "): " + Problem);
    };
    std::istringstream words(line);
    std::string first;
    if (!(words >> first) || first[0] == '#') continue;
    // The colon must touch the number: "12 : down DIK_LEFT" is refused, since its first word is
    // just "12".
    if (first.back() != ':') fail("a line starts with a frame number and a colon, as in \"12:\"");
    first.pop_back();
    char* end = nullptr;
    const long frame = std::strtol(first.c_str(), &end, 10);
    // strtol stops at the first character it can't use, so "12x:" leaves end on the x and is
    // refused. A lone ":" is empty by now.
    if (first.empty() || *end != '\0' || frame < 1) fail("bad frame number '" + first + "'");
    // An equal frame passes, so several lines can share one. ApplyKeys relies on this order,
    // because it stops at the first change that lies ahead.
    if (frame < lastFrame)
      fail("frame " + first + " comes after frame " + std::to_string(lastFrame));
    lastFrame = frame;
    std::string action;
    words >> action;
    if (action != "down" && action != "up") fail("expected down or up, not '" + action + "'");
    int keys = 0;
    for (std::string name; words >> name; ++keys) {
      const uint32_t code = KeyCodeOfName(name);
      if (!code) fail("unknown key '" + name + "' (keys are named like DIK_LEFT)");
      // Each key gets its own change: "70: down DIK_SPACE DIK_LCONTROL" adds two, both for frame
      // 70.
      script.push_back(TKeyChange{frame, code, action == "down"});
    }
    if (!keys) fail("no key after " + action);
  }
  return script;
}

TKeyScript ReadKeyScriptFile(const std::string& Path) {
  std::ifstream file(Path);
  if (!file) throw EInOutError("cannot read the key script " + Path);
  return ReadKeyScript(file, Path);
}

// ---- The runner ------------------------------------------------------------------------------

TFrameCapture::TFrameCapture(int64_t TickMilliseconds, const std::string& Title,
                             const TFormFactory& MakeForm)
    : FTickMilliseconds(TickMilliseconds) {
  win::UseHeadless();
  // The clock is in place before the form exists, so a time read while the form is being made
  // already comes from FClock.
  win::SetCounterSource(&FClock);
  FApplication.SetTitle(Title);
  try {
    FForm = MakeForm(FApplication);
    FScreen = FindComponentOf<TKelvoScreen>(*FForm);
    if (!FScreen) throw EReadError(FForm->Name() + ": the form has no screen to capture");
  } catch (...) {
    // The destructor doesn't run when a constructor throws, so the form and the pointer to FClock
    // are given up here. FForm is still null if MakeForm threw.
    delete FForm;
    win::SetCounterSource(nullptr);
    throw;
  }
  FForm->Show();
}

TFrameCapture::~TFrameCapture() {
  delete FForm;
  // Held keys and the counter source live outside this object, so both are reset for whatever runs
  // next.
  win::SetKeysDown({});
  win::SetCounterSource(nullptr);
}

void TFrameCapture::ApplyKeys() {
  bool changed = false;
  // FNextChange keeps its place between calls, so each change is applied once.
  for (; FNextChange < FScript.size() && FScript[FNextChange].Frame <= FFrame; ++FNextChange) {
    const TKeyChange& change = FScript[FNextChange];
    if (change.Down)
      FKeysDown.insert(change.Code);
    else
      FKeysDown.erase(change.Code);
    changed = true;
  }
  if (!changed) return;
  // The whole held set is passed on, not just the changes.
  std::vector<int> keys;
  for (uint32_t code : FKeysDown) keys.push_back(ScancodeOfDirectInputKey(code));
  win::SetKeysDown(keys);
}

void TFrameCapture::RunFrame(bool LoseDevice) {
  ++FFrame;
  ApplyKeys();
  if (LoseDevice) D3DTestLoseDevice(FScreen->Device());
  // Multiplying first keeps the fraction: 16 ms at a frequency of 1193182 adds 19090 counts, where
  // dividing first would give 19088.
  FClock.count += FTickMilliseconds * FClock.frequency / 1000;
  FClock.milliseconds += uint32_t(FTickMilliseconds);
  Application->ProcessMessages();
  bool done = true;
  // The idle handler runs once per frame whatever it stores in done, which is not read afterwards.
  if (Application->OnIdle) Application->OnIdle(Application, done);
}

D3DTestPixels TFrameCapture::Frame() const {
  return D3DTestBackBuffer(FScreen->Device());
}

bool TFrameCapture::SaveFrame(const std::string& Path) const {
  const D3DTestPixels frame = Frame();
  if (!frame.pixels) return false;
  png::Image image;
  image.width = uint32_t(frame.width);
  image.height = uint32_t(frame.height);
  image.pixels.reserve(size_t(frame.width) * size_t(frame.height) * 3);
  for (int y = 0; y < frame.height; ++y)
    for (int x = 0; x < frame.width; ++x) {
      const uint32_t argb = frame.at(x, y);
      // Red, green, blue order with alpha dropped: 0xFF3050E0 becomes 30 50 E0.
      image.pixels.push_back(uint8_t(argb >> 16));
      image.pixels.push_back(uint8_t(argb >> 8));
      image.pixels.push_back(uint8_t(argb));
    }
  std::vector<uint8_t> file;
  if (!png::Encode(image, file)) return false;
  std::ofstream out(Path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
  return bool(out);
}
