// The box: sizes and their stored form, half-extents and the face table.
#include "engine/scene/GLCube.h"

#include <bit>
#include <cstring>
#include <string>

#include "engine/base/Exception.h"
#include "engine/base/Properties.h"
#include "engine/gl/GLApi.h"

namespace ukh {

namespace {

// The float's IEEE bits are written low byte first, whatever the host order: 1.0f (bits
// 0x3F800000) becomes 00 00 80 3F.
void PutLE32(uint8_t* out, float value) {
  const uint32_t bits = std::bit_cast<uint32_t>(value);
  for (int i = 0; i < 4; ++i) out[i] = uint8_t(bits >> (8 * i));
}

// The inverse of PutLE32: byte i supplies bits 8*i to 8*i+7.
float GetLE32(const uint8_t* in) {
  uint32_t bits = 0;
  for (int i = 0; i < 4; ++i) bits |= uint32_t(in[i]) << (8 * i);
  return std::bit_cast<float>(bits);
}

}  // namespace

TGLCube::TGLCube(TComponent* owner) : TGLWorldObject(owner) {
  // OR keeps whatever style bits the base constructor set.
  FObjectStyle |= osDirectDraw;
}

void TGLCube::SetSizeComponent(int index, float value) {
  // The float comparison treats -0 and 0 as equal, so this setter ignores a change between them;
  // LoadCubeSizeStoredForm compares bits instead.
  if (FCubeSize[index] == value) return;
  FCubeSize[index] = value;
  StructureChanged();
}

void TGLCube::SetCubeSize(const TVector3f& value) {
  if (FCubeSize == value) return;
  FCubeSize = value;
  StructureChanged();
}

void TGLCube::SetParts(TGLCubeParts value) {
  // Bits above the six faces are dropped: 0xFF becomes 63 (all faces). Zero is kept and draws no
  // face.
  value &= cAllCubeParts;
  if (value == FParts) return;
  FParts = value;
  StructureChanged();
}

void TGLCube::SetNormalDirection(TGLNormalDirection value) {
  if (value == FNormalDirection) return;
  FNormalDirection = value;
  StructureChanged();
}

std::optional<std::array<uint8_t, TGLCube::cCubeSizeStoredSize>> TGLCube::CubeSizeStoredForm()
    const {
  // The default size gives no stored form at all, so a reader must treat a missing "CubeSize" as
  // (1, 1, 1).
  if (FCubeSize == TVector3f{1, 1, 1}) return std::nullopt;
  std::array<uint8_t, cCubeSizeStoredSize> bytes{};
  // Width goes in bytes 0..3, height in 4..7 and depth in 8..11.
  for (int i = 0; i < 3; ++i) PutLE32(&bytes[size_t(i) * 4], FCubeSize[i]);
  return bytes;
}

void TGLCube::LoadCubeSizeStoredForm(std::span<const uint8_t> bytes) {
  // The length is checked before anything is decoded, so a wrong-sized block leaves the size
  // unchanged.
  if (bytes.size() != cCubeSizeStoredSize)
    throw Exception("Property \"CubeSize\" holds " + std::to_string(bytes.size()) +
                    " bytes instead of 12");
  const TVector3f size{GetLE32(&bytes[0]), GetLE32(&bytes[4]), GetLE32(&bytes[8])};
  // Bits, not values: a stored -0 must come back as stored.
  if (std::memcmp(&size, &FCubeSize, sizeof size) == 0) return;
  FCubeSize = size;
  StructureChanged();
}

void TGLCube::AssignFrom(const TGLBaseSceneObject& source) {
  const auto* cube = dynamic_cast<const TGLCube*>(&source);
  // The cube fields are copied only from another cube; each setter notifies only on a real
  // difference, and the base part is copied in any case.
  if (cube && cube != this) {
    SetCubeSize(cube->FCubeSize);
    SetParts(cube->FParts);
    SetNormalDirection(cube->FNormalDirection);
  }
  TGLWorldObject::AssignFrom(source);
}

TVector4f TGLCube::AxisAlignedDimensionsUnscaled() {
  // Signs are kept: the size (2, -4, 1) gives (1, -2, 0.5, 0).
  return {FCubeSize.X * 0.5f, FCubeSize.Y * 0.5f, FCubeSize.Z * 0.5f, 0};
}

void TGLCube::BuildList(TGLRenderContextInfo&) {
  // h and n are opposite corners of the box, centred on the origin.
  const TVector3f h = ScaleVector(FCubeSize, 0.5f);
  const TVector3f n = NegateVector(h);
  // A and B are the two corners off the h-n diagonal of every face; swapping them reverses
  // the winding of an inside-facing box while the texture coordinates keep their order.
  const bool outside = FNormalDirection == TGLNormalDirection::ndOutside;
  // s flips every face normal for an inward-facing box.
  const float s = outside ? 1.0f : -1.0f;
  const TVector3f A = outside ? n : h;
  const TVector3f B = outside ? h : n;
  // The engine runs no shader programs, so the "Tangent" and "Binormal" attributes never
  // exist and only normals, texture coordinates and positions are sent.
  auto vertex = [](float s0, float t0, float x, float y, float z) {
    gl::TexCoord2f(s0, t0);
    gl::Vertex3f(x, y, z);
  };
  gl::Begin(GL_QUADS);
  // Outside, the front face runs (h.X,h.Y), (n.X,h.Y), (n.X,n.Y), (h.X,n.Y), which is
  // counter-clockwise seen from +Z. Inside, A=h and B=n turn the second and fourth corners into
  // (h.X,n.Y) and (n.X,h.Y), reversing the order.
  if (FParts & CubePartBit(cpFront)) {
    gl::Normal3f(0, 0, s);
    vertex(1, 1, h.X, h.Y, h.Z);
    vertex(0, 1, A.X, B.Y, h.Z);
    vertex(0, 0, n.X, n.Y, h.Z);
    vertex(1, 0, B.X, A.Y, h.Z);
  }
  if (FParts & CubePartBit(cpBack)) {
    gl::Normal3f(0, 0, -s);
    vertex(0, 1, h.X, h.Y, n.Z);
    vertex(0, 0, B.X, A.Y, n.Z);
    vertex(1, 0, n.X, n.Y, n.Z);
    vertex(1, 1, A.X, B.Y, n.Z);
  }
  if (FParts & CubePartBit(cpLeft)) {
    gl::Normal3f(-s, 0, 0);
    vertex(1, 1, n.X, h.Y, h.Z);
    vertex(0, 1, n.X, B.Y, A.Z);
    vertex(0, 0, n.X, n.Y, n.Z);
    vertex(1, 0, n.X, A.Y, B.Z);
  }
  if (FParts & CubePartBit(cpRight)) {
    gl::Normal3f(s, 0, 0);
    vertex(0, 1, h.X, h.Y, h.Z);
    vertex(0, 0, h.X, A.Y, B.Z);
    vertex(1, 0, h.X, n.Y, n.Z);
    vertex(1, 1, h.X, B.Y, A.Z);
  }
  if (FParts & CubePartBit(cpTop)) {
    gl::Normal3f(0, s, 0);
    vertex(0, 1, n.X, h.Y, n.Z);
    vertex(0, 0, A.X, h.Y, B.Z);
    vertex(1, 0, h.X, h.Y, h.Z);
    vertex(1, 1, B.X, h.Y, A.Z);
  }
  if (FParts & CubePartBit(cpBottom)) {
    gl::Normal3f(0, -s, 0);
    vertex(0, 0, n.X, n.Y, n.Z);
    vertex(1, 0, B.X, n.Y, A.Z);
    vertex(1, 1, h.X, n.Y, h.Z);
    vertex(0, 1, A.X, n.Y, B.Z);
  }
  gl::End();
}

const TPropertyTable& TGLCube::Properties() {
  using C = TGLCube;
  // The table is built once, on the first call, and later calls reuse it.
  static const TPropertyTable table(
      TGLWorldObject::Properties(),
      {EnumProperty<C>(
           "NormalDirection", &C::SetNormalDirection, &C::NormalDirection,
           TPropertyEnumNames<TGLNormalDirection>{{"ndInside", TGLNormalDirection::ndInside},
                                                  {"ndOutside", TGLNormalDirection::ndOutside}}),
       DataProperty<C>(
           cCubeSizePropertyName,
           [](C& o, std::span<const uint8_t> bytes) {
             // The loader checks the length too; this check rejects a wrong size at the property
             // level first.
             CheckPropertySize(bytes, cCubeSizeStoredSize);
             o.LoadCubeSizeStoredForm(bytes);
           },
           [](C& o) {
             // The stored form leaves out the default size; the property has it all the same.
             std::vector<uint8_t> bytes;
             // Bytes are written low byte first, the same layout as PutLE32, so the two forms
             // agree byte for byte.
             for (float v : {o.CubeWidth(), o.CubeHeight(), o.CubeDepth()})
               for (int i = 0; i < 4; ++i)
                 bytes.push_back(uint8_t(std::bit_cast<uint32_t>(v) >> (8 * i)));
             return bytes;
           })});
  return table;
}

}  // namespace ukh
