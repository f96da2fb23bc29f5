// Scene objects: lazy transforms, the tree operations, notifications, progress and bounds.
#include "engine/scene/GLBaseSceneObject.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/base/Exception.h"
#include "engine/scene/GLBehaviours.h"
#include "engine/scene/GLCamera.h"
#include "engine/scene/GLLightSource.h"
#include "engine/scene/GLWorld.h"

namespace ukh {

namespace {
// Both absolute flags together: MarkTransformationChanged and MarkAbsoluteStale treat a subtree
// with both already set as fully marked.
constexpr TGLObjectChanges cAbsoluteFlags = ocAbsoluteMatrix | ocInvAbsoluteMatrix;
// Below this length the cross product of Direction and Up is taken as parallel vectors.
constexpr float cParallelEpsilon = 1e-5f;

// Only ASCII bytes are folded; bytes from 0x80 up must match exactly. So "Cube" and "cUBE" match,
// but two UTF-8 names that differ only in the case of an accented letter do not.
bool SameTextIgnoringCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    unsigned char x = a[i], y = b[i];
    if (x < 0x80 && y < 0x80) {
      if (std::tolower(x) != std::tolower(y)) return false;
    } else if (x != y) {
      return false;
    }
  }
  return true;
}

// A box counts as empty only when all eight corners equal NullHmgPoint; EmptyBox builds that
// marker and the bounds code skips such boxes.
bool IsEmptyBox(const THmgBoundingBox& b) {
  for (const TVector4f& c : b.BBox)
    if (!(c == NullHmgPoint)) return false;
  return true;
}

THmgBoundingBox EmptyBox() {
  THmgBoundingBox b;
  for (TVector4f& c : b.BBox) c = NullHmgPoint;
  return b;
}

THmgBoundingBox TransformBox(const THmgBoundingBox& b, const TMatrix4f& m) {
  THmgBoundingBox r;
  for (int i = 0; i < 8; ++i) r.BBox[i] = TransformVector(b.BBox[i], m);
  return r;
}

// The corner-wise union: the box around all sixteen corners, as eight corners.
THmgBoundingBox UnionBox(const THmgBoundingBox& a, const THmgBoundingBox& b) {
  // The union goes through axis-aligned boxes, so the result is always axis aligned in the current
  // frame, even when a or b was rotated.
  TAABB box = BBToAABB(a);
  AABBUnion(box, BBToAABB(b));
  return AABBToBB(box);
}

// The right vector for re-orthogonalising Direction and Up, with the fallback axes for a
// Direction parallel to Up.
TVector4f RightOf(const TVector4f& direction, const TVector4f& up) {
  TVector4f right = CrossProduct(direction, up);
  // The negated test also takes a NaN length as parallel. Example: Direction and Up both (0,1,0)
  // give a zero cross product, so Z x Up = (-1,0,0) is used; X x Up is tried only when Up lies
  // along Z as well.
  if (!(VectorLength(right) >= cParallelEpsilon)) {
    right = CrossProduct(ZHmgVector, up);
    if (!(VectorLength(right) >= cParallelEpsilon)) right = CrossProduct(XHmgVector, up);
  }
  return right;
}
}  // namespace

// Holds FIsCalculating for the length of a step, also when the step fails.
struct TGLBaseSceneObject::CalculatingGuard {
  // The destructor clears the flag on every exit, including an exception thrown during the step.
  explicit CalculatingGuard(bool& flag) : Flag(flag) { Flag = true; }
  ~CalculatingGuard() { Flag = false; }
  bool& Flag;
};

TGLBaseSceneObject::TGLBaseSceneObject(TComponent* owner)
    : TGLCoordinatesUpdateAbleComponent(owner) {
  using S = TGLCoordinatesStyle;
  // Defaults: position at the origin as a point, direction +Z, up +Y, unit scale and no rotation;
  // each coordinates object is given this object as its owner.
  FPosition = std::make_unique<TGLCoordinates3>(this, NullHmgPoint, S::csPoint);
  FDirection = std::make_unique<TGLCoordinates3>(this, ZHmgVector, S::csVector);
  FUp = std::make_unique<TGLCoordinates3>(this, YHmgVector, S::csVector);
  FScaling = std::make_unique<TGLCoordinates3>(this, XYZHmgVector, S::csVector);
  FRotation = std::make_unique<TGLCoordinates3>(this, NullHmgVector, S::csVector);
  FBoundingBoxPersonalUnscaled = EmptyBox();
  FBoundingBoxOfChildren = EmptyBox();
}

TGLBaseSceneObject::~TGLBaseSceneObject() {
  BeginDestruction();
  // Cameras leave first, with their children lifted into this object, before effects, behaviours,
  // the handle and the remaining children are freed.
  RemoveCamerasFromSubtree();
  FEffects.reset();
  FBehaviours.reset();
  DestroyHandle();
  // Only a detached object dies: an attached one is owned by its parent's list, which lets go
  // of it (and clears its parent link) first.
  DeleteChildren();
}

// ---- transform ----------------------------------------------------------------------------

void TGLBaseSceneObject::SetDirection(const TGLCustomCoordinates& v) {
  const TVector4f& c = v.AsVector();
  // A zero vector is ignored, so Direction never becomes the null vector through this setter;
  // SetUp below keeps the same rule.
  if (c.X == 0 && c.Y == 0 && c.Z == 0) return;
  FDirection->SetVector(c);
}

