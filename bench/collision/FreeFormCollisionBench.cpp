// The free-form case of collision: the game's car as a triangle-exact client (cbmFaces) among
// N boxes, one pass each, against the same scene with the car tested as a box; and one
// faces-faces pair test of two cars placed so that their boxes overlap, through the octrees
// against every pair of triangles.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <random>
#include <vector>

#include "engine/math/Intersect.h"
#include "engine/mesh/GLFreeForm.h"
#include "engine/scene/GLWorld.h"
#include "engine/sim/GLCollisionIntersect.h"
#include "engine/sim/GLCollisionManager.h"

namespace ukh {
namespace {

namespace fs = std::filesystem;

const fs::path cCar = fs::path(UKH_ASSET_DIR) / "Car_02.3ds";

// The car at the centre of a field of N unit boxes, about one in eight of them within reach.
struct TCarField {
  TGLWorld World;
  TGLCollisionManager Manager;
  TGLFreeForm* Car = nullptr;
  int64_t Contacts = 0;

  TCarField(int n, TCollisionBoundingMode carMode) {
    Car = World.Objects().AddNewChild<TGLFreeForm>();
    Car->LoadFromFile(cCar.string());
    Car->Scale().SetVector(0.2f, 0.2f, 0.2f);
    Car->BuildOctree();
    std::mt19937 rng{uint32_t(n)};
    const float side = 3 * std::sqrt(float(n) / 8);
    std::uniform_real_distribution<float> at(-side, side), unit(0, 1);
    for (int i = 0; i < n; ++i) {
      auto* o = World.Objects().AddNewChild<TGLBaseSceneObject>();
      o->Position().SetPoint(at(rng), unit(rng) - 0.5f, at(rng));
      o->Scale().SetVector(0.4f, 0.4f, 0.4f);
      o->SetTurnAngle(unit(rng) * 90);
      Join(o, TCollisionBoundingMode::cbmCube);
    }
    Join(Car, carMode);
    Manager.OnCollision = [this](TPersistent*, TGLBaseSceneObject*, TGLBaseSceneObject*) {
      ++Contacts;
    };
  }
  void Join(TGLBaseSceneObject* o, TCollisionBoundingMode mode) {
    auto* c = o->Behaviours().AddNew<TGLBCollision>();
    c->SetBoundingMode(mode);
    c->SetManager(&Manager);
  }
};

// Argument 0: the boxes; argument 1: the car's mode, 3 (cbmCube) or 4 (cbmFaces).
void BM_CarAmongBoxes(benchmark::State& state) {
  if (!fs::exists(cCar)) return state.SkipWithError("Car_02.3ds is not generated (ukh_assets)");
  TCarField f(int(state.range(0)), TCollisionBoundingMode(state.range(1)));
  float turn = 0;
  for (auto _ : state) {
    f.Car->SetTurnAngle(turn += 1);
    f.Manager.CheckCollisions();
  }
  state.counters["contacts"] = double(f.Contacts) / double(state.iterations());
}
BENCHMARK(BM_CarAmongBoxes)
    ->ArgNames({"boxes", "carMode"})
    ->ArgsProduct({{100, 1000}, {3, 4}})
    ->Unit(benchmark::kMicrosecond);

// Two cars whose boxes overlap: 64 placements, a third of them touching.
struct TCarPair {
  TGLWorld World;
  TGLFreeForm* A = nullptr;
  TGLFreeForm* B = nullptr;
  std::vector<std::pair<TVector3f, float>> Placements;

  TCarPair() {
    A = World.Objects().AddNewChild<TGLFreeForm>();
    B = World.Objects().AddNewChild<TGLFreeForm>();
    for (TGLFreeForm* car : {A, B}) {
      car->LoadFromFile(cCar.string());
      car->BuildOctree();
    }
    std::mt19937 rng(64);
    std::uniform_real_distribution<float> sym(-1, 1), unit(0, 1);
    for (int i = 0; i < 64; ++i)
      Placements.push_back({{sym(rng) * 7, sym(rng) * 2, sym(rng) * 12}, unit(rng) * 360});
  }
  void Place(size_t i) {
    B->Position().SetPoint(Placements[i].first);
    B->SetTurnAngle(Placements[i].second);
  }
};

void BM_CarPairOctree(benchmark::State& state) {
  if (!fs::exists(cCar)) return state.SkipWithError("Car_02.3ds is not generated (ukh_assets)");
  TCarPair p;
  int64_t contacts = 0;
  for (auto _ : state)
    for (size_t i = 0; i < p.Placements.size(); ++i) {
      p.Place(i);
      contacts += FastCheckFaceVsFace(*p.A, *p.B);
    }
  state.counters["contacts"] = double(contacts) / double(state.iterations());
  state.counters["pairs/s"] = benchmark::Counter(
      double(state.iterations()) * double(p.Placements.size()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CarPairOctree)->Unit(benchmark::kMicrosecond);

// The floor without an octree: every triangle of one car against every triangle of the
// other, in world coordinates, stopping at the first that meets.
void BM_CarPairAllTriangles(benchmark::State& state) {
  if (!fs::exists(cCar)) return state.SkipWithError("Car_02.3ds is not generated (ukh_assets)");
  TCarPair p;
  const auto local = p.A->MeshObjects().ExtractTriangles();
  std::vector<TVector3f> a(local->List(), local->List() + local->Count());
  std::vector<TVector3f> b(a.size());
  int64_t contacts = 0;
  for (auto _ : state)
    for (size_t i = 0; i < p.Placements.size(); ++i) {
      p.Place(i);
      const TMatrix4f& m = p.B->AbsoluteMatrix();
      for (size_t k = 0; k < a.size(); ++k) b[k] = TransformPoint(a[k], m);
      bool hit = false;
      for (size_t s = 0; s < a.size() && !hit; s += 3)
        for (size_t t = 0; t < b.size() && !hit; t += 3)
          hit = TrianglesIntersect(a[s], a[s + 1], a[s + 2], b[t], b[t + 1], b[t + 2]);
      contacts += hit;
    }
  state.counters["contacts"] = double(contacts) / double(state.iterations());
  state.counters["pairs/s"] = benchmark::Counter(
      double(state.iterations()) * double(p.Placements.size()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CarPairAllTriangles)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace ukh
