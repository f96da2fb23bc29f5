// A frame of a scene of the game's shape (ground, four walls, ten boxes, two cylinders, a car
// and five houses of a few thousand triangles, one light) at 624 x 432 on the headless
// context, through the engine's viewer, against a floor written here in plain GL: the same
// triangles in display lists, the same light, camera and colours, and nothing else. Each
// benchmark draws 500 frames and reports the GL calls per frame; the engine's run also
// reports its call ratio to the floor's. Mesa's llvmpipe rasterises in worker threads unless
// LP_NUM_THREADS=0, with which the CPU time column holds all of a frame's work.
#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "bench/render/BenchMeshes.h"
#include "bench/render/FrameTiming.h"
#include "engine/gl/GLApi.h"
#include "engine/scene/GLCamera.h"
#include "engine/scene/GLCameraInvariantObject.h"
#include "engine/scene/GLCube.h"
#include "engine/scene/GLCylinder.h"
#include "engine/scene/GLDummyCube.h"
#include "engine/scene/GLLightSource.h"
#include "engine/scene/GLWorld.h"
#include "engine/scene/GLWorldObject.h"
#include "tests/render/HeadlessViewer.h"

namespace ukh {
namespace {

using bench::EmitMesh;
using bench::MakeBox;
using bench::MakeCylinder;
using bench::TBenchMesh;
using bench::TMesh;

constexpr int32_t cWidth = 624;
constexpr int32_t cHeight = 432;
constexpr int cFrames = 500;
constexpr int cWarmUpFrames = 5;
constexpr int cFramesPerTurn = 10;

// What the level holds, in drawing order: a mesh, a place and a colour each, and the
// primitive that draws the same shape in the level.
enum class TPrimitive { Cube, Cylinder, Model };
struct TPiece {
  std::string Group;
  const TMesh* Mesh;
  TVector3f Position;
  TVector4f Color;
  TPrimitive Primitive = TPrimitive::Model;
  TVector3f Size{};  // of a cube
};

struct TLevel {
  TMesh Ground = MakeBox({40, 0.5f, 40}, 1, 0);
  TMesh WallX = MakeBox({40.5f, 1, 0.5f}, 1, 0);
  TMesh WallZ = MakeBox({0.5f, 1, 40.5f}, 1, 0);
  TMesh Box = MakeBox({0.5f, 0.5f, 0.5f}, 1, 0);
  TMesh Canister = MakeCylinder(0.3f, 1);
  TMesh Car = MakeBox({0.8f, 0.5f, 1.6f}, 12, 0.15f);
  TMesh House = MakeBox({3, 2.5f, 3}, 6, 0.1f);
  std::vector<TPiece> Pieces;
  TVector3f CarPosition{0, 0.5f, 10};

  TLevel() {
    const TPrimitive cube = TPrimitive::Cube, cylinder = TPrimitive::Cylinder;
    Pieces.push_back({"Plane", &Ground, {0, -0.5f, 0}, {0.2f, 0.6f, 0.2f, 1}, cube, {80, 1, 80}});
    for (float z : {-40.0f, 40.0f})
      Pieces.push_back({"Plane", &WallX, {0, 1, z}, {0.6f, 0.6f, 0.6f, 1}, cube, {81, 2, 1}});
    for (float x : {-40.0f, 40.0f})
      Pieces.push_back({"Plane", &WallZ, {x, 1, 0}, {0.6f, 0.6f, 0.6f, 1}, cube, {1, 2, 81}});
    for (int i = 0; i < 10; ++i)
      Pieces.push_back({"Mask",
                        &Box,
                        {-30.0f + 6.5f * i, 0.5f, float((i * 37) % 60 - 30)},
                        {0.7f, 0.45f, 0.2f, 1},
                        cube,
                        {1, 1, 1}});
    Pieces.push_back({"Map", &Canister, {5, 0.5f, -5}, {0.9f, 0.1f, 0.1f, 1}, cylinder});
    Pieces.push_back({"Map", &Canister, {-12, 0.5f, 18}, {0.9f, 0.1f, 0.1f, 1}, cylinder});
    for (int i = 0; i < 5; ++i)
      Pieces.push_back({"Map",
                        &House,
                        {-25.0f + 12.5f * i, 2.5f, -20.0f + 9.0f * (i % 3)},
                        {0.85f, 0.8f, 0.6f, 1}});
    Pieces.push_back({"", &Car, CarPosition, {0.1f, 0.2f, 0.8f, 1}});
  }
  size_t Triangles() const {
    size_t n = 0;
    for (const TPiece& p : Pieces) n += p.Mesh->Triangles();
    return n;
  }
};

const TLevel& Level() {
  static const TLevel level;
  return level;
}

// ---- engine ---------------------------------------------------------------------------------

// A grouping node that draws nothing, as the level's dummy cubes.
class TBenchGroup : public TGLCameraInvariantObject {
 public:
  explicit TBenchGroup(TComponent* owner) : TGLCameraInvariantObject(owner) {
    FObjectStyle |= osDirectDraw;
  }
};

// The level in the engine: the scene, its camera and light, and the headless viewer. With
// `primitives`, the grouping nodes are dummy cubes, the ground, walls and boxes cubes and
// the canisters cylinders, as in the game (cubes are drawn directly every frame, not from a
// list); else every piece is a display-listed mesh.
class TEngineLevel : public bench::TEngineRenderer {
 public:
  explicit TEngineLevel(bool primitives) : TEngineRenderer(cWidth, cHeight) {
    const TLevel& level = Level();
    TGLCustomSceneObject* car = nullptr;
    for (const TPiece& piece : level.Pieces) {
      TGLBaseSceneObject* parent = Group(piece.Group, primitives);
      TGLCustomSceneObject* object;
      if (primitives && piece.Primitive == TPrimitive::Cube) {
        auto* cube = parent->AddNewChild<TGLCube>();
        cube->SetCubeSize(piece.Size);
        object = cube;
      } else if (primitives && piece.Primitive == TPrimitive::Cylinder) {
        auto* cylinder = parent->AddNewChild<TGLCylinder>();
        cylinder->SetBottomRadius(0.3f);
        cylinder->SetTopRadius(0.3f);
        object = cylinder;
      } else {
        object = parent->AddNewChild<TBenchMesh>(piece.Mesh);
      }
      object->Position().SetPoint(piece.Position);
      object->Material().FrontProperties().Diffuse().SetColor(piece.Color);
      car = object;
    }
    auto* light = FScene.Objects().AddNewChild<TGLLightSource>();
    light->Position().SetPoint(-10, 20, 20);
    auto* camera = FScene.Objects().AddNewChild<TGLCamera>();
    camera->Position().SetPoint(level.CarPosition.X, 15, level.CarPosition.Z + 4);
    camera->SetTargetObject(car);
    Show(camera);
  }