void TGLBaseSceneObject::SetUp(const TGLCustomCoordinates& v) {
  const TVector4f& c = v.AsVector();
  if (c.X == 0 && c.Y == 0 && c.Z == 0) return;
  FUp->SetVector(c);
}

void TGLBaseSceneObject::SetScale(const TGLCustomCoordinates& v) {
  FScaling->Assign(v);
  TransformationChanged();
}

void TGLBaseSceneObject::SetRotation(const TGLCustomCoordinates& v) {
  FRotation->Assign(v);
  TransformationChanged();
}

TMatrix4f TGLBaseSceneObject::ComputeLocalMatrix() const {
  const TVector4f& scale = FScaling->AsVector();
  TMatrix4f m;
  // The rows are X = Up x Direction times scale.X, Y = Up times scale.Y, Z = Direction times
  // scale.Z, and W = position. Example: Up (0,1,0), Direction (0,0,1) and scale (2,1,1) give X =
  // (2,0,0).
  m.X = ScaleVector(CrossProduct(FUp->AsVector(), FDirection->AsVector()), scale.X);
  m.Y = ScaleVector(FUp->AsVector(), scale.Y);
  m.Z = ScaleVector(FDirection->AsVector(), scale.Z);
  m.W = FPosition->AsVector();
  return m;
}

void TGLBaseSceneObject::RebuildMatrix() {
  FLocalMatrix = ComputeLocalMatrix();
  // Rebuilding the local matrix makes the absolute matrix and its inverse stale, since both are
  // derived from it.
  FChanges = (FChanges & ~ocTransformation) | cAbsoluteFlags;
}

const TMatrix4f& TGLBaseSceneObject::Matrix() {
  // The local matrix is rebuilt lazily, only on the first read after a change.
  if (FChanges & ocTransformation) RebuildMatrix();
  return FLocalMatrix;
}

const TMatrix4f& TGLBaseSceneObject::AbsoluteMatrix() {
  if (FChanges & ocAbsoluteMatrix) {
    if (FChanges & ocTransformation) RebuildMatrix();
    // The parent's absolute matrix is brought up to date first through the recursive call; the
    // product local x parent takes the local frame into world space.
    if (FParent)
      FAbsoluteMatrix = MultiplyMatrices(FLocalMatrix, FParent->AbsoluteMatrix());
    else
      FAbsoluteMatrix = FLocalMatrix;
    // The absolute matrix is now current, but its inverse is marked stale because it was built
    // from the old value.
    FChanges = (FChanges & ~ocAbsoluteMatrix) | ocInvAbsoluteMatrix;
  }
  return FAbsoluteMatrix;
}

const TMatrix4f& TGLBaseSceneObject::InvAbsoluteMatrix() {
  if (FChanges & ocInvAbsoluteMatrix) {
    // With unit scale the local matrix is rigid and its cheaper inverse is used; the inverse of
    // local x parent is parentInverse x localInverse, so the parent's inverse is brought up to
    // date recursively. Any other scale falls back to a full inversion of the absolute matrix.
    if (FScaling->AsVector() == XYZHmgVector) {
      if (FChanges & ocTransformation) RebuildMatrix();
      const TMatrix4f inv = InvertRigidMatrix(FLocalMatrix);
      FInvAbsoluteMatrix = FParent ? MultiplyMatrices(FParent->InvAbsoluteMatrix(), inv) : inv;
    } else {
      FInvAbsoluteMatrix = AbsoluteMatrix();
      InvertMatrix(FInvAbsoluteMatrix);
    }
    FChanges &= ~ocInvAbsoluteMatrix;
  }
  return FInvAbsoluteMatrix;
}

void TGLBaseSceneObject::SetAbsoluteMatrix(const TMatrix4f& value) {
  // An unchanged matrix does nothing; otherwise the local matrix is value x parentInverse, so that
  // local x parent gives value again.
  if (value == AbsoluteMatrix()) return;
  if (FParent)
    SetMatrix(MultiplyMatrices(value, FParent->InvAbsoluteMatrix()));
  else
    SetMatrix(value);
}

TVector4f TGLBaseSceneObject::AbsoluteDirection() {
  // The rows of the absolute matrix carry scale, so normalising removes it; the X/Y/Z vector
  // getters below keep the length and set w to 0.
  TVector4f v = AbsoluteMatrix().Z;
  NormalizeVector(v);
  return v;
}

TVector4f TGLBaseSceneObject::AbsoluteUp() {
  TVector4f v = AbsoluteMatrix().Y;
  NormalizeVector(v);
  return v;
}

TVector4f TGLBaseSceneObject::AbsoluteRight() {
  TVector4f v = AbsoluteMatrix().X;
  NormalizeVector(v);
  return v;
}

TVector4f TGLBaseSceneObject::AbsoluteXVector() {
  return VectorMake(AffineVector(AbsoluteMatrix().X), 0);
}
TVector4f TGLBaseSceneObject::AbsoluteYVector() {
  return VectorMake(AffineVector(AbsoluteMatrix().Y), 0);
}
TVector4f TGLBaseSceneObject::AbsoluteZVector() {
  return VectorMake(AffineVector(AbsoluteMatrix().Z), 0);
}

