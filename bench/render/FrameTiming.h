// Timing frames of an engine renderer against its plain-GL floor. A renderer has Context()
// (its headless GL context) and Frame() (one frame, finished). Mesa's llvmpipe rasterises in
// worker threads unless LP_NUM_THREADS=0, with which the thread's CPU time holds all of a
// frame's work.
#pragma once

#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine/gl/GLApi.h"
#include "engine/scene/GLCamera.h"
#include "engine/scene/GLWorld.h"
#include "tests/render/HeadlessViewer.h"

namespace ukh::bench {

// Runs the frames of one renderer with its context held current (so that each engine
// frame's own activation is a nested one and costs no eglMakeCurrent, as with the window
// host, whose context stays current), after warm-up frames (the first compiles the lists,
// the rasteriser compiles its code for the states of the first frames). The GL calls per
// frame go to the counters and are returned.
template <class TRenderer>
double RunFrames(benchmark::State& state, TRenderer& renderer, int warmUpFrames) {
  renderer.Context().Activate();
  for (int i = 0; i < warmUpFrames; ++i) renderer.Frame();
  gl::ResetCallCounts();
  for (auto _ : state) renderer.Frame();
  renderer.Context().Deactivate();
  const double calls = double(gl::TotalCallCount()) / double(state.iterations());
  state.counters["gl_calls_per_frame"] = calls;
  return calls;
}

// The thread's CPU time and the wall clock, in seconds.
struct TStamp {
  double Cpu, Wall;
  static TStamp Now() {
    timespec cpu{}, wall{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpu);
    clock_gettime(CLOCK_MONOTONIC, &wall);
    return {double(cpu.tv_sec) + double(cpu.tv_nsec) * 1e-9,
            double(wall.tv_sec) + double(wall.tv_nsec) * 1e-9};
  }
};

inline double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// Engine and floor frames in turns of `framesPerTurn` (the order alternating), each frame
// timed on its own, so that both meet the same load of the machine; the medians of their
// frame times and the ratio engine / floor go to the counters. A benchmark iteration is one
// turn of each. The context is made current once a turn, as a program rendering with one
// context has it current all along: the first frame after the switch pays for what the
// other context's frames evicted, and the median leaves that out. The wall times of the
// threaded rasteriser swing with the scheduling of its threads on a loaded machine.
template <class TEngine, class TFloor>
void FramesInTurn(benchmark::State& state, TEngine& engine, TFloor& floor, int warmUpFrames,
                  int framesPerTurn) {
  std::vector<double> floorCpu, floorWall, engineCpu, engineWall;
  auto turn = [framesPerTurn](auto& renderer, std::vector<double>& cpu, std::vector<double>& wall) {
    renderer.Context().Activate();
    for (int i = 0; i < framesPerTurn; ++i) {
      const TStamp a = TStamp::Now();
      renderer.Frame();
      const TStamp b = TStamp::Now();
      cpu.push_back(b.Cpu - a.Cpu);
      wall.push_back(b.Wall - a.Wall);
    }
    renderer.Context().Deactivate();
  };
  std::vector<double> scratch;
  for (int i = 0; i < warmUpFrames; ++i) {
    turn(floor, scratch, scratch);
    turn(engine, scratch, scratch);
  }
  bool floorFirst = true;
  for (auto _ : state) {
    if (floorFirst) turn(floor, floorCpu, floorWall);
    turn(engine, engineCpu, engineWall);
    if (!floorFirst) turn(floor, floorCpu, floorWall);
    floorFirst = !floorFirst;
  }
  state.counters["floor_cpu_us"] = Median(floorCpu) * 1e6;
  state.counters["engine_cpu_us"] = Median(engineCpu) * 1e6;
  state.counters["cpu_ratio"] = Median(engineCpu) / Median(floorCpu);
  state.counters["floor_wall_us"] = Median(floorWall) * 1e6;
  state.counters["engine_wall_us"] = Median(engineWall) * 1e6;
  state.counters["wall_ratio"] = Median(engineWall) / Median(floorWall);
}

// The engine's side of a frame benchmark: a scene the viewer draws on a headless context.
class TEngineRenderer {
 public:
  TEngineRenderer(int32_t width, int32_t height) : FHost(width, height) {}
  TGLContext& Context() { return *FHost.Buffer().RenderingContext(); }
  void Frame() {
    FHost.Paint();
    glFinish();  // the rasteriser's work belongs to the frame
  }

 protected:
  // Once the scene is built: the viewer shows it through `camera` on the grey background.
  void Show(TGLCamera* camera) {
    FHost.Buffer().SetCamera(camera);
    FHost.Buffer().SetBackgroundColor(0x00A0A0A0);
    FHost.CreateWindow();
  }

  TGLWorld FScene;
  test::THeadlessViewer FHost;
};

}  // namespace ukh::bench
