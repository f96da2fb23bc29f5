// The meshes of the frame benchmarks.
#include "bench/render/BenchMeshes.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/gl/GLApi.h"
#include "engine/math/Matrix.h"

namespace ukh::bench {

// Starts from zero and keeps the largest absolute coordinate per axis, which equals the
// half-extent only for meshes centred on the origin. For example, vertices (1,-3,0) and (-2,1,0)
// give (2,3,0). An empty mesh gives zero.
TVector3f TMesh::HalfExtents() const {
  TVector3f h{};
  for (const TVector3f& v : Vertices)
    for (int k = 0; k < 3; ++k) h[k] = std::max(h[k], std::fabs(v[k]));
  return h;
}

TMesh MakeBox(TVector3f h, int n, float bulge) {
  TMesh m;
  static constexpr float faces[6][3] = {{0, 0, 1},  {0, 0, -1}, {1, 0, 0},
                                        {-1, 0, 0}, {0, 1, 0},  {0, -1, 0}};
  // Maps (u,v) in [-1,1] onto the face spanned by a and b. The lift stretches the normal component
  // by 1+bulge at the face centre and by 1 wherever u or v is ±1, so edges stay on the box and
  // neighbouring faces still meet. With bulge 0.2 the centre lies at 1.2 h.
  auto point = [&](const TVector3f& nn, const TVector3f& a, const TVector3f& b, float u, float v) {
    const float lift = 1 + bulge * (1 - u * u) * (1 - v * v);
    return TVector3f{h.X * (nn.X * lift + u * a.X + v * b.X),
                     h.Y * (nn.Y * lift + u * a.Y + v * b.Y),
                     h.Z * (nn.Z * lift + u * a.Z + v * b.Z)};
  };
  for (const auto& f : faces) {
    const TVector3f nn{f[0], f[1], f[2]};
    // a is never parallel to nn, and b = nn × a. Since a × b = nn, the quads below wind
    // counterclockwise seen from outside and survive back-face culling.
    const TVector3f a = std::abs(nn.X) > 0 ? TVector3f{0, 1, 0} : TVector3f{1, 0, 0};
    const TVector3f b = CrossProduct(nn, a);
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j) {
        // The face is split into n equal steps of [-1,1]; with n = 2 the bounds are -1, 0, 1.
        const float u0 = -1 + 2.0f * i / n, u1 = -1 + 2.0f * (i + 1) / n;
        const float v0 = -1 + 2.0f * j / n, v1 = -1 + 2.0f * (j + 1) / n;
        const TVector3f p[4] = {point(nn, a, b, u0, v0), point(nn, a, b, u1, v0),
                                point(nn, a, b, u1, v1), point(nn, a, b, u0, v1)};
        const int tris[2][3] = {{0, 1, 2}, {0, 2, 3}};
        for (const auto& t : tris) {
          const TVector3f e1 = SubtractVector(p[t[1]], p[t[0]]);
          const TVector3f e2 = SubtractVector(p[t[2]], p[t[0]]);
          // Exactly one normal is pushed per triangle, before its three vertices, which keeps
          // Vertices at three times Normals.
          m.Normals.push_back(Normalized(CrossProduct(e1, e2)));
          for (int k : t) m.Vertices.push_back(p[k]);
        }
      }
  }
  return m;
}

TMesh MakeCylinder(float radius, float height) {
  TMesh m;
  const int slices = 16, stacks = 4;
  auto at = [&](int s, float y) {
    // At s = slices the angle reaches a full turn, which closes the ring at the first column.
    const double a = 2 * 3.14159265358979 * s / slices;
    return TVector3f{float(radius * std::sin(a)), y, float(radius * std::cos(a))};
  };
  for (int s = 0; s < slices; ++s) {
    for (int k = 0; k < stacks; ++k) {
      const float y0 = -height / 2 + height * k / stacks,
                  y1 = -height / 2 + height * (k + 1) / stacks;
      const TVector3f p[4] = {at(s, y0), at(s + 1, y0), at(s + 1, y1), at(s, y1)};
      // The flat side normal points horizontally through the middle of the quad's bottom edge.
      const TVector3f n = Normalized(TVector3f{p[0].X + p[1].X, 0, p[0].Z + p[1].Z});
      for (const auto& t : {std::array<int, 3>{0, 1, 2}, std::array<int, 3>{0, 2, 3}}) {
        m.Normals.push_back(n);
        for (int i : t) m.Vertices.push_back(p[i]);
      }
    }
    for (float y : {height / 2, -height / 2}) {
      const bool top = y > 0;
      m.Normals.push_back({0, top ? 1.0f : -1.0f, 0});
      m.Vertices.push_back({0, y, 0});
      // The bottom cap takes its two rim points in swapped order, so it faces -Y while the top
      // faces +Y.
      m.Vertices.push_back(top ? at(s, y) : at(s + 1, y));
      m.Vertices.push_back(top ? at(s + 1, y) : at(s, y));
    }
  }
  return m;
}

void EmitMesh(const TMesh& mesh) {
  gl::Begin(GL_TRIANGLES);
  // The loop count comes from Normals, so Vertices must hold at least three entries per normal.
  for (size_t t = 0; t < mesh.Triangles(); ++t) {
    gl::Normal3fv(&mesh.Normals[t].X);
    for (int k = 0; k < 3; ++k) gl::Vertex3fv(&mesh.Vertices[3 * t + k].X);
  }
  gl::End();
}

void SetUpFloorState(int32_t width, int32_t height) {
  const double maxDim = std::max(width, height);
  // For 624 x 432 this gives 9600 / (25.4 · 624) ≈ 0.606. The frustum then spans ±0.5 horizontally
  // and about ±0.346 vertically at the near plane.
  const double zNear = 50.0 * 2 * 96 / (25.4 * maxDim);
  const TMatrix4f projection =
      FrustumMatrix(-width / (2 * maxDim), width / (2 * maxDim), -height / (2 * maxDim),
                    height / (2 * maxDim), zNear, zNear + 100);
  gl::Viewport(0, 0, width, height);
  gl::MatrixMode(GL_PROJECTION);
  gl::LoadMatrixf(projection.data());
  // The mode is left at GL_MODELVIEW, so the frames' later LoadMatrixf calls set the model-view.
  gl::MatrixMode(GL_MODELVIEW);
  gl::Enable(GL_DEPTH_TEST);
  gl::Enable(GL_CULL_FACE);
  gl::Enable(GL_LIGHTING);
  gl::Enable(GL_LIGHT0);
  gl::Enable(GL_NORMALIZE);
  gl::Disable(GL_DITHER);
  gl::ClearColor(160 / 255.0f, 160 / 255.0f, 160 / 255.0f, 1);
}

}  // namespace ukh::bench