TVector4f TGLBaseSceneObject::AbsoluteScale() {
  const TMatrix4f& m = AbsoluteMatrix();
  return {m.X.X, m.Y.Y, m.Z.Z, 0};
}

void TGLBaseSceneObject::SetAbsolutePosition(const TVector4f& v) {
  // The parent converts the world vector into its own space, which is the space the local
  // coordinates live in; a top-level object takes the value as given. The three setters below
  // follow the same rule.
  FPosition->SetAsVector(FParent ? FParent->AbsoluteToLocal(v) : v);
}
void TGLBaseSceneObject::SetAbsoluteDirection(const TVector4f& v) {
  FDirection->SetAsVector(FParent ? FParent->AbsoluteToLocal(v) : v);
}
void TGLBaseSceneObject::SetAbsoluteUp(const TVector4f& v) {
  FUp->SetAsVector(FParent ? FParent->AbsoluteToLocal(v) : v);
}
void TGLBaseSceneObject::SetAbsoluteScale(const TVector4f& v) {
  FScaling->SetAsVector(FParent ? FParent->AbsoluteToLocal(v) : v);
}

TVector4f TGLBaseSceneObject::Right() const {
  // Direction x Up; LeftVector is the reverse product, the unscaled X row that ComputeLocalMatrix
  // writes.
  return CrossProduct(FDirection->AsVector(), FUp->AsVector());
}
TVector4f TGLBaseSceneObject::LeftVector() const {
  return CrossProduct(FUp->AsVector(), FDirection->AsVector());
}

float TGLBaseSceneObject::SqrDistanceTo(TGLBaseSceneObject* obj) {
  // A null object counts as distance 0; the same holds for DistanceTo.
  if (!obj) return 0;
  return VectorDistance2(AbsoluteAffinePosition(), obj->AbsoluteAffinePosition());
}
float TGLBaseSceneObject::SqrDistanceTo(const TVector3f& point) {
  // The squared distance avoids a square root and is enough for comparing distances.
  return VectorDistance2(AbsoluteAffinePosition(), point);
}
float TGLBaseSceneObject::DistanceTo(TGLBaseSceneObject* obj) {
  if (!obj) return 0;
  return VectorDistance(AbsoluteAffinePosition(), obj->AbsoluteAffinePosition());
}
float TGLBaseSceneObject::DistanceTo(const TVector3f& point) {
  return VectorDistance(AbsoluteAffinePosition(), point);
}

void TGLBaseSceneObject::Move(float distance) {
  // Moves along the stored Direction, which CoordinateChanged keeps normalised, so the distance is
  // in scene units.
  FPosition->AddScaledVector(distance, FDirection->AsVector());
  TransformationChanged();
}

void TGLBaseSceneObject::Lift(float distance) {
  FPosition->AddScaledVector(distance, FUp->AsVector());
  TransformationChanged();
}

void TGLBaseSceneObject::Slide(float distance) {
  // Slides along Direction x Up, the same vector Right returns.
  FPosition->AddScaledVector(distance, CrossProduct(FDirection->AsVector(), FUp->AsVector()));
  TransformationChanged();
}

// Turns Up and Direction by (value - stored angle) degrees about `axis`, counter-clockwise
// seen from its tip; while loading only the wrapped angle is stored.
void TGLBaseSceneObject::RotateAboutAxis(const TVector3f& axis, float& stored, float value,
                                         int rotationIndex) {
  // Setting the angle already stored does nothing.
  if (value == stored) return;
  if (!IsLoading()) {
    // The guard makes any CoordinateChanged call made while Up and Direction are rewritten return
    // at once, so this rotation is not re-orthogonalised halfway.
    CalculatingGuard guard(FIsCalculating);
    // The angle is stored minus value, in radians: turning from 0 to 90 degrees gives theta =
    // -pi/2.
    const double theta = (double(stored) - double(value)) * (cPI / 180.0);
    const TMatrix4f m = AxisRotationMatrix(axis, theta);
    FUp->SetDirectVector(TransformVector(FUp->AsVector(), m));
    FUp->Normalize();
    FDirection->SetDirectVector(TransformVector(FDirection->AsVector(), m));
    FDirection->Normalize();
    TransformationChanged();
  }
  TVector4f r = FRotation->AsVector();
  // Only the one component is replaced; the stored angles are kept for reading back, while the
  // matrix comes from Up and Direction.
  r[rotationIndex] = WrapDegrees(value);
  FRotation->SetDirectVector(r);
}

void TGLBaseSceneObject::SetTurnAngle(float value) {
  // Turn works on the Y component and turns about the object's own Up axis; pitch and roll below
  // use Right with the X component and Direction with the Z component.
  float stored = FRotation->Y();
  RotateAboutAxis(FUp->AsAffineVector(), stored, value, 1);
}

void TGLBaseSceneObject::SetPitchAngle(float value) {
  float stored = FRotation->X();
  RotateAboutAxis(AffineVector(Right()), stored, value, 0);
}

void TGLBaseSceneObject::SetRollAngle(float value) {
  float stored = FRotation->Z();
  RotateAboutAxis(FDirection->AsAffineVector(), stored, value, 2);
}

