// The level's model objects (TGLFreeForm of the mesh engine): creating one for the level
// document and loading its mesh from a model file.
#pragma once

#include <memory>
#include <span>
#include <string>

#include "engine/scene/GLBaseSceneObject.h"

namespace ukh::game {

// The model files start-up reads, each with an object of the level it is loaded into.
struct TLevelModelFile {
  const char* Object;
  const char* File;
};
std::span<const TLevelModelFile> LevelModelFiles();

std::unique_ptr<TGLBaseSceneObject> NewModel(TComponent* owner);
// What a level document may set on a model.
const TPropertyTable& ModelProperties();
bool IsModel(const TGLBaseSceneObject* object);
// LoadFromFile of the free form; throws ukh::Exception when `object` is not one.
void LoadModel(TGLBaseSceneObject& object, const std::string& fileName);

}  // namespace ukh::game
