// flarwick-capture: runs the demo's form (or an example's) headless with a fixed time per tick,
// holds down the keys a key script gives, and writes chosen frames as PNG files, for golden
// images, screenshots and long soak runs.
//
//   flarwick-capture --frames 240 --tick-ms 16 --save 1,2,120,240 --out DIR
//                    [--form NAME] [--keys FILE] [--lose-device-at 100,200]
//                    [--lose-device-every N] [--report-every N]
//
// --form names the form to run: demo (the default), or an example's (first-game, form-game)
// when the examples are built. --keys reads a key script (its format is in FrameCapture.h). The
// run stops early when the form closes itself, as Escape does in the examples; it then prints
// `ended at frame N`. --out is made, with its parents, when it is missing.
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
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <sstream>
#include <string>

#include "app/Unit1.h"
#include "tools/capture/FrameCapture.h"
#ifdef KELVO_CAPTURE_EXAMPLES
#include "examples/first-game/FirstGame.h"
#include "examples/form-game/FormGame.h"
#endif

namespace {

// The forms it can run, by name.
struct CapturedForm {
  const char* name;
  std::function<std::unique_ptr<TFrameCapture>(int64_t tickMs)> make;
};

template <class TFormClass>
CapturedForm Captured(const char* name, const char* title) {
  return {name, [title](int64_t tickMs) {
            return std::make_unique<TFormCapture<TFormClass>>(tickMs, title);
          }};
}

const CapturedForm kForms[] = {
    Captured<TForm1>("demo", "Flarwick"),
#ifdef KELVO_CAPTURE_EXAMPLES
    Captured<TFirstGame>("first-game", "First game"),
    Captured<TFormGame>("form-game", "Form game"),
#endif
};

struct Options {
  long frames = 240;
  long tickMs = 16;
  std::set<long> save;
  std::set<long> loseDevice;
  long loseDeviceEvery = 0;
  long reportEvery = 0;
  std::string out = ".";
  std::string form = "demo";
  std::string keys;

  bool losesDeviceAt(long frame) const {
    return loseDevice.count(frame) > 0 || (loseDeviceEvery > 0 && frame % loseDeviceEvery == 0);
  }
  bool reportsAt(long frame) const {
    return reportEvery > 0 && (frame % reportEvery == 0 || frame == frames);
  }
};

void printUsage(FILE* to) {
  std::fprintf(to,
               "usage: flarwick-capture [--frames N] [--tick-ms MS] [--save N,N,...] [--out DIR]\n"
               "                        [--form NAME] [--keys FILE] [--lose-device-at N,N,...]\n"
               "                        [--lose-device-every N] [--report-every N]\n"
               "forms:");
  for (const CapturedForm& form : kForms) std::fprintf(to, " %s", form.name);
  std::fprintf(to,
               "\nA key script has lines like `12: down DIK_LEFT DIK_SPACE` and `40: up DIK_LEFT`:"
               "\nkeys go down or up before the tick of that frame.\n");
}

[[noreturn]] void usage(const std::string& problem) {
  std::fprintf(stderr, "flarwick-capture: %s\n", problem.c_str());
  printUsage(stderr);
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
    if (flag == "--help" || flag == "-h") {
      printUsage(stdout);
      std::exit(0);
    }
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
    else if (flag == "--form")
      options.form = value;
    else if (flag == "--keys")
      options.keys = value;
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

const CapturedForm& formNamed(const std::string& name) {
  for (const CapturedForm& form : kForms)
    if (form.name == name) return form;
  usage("no form named '" + name + "'");
}

// The form's sprites (none without a sprite engine); the torches are the demo's.
const TList<TSprite>& sprites(const TFrameCapture& capture) {
  static const TList<TSprite> none;
  const auto* engine = FindComponentOf<TKelvoSprite>(capture.Form());
  return engine ? engine->Sprites() : none;
}

long torches(const TFrameCapture& capture) {
  long count = 0;
  for (int i = 0; i < sprites(capture).Count(); ++i)
    if (dynamic_cast<TPochodnia*>(sprites(capture).Items(i))) ++count;
  return count;
}

// Memory, scene and frame rate since the previous report.
class Reporter {
 public:
  void report(long frame, const TFrameCapture& capture) {
    const auto now = std::chrono::steady_clock::now();
    const double seconds = std::chrono::duration<double>(now - FLast).count();
    std::printf("frame %ld: rss %ld kB, peak %ld kB, torches %ld, sprites %d, fps %.1f\n", frame,
                statusKilobytes("VmRSS"), statusKilobytes("VmHWM"), torches(capture),
                sprites(capture).Count(), seconds > 0 ? double(frame - FLastFrame) / seconds : 0.0);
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
  const CapturedForm& captured = formNamed(options.form);
  int failures = 0;
  double seconds = 0;
  long frames = 0;
  try {
    std::filesystem::create_directories(options.out);
    const std::unique_ptr<TFrameCapture> capture = captured.make(options.tickMs);
    if (!options.keys.empty()) capture->SetKeyScript(ReadKeyScriptFile(options.keys));
    Reporter reporter;
    const auto start = std::chrono::steady_clock::now();
    while (frames < options.frames && !capture->Ended()) {
      const long frame = ++frames;
      capture->RunFrame(options.losesDeviceAt(frame));
      if (options.reportsAt(frame)) reporter.report(frame, *capture);
      if (options.save.count(frame) && !capture->SaveFrame(framePath(options.out, frame))) {
        std::fprintf(stderr, "flarwick-capture: cannot write %s\n",
                     framePath(options.out, frame).c_str());
        ++failures;
      }
    }
    if (capture->Ended()) std::printf("ended at frame %ld\n", frames);
    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "flarwick-capture: %s\n", e.what());
    return 1;
  }
  if (options.reportEvery > 0) std::printf("live device objects: %d\n", D3DTestLiveObjects());
  std::printf("frames: %ld, seconds: %.3f, fps: %.1f\n", frames, seconds,
              seconds > 0 ? double(frames) / seconds : 0.0);
  return failures ? 1 : 0;
}