void TGLBaseSceneObject::ResetRotations() {
  const TVector4f& s = FScaling->AsVector();
  // The local matrix is written straight away: scale on the diagonal and position in W, with no
  // rotation.
  FLocalMatrix = TMatrix4f{};
  FLocalMatrix.X.X = s.X;
  FLocalMatrix.Y.Y = s.Y;
  FLocalMatrix.Z.Z = s.Z;
  FLocalMatrix.W = FPosition->AsVector();
  FRotation->SetDirectVector({0, 0, 0, 1});
  FDirection->SetDirectVector(ZHmgVector);
  FUp->SetDirectVector(YHmgVector);
  // This marks the change and notifies; the flag it sets is cleared again below.
  TransformationChanged();
  // The matrix written above stays in force.
  FChanges &= ~ocTransformation;
}

void TGLBaseSceneObject::SetMatrix(const TMatrix4f& value) {
  // The matrix is split into its parts: Direction and Up are the normalised Z and Y rows, the
  // scale is the row lengths and the position is W. Example: rows (2,0,0), (0,3,0) and (0,0,1)
  // give scale (2,3,1).
  FLocalMatrix = value;
  FDirection->SetDirectVector(Normalized(value.Z));
  FUp->SetDirectVector(Normalized(value.Y));
  FScaling->SetVector(VectorLength(value.X), VectorLength(value.Y), VectorLength(value.Z), 0);
  FPosition->SetDirectVector(value.W);
  // The call sets ocTransformation, so the next Matrix read rebuilds the local matrix from the
  // parts stored above.
  MarkTransformationChanged();
}

void TGLBaseSceneObject::CoordinateChanged(TGLCustomCoordinates* sender) {
  // A change made while a step runs, including the re-orthogonalisation below, is not handled
  // again.
  if (FIsCalculating) return;
  CalculatingGuard guard(FIsCalculating);
  if (sender == FDirection.get()) {
    // A zero Direction falls back to +Z; then Up is made perpendicular. Example: Direction (0,0,1)
    // and Up (0,1,1) give right (-1,0,0), and right x Direction gives Up (0,1,0).
    if (FDirection->VectorLength() == 0) FDirection->SetDirectVector(ZHmgVector);
    FDirection->Normalize();
    const TVector4f right = RightOf(FDirection->AsVector(), FUp->AsVector());
    FUp->SetDirectVector(CrossProduct(right, FDirection->AsVector()));
    FUp->Normalize();
  } else if (sender == FUp.get()) {
    // This is the mirror case: Up is kept and Direction is rebuilt as Up x right, falling back to
    // +Y for a zero Up.
    if (FUp->VectorLength() == 0) FUp->SetDirectVector(YHmgVector);
    FUp->Normalize();
    const TVector4f right = RightOf(FDirection->AsVector(), FUp->AsVector());
    FDirection->SetDirectVector(CrossProduct(FUp->AsVector(), right));
    FDirection->Normalize();
  }
  // Marked once per rebuild: a second write before the next read adds no notification here.
  TransformationChanged();
}

void TGLBaseSceneObject::TransformationChanged() {
  // A change that is already pending is not marked again, which spares a second walk over the
  // children and a second notification.
  if (FChanges & ocTransformation) return;
  MarkTransformationChanged();
}

void TGLBaseSceneObject::MarkTransformationChanged() {
  FChanges |= ocTransformation;
  ExtentChanged();  // the ancestors' boxes with children hold this local matrix
  // The children are walked only when the absolute flags were not both set; a fully marked subtree
  // is already stale.
  if ((FChanges & cAbsoluteFlags) != cAbsoluteFlags) {
    FChanges |= cAbsoluteFlags;
    for (auto& child : FChildren) child->MarkAbsoluteStale();
  }
  // While loading, the flags are set but no notification goes out.
  if (!IsLoading()) NotifyChange(this);
}

// A subtree already marked is skipped whole: its descendants are marked too.
void TGLBaseSceneObject::MarkAbsoluteStale() {
  if ((FChanges & cAbsoluteFlags) == cAbsoluteFlags) return;
  FChanges |= cAbsoluteFlags;
  // Behaviours hear of every placement change, including those that come from an ancestor.
  PlacementChanged();
  for (auto& child : FChildren) child->MarkAbsoluteStale();
}

void TGLBaseSceneObject::PlacementChanged() {
  // Behaviours are created lazily, so an object without any is not told.
  if (FBehaviours) FBehaviours->SceneObjectChanged();
}

void TGLBaseSceneObject::ExtentChanged() {
  // The walk runs from this object up to the root, since each ancestor's extent includes this
  // object.
  for (TGLBaseSceneObject* o = this; o; o = o->FParent) o->PlacementChanged();
}

// ---- tree ---------------------------------------------------------------------------------

int TGLBaseSceneObject::IndexOfChild(const TGLBaseSceneObject* child) const {
  // A child is listed once; from the back, because children are mostly removed in the reverse
  // order of their adding (a model's lights and cameras going with their mesh objects).
  for (size_t i = FChildren.size(); i-- > 0;)
    if (FChildren[i].get() == child) return int(i);
  // Returns -1 when the object is not a child.
  return -1;
}

