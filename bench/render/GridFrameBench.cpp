// A frame of many objects at 624 x 432 on the headless context: 10 000 display-listed meshes,
// cubes (12 triangles) and small bulged boxes (48 triangles) in turn, one colour for every
// 100 objects in drawing order, half of them in a block that fills the view and half behind
// the camera. The engine's scene culls each object's bounding sphere against the view
// (vcObjectBased, as a user would set it for such a scene). The floor draws in plain GL only
// the visible half: the same triangles from a display list per object (the engine compiles
// one per object), the same model-view matrices, light and colours. After the
// timed frames both images are read back and compared: a floor that draws something else
// than the engine fails the benchmark.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "bench/render/BenchMeshes.h"
#include "bench/render/FrameTiming.h"
#include "engine/gl/GLApi.h"
#include "engine/scene/GLCamera.h"
#include "engine/scene/GLDummyCube.h"
#include "engine/scene/GLLightSource.h"
#include "engine/scene/GLWorld.h"
#include "platform/egl/EGLHeadlessContext.h"
#include "tests/render/HeadlessViewer.h"

namespace ukh::bench {
namespace {

constexpr int32_t cWidth = 624;
constexpr int32_t cHeight = 432;
constexpr int cObjects = 10000;
constexpr int cPerColour = 100;
constexpr int cWarmUpFrames = 5;
constexpr int cFrames = 200;
constexpr int cFramesPerTurn = 8;
constexpr TVector4f cLightPosition{-10, 20, 20, 1};
constexpr TVector3f cTarget{0, 0, -10};

struct TItem {
  const TMesh* Mesh;
  TVector3f Position;
  TVector4f Color;
  bool Visible;
};

// The objects in drawing order. In each run of 100 of one colour the first 50 stand in front
// of the camera (at the origin, looking down -Z, 79 by 60 degrees of view, 100 units deep),
// on a lattice that keeps them well inside the view, and the other 50 behind it.
struct TGrid {
  TMesh Cube = MakeBox({0.5f, 0.5f, 0.5f}, 1, 0);
  TMesh Small = MakeBox({0.4f, 0.4f, 0.4f}, 2, 0.2f);
  std::vector<TItem> Items;
  size_t VisibleCount = 0;

  TGrid() {
    std::vector<TVector3f> front;
    for (float z = -12; z > -90 && front.size() < cObjects / 2; z -= 2.5f) {
      const float halfX = 0.7f * 0.8255f * -z - 1, halfY = 0.7f * 0.571f * -z - 1;
      for (float y = -halfY; y <= halfY && front.size() < cObjects / 2; y += 1.5f)
        for (float x = -halfX; x <= halfX && front.size() < cObjects / 2; x += 1.5f)
          front.push_back({x, y, z});
    }
    size_t shown = 0, hidden = 0;
    for (int i = 0; i < cObjects; ++i) {
      const int run = i / cPerColour;
      const TVector4f color{0.2f + 0.6f * float(run % 5) / 4, 0.3f + 0.5f * float(run % 3) / 2,
                            0.8f - 0.6f * float(run % 7) / 6, 1};
      const bool visible = (i / (cPerColour / 2)) % 2 == 0;
      const TVector3f p = front[(visible ? shown++ : hidden++) % front.size()];
      Items.push_back(
          {i % 2 ? &Small : &Cube, visible ? p : TVector3f{p.X, p.Y, -p.Z}, color, visible});
      VisibleCount += visible;
    }
  }
};

const TGrid& Grid() {
  static const TGrid grid;
  return grid;
}

// The grid in the engine: every object a child of the scene's root, with its own material.
class TEngineGrid : public TEngineRenderer {
 public:
  TEngineGrid() : TEngineRenderer(cWidth, cHeight) {
    FScene.SetVisibilityCulling(TGLVisibilityCulling::vcObjectBased);
    for (const TItem& item : Grid().Items) {
      auto* object = FScene.Objects().AddNewChild<TBenchMesh>(item.Mesh);
      object->Position().SetPoint(item.Position);
      object->Material().FrontProperties().Diffuse().SetColor(item.Color);
    }
    auto* light = FScene.Objects().AddNewChild<TGLLightSource>();
    light->Position().SetPoint(cLightPosition.X, cLightPosition.Y, cLightPosition.Z);
    auto* target = FScene.Objects().AddNewChild<TGLDummyCube>();
    target->Position().SetPoint(cTarget);
    auto* camera = FScene.Objects().AddNewChild<TGLCamera>();
    camera->SetTargetObject(target);
    Show(camera);
  }
};

// The floor: the visible objects' lists called with their model-view matrices, a colour set
// where it changes, on a headless context of its own.
class TFloorGrid {
 public:
  TFloorGrid() : FContext(cWidth, cHeight) {
    const TGrid& grid = Grid();
    FContext.CreateContext(0);
    FContext.Activate();
    // One list per object, as the engine compiles one for each object it draws.
    auto list = [](const TMesh& mesh) {
      const GLuint name = gl::GenLists(1);
      gl::NewList(name, GL_COMPILE);
      EmitMesh(mesh);
      gl::EndList();
      return name;
    };
    FView = LookAtMatrix({0, 0, 0, 1}, PointMake(cTarget), {0, 1, 0, 0});
    for (const TItem& item : grid.Items)
      if (item.Visible)
        FDraws.push_back({list(*item.Mesh), &item.Color,
                          MultiplyMatrices(TranslationMatrix(item.Position), FView)});
    SetUpFloorState(cWidth, cHeight);
    FContext.Deactivate();
  }
  ~TFloorGrid() { FContext.DestroyContext(); }
  TGLContext& Context() { return FContext; }
  void Frame() {
    gl::Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    gl::LoadMatrixf(FView.data());
    gl::Lightfv(GL_LIGHT0, GL_POSITION, &cLightPosition.X);
    const TVector4f* color = nullptr;
    for (const TDraw& d : FDraws) {
      if (!color || !(*color == *d.Color)) {
        color = d.Color;
        gl::Materialfv(GL_FRONT, GL_DIFFUSE, &color->X);
      }
      gl::LoadMatrixf(d.ModelView.data());
      gl::CallList(d.List);
    }
    glFinish();
  }

