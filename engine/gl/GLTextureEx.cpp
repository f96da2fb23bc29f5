// Extra texture units: each item's texture on its unit, with its texture matrix.
#include "engine/gl/GLTextureEx.h"

#include <string>

#include "engine/gl/GLApi.h"
#include "engine/gl/GLRenderContextInfo.h"
#include "engine/gl/GLStateCache.h"

namespace ukh {

// ---- TGLTextureExItem ---------------------------------------------------------------------

TGLTextureExItem::TGLTextureExItem(TGLTextureEx* owner)
    : TGLUpdateAbleObject(owner), FTexture(std::make_unique<TGLTexture>(this)) {}

TGLTextureExItem::~TGLTextureExItem() = default;

// Rejects an out-of-range unit before anything is stored, so FTextureIndex always lies in 0 to
// cMaxTextureUnits - 1. Whether the running GL actually has that unit is only checked at draw
// time, by UnitAvailable.
void TGLTextureExItem::SetTextureIndex(int32_t unit) {
  if (unit < 0 || unit >= cMaxTextureUnits)
    throw ETexture("Texture unit " + std::to_string(unit) + " does not exist (0 to " +
                   std::to_string(cMaxTextureUnits - 1) + ")");
  SetNotifying(FTextureIndex, unit);
}

void TGLTextureExItem::SetTextureOffset(const TVector3f& v) {
  SetNotifying(FTextureOffset, v);
}

void TGLTextureExItem::SetTextureScale(const TVector3f& v) {
  SetNotifying(FTextureScale, v);
}

// Apply sets a texture matrix only when this is false, so the common case of offset 0 and scale 1
// leaves the matrix alone.
bool TGLTextureExItem::TextureMatrixIsIdentity() const {
  return FTextureOffset == TVector3f{0, 0, 0} && FTextureScale == TVector3f{1, 1, 1};
}

bool TGLTextureExItem::UnitAvailable() const {
  const gl::TGLFeatures& f = gl::CurrentFeatures();
  // Unit 0 always counts as present. Other units need multitexturing and an index below the GL's
  // unit count: with 4 units, index 3 is drawn and index 4 is skipped.
  return FTextureIndex == 0 || (f.ARB_multitexture && FTextureIndex < f.MaxTextureUnits);
}

void TGLTextureExItem::Apply(TGLRenderContextInfo& rci) {
  if (FTexture->Disabled() || !rci.GLStates || !UnitAvailable()) return;
  FTexture->Apply(rci, FTextureIndex);
  if (!TextureMatrixIsIdentity())
    rci.GLStates->SetTextureMatrix(FTextureIndex,
                                   ScaleTranslationMatrix(FTextureScale, FTextureOffset));
}

void TGLTextureExItem::UnApply(TGLRenderContextInfo& rci) {
  // Uses the same tests as Apply, so UnApply undoes only what Apply set, as long as the item is
  // not changed in between.
  if (FTexture->Disabled() || !rci.GLStates || !UnitAvailable()) return;
  FTexture->UnApply(rci, FTextureIndex);
  if (!TextureMatrixIsIdentity()) rci.GLStates->ResetTextureMatrix(FTextureIndex);
}

void TGLTextureExItem::Assign(const TGLTextureExItem& source) {
  if (&source == this) return;
  BeginUpdate();
  FTexture->Assign(*source.FTexture);
  // The fields are copied directly, without SetTextureIndex's range check; the source's index
  // already passed that check.
  FTextureIndex = source.FTextureIndex;
  FTextureOffset = source.FTextureOffset;
  FTextureScale = source.FTextureScale;
  EndUpdate();
}

// ---- TGLTextureEx -------------------------------------------------------------------------

TGLTextureEx::~TGLTextureEx() = default;

TGLTextureExItem& TGLTextureEx::Add() {
  // Picks the lowest unit no item uses. With items on 0, 1 and 3, unit 0 is taken, then 1, and the
  // search stops at 2. The search never goes past cMaxTextureUnits - 1, so when every unit is
  // taken the new item shares the last one.
  int32_t unit = 0;
  for (bool taken = true; taken && unit < cMaxTextureUnits - 1;) {
    taken = false;
    for (const auto& item : FItems)
      if (item->TextureIndex() == unit) taken = true;
    if (taken) ++unit;
  }
  FItems.push_back(std::make_unique<TGLTextureExItem>(this));
  FItems.back()->SetTextureIndex(unit);
  NotifyChange(this);
  return *FItems.back();
}

void TGLTextureEx::Delete(int index) {
  FItems.erase(FItems.begin() + index);
  NotifyChange(this);
}

void TGLTextureEx::Clear() {
  if (FItems.empty()) return;
  FItems.clear();
  NotifyChange(this);
}

// Several items may share a unit, so any enabled item on it is enough.
bool TGLTextureEx::IsTextureEnabled(int32_t unit) const {
  for (const auto& item : FItems)
    if (item->TextureIndex() == unit && item->Texture().Enabled()) return true;
  return false;
}

void TGLTextureEx::Apply(TGLRenderContextInfo& rci) {
  // One bit per unit of an enabled item whose coordinates come from the geometry. Items on units 0
  // and 2 give 0b101, which is 5.
  uint32_t userUnits = 0;
  for (auto& item : FItems) {
    item->Apply(rci);
    if (item->Texture().Enabled() && item->Texture().MappingMode() == tmmUser)
      userUnits |= 1u << item->TextureIndex();
  }
  // The units whose coordinates come from the geometry get them from the multitexture layer
  // (arrays and the per-vertex calls that go through it; a display list keeps the routing it
  // was compiled with).
  if (rci.GLStates && userUnits) rci.GLStates->Multitexture().MapTexCoordToArbitrary(userUnits);
}

void TGLTextureEx::UnApply(TGLRenderContextInfo& rci) {
  for (auto& item : FItems) item->UnApply(rci);
  // Routes coordinates back to the main layer unconditionally, even when Apply routed none.
  if (rci.GLStates) rci.GLStates->Multitexture().MapTexCoordToMain();
}

void TGLTextureEx::PrepareBuildList() {
  for (auto& item : FItems)
    if (item->Texture().Enabled()) item->Texture().PrepareBuildList();
}

void TGLTextureEx::DestroyHandles() {
  for (auto& item : FItems) item->Texture().DestroyHandles();
}

void TGLTextureEx::Assign(const TGLTextureEx& source) {
  if (&source == this) return;
  BeginUpdate();
  // Rebuilds the list with new items owned by this object rather than sharing the source's.
  FItems.clear();
  for (const auto& item : source.FItems) {
    FItems.push_back(std::make_unique<TGLTextureExItem>(this));
    FItems.back()->Assign(*item);
  }
  EndUpdate();
}

}  // namespace ukh
