// kelvo-bench: the renderer workloads on our software device, on the two renderers a user would
// pick instead and on the floor, one benchmark per workload and renderer, then a table of rates
// and ratios taken from this one run (this process; the machines run whole processes at one of
// two speeds, so figures from two runs do not compare). Before timing, every peer's frames are
// checked against the device's; a peer that draws something else is marked in the table and its
// ratio is not a like-for-like one. A second table takes the device and each other renderer in
// turn, a few frames at a time, so that a change of the machine's speed during the run falls on
// both alike.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include "bench/Renderers.h"

namespace bench {

namespace {

constexpr int kTolerance = 2;  // per channel
constexpr int kCheckedFrames = 3;

// How a peer's frames compare with the device's.
struct Agreement {
  int maxDelta = 0;
  int64_t pixelsOff = 0;  // pixels with a channel more than kTolerance away, over all frames
  bool Same() const { return pixelsOff == 0; }
};

void Compare(const std::vector<uint32_t>& device, const std::vector<uint32_t>& peer, Agreement* a) {
  for (size_t k = 0; k < device.size(); ++k) {
    int worst = 0;
    for (int shift = 0; shift < 24; shift += 8)
      worst = std::max(worst,
                       std::abs(int((device[k] >> shift) & 0xFF) - int((peer[k] >> shift) & 0xFF)));
    a->maxDelta = std::max(a->maxDelta, worst);
    if (worst > kTolerance) ++a->pixelsOff;
  }
}

std::string Key(const Workload& w, const RendererKind& r) {
  return "Renderers/" + w.name + "/" + r.name;
}

// Every peer on every workload against the device, a few frames each (a frame must not depend
// on state the previous one left).
std::map<std::string, Agreement> CheckPeers() {
  std::map<std::string, Agreement> agreements;
  for (const Workload& w : Workloads()) {
    const std::unique_ptr<Renderer> device = MakeKelvoRenderer(w.scene);
    std::vector<std::vector<uint32_t>> frames;
    for (int f = 0; f < kCheckedFrames; ++f) {
      device->Frame();
      frames.push_back(device->Pixels());
    }
    for (const RendererKind& kind : RendererKinds()) {
      if (!kind.peer) continue;
      const std::unique_ptr<Renderer> peer = kind.make(w.scene);
      Agreement& a = agreements[Key(w, kind)];
      for (int f = 0; f < kCheckedFrames; ++f) {
        peer->Frame();
        Compare(frames[size_t(f)], peer->Pixels(), &a);
      }
    }
  }
  return agreements;
}

void Run(benchmark::State& state, const RendererKind& kind, const Workload& w) {
  const std::unique_ptr<Renderer> renderer = kind.make(w.scene);
  renderer->Frame();  // warm up: first-use costs stay out of the figures
  for (auto _ : state) renderer->Frame();
  state.SetItemsProcessed(state.iterations() * w.items);
}

// Keeps the time per frame of every renderer benchmark, the median when repeated.
class Collector final : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      const bool median = r.run_type == Run::RT_Aggregate && r.aggregate_name == "median";
      if (median || (r.run_type == Run::RT_Iteration && r.repetitions <= 1))
        microseconds[r.run_name.function_name] = r.GetAdjustedRealTime();
    }
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> microseconds;
};

void PrintTable(const std::map<std::string, double>& us,
                const std::map<std::string, Agreement>& agreements) {
  const std::vector<RendererKind>& kinds = RendererKinds();
  std::printf(
      "\nFrames per second (median of repetitions when repeated) and device/other: the\n"
      "device's rate over the other's, above 1 when the device is faster. '*' marks a\n"
      "peer whose frames differ from the device's (more than %d per channel), so its\n"
      "ratio is not like for like; the floor only fills and copies.\n\n",
      kTolerance);
  std::printf("%-20s", "workload");
  for (const RendererKind& k : kinds) std::printf(" %13s", k.name);
  for (size_t k = 1; k < kinds.size(); ++k)
    std::printf(" %13s", (std::string("/") + kinds[k].name).c_str());
  std::printf("\n");
  std::vector<std::string> notes;
  for (const Workload& w : Workloads()) {
    const auto device = us.find(Key(w, kinds[0]));
    if (device == us.end()) continue;  // filtered out
    std::printf("%-20s", w.name.c_str());
    for (const RendererKind& k : kinds) {
      const auto t = us.find(Key(w, k));
      t == us.end() ? std::printf(" %13s", "-") : std::printf(" %13.1f", 1e6 / t->second);
    }
    for (size_t k = 1; k < kinds.size(); ++k) {
      const auto t = us.find(Key(w, kinds[k]));
      const auto a = agreements.find(Key(w, kinds[k]));
      const bool differs = a != agreements.end() && !a->second.Same();
      if (differs) {
        notes.push_back(w.name + " " + kinds[k].name + ": max difference " +
                        std::to_string(a->second.maxDelta) + ", " +
                        std::to_string(a->second.pixelsOff) + " pixels over " +
                        std::to_string(kCheckedFrames) + " frames");
      }
      if (t == us.end())
        std::printf(" %13s", "-");
      else
        std::printf(" %12.2f%s", t->second / device->second, differs ? "*" : " ");
    }
    std::printf("\n");
  }
  for (const std::string& n : notes) std::printf("* %s\n", n.c_str());
}

