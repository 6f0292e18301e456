// kelvo-bench: the system's frame and sprite workloads on our software device and on the two
// renderers a user would pick instead. Items are frames for the torch scene and sprites for
// the sprite workloads.
#include <benchmark/benchmark.h>

#include <functional>

#include "bench/Renderers.h"

namespace bench {

namespace {

using Factory = std::function<std::unique_ptr<Renderer>(const Scene&)>;

void Run(benchmark::State& state, const Factory& make, const Scene& scene, int64_t items) {
  const std::unique_ptr<Renderer> renderer = make(scene);
  renderer->Frame();  // warm up: first-use costs stay out of the figures
  for (auto _ : state) renderer->Frame();
  state.SetItemsProcessed(state.iterations() * items);
}

void Register(const char* name, const Factory& make) {
  benchmark::RegisterBenchmark((std::string("TorchSceneFrame/") + name).c_str(),
                               [make](benchmark::State& s) { Run(s, make, TorchScene(), 1); })
      ->Unit(benchmark::kMicrosecond);
  for (const auto& [workload, degrees] :
       {std::pair{"Sprites/", 0.0f}, {"SpritesRotated/", 30.0f}}) {
    for (int count : {2000, 20000}) {
      benchmark::RegisterBenchmark(
          (std::string(workload) + name + "/" + std::to_string(count)).c_str(),
          [make, count, d = degrees](benchmark::State& s) {
            Run(s, make, SpriteScene(count, d), count);
          })
          ->Unit(benchmark::kMillisecond);
    }
  }
}

const bool registered = [] {
  Register("kelvo", MakeKelvoRenderer);
  Register("sdl2_software", MakeSdlRenderer);
  Register("pixman", MakePixmanRenderer);
  return true;
}();

}  // namespace

}  // namespace bench
