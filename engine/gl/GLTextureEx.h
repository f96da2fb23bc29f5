// TGLTextureEx: the extra texture units of a material. Each item puts its own texture on a
// texture unit, optionally through a texture matrix made of an offset and a scale. When the
// list's unit 0 is enabled (or the material has no Texture) the list is applied in place of the
// material's Texture, units 0 and up; otherwise the material's Texture alone is.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/base/GLUpdateAbleObject.h"
#include "engine/gl/GLTexture.h"
#include "engine/math/Vector.h"

namespace ukh {

struct TGLRenderContextInfo;
class TGLTextureEx;

class TGLTextureExItem : public TGLUpdateAbleObject {
 public:
  // `owner` is the list, told of changes.
  explicit TGLTextureExItem(TGLTextureEx* owner);
  ~TGLTextureExItem() override;

  TGLTexture& Texture() { return *FTexture; }
  const TGLTexture& Texture() const { return *FTexture; }
  // The texture unit, 0 to 7; a value outside is refused (ETexture).
  int32_t TextureIndex() const { return FTextureIndex; }
  void SetTextureIndex(int32_t unit);
  // Texture coordinates are scaled, then offset, before the lookup.
  const TVector3f& TextureOffset() const { return FTextureOffset; }
  void SetTextureOffset(const TVector3f& v);
  const TVector3f& TextureScale() const { return FTextureScale; }
  void SetTextureScale(const TVector3f& v);
  bool TextureMatrixIsIdentity() const;

  // Binds the texture on its unit with its texture matrix; nothing while it is disabled or
  // when GL has no such unit.
  void Apply(TGLRenderContextInfo& rci);
  void UnApply(TGLRenderContextInfo& rci);
  void Assign(const TGLTextureExItem& source);

 private:
  bool UnitAvailable() const;

  std::unique_ptr<TGLTexture> FTexture;
  int32_t FTextureIndex = 0;
  TVector3f FTextureOffset{0, 0, 0};
  TVector3f FTextureScale{1, 1, 1};
};

class TGLTextureEx : public TGLUpdateAbleObject {
 public:
  // `owner` is the material, told of changes.
  explicit TGLTextureEx(TPersistent* owner) : TGLUpdateAbleObject(owner) {}
  ~TGLTextureEx() override;

  int Count() const { return int(FItems.size()); }
  TGLTextureExItem& Items(int index) { return *FItems.at(size_t(index)); }
  // A new item on the first unit no item uses yet.
  TGLTextureExItem& Add();
  void Delete(int index);
  void Clear();
  // An item on `unit` has an enabled texture.
  bool IsTextureEnabled(int32_t unit) const;

  void Apply(TGLRenderContextInfo& rci);
  void UnApply(TGLRenderContextInfo& rci);
  void PrepareBuildList();
  void DestroyHandles();
  void Assign(const TGLTextureEx& source);

 private:
  std::vector<std::unique_ptr<TGLTextureExItem>> FItems;
};

}  // namespace ukh
