// The capped cylinder: half-extents and its quadric geometry.
#include "engine/scene/GLCylinder.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Properties.h"

namespace ukh {

namespace {

// The model-view push and pop around one build, popped also when a GL check throws.
class TMatrixScope {
 public:
  TMatrixScope() { gl::PushMatrix(); }
  ~TMatrixScope() { gl::PopMatrix(); }
  TMatrixScope(const TMatrixScope&) = delete;
  TMatrixScope& operator=(const TMatrixScope&) = delete;
};

}  // namespace

void TGLCylinder::SetTopRadius(float value) {
  if (value == FTopRadius) return;
  FTopRadius = value;
  StructureChanged();
}

void TGLCylinder::SetParts(TGLCylinderParts value) {
  value &= cAllCylinderParts;
  if (value == FParts) return;
  FParts = value;
  StructureChanged();
}

void TGLCylinder::SetAlignment(TGLCylinderAlignment value) {
  if (value == FAlignment) return;
  FAlignment = value;
  StructureChanged();
}

void TGLCylinder::AssignFrom(const TGLBaseSceneObject& source) {
  const auto* cylinder = dynamic_cast<const TGLCylinder*>(&source);
  if (cylinder && cylinder != this) {
    SetParts(cylinder->FParts);
    SetTopRadius(cylinder->FTopRadius);
  }
  TGLCylinderBase::AssignFrom(source);
}

TVector4f TGLCylinder::AxisAlignedDimensionsUnscaled() {
  // The larger absolute radius bounds both ends: a bottom radius of 0.5 and a top radius of -1
  // give r = 1.
  const float r = std::max(std::fabs(BottomRadius()), std::fabs(FTopRadius));
  return {r, Height() * 0.5f, r, 0};
}

void TGLCylinder::BuildList(TGLRenderContextInfo&) {
  // The matrix scope is declared first, so the quadric is released before the matrix is popped.
  TMatrixScope matrix;
  TGLQuadricScope scope;
  GLUquadric* quadric = scope.Get();
  if (!quadric) return;  // out of memory in GLU: nothing to draw
  SetupQuadricParams(quadric);
  // The quadric's +Z axis becomes the object's +Y axis.
  gl::Rotatef(-90, 1, 0, 0);
  const float height = Height();
  // With a height of 2, caCenter shifts by -1 so the cylinder spans -1..1 along Y; caTop shifts by
  // -2, putting the origin at the top end; caBottom starts the quadric at the origin.
  switch (FAlignment) {
    case TGLCylinderAlignment::caCenter:
      gl::Translatef(0, 0, -height * 0.5f);
      break;
    case TGLCylinderAlignment::caTop:
      gl::Translatef(0, 0, -height);
      break;
    case TGLCylinderAlignment::caBottom:
      break;
  }
  if (FParts & CylinderPartBit(cySides))
    gl::Cylinder(quadric, BottomRadius(), FTopRadius, height, Slices(), Stacks());
  if (FParts & CylinderPartBit(cyTop)) {
    // The nested scope undoes the move to the top, so the bottom cap is drawn at z = 0.
    TMatrixScope cap;
    gl::Translatef(0, 0, height);
    gl::Disk(quadric, 0, FTopRadius, Slices(), Loops());
  }
  if (FParts & CylinderPartBit(cyBottom)) {
    // The bottom cap faces down, away from the quadric's +Z.
    SetInvertedQuadricOrientation(quadric);
    gl::Disk(quadric, 0, BottomRadius(), Slices(), Loops());
  }
}

const TPropertyTable& TGLCylinder::Properties() {
  using C = TGLCylinder;
  // The table is built once, with the cylinder base's properties first.
  static const TPropertyTable table(
      TGLCylinderBase::Properties(),
      {FloatProperty<C>("TopRadius", &C::SetTopRadius, &C::TopRadius),
       EnumProperty<C>("Alignment", &C::SetAlignment, &C::Alignment,
                       TPropertyEnumNames<TGLCylinderAlignment>{
                           {"caCenter", TGLCylinderAlignment::caCenter},
                           {"caTop", TGLCylinderAlignment::caTop},
                           {"caBottom", TGLCylinderAlignment::caBottom}})});
  return table;
}

}  // namespace ukh
