// Copying scene objects: Assign of the base part (placement, state, children, behaviours,
// effects, tags) and the class-preserving creation the child copies need.
#include <string>
#include <vector>

#include "engine/base/Exception.h"
#include "engine/scene/GLBaseSceneObject.h"  // what this file defines
#include "engine/scene/GLBehaviours.h"
#include "engine/scene/GLWorld.h"

namespace ukh {

void CannotCopy(const TGLBaseSceneObject& object) {
  throw EAssertionFailed("Cannot copy " +
                         (object.Name().empty() ? std::string("an object") : object.Name()) +
                         ": its class makes no copies of itself");
}

std::unique_ptr<TGLBaseSceneObject> TGLBaseSceneObject::CreateNew(TComponent* owner) const {
  return NewLike(*this, owner);
}

void TGLBaseSceneObject::Assign(const TGLBaseSceneObject& source) {
  if (&source == this) return;
  TGLWorld* scene = FScene;
  if (scene) scene->BeginUpdate();
  try {
    AssignFrom(source);
  } catch (...) {
    if (scene) scene->EndUpdate();
    throw;
  }
  if (scene) scene->EndUpdate();
}

void TGLBaseSceneObject::AssignFrom(const TGLBaseSceneObject& source) {
  if (&source == this) return;
  SetVisible(source.Visible());
  SetPickable(source.Pickable());
  SetMatrix(source.ComputeLocalMatrix());
  SetShowAxes(source.FShowAxes);
  SetObjectsSorting(source.FObjectsSorting);
  SetVisibilityCulling(source.FVisibilityCulling);
  FRotation->Assign(*source.FRotation);
  OnProgress = source.OnProgress;
  if (source.FBehaviours && source.FBehaviours->Count() > 0)
    Behaviours().Assign(*source.FBehaviours);
  else
    FBehaviours.reset();
  if (source.FEffects && source.FEffects->Count() > 0)
    Effects().Assign(*source.FEffects);
  else
    FEffects.reset();
  SetTag(source.Tag());
  FTagFloat = source.FTagFloat;

  // The copies are made before our children go: the source may be one of them, or hang below
  // one.
  std::vector<std::unique_ptr<TGLBaseSceneObject>> copies;
  for (const auto& child : source.FChildren) {
    copies.push_back(child->CreateNew(Owner()));
    copies.back()->Assign(*child);
  }
  DeleteChildren();
  for (auto& copy : copies) AddChild(std::move(copy));
}

}  // namespace ukh