 private:
  struct TDraw {
    GLuint List;
    const TVector4f* Color;
    TMatrix4f ModelView;
  };
  platform::TEGLHeadlessContext FContext;
  TMatrix4f FView;
  std::vector<TDraw> FDraws;
};

// The renderer's picture of its last frame, RGBA.
template <class TRenderer>
std::vector<uint8_t> Picture(TRenderer& renderer) {
  std::vector<uint8_t> pixels(size_t(cWidth) * cHeight * 4);
  renderer.Context().Activate();
  gl::ReadPixels(0, 0, cWidth, cHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  renderer.Context().Deactivate();
  return pixels;
}

double gFloorCallsPerFrame = 0;
double gFloorListsPerFrame = 0;

void BM_GridFloorFrame(benchmark::State& state) {
  TFloorGrid floor;
  gFloorCallsPerFrame = RunFrames(state, floor, cWarmUpFrames);
  gFloorListsPerFrame = double(gl::CallCount(gl::TGLCall::glCallList)) / double(state.iterations());
  state.counters["drawn"] = gFloorListsPerFrame;
}

void BM_GridEngineFrame(benchmark::State& state) {
  TEngineGrid engine;
  const double calls = RunFrames(state, engine, cWarmUpFrames);
  const double lists = double(gl::CallCount(gl::TGLCall::glCallList)) / double(state.iterations());
  state.counters["objects"] = cObjects;
  state.counters["drawn"] = lists;
  if (gFloorCallsPerFrame > 0) state.counters["calls_vs_floor"] = calls / gFloorCallsPerFrame;
  if (gFloorListsPerFrame > 0 && lists != gFloorListsPerFrame)
    state.SkipWithError("the engine draws other objects than the floor");
}

void BM_GridEngineVsFloorInTurn(benchmark::State& state) {
  TFloorGrid floor;
  TEngineGrid engine;
  FramesInTurn(state, engine, floor, 1, cFramesPerTurn);
  const std::vector<uint8_t> a = Picture(engine), b = Picture(floor);
  size_t differ = 0;
  for (size_t i = 0; i < a.size(); i += 4)
    differ += a[i] != b[i] || a[i + 1] != b[i + 1] || a[i + 2] != b[i + 2];
  state.counters["pixels_differing"] = double(differ);
  if (differ > 0) state.SkipWithError("the floor's picture differs from the engine's");
}

BENCHMARK(BM_GridFloorFrame)->Iterations(cFrames)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GridEngineFrame)->Iterations(cFrames)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GridEngineVsFloorInTurn)
    ->Iterations(cFrames / cFramesPerTurn)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace ukh::bench
