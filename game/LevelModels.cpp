// The free form behind the level's models.
#include "game/LevelModels.h"

#include "engine/base/Exception.h"
#include "engine/mesh/GLFreeForm.h"

namespace ukh::game {

std::span<const TLevelModelFile> LevelModelFiles() {
  // Function-local static: the table is built once and outlives every call, so the returned span
  // never dangles. The five houses share one file, Hous.3ds.
  static const TLevelModelFile cFiles[] = {
      {"Car", "Car_02.3ds"},  {"Hous01", "Hous.3ds"}, {"Hous02", "Hous.3ds"},
      {"Hous03", "Hous.3ds"}, {"Hous04", "Hous.3ds"}, {"Hous05", "Hous.3ds"},
  };
  return cFiles;
}

std::unique_ptr<TGLBaseSceneObject> NewModel(TComponent* owner) {
  return std::make_unique<TGLFreeForm>(owner);
}

const TPropertyTable& ModelProperties() {
  return TGLFreeForm::Properties();
}

bool IsModel(const TGLBaseSceneObject* object) {
  // A dynamic_cast of null gives null, so a null object reads as no model.
  return dynamic_cast<const TGLFreeForm*>(object) != nullptr;
}

void LoadModel(TGLBaseSceneObject& object, const std::string& fileName) {
  auto* model = dynamic_cast<TGLFreeForm*>(&object);
  // Any other scene object fails here, with its name in the message, before LoadFromFile is
  // reached.
  if (!model) throw Exception(object.Name() + " is not a free form");
  model->LoadFromFile(fileName);
}

}  // namespace ukh::game
