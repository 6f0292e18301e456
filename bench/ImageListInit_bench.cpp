// Bringing the demo's image list up on a running device: the four pictures of the stored form
// made into textures, as happens whenever the device comes up or is reset with the textures
// released.
#include <benchmark/benchmark.h>

#include "app/Unit1.h"
#include "platform/win/testing/WinTest.h"

namespace {

void BM_ImageListInitDevice(benchmark::State& state) {
  win::UseHeadless();
  TApplication application;
  TForm1* form = nullptr;
  application.CreateForm(form);
  TKelvoImageList* list = form->KelvoImageList1;
  for (auto _ : state) {
    state.PauseTiming();
    list->FreeDevice(true);
    state.ResumeTiming();
    list->InitDevice();
  }
  const TImageListCollection* pictures = list->ImageList();
  for (int i = 0; i < pictures->Count(); ++i)
    if (!pictures->Items(i)->Texture()) state.SkipWithError("a picture made no texture");
  state.SetItemsProcessed(state.iterations() * pictures->Count());
}
BENCHMARK(BM_ImageListInitDevice)->Unit(benchmark::kMicrosecond);

}  // namespace
