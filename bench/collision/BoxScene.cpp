// Scenes of the collision benchmarks and their reference pairs.
#include "bench/collision/BoxScene.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace ukh::bench {

TBoxScene::TBoxScene(int n, int area) {
  std::mt19937 rng{uint32_t(n) * 7919u + uint32_t(area)};
  const double side = std::sqrt(double(area) * n);
  std::uniform_int_distribution<int32_t> at(0, int32_t(side / cGrid / 3));
  std::uniform_int_distribution<int32_t> step(-8, 8);  // up to 0.023 units a frame
  for (int i = 0; i < n; ++i) {
    FX.push_back(3 * at(rng));
    FZ.push_back(3 * at(rng));
    FStepX.push_back(3 * step(rng));
    FStepZ.push_back(3 * step(rng));
  }
}

const TIndexPairs& TBoxScene::ReferencePairs(int frame) const {
  const int parity = frame & 1;
  TIndexPairs& out = FReference[parity];
  if (FReferenceDone[parity]) return out;
  const int n = Count();
  std::vector<int32_t> x(static_cast<size_t>(n)), z(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    x[size_t(i)] = GridX(i, frame);
    z[size_t(i)] = GridZ(i, frame);
  }
  // Overlap on X and on Z (every box stands at Y = 0): |dx| and |dz| at most a side. Rows
  // are tested in blocks without branches, and only a block with a hit is looked at again.
  constexpr uint32_t cSide = 2 * cHalf;
  constexpr int cBlock = 64;
  for (int i = 0; i < n; ++i) {
    const int32_t xi = x[size_t(i)], zi = z[size_t(i)];
    for (int j0 = i + 1; j0 < n; j0 += cBlock) {
      const int j1 = std::min(n, j0 + cBlock);
      uint32_t any = 0;
      for (int j = j0; j < j1; ++j)
        any |= uint32_t(uint32_t(x[size_t(j)] - xi + int32_t(cSide)) <= 2 * cSide) &
               uint32_t(uint32_t(z[size_t(j)] - zi + int32_t(cSide)) <= 2 * cSide);
      if (!any) continue;
      for (int j = j0; j < j1; ++j)
        if (uint32_t(x[size_t(j)] - xi + int32_t(cSide)) <= 2 * cSide &&
            uint32_t(z[size_t(j)] - zi + int32_t(cSide)) <= 2 * cSide)
          out.emplace_back(i, j);
    }
  }
  FReferenceDone[parity] = true;
  return out;
}

}  // namespace ukh::bench