 private:
  TGLBaseSceneObject* Group(const std::string& name, bool primitives) {
    if (name.empty()) return &FScene.Objects();
    for (TGLBaseSceneObject* g : FGroups)
      if (g->Name() == name) return g;
    TGLBaseSceneObject* g =
        primitives ? static_cast<TGLBaseSceneObject*>(FScene.Objects().AddNewChild<TGLDummyCube>())
                   : FScene.Objects().AddNewChild<TBenchGroup>();
    g->SetName(name);
    FGroups.push_back(g);
    return g;
  }

  std::vector<TGLBaseSceneObject*> FGroups;
};

// The floor: the level's triangles in display lists, drawn with the same camera, light and
// colours by plain GL calls, on a headless context of its own.
class TFloorLevel {
 public:
  TFloorLevel() : FContext(cWidth, cHeight) {
    const TLevel& level = Level();
    FContext.CreateContext(0);
    FContext.Activate();
    for (const TPiece& piece : level.Pieces) {
      const GLuint list = gl::GenLists(1);
      gl::NewList(list, GL_COMPILE);
      EmitMesh(*piece.Mesh);
      gl::EndList();
      FLists.push_back(list);
    }
    // The engine's camera looking at the car.
    const TVector4f eye{level.CarPosition.X, 15, level.CarPosition.Z + 4, 1};
    FView = LookAtMatrix(eye, PointMake(level.CarPosition), {0, 1, 0, 0});
    for (const TPiece& piece : level.Pieces)
      FModelView.push_back(MultiplyMatrices(TranslationMatrix(piece.Position), FView));
    bench::SetUpFloorState(cWidth, cHeight);
    FContext.Deactivate();
  }
  ~TFloorLevel() { FContext.DestroyContext(); }
  TGLContext& Context() { return FContext; }
  void Frame() {
    const TLevel& level = Level();
    static constexpr TVector4f lightPosition{-10, 20, 20, 1};
    gl::Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    gl::LoadMatrixf(FView.data());
    gl::Lightfv(GL_LIGHT0, GL_POSITION, &lightPosition.X);
    const TVector4f* color = nullptr;
    for (size_t i = 0; i < FLists.size(); ++i) {
      if (!color || !(*color == level.Pieces[i].Color)) {
        color = &level.Pieces[i].Color;
        gl::Materialfv(GL_FRONT, GL_DIFFUSE, &color->X);
      }
      gl::LoadMatrixf(FModelView[i].data());
      gl::CallList(FLists[i]);
    }
    glFinish();  // the headless swap is a flush; finishing waits for the rasteriser
  }

 private:
  platform::TEGLHeadlessContext FContext;
  std::vector<GLuint> FLists;
  TMatrix4f FView;
  std::vector<TMatrix4f> FModelView;
};

double gFloorCallsPerFrame = 0;

void BM_FloorFrame(benchmark::State& state) {
  TFloorLevel floor;
  gFloorCallsPerFrame = bench::RunFrames(state, floor, cWarmUpFrames);
}

void EngineFrames(benchmark::State& state, bool primitives) {
  TEngineLevel engine(primitives);
  const double calls = bench::RunFrames(state, engine, cWarmUpFrames);
  state.counters["triangles"] = double(Level().Triangles());
  state.counters["objects"] = double(Level().Pieces.size());
  if (gFloorCallsPerFrame > 0) state.counters["calls_vs_floor"] = calls / gFloorCallsPerFrame;
}
void BM_EngineFrame(benchmark::State& state) {
  EngineFrames(state, false);
}
void BM_EnginePrimitivesFrame(benchmark::State& state) {
  EngineFrames(state, true);
}

// Engine and floor frames in turn, each timed on its own, so that both meet the same load
// of the machine; the medians of their frame times and the ratio engine / floor. Run with
// LP_NUM_THREADS=0 the CPU times hold all of the rasteriser's work; the wall times of the
// threaded rasteriser swing with the scheduling of its threads on a loaded machine.
void BM_EngineVsFloorInTurn(benchmark::State& state) {
  TFloorLevel floor;
  TEngineLevel engine(false);
  bench::FramesInTurn(state, engine, floor, 1, cFramesPerTurn);
}

BENCHMARK(BM_FloorFrame)->Iterations(cFrames)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EngineFrame)->Iterations(cFrames)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EnginePrimitivesFrame)->Iterations(cFrames)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EngineVsFloorInTurn)
    ->Iterations(cFrames / cFramesPerTurn)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace ukh
