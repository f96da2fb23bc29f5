// Omni and spot lights of the 3DS import: the light source is hung under the free form when
// its record is loaded, and follows the keyframer's frame 0.
#include "engine/mesh/GLFile3DSLight.h"

#include "engine/mesh/GLBaseMesh.h"

namespace ukh {

// The light is created here and owned by this object until the first LoadData hands it to the
// mesh; FLightSrc keeps pointing at it in both cases, so every other method can use it without
// checking where it lives.
TGLFile3DSOmniLightObject::TGLFile3DSOmniLightObject()
    : FLightOwned(std::make_unique<TGLFile3DSLight>()) {
  FLightSrc = FLightOwned.get();
}

TGLFile3DSOmniLightObject::~TGLFile3DSOmniLightObject() {
  // FHost stays null until LoadData has run, so an object that was never loaded detaches nothing,
  // and its light is released together with FLightOwned.
  if (FHost && FHost->IndexOfChild(FLightSrc) >= 0) FHost->Remove(FLightSrc, false);
}

void TGLFile3DSOmniLightObject::LoadData(TGLBaseMesh& owner, const TLight3DS& light) {
  // Ownership moves only on the first call; a later call finds FLightOwned empty and just rewrites
  // the properties of the light already hung under the first host.
  if (FLightOwned) {
    owner.AddChild(std::move(FLightOwned));
    FHost = &owner;
  }
  FLightSrc->SetLightStyle(TGLLightStyle::lsOmni);
  FLightSrc->SetName(light.NameStr);
  SetName(light.NameStr);
  FLightSrc->Position().SetPoint(light.Pos.X, light.Pos.Y, light.Pos.Z);
  // Specular takes the file colour as it is, while diffuse is scaled by the multiplier: colour (1,
  // 0.5, 0) with multiplier 2 gives diffuse (2, 1, 0).
  const TVector4f c{light.Color.R, light.Color.G, light.Color.B, 0};
  FLightSrc->Specular().SetColor(c);
  FLightSrc->Diffuse().SetColor(
      {c.X * light.Multiplier, c.Y * light.Multiplier, c.Z * light.Multiplier, 0});
  // A set DLOff flag in the record leaves the light switched off.
  FLightSrc->SetShining(!light.DLOff);
  FLightSrc->FMultipler = light.Multiplier;
  // Constant attenuation 1 with linear and quadratic 0 keeps the light's intensity the same at
  // every distance.
  FLightSrc->SetConstAttenuation(1);
  FLightSrc->SetLinearAttenuation(0);
  FLightSrc->SetQuadraticAttenuation(0);
}

void TGLFile3DSOmniLightObject::LoadAnimation(const void* motionRecord) {
  // The base clears FAnimList first, so tracks from an earlier call are dropped before the new
  // ones are added.
  TGLFile3DSDummyObject::LoadAnimation(motionRecord);
  // The cast is unchecked: the caller must pass a TKFOmni3DS record.
  const TKFOmni3DS& m = *static_cast<const TKFOmni3DS*>(motionRecord);
  auto pos = std::make_unique<TGLFile3DSPositionAnimationKeys>();
  pos->LoadData(m.PKeys, m.Pos);
  auto col = std::make_unique<TGLFile3DSColorAnimationKeys>();
  col->LoadData(m.CKeys, m.Color);
  FAnimList.Add(std::move(pos));
  FAnimList.Add(std::move(col));
  if (!m.ParentStr.empty()) SetParentByName(m.ParentStr);
  // Frame 0 is applied at once, so the light's position and colour match the animation transform
  // as soon as the tracks are loaded.
  SetFrame(0);
}

// The frame number is not used; position comes from the translation row W of whatever FAnimTransf
// holds, and the diffuse colour comes from its animated colour.
void TGLFile3DSOmniLightObject::SetFrame(int) {
  const TVector4f& t = FAnimTransf.ModelMatrix.W;
  FLightSrc->Position().SetPoint(t.X, t.Y, t.Z);
  FLightSrc->Diffuse().SetColor(FAnimTransf.Color);
}

void TGLFile3DSSpotLightObject::LoadData(TGLBaseMesh& owner, const TLight3DS& light) {
  // The omni setup runs first and the style is then switched to spot, so name, colours and
  // attenuation are shared with the omni case.
  TGLFile3DSOmniLightObject::LoadData(owner, light);
  FLightSrc->SetLightStyle(TGLLightStyle::lsSpot);
  // A record without spot data leaves the target at (0, 0, 0) and the hotspot at 1, as the light
  // was constructed.
  if (light.Spot) {
    FLightSrc->FTargetPos = light.Spot->Target;
    // The file's angles are halved before use, so a fall-off of 60 becomes a cutoff of 30; the
    // hotspot is halved the same way.
    FLightSrc->SetSpotCutOff(light.Spot->FallOff / 2);
    FLightSrc->FHotSpot = light.Spot->Hotspot / 2;
  }
}

void TGLFile3DSSpotLightObject::LoadAnimation(const void* motionRecord) {
  // This calls the dummy base directly rather than the omni LoadAnimation, so the position and
  // colour tracks are built only once, here, next to the three spot tracks.
  TGLFile3DSDummyObject::LoadAnimation(motionRecord);
  const TKFSpot3DS& m = *static_cast<const TKFSpot3DS*>(motionRecord);
  auto pos = std::make_unique<TGLFile3DSPositionAnimationKeys>();
  pos->LoadData(m.PKeys, m.Pos);
  auto col = std::make_unique<TGLFile3DSColorAnimationKeys>();
  col->LoadData(m.CKeys, m.Color);
  auto target = std::make_unique<TTGLFile3DSPositionAnimationKeys>();
  target->LoadData(m.TKeys, m.TPos);
  auto fall = std::make_unique<TGLFile3DSSpotLightCutOffAnimationKeys>();
  fall->LoadData(m.FKeys, m.Fall);
  auto hot = std::make_unique<TGLFile3DSLightHotSpotAnimationKeys>();
  hot->LoadData(m.HKeys, m.Hot);
  FAnimList.Add(std::move(pos));
  FAnimList.Add(std::move(col));
  FAnimList.Add(std::move(target));
  FAnimList.Add(std::move(fall));
  FAnimList.Add(std::move(hot));
  if (!m.ParentStr.empty()) SetParentByName(m.ParentStr);
  SetFrame(0);
}

void TGLFile3DSSpotLightObject::SetFrame(int frame) {
  // The animated cut-off and hotspot are halved just as the loaded values are.
  TGLFile3DSOmniLightObject::SetFrame(frame);
  FLightSrc->FTargetPos = FAnimTransf.TargetPos;
  FLightSrc->SetSpotCutOff(FAnimTransf.SpotLightCutOff / 2);
  FLightSrc->FHotSpot = FAnimTransf.HotSpot / 2;
}

}  // namespace ukh