int TGLBaseSceneObject::Index() const {
  // A detached object has index -1.
  return FParent ? FParent->IndexOfChild(this) : -1;
}

void TGLBaseSceneObject::SetIndex(int index) {
  if (!FParent) return;
  const int last = FParent->Count() - 1;
  // The index is clamped: 10 with three children becomes 2, and -1 becomes 0.
  index = std::clamp(index, 0, last);
  if (index == Index()) return;
  // The parent and scene are saved first, because Remove clears both on this object.
  TGLBaseSceneObject* parent = FParent;
  TGLWorld* scene = FScene;
  // The update bracket turns the remove and insert into a single scene notification.
  if (scene) scene->BeginUpdate();
  parent->Insert(index, parent->Remove(this, false));
  if (scene) scene->EndUpdate();
}

// Subtrees are searched before a direct child of the same name is taken.
TGLBaseSceneObject* TGLBaseSceneObject::FindChild(const std::string& name, bool ownChildrenOnly) {
  // Only the first direct child whose name matches, ignoring case, is kept.
  TGLBaseSceneObject* direct = nullptr;
  for (auto& child : FChildren)
    if (SameTextIgnoringCase(child->Name(), name)) {
      direct = child.get();
      break;
    }
  if (ownChildrenOnly) return direct;
  for (auto& child : FChildren)
    if (TGLBaseSceneObject* hit = child->FindChild(name, false)) return hit;
  // Example: with children [P, A], where P has a child named A, the search returns P's child
  // rather than the direct A.
  return direct;
}

void TGLBaseSceneObject::SetScene(TGLWorld* scene) {
  // An unchanged scene does nothing; leaving a scene destroys the handles of the whole subtree,
  // then the new scene is passed down to all descendants.
  if (scene == FScene) return;
  if (FScene) DestroyHandles();
  FScene = scene;
  for (auto& child : FChildren) child->SetScene(scene);
}

void TGLBaseSceneObject::DestroyHandles() {
  DestroyHandle();
  for (auto& child : FChildren) child->DestroyHandles();
}

void TGLBaseSceneObject::DoOnAddedToParent() {
  if (OnAddedToParent) OnAddedToParent(this);
}

TGLBaseSceneObject* TGLBaseSceneObject::AddChild(std::unique_ptr<TGLBaseSceneObject> child) {
  // The child must be non-null and not yet attached.
  Assert(child && !child->FParent);
  TGLBaseSceneObject* c = child.get();
  // Lights in the subtree are registered with this scene before the child is linked; Insert
  // registers them after linking.
  if (FScene) c->RegisterLights(FScene);
  FChildren.push_back(std::move(child));
  c->FParent = this;
  c->SetScene(FScene);
  // Both are marked: the child's absolute matrix now depends on this parent.
  TransformationChanged();
  c->TransformationChanged();
  c->DoOnAddedToParent();
  // The child flag also climbs to every ancestor through SetBBChanges.
  SetBBChanges(FBBChanges | oBBcChild);
  return c;
}

void TGLBaseSceneObject::Insert(int index, std::unique_ptr<TGLBaseSceneObject> child) {
  Assert(child && !child->FParent);
  // An index equal to Count appends; anything outside 0..Count throws, with the index in the
  // message.
  if (index < 0 || index > Count())
    throw EAssertionFailed("List index out of bounds (" + std::to_string(index) + ")");
  TGLBaseSceneObject* c = child.get();
  FChildren.insert(FChildren.begin() + index, std::move(child));
  c->FParent = this;
  c->SetScene(FScene);
  if (FScene) c->RegisterLights(FScene);
  c->TransformationChanged();
  ExtentChanged();
  c->DoOnAddedToParent();
}

void TGLBaseSceneObject::Insert(int index, TGLBaseSceneObject* child) {
  // The object is detached from its current parent, and the owning overload inserts it here.
  Assert(child && child->FParent, "Only an object that hangs in a tree can be inserted by pointer");
  Insert(index, child->FParent->Remove(child, false));
}

std::unique_ptr<TGLBaseSceneObject> TGLBaseSceneObject::Remove(TGLBaseSceneObject* child,
                                                               bool keepChildren) {
  // A null pointer or an object that is not a child returns nullptr and changes nothing.
  if (!child || child->FParent != this) return nullptr;
  if (FScene) child->UnregisterLights(FScene);
  const int i = IndexOfChild(child);
  // Ownership is moved out before the slot is erased.
  std::unique_ptr<TGLBaseSceneObject> owned = std::move(FChildren[i]);
  FChildren.erase(FChildren.begin() + i);
  child->FParent = nullptr;
  ExtentChanged();
  // The grandchildren move to this object from the last one back, and each is appended, so [a, b,
  // c] ends here as c, b, a; the update bracket sends one notification at the end.
  if (keepChildren) {
    BeginUpdate();
    while (child->Count() > 0) child->Get(child->Count() - 1)->MoveTo(this);
    EndUpdate();
  } else {
    NotifyChange(this);
  }
  // The caller owns the subtree now: it must neither notify this scene nor reach it when it
  // is destroyed after the scene.
  child->SetScene(nullptr);
  return owned;
}

