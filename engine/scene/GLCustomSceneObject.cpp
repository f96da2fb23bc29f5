// Drawing an object inside its material.
#include "engine/scene/GLCustomSceneObject.h"

namespace ukh {

TGLCustomSceneObject::TGLCustomSceneObject(TComponent* owner)
    : TGLBaseSceneObject(owner), FMaterial(std::make_unique<TGLMaterial>(this)) {}

TGLCustomSceneObject::~TGLCustomSceneObject() {
  // The base destructor can only reach its own handles; the material's go here.
  FMaterial->DestroyHandles();
}

void TGLCustomSceneObject::AssignFrom(const TGLBaseSceneObject& source) {
  if (const auto* custom = dynamic_cast<const TGLCustomSceneObject*>(&source);
      custom && custom != this) {
    // Assign copies into this object's own material instance; the two objects never share a
    // material.
    FMaterial->Assign(*custom->FMaterial);
    FHint = custom->FHint;
  }
  TGLBaseSceneObject::AssignFrom(source);
}

void TGLCustomSceneObject::Loaded() {
  // The base finishes loading before the material resolves its library link.
  TGLBaseSceneObject::Loaded();
  FMaterial->Loaded();
}

bool TGLCustomSceneObject::Blended() {
  return FMaterial->Blended();
}

void TGLCustomSceneObject::DestroyHandle() {
  // The base's handles are released first, then the material's.
  TGLBaseSceneObject::DestroyHandle();
  FMaterial->DestroyHandles();
}

void TGLCustomSceneObject::RenderWithMaterial(TGLRenderContextInfo& rci) {
  FMaterial->Apply(rci);
  // The geometry is drawn at least once, and again for each pass UnApply asks for by returning
  // true.
  do {
    RenderSelf(rci);
  } while (FMaterial->UnApply(rci));
}

void TGLCustomSceneObject::DoRender(TGLRenderContextInfo& rci, bool renderSelf,
                                    bool renderChildren) {
  if (renderSelf) {
    // When materials are ignored, the geometry is drawn bare, with no Apply/UnApply pair.
    if (rci.IgnoreMaterials)
      RenderSelf(rci);
    else
      RenderWithMaterial(rci);
  }
  // The children are passed as the index range 0 to Count()-1.
  if (renderChildren) RenderChildren(0, Count() - 1, rci);
}

}  // namespace ukh
