// Importing a 3DS model with normals: our free form against lib3ds (load plus
// lib3ds_mesh_calculate_normals on every mesh) and assimp (triangulated, smooth normals,
// identical vertices joined), on the same files, read from the page cache.
//
// The heap is held steady: glibc's trimming and mmap thresholds move with what the process has
// freed before, so a load either reused the last one's pages or had the kernel fault and zero
// them afresh depending on which benchmark ran before it (2-3x apart for the same code). With
// both thresholds fixed, every importer is measured on warm pages; the cost of first touching
// the memory is what bench/import3ds/model-info-vs-lib3ds.sh measures, process by process.
// UKH_BENCH_GLIBC_HEAP=1 keeps glibc's own thresholds.
#include <assimp/postprocess.h>
#include <assimp/scene.h>
#include <benchmark/benchmark.h>
#include <lib3ds/file.h>
#include <lib3ds/mesh.h>

#include <malloc.h>
#include <sys/resource.h>
#include <assimp/Importer.hpp>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "engine/gl/GLMaterialLibrary.h"
#include "engine/mesh/GLFreeForm.h"
#include "tests/mesh/Bombs3DS.h"

namespace {

std::string Path(const char* name) {
  return std::string("/usr/share/glmark2/models/") + name;
}

void BM_FreeForm(benchmark::State& state, const char* name) {
  const std::string path = Path(name);
  for (auto _ : state) {
    ukh::TGLFreeForm ff;
    ff.LoadFromFile(path);
    benchmark::DoNotOptimize(ff.MeshObjects().Count());
  }
}

void BM_lib3ds(benchmark::State& state, const char* name) {
  const std::string path = Path(name);
  for (auto _ : state) {
    Lib3dsFile* f = lib3ds_file_load(path.c_str());
    if (!f) {
      state.SkipWithError("lib3ds cannot read the file");
      return;
    }
    for (Lib3dsMesh* m = f->meshes; m; m = m->next) {
      std::vector<Lib3dsVector> normals(size_t(3) * m->faces);
      lib3ds_mesh_calculate_normals(m, normals.data());
      benchmark::DoNotOptimize(normals.data());
    }
    lib3ds_file_free(f);
  }
}

void BM_assimp(benchmark::State& state, const char* name) {
  const std::string path = Path(name);
  for (auto _ : state) {
    Assimp::Importer importer;
    const aiScene* scene = importer.ReadFile(
        path, aiProcess_Triangulate | aiProcess_GenSmoothNormals | aiProcess_JoinIdenticalVertices);
    if (!scene) {
      state.SkipWithError("assimp cannot read the file");
      return;
    }
    benchmark::DoNotOptimize(scene->mNumMeshes);
  }
}

// Small files built to cost much: `meshes` empty meshes, a keyframer segment of 0 to
// `segmentEnd` (none when negative), with or without a material library (a library material
// named afresh per mesh). The counter is the process's peak resident size so far.
void BM_Bomb(benchmark::State& state, int meshes, int segmentEnd, bool library) {
  const ukh::test3ds::Bytes file = ukh::test3ds::ManyEmptyMeshes(meshes, segmentEnd);
  for (auto _ : state) {
    ukh::TGLMaterialLibrary lib;
    ukh::TGLFreeForm ff;
    if (library) ff.SetMaterialLibrary(&lib);
    std::istringstream in(std::string(file.begin(), file.end()));
    ff.LoadFromStream("bomb.3ds", in);
    benchmark::DoNotOptimize(ff.MeshObjects().Count());
    ff.SetMaterialLibrary(nullptr);
  }
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  state.counters["file_KB"] = double(file.size()) / 1024;
  state.counters["peak_RSS_MB"] = double(usage.ru_maxrss) / 1024;
}

}  // namespace

BENCHMARK_CAPTURE(BM_Bomb, 2000_meshes_segment_0_1023, 2000, 1023, false)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Bomb, 4000_meshes_library, 4000, -1, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Bomb, 32768_meshes_library, 32768, -1, true)->Unit(benchmark::kMillisecond);

#define UKH_IMPORT_BENCH(file)                                               \
  BENCHMARK_CAPTURE(BM_FreeForm, file, file)->Unit(benchmark::kMicrosecond); \
  BENCHMARK_CAPTURE(BM_lib3ds, file, file)->Unit(benchmark::kMicrosecond);   \
  BENCHMARK_CAPTURE(BM_assimp, file, file)->Unit(benchmark::kMicrosecond);
UKH_IMPORT_BENCH("horse.3ds")
UKH_IMPORT_BENCH("cat.3ds")
UKH_IMPORT_BENCH("asteroid-high.3ds")

int main(int argc, char** argv) {
  if (!std::getenv("UKH_BENCH_GLIBC_HEAP")) {
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