std::unique_ptr<TGLBaseSceneObject> TGLBaseSceneObject::MoveTo(TGLBaseSceneObject* newParent) {
  // Moving to the current parent does nothing and returns nullptr.
  if (newParent == FParent) return nullptr;
  // A cycle would make the object own itself.
  for (TGLBaseSceneObject* p = newParent; p; p = p->FParent)
    Assert(p != this, "Cannot move an object below itself");
  Assert(FParent != nullptr, "Only an object that hangs in a tree can be moved; use AddChild");
  // Remove hands back ownership; a new parent takes it through AddChild, and otherwise the
  // detached subtree goes to the caller.
  std::unique_ptr<TGLBaseSceneObject> self = FParent->Remove(this, false);
  if (newParent) {
    newParent->AddChild(std::move(self));
    return nullptr;
  }
  SetScene(nullptr);
  return self;
}

void TGLBaseSceneObject::RemoveCamerasFromSubtree() {
  // Nested cameras are removed first, bottom-up. After a removal the list has shifted, so --i
  // visits the same slot again; the camera's children were appended at the end and are visited
  // later too.
  for (int i = 0; i < Count(); ++i) {
    TGLBaseSceneObject* child = Get(i);
    child->RemoveCamerasFromSubtree();
    if (dynamic_cast<TGLCamera*>(child)) {
      Remove(child, true);  // the camera's children move up here; the camera dies
      --i;
    }
  }
}

void TGLBaseSceneObject::DeleteChildren() {
  RemoveCamerasFromSubtree();
  // Lights of the whole subtree, this object included when it is a light, leave the scene before
  // the children are freed.
  if (FScene) UnregisterLights(FScene);
  while (!FChildren.empty()) {
    std::unique_ptr<TGLBaseSceneObject> child = std::move(FChildren.back());
    FChildren.pop_back();
    // The parent link is cleared before the child is destroyed, so its destructor sees a detached
    // object.
    child->FParent = nullptr;
    child.reset();
  }
  SetBBChanges(FBBChanges | oBBcChild);
  ExtentChanged();
}

// Parent before children, children in order.
void TGLBaseSceneObject::RegisterLights(TGLWorld* scene) {
  // Lights are found by their dynamic type.
  if (auto* light = dynamic_cast<TGLLightSource*>(this)) scene->RegisterLight(light);
  for (auto& child : FChildren) child->RegisterLights(scene);
}

void TGLBaseSceneObject::UnregisterLights(TGLWorld* scene) {
  if (auto* light = dynamic_cast<TGLLightSource*>(this)) scene->UnregisterLight(light);
  for (auto& child : FChildren) child->UnregisterLights(scene);
}

// ---- state and notifications --------------------------------------------------------------

void TGLBaseSceneObject::SetVisible(bool value) {
  // As with the setters below, a notification goes out only when the value really changes.
  if (value == FVisible) return;
  FVisible = value;
  NotifyChange(this);
}

void TGLBaseSceneObject::SetPickable(bool value) {
  if (value == FPickable) return;
  FPickable = value;
  NotifyChange(this);
}

void TGLBaseSceneObject::SetShowAxes(bool value) {
  if (value == FShowAxes) return;
  FShowAxes = value;
  NotifyChange(this);
}

void TGLBaseSceneObject::SetObjectsSorting(TGLObjectsSorting value) {
  if (value == FObjectsSorting) return;
  FObjectsSorting = value;
  NotifyChange(this);
}

void TGLBaseSceneObject::SetVisibilityCulling(TGLVisibilityCulling value) {
  if (value == FVisibilityCulling) return;
  FVisibilityCulling = value;
  NotifyChange(this);
}

void TGLBaseSceneObject::EndUpdate() {
  // A call without a matching BeginUpdate throws; the final EndUpdate sends the single
  // notification that was held back.
  if (FUpdateCount <= 0) throw EAssertionFailed("Unbalanced Begin/EndUpdate");
  if (--FUpdateCount == 0) NotifyChange(this);
}

void TGLBaseSceneObject::NotifyChange(TPersistent*) {
  // Without a scene, inside an update, or while loading, nothing is sent; otherwise the scene is
  // told of this object.
  if (!FScene || FUpdateCount > 0 || IsLoading()) return;
  FScene->NotifyChange(this);
}

void TGLBaseSceneObject::StructureChanged() {
  ExtentChanged();  // every time: the flag below only spares repeated notifications
  if (FChanges & ocStructure) {
    // When the flag is already set, only objects that draw themselves directly notify again.
    if (FObjectStyle & osDirectDraw) NotifyChange(this);
    return;
  }
  FChanges |= ocStructure;
  NotifyChange(this);
}

void TGLBaseSceneObject::ClearStructureChanged() {
  // Clearing the structure flag marks the personal bounding box for recomputation.
  FChanges &= ~ocStructure;
  SetBBChanges(FBBChanges | oBBcStructure);
}

TGLBehaviours& TGLBaseSceneObject::Behaviours() {
  // Behaviours and effects are created on first access, which is why other code checks the
  // pointers before using them.
  if (!FBehaviours) FBehaviours = std::make_unique<TGLBehaviours>(this);
  return *FBehaviours;
}

TGLEffects& TGLBaseSceneObject::Effects() {
  if (!FEffects) FEffects = std::make_unique<TGLEffects>(this);
  return *FEffects;
}

