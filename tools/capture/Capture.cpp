// flarwick-capture: runs the demo's form headless with a fixed time per tick and writes chosen
// frames as PNG files, for golden images, screenshots and long soak runs.
//
//   flarwick-capture --frames 240 --tick-ms 16 --save 1,2,120,240 --out DIR
//                    [--lose-device-at 100,200] [--lose-device-every N] [--report-every N]
//
// --report-every N prints, every N frames and after the last, the process's resident and peak
// memory, the torches and sprites in the scene and the frame rate since the previous report;
// once the form is gone it prints how many device objects are still alive (0 when every
// reference was given back). The last line it prints is `frames: N, seconds: S, fps: F`, the
// wall-clock rate of the run.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "tools/capture/FrameCapture.h"

namespace {

struct Options {
  long frames = 240;
  long tickMs = 16;
  std::set<long> save;
  std::set<long> loseDevice;
  long loseDeviceEvery = 0;
  long reportEvery = 0;
  std::string out = ".";

  bool losesDeviceAt(long frame) const {
    return loseDevice.count(frame) > 0 || (loseDeviceEvery > 0 && frame % loseDeviceEvery == 0);
  }
  bool reportsAt(long frame) const {
    return reportEvery > 0 && (frame % reportEvery == 0 || frame == frames);
  }
};

[[noreturn]] void usage(const std::string& problem) {
  std::fprintf(stderr,
               "flarwick-capture: %s\n"
               "usage: flarwick-capture [--frames N] [--tick-ms MS] [--save N,N,...] [--out DIR]\n"
               "                        [--lose-device-at N,N,...] [--lose-device-every N]\n"
               "                        [--report-every N]\n",
               problem.c_str());
  std::exit(2);
}

long number(const std::string& text, const std::string& what) {
  char* end = nullptr;
  const long value = std::strtol(text.c_str(), &end, 10);
  if (text.empty() || *end != '\0' || value < 0) usage("bad " + what + " '" + text + "'");
  return value;
}

std::set<long> numbers(const std::string& text, const std::string& what) {
  std::set<long> result;
  std::stringstream list(text);
  for (std::string item; std::getline(list, item, ',');) result.insert(number(item, what));
  return result;
}

Options parse(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string flag = argv[i];
    if (i + 1 >= argc) usage("missing value after " + flag);
    const std::string value = argv[++i];
    if (flag == "--frames")
      options.frames = number(value, "frame count");
    else if (flag == "--tick-ms")
      options.tickMs = number(value, "tick length");
    else if (flag == "--save")
      options.save = numbers(value, "frame number");
    else if (flag == "--lose-device-at")
      options.loseDevice = numbers(value, "frame number");
    else if (flag == "--lose-device-every")
      options.loseDeviceEvery = number(value, "frame count");
    else if (flag == "--report-every")
      options.reportEvery = number(value, "frame count");
    else if (flag == "--out")
      options.out = value;
    else
      usage("unknown option " + flag);
  }
  return options;
}

std::string framePath(const std::string& dir, long frame) {
  char name[32];
  std::snprintf(name, sizeof name, "/frame-%04ld.png", frame);
  return dir + name;
}

// A line of /proc/self/status in kB ("VmRSS", "VmHWM"), or -1.
long statusKilobytes(const std::string& field) {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind(field + ":", 0) == 0)
      return std::strtol(line.c_str() + field.size() + 1, nullptr, 10);
  return -1;
}

long torches(const TForm1& form) {
  const TList<TSprite>& sprites = form.KelvoSprite1->Sprites();
  long count = 0;
  for (int i = 0; i < sprites.Count(); ++i)
    if (dynamic_cast<TPochodnia*>(sprites.Items(i))) ++count;
  return count;
}

// Memory, scene and frame rate since the previous report.
class Reporter {
 public:
  void report(long frame, const TForm1& form) {
    const auto now = std::chrono::steady_clock::now();
    const double seconds = std::chrono::duration<double>(now - FLast).count();
    std::printf("frame %ld: rss %ld kB, peak %ld kB, torches %ld, sprites %d, fps %.1f\n", frame,
                statusKilobytes("VmRSS"), statusKilobytes("VmHWM"), torches(form),
                form.KelvoSprite1->Sprites().Count(),
                seconds > 0 ? double(frame - FLastFrame) / seconds : 0.0);
    std::fflush(stdout);
    FLast = now;
    FLastFrame = frame;
  }

 private:
  std::chrono::steady_clock::time_point FLast = std::chrono::steady_clock::now();
  long FLastFrame = 0;
};

}  // namespace

int main(int argc, char** argv) {
  const Options options = parse(argc, argv);
  int failures = 0;
  double seconds = 0;
  try {
    TFrameCapture capture(options.tickMs);
    Reporter reporter;
    const auto start = std::chrono::steady_clock::now();
    for (long frame = 1; frame <= options.frames; ++frame) {
      capture.RunFrame(options.losesDeviceAt(frame));
      if (options.reportsAt(frame)) reporter.report(frame, capture.Form());
      if (options.save.count(frame) && !capture.SaveFrame(framePath(options.out, frame))) {
        std::fprintf(stderr, "flarwick-capture: cannot write %s\n",
                     framePath(options.out, frame).c_str());
        ++failures;
      }
    }
    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "flarwick-capture: %s\n", e.what());
    return 1;
  }
  if (options.reportEvery > 0) std::printf("live device objects: %d\n", D3DTestLiveObjects());
  std::printf("frames: %ld, seconds: %.3f, fps: %.1f\n", options.frames, seconds,
              seconds > 0 ? double(options.frames) / seconds : 0.0);
  return failures ? 1 : 0;
}