using Clock = std::chrono::steady_clock;

// Seconds `frames` frames take.
double TimeFrames(Renderer& r, int frames) {
  const Clock::time_point start = Clock::now();
  for (int f = 0; f < frames; ++f) r.Frame();
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// The other's time over the device's, the two taken in turn about `seconds` in all: blocks of
// frames of about 5 ms each, so that each block sees the machine at one speed, and both
// renderers see each speed as often.
double PairedRatio(const Workload& w, const RendererKind& other, double seconds) {
  const std::unique_ptr<Renderer> device = MakeKelvoRenderer(w.scene), peer = other.make(w.scene);
  const auto framesIn5ms = [](Renderer& r) {
    r.Frame();  // warm up, as Run does: a first frame's set-up would make the blocks too short
    return std::max(1, static_cast<int>(0.005 / std::max(TimeFrames(r, 1), 1e-7)));
  };
  const int deviceFrames = framesIn5ms(*device), peerFrames = framesIn5ms(*peer);
  double deviceTime = 0, peerTime = 0;
  int64_t deviceCount = 0, peerCount = 0;
  const auto end = Clock::now() + std::chrono::duration<double>(seconds);
  while (Clock::now() < end) {
    deviceTime += TimeFrames(*device, deviceFrames);
    peerTime += TimeFrames(*peer, peerFrames);
    deviceCount += deviceFrames;
    peerCount += peerFrames;
  }
  return (peerTime / double(peerCount)) / (deviceTime / double(deviceCount));
}

// For the workloads whose device benchmark ran.
void PrintPairedTable(const std::map<std::string, double>& us, double seconds) {
  const std::vector<RendererKind>& kinds = RendererKinds();
  std::printf(
      "\nThe device and each other renderer taken in turn (%.1f s a pair, blocks of about 5 ms),\n"
      "device/other as above: unlike the table above, not moved by a change of the machine's\n"
      "speed between two benchmarks.\n\n",
      seconds);
  std::printf("%-20s", "workload");
  for (size_t k = 1; k < kinds.size(); ++k)
    std::printf(" %13s", (std::string("/") + kinds[k].name).c_str());
  std::printf("\n");
  for (const Workload& w : Workloads()) {
    if (!us.contains(Key(w, kinds[0]))) continue;
    std::printf("%-20s", w.name.c_str());
    for (size_t k = 1; k < kinds.size(); ++k)
      std::printf(" %13.2f", PairedRatio(w, kinds[k], seconds));
    std::printf("\n");
    std::fflush(stdout);
  }
}

// Takes --paired_seconds=S out of the arguments (1 when not given; 0 leaves the table out).
double PairedSeconds(int* argc, char** argv) {
  constexpr const char kFlag[] = "--paired_seconds=";
  double seconds = 1.0;
  int kept = 1;
  for (int k = 1; k < *argc; ++k) {
    if (std::strncmp(argv[k], kFlag, sizeof kFlag - 1) == 0) {
      seconds = std::strtod(argv[k] + sizeof kFlag - 1, nullptr);
    } else {
      argv[kept++] = argv[k];
    }
  }
  *argc = kept;
  return seconds;
}

}  // namespace

}  // namespace bench

int main(int argc, char** argv) {
  const double pairedSeconds = bench::PairedSeconds(&argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  const auto agreements = bench::CheckPeers();
  for (const auto& [name, a] : agreements) {
    std::printf("check %-45s %s (max difference %d, %lld pixels off)\n", name.c_str(),
                a.Same() ? "same" : "DIFFERS", a.maxDelta, static_cast<long long>(a.pixelsOff));
  }
  for (const bench::Workload& w : bench::Workloads()) {
    for (const bench::RendererKind& k : bench::RendererKinds()) {
      benchmark::RegisterBenchmark(bench::Key(w, k).c_str(), [&k, &w](benchmark::State& s) {
        bench::Run(s, k, w);
      })->Unit(benchmark::kMicrosecond);
    }
  }
  bench::Collector reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  bench::PrintTable(reporter.microseconds, agreements);
  if (pairedSeconds > 0) bench::PrintPairedTable(reporter.microseconds, pairedSeconds);
  benchmark::Shutdown();
  return 0;
}