// Deeper and later objects progress before their parents and earlier siblings.
void TGLBaseSceneObject::DoProgress(const TGLProgressTimes& progressTime) {
  for (int i = Count() - 1; i >= 0; --i) {
    if (i >= Count()) continue;  // a callback may have removed children
    Get(i)->DoProgress(progressTime);
  }
  // After the children come the behaviours, then the effects, then the OnProgress event.
  if (FBehaviours) FBehaviours->DoProgress(progressTime);
  if (FEffects) FEffects->DoProgress(progressTime);
  if (OnProgress) OnProgress(this, progressTime.DeltaTime, progressTime.NewTime);
}

void TGLBaseSceneObject::Loaded() {
  TGLCoordinatesUpdateAbleComponent::Loaded();
  // After loading, w is forced to 1 so that the position stays a point.
  FPosition->SetW(1);
  if (FBehaviours) FBehaviours->Loaded();
  if (FEffects) FEffects->Loaded();
}

// ---- bounds -------------------------------------------------------------------------------

TVector4f TGLBaseSceneObject::AxisAlignedDimensionsUnscaled() {
  // Half-extents of 0.5 on each axis, a unit cube around the origin.
  return {0.5f, 0.5f, 0.5f, 0};
}

TVector4f TGLBaseSceneObject::AxisAlignedDimensions() {
  TVector4f d = AxisAlignedDimensionsUnscaled();
  // The half-extents are multiplied component-wise by the scale.
  MultiplyVectors(d, FScaling->AsVector());
  return d;
}

TAABB TGLBaseSceneObject::AxisAlignedBoundingBoxUnscaled(bool includeChildren) {
  const TVector4f d = AxisAlignedDimensionsUnscaled();
  TAABB box;
  // The box is symmetric about the origin; each child's box, including its own children, is taken
  // through the child's local matrix (scale included) and merged in.
  box.Max = {std::fabs(d.X), std::fabs(d.Y), std::fabs(d.Z)};
  box.Min = NegateVector(box.Max);
  if (includeChildren)
    for (auto& child : FChildren)
      AABBUnion(box, AABBTransform(child->AxisAlignedBoundingBoxUnscaled(true), child->Matrix()));
  return box;
}

TAABB TGLBaseSceneObject::AxisAlignedBoundingBox(bool includeChildren) {
  TAABB box = AxisAlignedBoundingBoxUnscaled(includeChildren);
  AABBScale(box, FScaling->AsAffineVector());
  return box;
}

float TGLBaseSceneObject::BoundingSphereRadius() {
  // The radius is the length of the scaled half-extents: unit scale gives sqrt(0.75), about 0.866.
  return VectorLength(AxisAlignedDimensions());
}
float TGLBaseSceneObject::BoundingSphereRadiusUnscaled() {
  return VectorLength(AxisAlignedDimensionsUnscaled());
}

void TGLBaseSceneObject::SetBBChanges(TGLObjectBBChanges value) {
  // An unchanged value stops here, so the climb to the root ends at the first ancestor whose child
  // flag is already set.
  if (value == FBBChanges) return;
  FBBChanges = value;
  if (FParent) FParent->SetBBChanges(FParent->FBBChanges | oBBcChild);
}

void TGLBaseSceneObject::CalculateBoundingBoxPersonalUnscaled(THmgBoundingBox& box) {
  box = AABBToBB(AxisAlignedBoundingBoxUnscaled(false));
  // The base object's barycentre is its origin, so the corners stay where they are.
}

const THmgBoundingBox& TGLBaseSceneObject::BoundingBoxPersonalUnscaledEx() {
  // The personal box is recomputed only after a structure change.
  if (FBBChanges & oBBcStructure) {
    CalculateBoundingBoxPersonalUnscaled(FBoundingBoxPersonalUnscaled);
    SetBBChanges(FBBChanges & ~oBBcStructure);
  }
  return FBoundingBoxPersonalUnscaled;
}

const THmgBoundingBox& TGLBaseSceneObject::BoundingBoxOfChildrenEx() {
  if (FBBChanges & oBBcChild) {
    THmgBoundingBox acc = EmptyBox();
    bool any = false;
    for (auto& child : FChildren) {
      const THmgBoundingBox b = child->BoundingBoxIncludingChildrenEx();
      // Children without extent are skipped; the first box is passed through the axis-aligned form
      // so that it matches the shape of later union results.
      if (IsEmptyBox(b)) continue;
      const THmgBoundingBox t = TransformBox(b, child->Matrix());
      acc = any ? UnionBox(acc, t) : AABBToBB(BBToAABB(t));
      any = true;
    }
    FBoundingBoxOfChildren = acc;
    SetBBChanges(FBBChanges & ~oBBcChild);
  }
  return FBoundingBoxOfChildren;
}

THmgBoundingBox TGLBaseSceneObject::BoundingBoxIncludingChildrenEx() {
  const THmgBoundingBox own = BoundingBoxPersonalUnscaledEx();
  const THmgBoundingBox children = BoundingBoxOfChildrenEx();
  // Whichever box is empty is dropped; only two non-empty boxes are merged.
  if (IsEmptyBox(own)) return children;
  if (IsEmptyBox(children)) return own;
  return UnionBox(own, children);
}

