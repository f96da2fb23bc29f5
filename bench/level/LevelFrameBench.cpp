// A frame of the game's own level (loaded as at start-up, with its car and five houses) at
// 624 x 432 on the headless context, with its free forms drawn through each path: buffer
// objects (the engine's default), locked client arrays, plain client arrays and display
// lists, one path per benchmark (a level is loaded at a time). On a shared machine run them
// interleaved and repeated, and compare medians:
//   LP_NUM_THREADS=0 bench_level_frame --benchmark_repetitions=9
//       --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true
// (LP_NUM_THREADS=0 keeps the rasteriser on the benchmark's thread, so that the CPU time
// holds all of a frame's work).
#include <benchmark/benchmark.h>

#include "bench/level/LevelLoading.h"
#include "engine/gl/GLApi.h"
#include "tests/render/DrawPath.h"
#include "tests/render/HeadlessViewer.h"

namespace ukh::bench {
namespace {

using test::TDrawPath;
constexpr int cWarmUpFrames = 5;

// The loaded level seen through the game's camera, drawn through one path.
struct TLevelView {
  TLoadedLevel Level{true};
  test::THeadlessViewer Host{624, 432};

  explicit TLevelView(TDrawPath path) {
    if (!Level.Created) return;
    Host.Buffer().SetCamera(Level.Form->GLCamera1);
    Host.Buffer().SetBackgroundColor(0x00A0A0A0);
    Host.CreateWindow();
    test::ForceDrawPath(path, *Host.Context(), Level.Form->GLWorld1->Objects());
  }
  TGLContext& Context() { return *Host.Context(); }
  void Frame() {
    Host.Paint();
    glFinish();  // the rasteriser's work belongs to the frame
  }
};

void BM_LevelFrame(benchmark::State& state) {
  TLevelView view(TDrawPath(state.range(0)));
  if (!view.Level.Created) return state.SkipWithError("the level's assets did not load");
  view.Context().Activate();
  for (int i = 0; i < cWarmUpFrames; ++i) view.Frame();
  gl::ResetCallCounts();
  for (auto _ : state) view.Frame();
  view.Context().Deactivate();
  state.counters["gl_calls_per_frame"] = double(gl::TotalCallCount()) / double(state.iterations());
  state.SetLabel(test::DrawPathName(TDrawPath(state.range(0))));
}
BENCHMARK(BM_LevelFrame)->DenseRange(0, 3)->Iterations(300)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace ukh::bench
