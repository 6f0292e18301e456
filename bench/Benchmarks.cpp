// kelvo-bench: the renderer workloads on our software device, on the two renderers a user would
// pick instead and on the floor, one benchmark per workload and renderer, then a table of rates
// and ratios taken from this one run (this process; the machines run whole processes at one of
// two speeds, so figures from two runs do not compare). Before timing, every peer's frames are
// checked against the device's; a peer that draws something else is marked in the table and its
// ratio is not a like-for-like one.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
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

}  // namespace

}  // namespace bench

int main(int argc, char** argv) {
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
  benchmark::Shutdown();
  return 0;
}
