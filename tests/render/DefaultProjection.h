// Where the camera's default projection (focal length 50 at 96 dpi) puts a point, for pixel
// tests that check edges by position.
#pragma once

#include <algorithm>

namespace ukh::test {

// Pixel column (size = width) or row (size = height) of eye-space x at depth `depth`, in a
// viewport of width x height.
inline double DefaultProjectionScreen(double x, double depth, int size, int width, int height) {
  const double maxDim = std::max(width, height);
  const double zNear = 50.0 * 2 * 96 / (25.4 * maxDim);
  const double half = size / (2 * maxDim);
  return (zNear / half * x / depth + 1) / 2 * size;
}

}  // namespace ukh::test
