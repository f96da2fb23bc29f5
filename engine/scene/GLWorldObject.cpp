// What a document sets on a drawable object: its hint and its material.
#include "engine/scene/GLWorldObject.h"

#include "engine/base/Properties.h"
#include "engine/gl/GLPersistentImage.h"
#include "engine/gl/GLTexture.h"

namespace ukh {

namespace {
// Full dotted path of the picture data, used as the property name and as the tail of the name
// passed to ReadData.
constexpr const char* cPictureDataPropertyName = "Material.Texture.Image.Picture.Data";
}

const TPropertyTable& TGLWorldObject::Properties() {
  using C = TGLWorldObject;
  // The lambda runs only on the first call; every later call returns the same table.
  static const TPropertyTable table = [] {
    TPropertyTable t(
        TGLBaseSceneObject::Properties(),
        {TextProperty<C>("Hint", &C::SetHint, &C::Hint),
         DataProperty<C>(
             cPictureDataPropertyName,
             [](C& o, std::span<const uint8_t> bytes) {
               // Only a TGLPictureImage carries a picture, so the setter throws for any other
               // image kind.
               auto* image = dynamic_cast<TGLPictureImage*>(&o.Material().Texture().Image());
               if (!image) throw EPropertyError("the texture holds no picture image");
               // The third argument is the object's name joined to the property path, e.g.
               // "Cube1.Material.Texture.Image.Picture.Data".
               image->Picture().ReadData(bytes.data(), bytes.size(),
                                         o.Name() + "." + cPictureDataPropertyName);
             },
             [](C& o) {
               auto* image = dynamic_cast<TGLPictureImage*>(&o.Material().Texture().Image());
               // With no picture image the getter yields an empty byte vector rather than
               // throwing.
               return image ? image->Picture().WriteData() : std::vector<uint8_t>();
             },
             true)});
    // Each material property is reached through this object under the "Material." prefix.
    t.Add(PartProperties<C>(
        "Material.", [](C& o) -> TPersistent& { return o.Material(); }, TGLMaterial::Properties()));
    return t;
  }();
  return table;
}

}  // namespace ukh
