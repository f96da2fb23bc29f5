// Face, depth and blending properties, and the material's Apply order.
#include "engine/gl/GLMaterial.h"

#include <algorithm>

#include "engine/base/Properties.h"
#include "engine/gl/GLLog.h"
#include "engine/gl/GLMaterialLibrary.h"
#include "engine/gl/GLTexture.h"
#include "engine/gl/GLTextureEx.h"

namespace ukh {

// ---- TGLFaceProperties -------------------------------------------------------------------

TGLFaceProperties::TGLFaceProperties(TPersistent* owner)
    : TGLUpdateAbleObject(owner),
      FAmbient(this, {0.2f, 0.2f, 0.2f, 1}),
      FDiffuse(this, {0.8f, 0.8f, 0.8f, 1}),
      FEmission(this, {0, 0, 0, 1}),
      FSpecular(this, {0, 0, 0, 1}) {}

// Values above cMaxShininess are clamped first (200 becomes 128), so an out-of-range value equal
// after clamping to the stored one returns without a change notification.
void TGLFaceProperties::SetShininess(TGLShininess value) {
  if (value > cMaxShininess) value = cMaxShininess;
  if (FShininess == value) return;
  FShininess = value;
  NotifyChange(this);
}

// All four colours and the shininess go to the state cache in one call, which lets the cache
// compare them with what it last set for that face.
void TGLFaceProperties::Apply(TGLRenderContextInfo& rci, TGLCullFaceMode face) const {
  rci.GLStates->SetGLMaterialColors(face, FEmission.Color(), FAmbient.Color(), FDiffuse.Color(),
                                    FSpecular.Color(), FShininess);
}

// Both parameters are unused: unlit drawing takes only the diffuse colour, passed as four floats
// as the current vertex colour, whichever face is asked for.
void TGLFaceProperties::ApplyNoLighting(TGLRenderContextInfo&, TGLCullFaceMode) const {
  gl::Color4fv(FDiffuse.AsAddress());
}

// The colour copies run inside BeginUpdate/EndUpdate, which holds back the notifications each
// TGLColor::Assign raises. Shininess is copied directly, without SetShininess, so it is neither
// clamped again nor notified on its own.
void TGLFaceProperties::Assign(const TGLFaceProperties& source) {
  BeginUpdate();
  FAmbient.Assign(source.FAmbient);
  FDiffuse.Assign(source.FDiffuse);
  FEmission.Assign(source.FEmission);
  FSpecular.Assign(source.FSpecular);
  FShininess = source.FShininess;
  EndUpdate();
}

// ---- TGLDepthProperties ------------------------------------------------------------------

void TGLDepthProperties::Apply(TGLRenderContextInfo& rci) const {
  TGLStateCache& s = *rci.GLStates;
  // Depth testing is on only when both this material and the render buffer ask for it; either one
  // can switch it off.
  s.SetEnabled(stDepthTest, FDepthTest && rci.BufferDepthTest);
  s.SetDepthWriteMask(FDepthWrite);
  s.SetDepthFunc(FDepthCompareFunction);
  s.SetDepthRange(FZNear, FZFar);
  // Depth clamp is touched only when ARB_depth_clamp is present; otherwise the state is left as
  // the cache last had it.
  if (gl::CurrentFeatures().ARB_depth_clamp) s.SetEnabled(stDepthClamp, FDepthClamp);
}

// Fields are copied directly rather than through the setters, so the copy raises one NotifyChange
// instead of up to six.
void TGLDepthProperties::Assign(const TGLDepthProperties& source) {
  FDepthTest = source.FDepthTest;
  FDepthWrite = source.FDepthWrite;
  FZNear = source.FZNear;
  FZFar = source.FZFar;
  FDepthCompareFunction = source.FDepthCompareFunction;
  FDepthClamp = source.FDepthClamp;
  NotifyChange(this);
}

// ---- TGLBlendingParameters ---------------------------------------------------------------

void TGLBlendingParameters::Apply(TGLRenderContextInfo& rci) const {
  TGLStateCache& s = *rci.GLStates;
  // The alpha test and blending are switched independently, so a custom mode may use either, both
  // or neither.
  if (FUseAlphaFunc) {
    s.Enable(stAlphaTest);
    s.SetAlphaFunction(FAlphaFunctType, FAlphaFuncRef);
  } else {
    s.Disable(stAlphaTest);
  }
  if (FUseBlendFunc) {
    s.Enable(stBlend);
    // With separate factors, the colour channels use the first pair and the alpha channel uses the
    // second.
    if (FSeparateBlendFunc)
      s.SetBlendFuncSeparate(FBlendFuncSFactor, FBlendFuncDFactor, FAlphaBlendFuncSFactor,
                             FAlphaBlendFuncDFactor);
    else
      s.SetBlendFunc(FBlendFuncSFactor, FBlendFuncDFactor);
  } else {
    s.Disable(stBlend);
  }
}

// Like the depth Assign, this copies every field and notifies once at the end.
void TGLBlendingParameters::Assign(const TGLBlendingParameters& source) {
  FUseAlphaFunc = source.FUseAlphaFunc;
  FAlphaFunctType = source.FAlphaFunctType;
  FAlphaFuncRef = source.FAlphaFuncRef;
  FUseBlendFunc = source.FUseBlendFunc;
  FSeparateBlendFunc = source.FSeparateBlendFunc;
  FBlendFuncSFactor = source.FBlendFuncSFactor;
  FBlendFuncDFactor = source.FBlendFuncDFactor;
  FAlphaBlendFuncSFactor = source.FAlphaBlendFuncSFactor;
  FAlphaBlendFuncDFactor = source.FAlphaBlendFuncDFactor;
  NotifyChange(this);
}

// ---- TGLMaterial -------------------------------------------------------------------------

TGLMaterial::TGLMaterial(TPersistent* owner)
    : TGLUpdateAbleObject(owner),
      FFrontProperties(std::make_unique<TGLFaceProperties>(this)),
      FBackProperties(std::make_unique<TGLFaceProperties>(this)),
      FDepthProperties(std::make_unique<TGLDepthProperties>(this)),
      FBlendingParams(std::make_unique<TGLBlendingParameters>(this)) {}

// The library material and the library keep raw pointers to this material and write through them
// in their own destructors. Removing it from both lists here keeps them from touching a destroyed
// material.
TGLMaterial::~TGLMaterial() {
  if (currentLibMaterial) std::erase(currentLibMaterial->FUsers, this);
  if (FMaterialLibrary) std::erase(FMaterialLibrary->FMaterialUsers, this);
}

void TGLMaterial::SetBlendingMode(TGLBlendingMode v) {
  SetNotifying(FBlendingMode, v);
}

void TGLMaterial::SetMaterialOptions(TGLMaterialOptions v) {
  SetNotifying(FMaterialOptions, v);
}

void TGLMaterial::SetFaceCulling(TGLFaceCulling v) {
  SetNotifying(FFaceCulling, v);
}

void TGLMaterial::SetPolygonMode(TGLPolygonMode v) {
  SetNotifying(FPolygonMode, v);
}

// Created lazily with this material as owner. A material that never asks for its texture applies
// none.
TGLTexture& TGLMaterial::Texture() {
  if (!FTexture) FTexture = std::make_unique<TGLTexture>(this);
  return *FTexture;
}

TGLTextureEx& TGLMaterial::TextureEx() {
  if (!FTextureEx) FTextureEx = std::make_unique<TGLTextureEx>(this);
  return *FTextureEx;
}

void TGLMaterial::NotifyTexMapChange(TPersistent*) {
  // An owner that tracks texture-map changes is told through that channel. Any other owner gets
  // only the ordinary change notification.
  if (auto* listener = dynamic_cast<TGLTexMapChangeListener*>(FOwner))
    listener->NotifyTexMapChange(this);
  else
    NotifyChange(this);
}

// ---- library link ------------------------------------------------------------------------

bool TGLMaterial::WouldCycle(const TGLLibMaterial* target) const {
  // A cycle is possible only when this material belongs to a library material. Only then can a
  // chain of links starting from `target` come back to it. The material of a drawable object
  // cannot be reached by that walk.
  const auto* self = dynamic_cast<const TGLLibMaterial*>(FOwner);
  if (!self) return false;
  // Links already made never form a cycle, so the walk ends; the bound is only a guard.
  size_t steps = 0;
  // Example: library material B's material links to A. Linking A's material to B gives self = A
  // and target = B. The walk goes from B to B's material's link, which is A, equals self and is
  // refused.
  for (const TGLLibMaterial* t = target; t && steps < (1u << 20); ++steps) {
    if (t == self) return true;
    t = t->FMaterial->currentLibMaterial;
  }
  return false;
}

void TGLMaterial::Link(TGLLibMaterial* target) {
  // Relinking to the same target returns early, so it neither pushes a duplicate into FUsers nor
  // sends a notification.
  if (target == currentLibMaterial) return;
  if (currentLibMaterial) std::erase(currentLibMaterial->FUsers, this);
  currentLibMaterial = target;
  if (target) target->FUsers.push_back(this);
  // A new link changes which material, and therefore which texture, is applied, so the owner hears
  // of it as a texture-map change.
  NotifyTexMapChange(this);
}

void TGLMaterial::SetLibMaterialName(const std::string& name) {
  // Without a library, or when the name is unknown, `found` is null. The material is then
  // unlinked, but the name is still stored.
  TGLLibMaterial* found = FMaterialLibrary ? FMaterialLibrary->GetLibMaterialByName(name) : nullptr;
  if (found && WouldCycle(found)) {
    GLLogError("Cyclic reference detected in material \"" + name + "\"");
    return;
  }
  // The name is kept even when the lookup fails, so that a later SetMaterialLibrary or Loaded can
  // resolve it.
  FLibMaterialName = name;
  Link(found);
}

void TGLMaterial::SetMaterialLibrary(TGLMaterialLibrary* library) {
  if (library == FMaterialLibrary) return;
  if (FMaterialLibrary) std::erase(FMaterialLibrary->FMaterialUsers, this);
  FMaterialLibrary = library;
  if (library) library->FMaterialUsers.push_back(this);
  // Looks the stored name up again in the new library. With a null library this only unlinks.
  SetLibMaterialName(FLibMaterialName);
}

void TGLMaterial::QuickAssignMaterial(TGLLibMaterial* libMaterial) {
  if (libMaterial && WouldCycle(libMaterial)) {
    GLLogError("Cyclic reference detected in material \"" + libMaterial->Name() + "\"");
    return;
  }
  // The library comes from the library material itself rather than from a name lookup. A null
  // argument clears the library, the name and the link together.
  TGLMaterialLibrary* library = libMaterial ? libMaterial->Library() : nullptr;
  if (library != FMaterialLibrary) {
    if (FMaterialLibrary) std::erase(FMaterialLibrary->FMaterialUsers, this);
    FMaterialLibrary = library;
    if (library) library->FMaterialUsers.push_back(this);
  }
  FLibMaterialName = libMaterial ? libMaterial->Name() : std::string();
  Link(libMaterial);
}

TGLMaterial& TGLMaterial::GetActualPrimaryMaterial() {
  // Only one level is followed: if the library material's own material is linked further, that
  // link is not resolved here.
  return currentLibMaterial ? currentLibMaterial->Material() : *this;
}

TGLTexture* TGLMaterial::GetActualPrimaryTexture() {
  return GetActualPrimaryMaterial().FTexture.get();
}

void TGLMaterial::Loaded() {
  if (FMaterialLibrary && !FLibMaterialName.empty()) SetLibMaterialName(FLibMaterialName);
}

// ---- applying ----------------------------------------------------------------------------

void TGLMaterial::Apply(TGLRenderContextInfo& rci) {
  // While linked, none of this material's own face, blending, fog, texture or depth settings are
  // applied.
  if (currentLibMaterial) {
    currentLibMaterial->Apply(rci);
    return;
  }
  TGLStateCache& s = *rci.GLStates;
  // Colour material is disabled so that the lighting colours come from the face properties rather
  // than from the vertex colour.
  s.Disable(stColorMaterial);
  s.SetPolygonMode(FPolygonMode);
  if (FPolygonMode == pmLines) s.Disable(stLineStipple);

  // Lighting is off when this material opts out or the buffer has lighting off. Only the front
  // diffuse colour is then used.
  if ((FMaterialOptions & moNoLighting) || !rci.BufferLighting) {
    s.Disable(stLighting);
    FFrontProperties->ApplyNoLighting(rci, cmFront);
  } else {
    s.Enable(stLighting);
    FFrontProperties->Apply(rci, cmFront);
  }

  // Back colours are sent only when back faces may be drawn. fcCull skips them; fcBufferDefault
  // sends them whether or not the buffer culls.
  switch (FFaceCulling) {
    case fcBufferDefault:
      s.SetEnabled(stCullFace, rci.BufferFaceCull);
      FBackProperties->Apply(rci, cmBack);
      break;
    case fcCull:
      s.Enable(stCullFace);
      break;
    case fcNoCull:
      s.Disable(stCullFace);
      FBackProperties->Apply(rci, cmBack);
      break;
  }

  // When the context ignores blending requests, blend and alpha-test state are left exactly as the
  // caller set them.
  if (!rci.IgnoreBlendingRequests) {
    switch (FBlendingMode) {
      case bmOpaque:
        s.Disable(stBlend);
        s.Disable(stAlphaTest);
        break;
      // Standard alpha blending. The alpha test (alpha > 0) drops fully transparent fragments
      // before blending.
      case bmTransparency:
        s.Enable(stBlend);
        s.Enable(stAlphaTest);
        s.SetBlendFunc(bfSrcAlpha, bfOneMinusSrcAlpha);
        s.SetAlphaFunction(cfGreater, 0);
        break;
      case bmAdditive:
        s.Enable(stBlend);
        s.Enable(stAlphaTest);
        // Additive blending: the result is src·alpha plus what is already in the buffer, so
        // overlaps only brighten.
        s.SetBlendFunc(bfSrcAlpha, bfOne);
        s.SetAlphaFunction(cfGreater, 0);
        break;
      case bmAlphaTest50:
        s.Disable(stBlend);
        s.Enable(stAlphaTest);
        // Alpha test without blending: fragments with alpha below 0.5 are discarded and the rest
        // are drawn opaque.
        s.SetAlphaFunction(cfGEqual, 0.5f);
        break;
      case bmAlphaTest100:
        s.Disable(stBlend);
        s.Enable(stAlphaTest);
        s.SetAlphaFunction(cfGEqual, 1.0f);
        break;
      case bmModulate:
        s.Enable(stBlend);
        s.Enable(stAlphaTest);
        // Modulate multiplies the buffer colour by the source colour: with factors (DstColor,
        // Zero) the result is src·dst.
        s.SetBlendFunc(bfDstColor, bfZero);
        s.SetAlphaFunction(cfGreater, 0);
        break;
      case bmCustom:
        FBlendingParams->Apply(rci);
        break;
    }
  }

  // Fog is used only when the material allows it and the buffer has fog on.
  if ((FMaterialOptions & moIgnoreFog) || !rci.BufferFog)
    s.Disable(stFog);
  else
    s.Enable(stFog);

  // At most one of the two texture paths is applied; UsesTextureEx decides which.
  if (UsesTextureEx())
    FTextureEx->Apply(rci);
  else if (FTexture)
    FTexture->Apply(rci);

  // Depth state comes last and is skipped when the context ignores depth requests.
  if (!rci.IgnoreDepthRequests) FDepthProperties->Apply(rci);
}

bool TGLMaterial::UnApply(TGLRenderContextInfo& rci) {
  // Undoes the same texture path Apply chose. A plain material never asks for a second pass.
  if (currentLibMaterial) return currentLibMaterial->UnApply(rci);
  if (UsesTextureEx())
    FTextureEx->UnApply(rci);
  else if (FTexture)
    FTexture->UnApply(rci);
  return false;
}

bool TGLMaterial::Blended() const {
  if (currentLibMaterial) return currentLibMaterial->Blended();
  // Only these three modes count as blended. bmCustom returns false whatever its blending
  // parameters hold.
  return FBlendingMode == bmTransparency || FBlendingMode == bmAdditive ||
         FBlendingMode == bmModulate;
}

bool TGLMaterial::UsesTextureEx() const {
  // The extra units are used if they exist and have at least one unit, and either there is no
  // Texture or their unit 0 is enabled. Example: Texture exists and unit 0 is disabled, so Texture
  // is used.
  return FTextureEx && FTextureEx->Count() > 0 && (!FTexture || FTextureEx->IsTextureEnabled(0));
}

void TGLMaterial::PrepareBuildList() {
  // The single texture is prepared only when enabled, while the extra units are always prepared if
  // they exist.
  if (FTexture && FTexture->Enabled()) FTexture->PrepareBuildList();
  if (FTextureEx) FTextureEx->PrepareBuildList();
}

void TGLMaterial::DestroyHandles() {
  if (FTexture) FTexture->DestroyHandles();
  if (FTextureEx) FTextureEx->DestroyHandles();
}

void TGLMaterial::Assign(const TGLMaterial& source) {
  // Guards self-assignment, where the lazily created textures and the library link would otherwise
  // be reset against themselves.
  if (&source == this) return;
  BeginUpdate();
  FFrontProperties->Assign(*source.FFrontProperties);
  FBackProperties->Assign(*source.FBackProperties);
  FDepthProperties->Assign(*source.FDepthProperties);
  FBlendingParams->Assign(*source.FBlendingParams);
  FBlendingMode = source.FBlendingMode;
  FMaterialOptions = source.FMaterialOptions;
  FFaceCulling = source.FFaceCulling;
  FPolygonMode = source.FPolygonMode;
  // Texture presence mirrors the source: it is created and copied if the source has one, and
  // dropped otherwise.
  if (source.FTexture)
    Texture().Assign(*source.FTexture);
  else
    FTexture.reset();
  if (source.FTextureEx)
    TextureEx().Assign(*source.FTextureEx);
  else
    FTextureEx.reset();
  // The name is set before the library, so that SetMaterialLibrary resolves the source's name when
  // the library changes. The explicit SetLibMaterialName covers the case where the library is
  // unchanged and SetMaterialLibrary returns early.
  FLibMaterialName = source.FLibMaterialName;
  SetMaterialLibrary(source.FMaterialLibrary);
  SetLibMaterialName(source.FLibMaterialName);
  EndUpdate();
}

const TPropertyTable& TGLFaceProperties::Properties() {
  using C = TGLFaceProperties;
  // Built once on first call. Shininess is accepted in the range 0..cMaxShininess.
  static const TPropertyTable table{
      IntProperty<C>(
          "Shininess", [](C& f, int32_t v) { f.SetShininess(TGLShininess(v)); }, &C::Shininess, 0,
          cMaxShininess),
      ColorProperty<C>("Ambient.Color", [](C& f) -> TGLColor& { return f.Ambient(); }),
      ColorProperty<C>("Diffuse.Color", [](C& f) -> TGLColor& { return f.Diffuse(); }),
      ColorProperty<C>("Emission.Color", [](C& f) -> TGLColor& { return f.Emission(); }),
      ColorProperty<C>("Specular.Color", [](C& f) -> TGLColor& { return f.Specular(); })};
  return table;
}

const TPropertyTable& TGLMaterial::Properties() {
  using C = TGLMaterial;
  // Built once by an immediately invoked lambda, because the nested face and texture tables must
  // be added after the braced list.
  static const TPropertyTable table = [] {
    TPropertyTable t{
        EnumProperty<C>("BlendingMode", &C::SetBlendingMode, &C::BlendingMode,
                        TPropertyEnumNames<TGLBlendingMode>{{"bmOpaque", bmOpaque},
                                                            {"bmTransparency", bmTransparency},
                                                            {"bmAdditive", bmAdditive},
                                                            {"bmAlphaTest50", bmAlphaTest50},
                                                            {"bmAlphaTest100", bmAlphaTest100},
                                                            {"bmModulate", bmModulate},
                                                            {"bmCustom", bmCustom}})};
    // Each nested name gets its prefix, giving names such as "FrontProperties.Diffuse.Color".
    t.Add(PartProperties<C>(
        "FrontProperties.", [](C& m) -> TPersistent& { return m.FrontProperties(); },
        TGLFaceProperties::Properties()));
    t.Add(PartProperties<C>(
        "BackProperties.", [](C& m) -> TPersistent& { return m.BackProperties(); },
        TGLFaceProperties::Properties()));
    // The accessor creates the texture on first access, so setting any "Texture." property gives
    // the material a texture.
    t.Add(PartProperties<C>(
        "Texture.", [](C& m) -> TPersistent& { return m.Texture(); }, TGLTexture::Properties()));
    return t;
  }();
  return table;
}

}  // namespace ukh
