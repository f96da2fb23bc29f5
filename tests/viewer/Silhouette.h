// What the viewer's pictures are checked by: the model's silhouette against the background
// (count, bounds, centre, colours) and where an independent pinhole projection of the
// model's extents puts it, from the yaw, pitch, distance and target the view reports.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>

#include "engine/formats/Picture.h"
#include "tools/viewer/ModelView.h"

namespace ukh {

struct TRGB {
  int R, G, B;
};

inline bool IsBackground(TRGB p) {
  const uint32_t c = TModelView::cBackgroundColor;
  return p.R == int(c & 0xFF) && p.G == int((c >> 8) & 0xFF) && p.B == int((c >> 16) & 0xFF);
}
inline bool IsYellow(TRGB p) {
  return p.R > 200 && p.G > 200 && p.B < 60;
}
inline bool IsCyan(TRGB p) {
  return p.R < 60 && p.G > 200 && p.B > 200;
}
inline bool IsGrey(TRGB p) {
  return std::abs(p.R - p.G) <= 2 && std::abs(p.G - p.B) <= 2;
}

struct TRectF {
  double X0, Y0, X1, Y1;
  double Width() const { return X1 - X0; }
  double Height() const { return Y1 - Y0; }
};

struct TSilhouette {
  TRGBAImage Image;
  long Pixels = 0;
  double CentreX = 0, CentreY = 0;
  int MinX = 0, MaxX = -1, MinY = 0, MaxY = -1;
  double Width() const { return MaxX - MinX + 1; }
  double Height() const { return MaxY - MinY + 1; }
  TRGB At(int x, int y) const {
    const uint8_t* p = &Image.Pixels[(size_t(y) * Image.Width + x) * 4];
    return {p[0], p[1], p[2]};
  }
  long Count(const std::function<bool(TRGB)>& pred) const {
    long n = 0;
    for (int y = 0; y < Image.Height; ++y)
      for (int x = 0; x < Image.Width; ++x) n += pred(At(x, y)) ? 1 : 0;
    return n;
  }
};

// The pixels that are not the background.
inline TSilhouette Silhouette(TRGBAImage image) {
  TSilhouette s;
  s.Image = std::move(image);
  s.MinX = s.Image.Width;
  s.MinY = s.Image.Height;
  for (int y = 0; y < s.Image.Height; ++y)
    for (int x = 0; x < s.Image.Width; ++x) {
      if (IsBackground(s.At(x, y))) continue;
      ++s.Pixels;
      s.CentreX += x + 0.5;
      s.CentreY += y + 0.5;
      s.MinX = std::min(s.MinX, x), s.MaxX = std::max(s.MaxX, x);
      s.MinY = std::min(s.MinY, y), s.MaxY = std::max(s.MaxY, y);
    }
  if (s.Pixels > 0) s.CentreX /= double(s.Pixels), s.CentreY /= double(s.Pixels);
  return s;
}

// Where a world point shows (pixels, y down) for a camera at yaw and pitch around the
// target at the view's distance, looking at the target, seeing TModelView::cFieldOfView
// degrees across the smaller side.
inline std::array<double, 2> Project(const TModelView& view, int width, int height,
                                     const TVector3f& point) {
  constexpr double cDeg = 3.14159265358979323846 / 180;
  const double yaw = view.Yaw() * cDeg, pitch = view.Pitch() * cDeg, d = view.Distance();
  const TVector3f t = view.Target();
  const std::array<double, 3> back{std::sin(yaw) * std::cos(pitch), std::sin(pitch),
                                   std::cos(yaw) * std::cos(pitch)};
  // Screen right is forward x world up; screen up is right x forward.
  const std::array<double, 3> right{std::cos(yaw), 0, -std::sin(yaw)};
  const std::array<double, 3> up{-std::sin(yaw) * std::sin(pitch), std::cos(pitch),
                                 -std::cos(yaw) * std::sin(pitch)};
  const std::array<double, 3> p{point.X - (t.X + d * back[0]), point.Y - (t.Y + d * back[1]),
                                point.Z - (t.Z + d * back[2])};
  const double focal =
      std::min(width, height) / 2.0 / std::tan(TModelView::cFieldOfView / 2 * cDeg);
  const double depth = -(p[0] * back[0] + p[1] * back[1] + p[2] * back[2]);
  return {width / 2.0 + focal * (p[0] * right[0] + p[1] * right[1] + p[2] * right[2]) / depth,
          height / 2.0 - focal * (p[0] * up[0] + p[1] * up[1] + p[2] * up[2]) / depth};
}

// The screen rectangle of the model's extents' eight corners.
inline TRectF ProjectedExtents(const TModelView& view, int width, int height) {
  TRectF r{1e9, 1e9, -1e9, -1e9};
  const auto& e = *view.Summary()->Extents;
  for (int i = 0; i < 8; ++i) {
    const auto [x, y] =
        Project(view, width, height,
                {i & 1 ? e.Max.X : e.Min.X, i & 2 ? e.Max.Y : e.Min.Y, i & 4 ? e.Max.Z : e.Min.Z});
    r.X0 = std::min(r.X0, x), r.X1 = std::max(r.X1, x);
    r.Y0 = std::min(r.Y0, y), r.Y1 = std::max(r.Y1, y);
  }
  return r;
}

// Every silhouette pixel lies in the rectangle (give or take a pixel of rasterisation).
inline void ExpectInside(const TSilhouette& s, const TRectF& r, double margin = 1.5) {
  ASSERT_GT(s.Pixels, 0);
  EXPECT_GE(s.MinX, r.X0 - margin);
  EXPECT_LE(s.MaxX + 1, r.X1 + margin);
  EXPECT_GE(s.MinY, r.Y0 - margin);
  EXPECT_LE(s.MaxY + 1, r.Y1 + margin);
}

}  // namespace ukh
