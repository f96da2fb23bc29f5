// Reading a 3DS file with every record decoded, against lib3ds_file_load on the same files.
#include <benchmark/benchmark.h>
#include <lib3ds/file.h>

#include <filesystem>
#include <string>

#include "engine/formats/File3DS.h"
#include "tests/formats/DecodeAll3DS.h"

namespace {

// The directory ends in a slash, so Path only has to append the file name.
const char* const kModels = "/usr/share/glmark2/models/";

std::string Path(const char* name) {
  return std::string(kModels) + name;
}

// Each iteration builds a fresh reader, loads the file and decodes every record. DoNotOptimize
// keeps the decoded result alive so that the decoding is not dropped. A missing file skips the
// benchmark instead of failing it.
void BM_TFile3DS(benchmark::State& state, const char* name) {
  const std::string path = Path(name);
  if (!std::filesystem::exists(path)) {
    state.SkipWithError("glmark2-data is not installed");
    return;
  }
  for (auto _ : state) {
    ukh::TFile3DS f;
    f.LoadFromFile(path);
    benchmark::DoNotOptimize(ukh::test3ds::DecodeAll(f));
  }
}

// The lib3ds side loads and frees the file in each iteration, so the time it reports includes
// freeing the file.
void BM_lib3ds(benchmark::State& state, const char* name) {
  const std::string path = Path(name);
  if (!std::filesystem::exists(path)) {
    state.SkipWithError("glmark2-data is not installed");
    return;
  }
  for (auto _ : state) {
    Lib3dsFile* f = lib3ds_file_load(path.c_str());
    benchmark::DoNotOptimize(f);
    lib3ds_file_free(f);
  }
}

}  // namespace

// Each file is registered for both readers in adjacent pairs, so the two appear next to each other
// in the report.
BENCHMARK_CAPTURE(BM_TFile3DS, horse, "horse.3ds")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_lib3ds, horse, "horse.3ds")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_TFile3DS, cat, "cat.3ds")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_lib3ds, cat, "cat.3ds")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_TFile3DS, asteroid_high, "asteroid-high.3ds")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_lib3ds, asteroid_high, "asteroid-high.3ds")->Unit(benchmark::kMillisecond);
