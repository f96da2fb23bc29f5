// Setters of the cylinder-like quadrics.
#include "engine/scene/GLCylinderBase.h"
#include "engine/base/Properties.h"

namespace ukh {

void TGLCylinderBase::SetBottomRadius(float value) {
  // Each setter calls StructureChanged only when the value actually differs.
  if (value == FBottomRadius) return;
  FBottomRadius = value;
  StructureChanged();
}

void TGLCylinderBase::SetHeight(float value) {
  if (value == FHeight) return;
  FHeight = value;
  StructureChanged();
}

void TGLCylinderBase::SetSlices(int32_t value) {
  if (value == FSlices) return;
  FSlices = value;
  StructureChanged();
}

void TGLCylinderBase::SetStacks(int32_t value) {
  if (value == FStacks) return;
  FStacks = value;
  StructureChanged();
}

void TGLCylinderBase::SetLoops(int32_t value) {
  // Loops below 1 are ignored, so setting 0 keeps the old value; Slices and Stacks have no such
  // check here.
  if (value < 1 || value == FLoops) return;
  FLoops = value;
  StructureChanged();
}

void TGLCylinderBase::AssignFrom(const TGLBaseSceneObject& source) {
  const auto* cylinder = dynamic_cast<const TGLCylinderBase*>(&source);
  // Copying goes through the setters, so each differing field calls StructureChanged once; the
  // quadric base part is copied afterwards either way.
  if (cylinder && cylinder != this) {
    SetBottomRadius(cylinder->FBottomRadius);
    SetSlices(cylinder->FSlices);
    SetStacks(cylinder->FStacks);
    SetLoops(cylinder->FLoops);
    SetHeight(cylinder->FHeight);
  }
  TGLQuadricObject::AssignFrom(source);
}

const TPropertyTable& TGLCylinderBase::Properties() {
  using C = TGLCylinderBase;
  // The table is built once, on the first call, with the quadric object's properties first and
  // then these five.
  static const TPropertyTable table(
      TGLQuadricObject::Properties(),
      {FloatProperty<C>("BottomRadius", &C::SetBottomRadius, &C::BottomRadius),
       FloatProperty<C>("Height", &C::SetHeight, &C::Height),
       IntProperty<C>("Slices", &C::SetSlices, &C::Slices, 1),
       IntProperty<C>("Stacks", &C::SetStacks, &C::Stacks, 1),
       IntProperty<C>("Loops", &C::SetLoops, &C::Loops, 1)});
  return table;
}

}  // namespace ukh
