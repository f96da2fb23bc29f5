// The navigator's horizontal turn and its link to the moving object.
#include "engine/sim/GLNavigator.h"

#include <cmath>

#include "engine/base/Properties.h"
#include "engine/math/Matrix.h"

namespace ukh {

// VirtualUp starts as ZHmgVector, so CalcRight and TurnHorizontal can read it before anything sets
// it.
TGLNavigator::TGLNavigator(TComponent* owner) : TComponent(owner) {
  FVirtualUp = std::make_unique<TGLCoordinates3>(this, ZHmgVector, TGLCoordinatesStyle::csVector);
}

TGLNavigator::~TGLNavigator() {
  BeginDestruction();
}

// With no moving object the cached FVirtualRight is all there is. With one, Right is Direction
// crossed with the up in use, but only the VirtualUp branch normalises it.
TVector4f TGLNavigator::CalcRight() const {
  if (!FObject) return FVirtualRight;
  const TVector4f& direction = FObject->Direction().AsVector();
  if (!FUseVirtualUp) return CrossProduct(direction, FObject->Up().AsVector());
  TVector4f right = CrossProduct(direction, FVirtualUp->AsVector());
  NormalizeVector(right);
  return right;
}

void TGLNavigator::TurnHorizontal(float angle) {
  // Past ±90 degrees of vertical angle the view is upside down, and the flip keeps a key turning
  // the same way on screen.
  if (InvertHorizontalSteeringWhenUpsideDown && (FCurrentVAngle < -90 || FCurrentVAngle > 90))
    angle = -angle;
  FCurrentHAngle = FCurrentHAngle - angle;
  // Wraps the running angle into [0, 360]: 10 turned by 30 gives -20, t is about -0.056, t minus
  // floor(t) about 0.944, and the angle becomes 340.
  if (FCurrentHAngle < 0 || FCurrentHAngle > 360) {
    const float t = FCurrentHAngle / 360.0f;
    FCurrentHAngle = float((double(t) - std::floor(double(t))) * 360.0);
  }
  // Taken after the flip, so the object turns the way the running angle was counted.
  const float radians = float(double(angle) * cPIdiv180);
  // Without a moving object only the running angle changes (rather than a null access).
  if (!FObject) return;
  if (!FUseVirtualUp) {
    // Not a rotation of Up: Direction is bent toward Right and re-orthogonalised on write.
    const TVector4f direction = FObject->Direction().AsVector();
    const TVector4f right = CalcRight();
    const double c = std::cos(double(radians)), s = std::sin(double(radians));
    TVector4f turned;
    for (int i = 0; i < 4; ++i) turned[i] = float(direction[i] * c + right[i] * s);
    FObject->Direction().SetAsVector(turned);
  } else {
    // Both turned from their values before the turn: writing Up re-derives Direction, so a
    // Direction read after that write would be turned twice about an axis across Up.
    const TMatrix4f m = AxisRotationMatrix(FVirtualUp->AsAffineVector(), radians);
    const TVector4f up = TransformVector(FObject->Up().AsVector(), m);
    const TVector4f direction = TransformVector(FObject->Direction().AsVector(), m);
    FObject->Up().SetAsVector(up);
    FObject->Direction().SetAsVector(direction);
  }
}

void TGLNavigator::SetMovingObject(TGLBaseSceneObject* object) {
  if (object == FObject) return;
  if (FObject) FObject->RemoveFreeNotification(this);
  FObject = object;
  if (!FObject) return;
  // While designing, only a zero-length VirtualUp is seeded from the object's Up, and no right is
  // cached or free notification requested.
  if (IsDesigning()) {
    if (FVirtualUp->VectorLength() == 0) FVirtualUp->SetAsVector(FObject->Up().AsVector());
    return;
  }
  // Cached from the new object; CalcRight returns it if the object later goes away.
  if (FUseVirtualUp) FVirtualRight = CalcRight();
  FObject->FreeNotification(this);
}

void TGLNavigator::SetVirtualUp(const TVector4f& value) {
  FVirtualUp->SetDirectVector(value);
  if (FUseVirtualUp && !IsDesigning()) FVirtualRight = CalcRight();
}

void TGLNavigator::SetUseVirtualUp(bool value) {
  FUseVirtualUp = value;
  if (FUseVirtualUp && !IsDesigning()) FVirtualRight = CalcRight();
}

void TGLNavigator::Notification(TComponent* component, TOperation operation) {
  // Cleared before the base handles the removal, so no later turn reaches the destroyed object.
  if (operation == TOperation::opRemove && component == FObject) FObject = nullptr;
  TComponent::Notification(component, operation);
}

const TPropertyTable& TGLNavigator::Properties() {
  using C = TGLNavigator;
  // Built once, on the first call, with the base's table first.
  static const TPropertyTable table(
      TComponent::Properties(),
      {LinkProperty<C, TGLBaseSceneObject>("MovingObject", "scene object", &C::SetMovingObject,
                                           &C::MovingObject),
       BoolProperty<C>("UseVirtualUp", &C::SetUseVirtualUp, &C::UseVirtualUp),
       DataProperty<C>(
           "VirtualUp.Coordinates",
           [](C& o, std::span<const uint8_t> bytes) {
             // The stored value is 16 bytes of coordinates, read through an unowned temporary and
             // applied with SetVirtualUp so the cached right follows.
             CheckPropertySize(bytes, 16);
             TGLCoordinates3 up(nullptr, {0, 0, 0, 0}, TGLCoordinatesStyle::csVector);
             up.ReadCoordinatesBytes(bytes.data());
             o.SetVirtualUp(up.AsVector());
           },
           [](C& o) {
             std::vector<uint8_t> bytes(16);
             o.VirtualUp().WriteCoordinatesBytes(bytes.data());
             return bytes;
           })});
  return table;
}

}  // namespace ukh
