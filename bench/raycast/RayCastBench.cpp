// Ray casts against the largest model of the test corpus (glmark2's asteroid-high.3ds, else
// the largest 3DS file found there or in assimp's models): the free form's octree at depths 3
// to 5 against the floor a user would write without one, a loop over every triangle
// extracted once, with the same ray-triangle test. 4 096 fixed rays, most aimed at the
// model's box; the counters give rays per second and the hits, which must agree.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/math/Intersect.h"
#include "engine/mesh/GLFreeForm.h"

namespace ukh {
namespace {

namespace fs = std::filesystem;

fs::path LargestModel() {
  const fs::path preferred = "/usr/share/glmark2/models/asteroid-high.3ds";
  if (fs::exists(preferred)) return preferred;
  fs::path best;
  uintmax_t size = 0;
  for (const char* dir : {"/usr/share/glmark2/models", "/usr/share/assimp/models/3DS"}) {
    if (!fs::is_directory(dir)) continue;
    for (const auto& e : fs::directory_iterator(dir)) {
      std::string ext = e.path().extension().string();
      for (char& c : ext) c = char(std::tolower(static_cast<unsigned char>(c)));
      if (e.is_regular_file() && ext == ".3ds" && e.file_size() > size)
        best = e.path(), size = e.file_size();
    }
  }
  return best;
}

struct TModel {
  TGLFreeForm Mesh;
  std::vector<TVector3f> Triangles;  // local = world: the free form is not moved
  std::vector<std::pair<TVector4f, TVector4f>> Rays;
  std::string Error;

  TModel() {
    const fs::path file = LargestModel();
    if (file.empty()) {
      Error = "no 3DS model found (glmark2-data, assimp-testmodels)";
      return;
    }
    Mesh.LoadFromFile(file.string());
    const auto t = Mesh.MeshObjects().ExtractTriangles();
    Triangles.assign(t->List(), t->List() + t->Count());
    TVector3f lo, hi;
    Mesh.GetExtents(lo, hi);
    const TVector3f centre = ScaleVector(AddVector(lo, hi), 0.5f);
    const float radius = 2 * VectorDistance(lo, hi);
    std::mt19937 rng(4096);
    std::uniform_real_distribution<float> unit(0, 1), sym(-1, 1);
    for (int r = 0; r < 4096; ++r) {
      const TVector3f from = AddVector(
          centre, ScaleVector(Normalized(TVector3f{sym(rng), sym(rng), sym(rng)}), radius));
      const TVector3f to{lo.X + unit(rng) * (hi.X - lo.X), lo.Y + unit(rng) * (hi.Y - lo.Y),
                         lo.Z + unit(rng) * (hi.Z - lo.Z)};
      const TVector3f dir =
          r % 5 ? SubtractVector(to, from) : TVector3f{sym(rng), sym(rng), sym(rng)};
      Rays.push_back({PointMake(from), VectorMake(dir, 0)});
    }
  }
};

TModel& Model() {
  static TModel model;
  return model;
}

void Report(benchmark::State& state, int64_t hits) {
  state.counters["rays/s"] = benchmark::Counter(
      double(state.iterations()) * double(Model().Rays.size()), benchmark::Counter::kIsRate);
  state.counters["hits"] = double(hits) / double(state.iterations());
  state.counters["triangles"] = double(Model().Triangles.size() / 3);
}

void BM_OctreeRayCast(benchmark::State& state) {
  TModel& m = Model();
  if (!m.Error.empty()) return state.SkipWithError(m.Error.c_str());
  m.Mesh.BuildOctree(int(state.range(0)));
  int64_t hits = 0;
  for (auto _ : state)
    for (const auto& [start, vector] : m.Rays) {
      TVector4f point;
      hits += m.Mesh.RayCastIntersect(start, vector, &point);
      benchmark::DoNotOptimize(point);
    }
  state.counters["leaves"] = m.Mesh.Octree()->LeafCount();
  Report(state, hits);
}
BENCHMARK(BM_OctreeRayCast)->Arg(3)->Arg(4)->Arg(5)->Unit(benchmark::kMillisecond);

// The floor: every triangle, nearest hit kept.
void BM_BruteForceRayCast(benchmark::State& state) {
  TModel& m = Model();
  if (!m.Error.empty()) return state.SkipWithError(m.Error.c_str());
  int64_t hits = 0;
  for (auto _ : state)
    for (const auto& [start, vector] : m.Rays) {
      const TVector3f s = AffineVector(start), d = AffineVector(vector);
      float best = INFINITY;
      for (size_t i = 0; i < m.Triangles.size(); i += 3) {
        float t;
        if (RayTriangleIntersect(s, d, m.Triangles[i], m.Triangles[i + 1], m.Triangles[i + 2], t) &&
            t < best)
          best = t;
      }
      hits += best < INFINITY;
      benchmark::DoNotOptimize(best);
    }
  Report(state, hits);
}
BENCHMARK(BM_BruteForceRayCast)->Unit(benchmark::kMillisecond);

void BM_BuildOctree(benchmark::State& state) {
  TModel& m = Model();
  if (!m.Error.empty()) return state.SkipWithError(m.Error.c_str());
  for (auto _ : state) m.Mesh.BuildOctree(int(state.range(0)));
  state.counters["triangles"] = double(m.Triangles.size() / 3);
}
BENCHMARK(BM_BuildOctree)->Arg(3)->Arg(5)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace ukh
