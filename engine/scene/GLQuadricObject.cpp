// Quadric set-up shared by the GLU-drawn primitives.
#include "engine/scene/GLQuadricObject.h"
#include "engine/base/Properties.h"

namespace ukh {

void TGLQuadricObject::SetNormals(TGLNormalSmoothing value) {
  // An equal value returns early, so a no-op set raises no structure change.
  if (value == FNormals) return;
  FNormals = value;
  StructureChanged();
}

void TGLQuadricObject::SetNormalDirection(TGLNormalDirection value) {
  if (value == FNormalDirection) return;
  FNormalDirection = value;
  StructureChanged();
}

void TGLQuadricObject::AssignFrom(const TGLBaseSceneObject& source) {
  const auto* quadric = dynamic_cast<const TGLQuadricObject*>(&source);
  if (quadric && quadric != this) {
    // Setters are used, so the target reports a structure change only for values that differ. A
    // non-quadric source still reaches TGLWorldObject::AssignFrom.
    SetNormals(quadric->FNormals);
    SetNormalDirection(quadric->FNormalDirection);
  }
  TGLWorldObject::AssignFrom(source);
}

void TGLQuadricObject::SetupQuadricParams(GLUquadric* quadric) const {
  // The array is indexed by the enum's value, so its order must match TGLNormalSmoothing: nsFlat 0
  // gives GLU_FLAT, nsSmooth 1 gives GLU_SMOOTH, and nsNone 2 gives GLU_NONE.
  static constexpr GLenum cNormals[] = {GLU_FLAT, GLU_SMOOTH, GLU_NONE};
  gl::QuadricDrawStyle(quadric, GLU_FILL);
  gl::QuadricNormals(quadric, cNormals[size_t(FNormals)]);
  SetNormalQuadricOrientation(quadric);
  // Texture coordinates are requested for every quadric, whether or not a texture is bound.
  gl::QuadricTexture(quadric, GL_TRUE);
}

void TGLQuadricObject::SetNormalQuadricOrientation(GLUquadric* quadric) const {
  gl::QuadricOrientation(
      quadric, FNormalDirection == TGLNormalDirection::ndInside ? GLU_INSIDE : GLU_OUTSIDE);
}

void TGLQuadricObject::SetInvertedQuadricOrientation(GLUquadric* quadric) const {
  // This is the reverse of the mapping above: ndOutside gives GLU_INSIDE, and ndInside gives
  // GLU_OUTSIDE.
  gl::QuadricOrientation(
      quadric, FNormalDirection == TGLNormalDirection::ndInside ? GLU_OUTSIDE : GLU_INSIDE);
}

const TPropertyTable& TGLQuadricObject::Properties() {
  using C = TGLQuadricObject;
  // The table is built once on the first call, with the TGLWorldObject properties first.
  static const TPropertyTable table(
      TGLWorldObject::Properties(),
      {EnumProperty<C>(
           "Normals", &C::SetNormals, &C::Normals,
           TPropertyEnumNames<TGLNormalSmoothing>{{"nsFlat", TGLNormalSmoothing::nsFlat},
                                                  {"nsSmooth", TGLNormalSmoothing::nsSmooth},
                                                  {"nsNone", TGLNormalSmoothing::nsNone}}),
       EnumProperty<C>(
           "NormalDirection", &C::SetNormalDirection, &C::NormalDirection,
           TPropertyEnumNames<TGLNormalDirection>{{"ndInside", TGLNormalDirection::ndInside},
                                                  {"ndOutside", TGLNormalDirection::ndOutside}})});
  return table;
}

}  // namespace ukh