bool TGLBaseSceneObject::PointInObject(const TVector3f& point) {
  // The world point is taken into local space and tested against the unscaled half-extents.
  return PointInHalfExtents(AbsoluteToLocal(point), AffineVector(AxisAlignedDimensionsUnscaled()));
}

bool TGLBaseSceneObject::RayCastIntersect(const TVector4f& rayStart, const TVector4f& rayVector,
                                          TVector4f* intersectPoint, TVector4f* intersectNormal) {
  const TVector3f center = AbsoluteAffinePosition();
  // The direction is normalised, so the quadratic's leading term is 1 and b is half the usual
  // linear coefficient.
  const TVector3f dir = Normalized(AffineVector(rayVector));
  const TVector3f oc = SubtractVector(AffineVector(rayStart), center);
  // The ray is tested against the bounding sphere around the absolute position.
  const double r = BoundingSphereRadius();
  const double b = DotProduct(oc, dir);
  const double c = double(DotProduct(oc, oc)) - r * r;
  const double disc = b * b - c;
  if (disc < 0) return false;
  double t = -b - std::sqrt(disc);
  // The near root is preferred; when it lies behind the start, which is inside the sphere, the far
  // root is taken, and if both are behind there is no hit. Example: start (0,0,-5), direction
  // (0,0,1), radius 1 at the origin: b = -5, c = 24, disc = 1, t = 4, hit (0,0,-1) and normal
  // (0,0,-1).
  if (t < 0) t = -b + std::sqrt(disc);
  if (t < 0) return false;
  const TVector3f hit = AddVector(AffineVector(rayStart), ScaleVector(dir, float(t)));
  if (intersectPoint) *intersectPoint = PointMake(hit);
  if (intersectNormal) *intersectNormal = VectorMake(Normalized(SubtractVector(hit, center)), 0);
  return true;
}

const TPropertyTable& TGLBaseSceneObject::Properties() {
  using C = TGLBaseSceneObject;
  // The table is built once and extends the component's own properties; each entry binds a name to
  // this class's setter and getter.
  static const TPropertyTable table(
      TComponent::Properties(),
      {FloatProperty<C>("TagFloat", &C::SetTagFloat, &C::TagFloat),
       BoolProperty<C>("Visible", &C::SetVisible, &C::Visible),
       BoolProperty<C>("Pickable", &C::SetPickable, &C::Pickable),
       BoolProperty<C>("ShowAxes", &C::SetShowAxes, &C::ShowAxes),
       FloatProperty<C>("TurnAngle", &C::SetTurnAngle, &C::TurnAngle),
       FloatProperty<C>("PitchAngle", &C::SetPitchAngle, &C::PitchAngle),
       FloatProperty<C>("RollAngle", &C::SetRollAngle, &C::RollAngle),
       EnumProperty<C>("ObjectsSorting", &C::SetObjectsSorting, &C::ObjectsSorting,
                       TPropertyEnumNames<TGLObjectsSorting>{
                           {"osInherited", TGLObjectsSorting::osInherited},
                           {"osNone", TGLObjectsSorting::osNone},
                           {"osRenderFarthestFirst", TGLObjectsSorting::osRenderFarthestFirst},
                           {"osRenderBlendedLast", TGLObjectsSorting::osRenderBlendedLast},
                           {"osRenderNearestFirst", TGLObjectsSorting::osRenderNearestFirst}}),
       EnumProperty<C>("VisibilityCulling", &C::SetVisibilityCulling, &C::VisibilityCulling,
                       TPropertyEnumNames<TGLVisibilityCulling>{
                           {"vcInherited", TGLVisibilityCulling::vcInherited},
                           {"vcNone", TGLVisibilityCulling::vcNone},
                           {"vcObjectBased", TGLVisibilityCulling::vcObjectBased},
                           {"vcHierarchical", TGLVisibilityCulling::vcHierarchical}}),
       CoordinatesProperty<C>("Position.Coordinates",
                              [](C& o) -> TGLCustomCoordinates& { return o.Position(); }),
       CoordinatesProperty<C>("Direction.Coordinates",
                              [](C& o) -> TGLCustomCoordinates& { return o.Direction(); }),
       CoordinatesProperty<C>("Up.Coordinates",
                              [](C& o) -> TGLCustomCoordinates& { return o.Up(); }),
       CoordinatesProperty<C>("Scale.Coordinates",
                              [](C& o) -> TGLCustomCoordinates& { return o.Scale(); }),
       DataProperty<C>(
           cBehavioursDataPropertyName,
           [](C& o, std::span<const uint8_t> bytes) {
             // Behaviour and effect data is read from raw bytes; a write that yields nothing is
             // stored as an empty byte vector.
             ReadBehavioursData(o, bytes.data(), bytes.size());
           },
           [](C& o) { return WriteBehavioursData(o).value_or(std::vector<uint8_t>()); }),
       DataProperty<C>(
           cEffectsDataPropertyName,
           [](C& o, std::span<const uint8_t> bytes) {
             ReadEffectsData(o, bytes.data(), bytes.size());
           },
           [](C& o) { return WriteEffectsData(o).value_or(std::vector<uint8_t>()); })});
  return table;
}

}  // namespace ukh
