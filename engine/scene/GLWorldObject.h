// TGLWorldObject: the drawable object with a material of its own, placed and shown like any
// scene object; the base of cubes, cylinders and meshes.
#pragma once

#include "engine/scene/GLCustomSceneObject.h"

namespace ukh {

class TGLWorldObject : public TGLCustomSceneObject {
 public:
  // What a stored document may set: the base's properties, then this class's own.
  static const TPropertyTable& Properties();

  using TGLCustomSceneObject::TGLCustomSceneObject;
  std::unique_ptr<TGLBaseSceneObject> CreateNew(TComponent* owner) const override {
    return NewLike(*this, owner);
  }
};

}  // namespace ukh
