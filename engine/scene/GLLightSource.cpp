// Light source properties and the scene's per-frame light set-up.
#include "engine/scene/GLLightSource.h"

#include <algorithm>

#include "engine/base/Exception.h"
#include "engine/gl/GLContext.h"
#include "engine/gl/GLStateCache.h"
#include "engine/gl/GLTransformation.h"
#include "engine/scene/GLWorld.h"

namespace ukh {

// Defaults are black ambient and specular, white diffuse, and a spot axis along -Z, stored as a
// vector-style coordinate with W 0.
TGLLightSource::TGLLightSource(TComponent* owner)
    : TGLBaseSceneObject(owner),
      FAmbient(std::make_unique<TGLColor>(this, TVector4f{0, 0, 0, 1})),
      FDiffuse(std::make_unique<TGLColor>(this, TVector4f{1, 1, 1, 1})),
      FSpecular(std::make_unique<TGLColor>(this, TVector4f{0, 0, 0, 1})),
      FSpotDirection(std::make_unique<TGLCoordinates3>(this, TVector4f{0, 0, -1, 0},
                                                       TGLCoordinatesStyle::csVector)) {}

TGLLightSource::~TGLLightSource() = default;

void TGLLightSource::SetShining(bool value) {
  SetNotifying(FShining, value);
}
void TGLLightSource::SetLightStyle(TGLLightStyle value) {
  SetNotifying(FLightStyle, value);
}

void TGLLightSource::SetSpotCutOff(float value) {
  // 45 is stored. 120, -1 and NaN (which fails every comparison) are ignored, with no error.
  if (!((value >= 0 && value <= 90) || value == 180)) return;
  SetNotifying(FSpotCutOff, value);
}

bool TGLLightSource::Attenuated() const {
  // Only lsParallel is exempt; lsParallelSpot is still tested. (1, 0, 0) gives false, while a
  // linear term of 0.1 gives true.
  if (FLightStyle == TGLLightStyle::lsParallel) return false;
  return FConstAttenuation != 1 || FLinearAttenuation != 0 || FQuadraticAttenuation != 0;
}

void TGLLightSource::SetSpotDirection(const TGLCustomCoordinates& value) {
  const TVector4f& v = value.AsVector();
  // W is forced to 0 whatever the source's W, keeping the spot axis a direction.
  FSpotDirection->SetDirectVector({v.X, v.Y, v.Z, 0});
  FSpotDirection->NotifyChange(FSpotDirection.get());
}

void TGLLightSource::AssignFrom(const TGLBaseSceneObject& source) {
  // Every field goes through its setter, so each change notifies and the cutoff is validated
  // again. FLightID is not copied, so the target keeps its slot.
  if (const auto* light = dynamic_cast<const TGLLightSource*>(&source); light && light != this) {
    SetShining(light->FShining);
    SetLightStyle(light->FLightStyle);
    SetAmbient(*light->FAmbient);
    SetDiffuse(*light->FDiffuse);
    SetSpecular(*light->FSpecular);
    SetConstAttenuation(light->FConstAttenuation);
    SetLinearAttenuation(light->FLinearAttenuation);
    SetQuadraticAttenuation(light->FQuadraticAttenuation);
    SetSpotDirection(*light->FSpotDirection);
    SetSpotExponent(light->FSpotExponent);
    SetSpotCutOff(light->FSpotCutOff);
  }
  TGLBaseSceneObject::AssignFrom(source);
}

void TGLLightSource::CoordinateChanged(TGLCustomCoordinates* sender) {
  TGLBaseSceneObject::CoordinateChanged(sender);
  // The spot direction is transformed by the light's matrix in SetupLights, so changing it is
  // treated as a transformation change.
  if (sender == FSpotDirection.get()) TransformationChanged();
}

void TGLLightSource::DoRender(TGLRenderContextInfo& rci, bool, bool renderChildren) {
  // The light draws nothing itself; only its children are rendered.
  if (renderChildren) RenderChildren(0, Count() - 1, rci);
}

void TGLWorld::SetupLights(int32_t maxLights) {
  TGLContext* context = TGLContext::CurrentGLContext();
  Assert(context != nullptr, "No current rendering context");
  TGLStateCache& states = context->GLStates();
  TGLTransformation& pipeline = context->PipelineTransformation();

  // The cap keeps the FLights index in range. For example, maxLights 4 visits slots 0 to 3, and
  // the loop after this one disables the rest.
  const int n = std::min<int32_t>(cMaxLights, maxLights);
  for (int i = 0; i < n; ++i) {
    TGLLightSource* light = FLights[i];
    if (!light) {
      // For an empty slot, GL light i is disabled only if it is currently on.
      if (states.LightEnabling(i)) states.SetLightEnabling(i, false);
      continue;
    }
    // RegisterLight set this ID to the slot index, so for a registered light it equals i.
    const int id = light->LightID();
    states.SetLightEnabling(id, light->Shining());
    // A light that is not shining gets its enable bit switched off and nothing else this frame.
    if (!light->Shining()) continue;

    const TGLLightStyle style = light->LightStyle();
    const bool parallel =
        style == TGLLightStyle::lsParallel || style == TGLLightStyle::lsParallelSpot;
    const TVector4f& spot = light->SpotDirection().AsVector();
    if (states.FixedFunctionPipeLight()) {
      light->Matrix();
      // GL keeps positions in eye space, taken through the model-view matrix of the moment.
      if (!parallel) {
        // A positional light's local Position goes through its parent's absolute matrix (identity
        // for a light with no parent), so GL receives it in eye space.
        TGLBaseSceneObject* parent = light->Parent();
        pipeline.SetModelMatrix(parent ? parent->AbsoluteMatrix() : IdentityHmgMatrix);
        states.SetLightPosition(id, light->Position().AsVector());
      } else {
        pipeline.SetModelMatrix(light->AbsoluteMatrix());
        // A parallel light passes its spot axis with W 0, which GL treats as a direction,
        // transformed by the light's own absolute matrix.
        states.SetLightPosition(id, {spot.X, spot.Y, spot.Z, 0});
      }
      // The spot direction is sent only for spot styles with a real cone; a cutoff of 180 means no
      // cone.
      if ((style == TGLLightStyle::lsSpot || style == TGLLightStyle::lsParallelSpot) &&
          light->SpotCutOff() != 180)
        states.SetLightSpotDirection(id, AffineVector(spot));
    }
    const TVector4f& absolute = light->AbsoluteMatrix().W;
    // This is the translation row of the absolute matrix. W 0 marks the parallel styles and 1 the
    // positional ones.
    states.SetLightWorldPosition(id, {absolute.X, absolute.Y, absolute.Z, parallel ? 0.0f : 1.0f});
    states.SetLightWorldSpotDirection(id,
                                      AffineVector(TransformVector(spot, light->AbsoluteMatrix())));
    states.SetLightAmbient(id, light->Ambient().Color());
    states.SetLightDiffuse(id, light->Diffuse().Color());
    states.SetLightSpecular(id, light->Specular().Color());
    states.SetLightConstantAtten(id, light->ConstAttenuation());
    states.SetLightLinearAtten(id, light->LinearAttenuation());
    states.SetLightQuadraticAtten(id, light->QuadraticAttenuation());
    states.SetLightSpotExponent(id, light->SpotExponent());
    states.SetLightSpotCutoff(id, light->SpotCutOff());
  }

  const int32_t glMax = states.MaxLights();
  // GL lights from n up to the driver's maximum are switched off. With maxLights 4, slots 4 to 7
  // cannot stay lit from an earlier frame.
  for (int i = n; i < glMax; ++i)
    if (states.LightEnabling(i)) states.SetLightEnabling(i, false);

  // Drawing after this does not inherit the last light's model matrix.
  pipeline.SetModelMatrix(IdentityHmgMatrix);
}

const TPropertyTable& TGLLightSource::Properties() {
  using C = TGLLightSource;
  // The table is built once on the first call, with the base properties first.
  static const TPropertyTable table(
      TGLBaseSceneObject::Properties(),
      {FloatProperty<C>("ConstAttenuation", &C::SetConstAttenuation, &C::ConstAttenuation),
       FloatProperty<C>("LinearAttenuation", &C::SetLinearAttenuation, &C::LinearAttenuation),
       FloatProperty<C>("QuadraticAttenuation", &C::SetQuadraticAttenuation,
                        &C::QuadraticAttenuation),
       FloatProperty<C>("SpotCutOff", &C::SetSpotCutOff, &C::SpotCutOff),
       FloatProperty<C>("SpotExponent", &C::SetSpotExponent, &C::SpotExponent),
       BoolProperty<C>("Shining", &C::SetShining, &C::Shining),
       EnumProperty<C>(
           "LightStyle", &C::SetLightStyle, &C::LightStyle,
           TPropertyEnumNames<TGLLightStyle>{{"lsSpot", TGLLightStyle::lsSpot},
                                             {"lsOmni", TGLLightStyle::lsOmni},
                                             {"lsParallel", TGLLightStyle::lsParallel},
                                             {"lsParallelSpot", TGLLightStyle::lsParallelSpot}}),
       ColorProperty<C>("Ambient.Color", [](C& o) -> TGLColor& { return o.Ambient(); }),
       ColorProperty<C>("Diffuse.Color", [](C& o) -> TGLColor& { return o.Diffuse(); }),
       ColorProperty<C>("Specular.Color", [](C& o) -> TGLColor& { return o.Specular(); }),
       CoordinatesProperty<C>("SpotDirection.Coordinates",
                              [](C& o) -> TGLCustomCoordinates& { return o.SpotDirection(); })});
  return table;
}

}  // namespace ukh
