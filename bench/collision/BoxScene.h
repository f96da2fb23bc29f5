// The scenes of the collision benchmarks: N unit boxes standing on a square field of `area`
// square units per box. Places lie on a grid of 3/1024 units, so every coordinate and every
// box bound is exact in single precision, and no two boxes ever just touch (that takes a
// difference of exactly one unit, 1024/1024, which is no multiple of 3/1024): whether two
// boxes overlap has one answer for every implementation. Each box moves a little every
// frame, to a second place on odd frames and back on even ones.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace ukh::bench {

using TIndexPairs = std::vector<std::pair<int32_t, int32_t>>;

class TBoxScene {
 public:
  static constexpr double cGrid = 1.0 / 1024;  // units per grid step
  static constexpr int32_t cHalf = 512;        // half a box's side, in grid steps

  TBoxScene(int n, int area);
  int Count() const { return int(FX.size()); }
  // Where box i stands at `frame`, in units (Y is 0 for every box).
  float X(int i, int frame) const { return float(GridX(i, frame) * cGrid); }
  float Z(int i, int frame) const { return float(GridZ(i, frame) * cGrid); }
  // The pairs (lower index first, sorted) of boxes that overlap at `frame`, from every pair
  // compared in grid steps. Computed once per parity of the frame.
  const TIndexPairs& ReferencePairs(int frame) const;

 private:
  int32_t GridX(int i, int frame) const { return FX[size_t(i)] + (frame & 1) * FStepX[size_t(i)]; }
  int32_t GridZ(int i, int frame) const { return FZ[size_t(i)] + (frame & 1) * FStepZ[size_t(i)]; }

  std::vector<int32_t> FX, FZ, FStepX, FStepZ;
  mutable TIndexPairs FReference[2];
  mutable bool FReferenceDone[2] = {false, false};
};

}  // namespace ukh::bench
