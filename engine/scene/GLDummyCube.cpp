// The grouping cube: half-extents, barycentre, the optional wireframe and the amalgamated
// group list.
#include "engine/scene/GLDummyCube.h"

#include <cmath>

#include "engine/gl/GLApi.h"
#include "engine/gl/GLContext.h"
#include "engine/gl/GLStateCache.h"
#include "engine/gl/GLTransformation.h"

namespace ukh {

// The edge colour starts as opaque white (1, 1, 1, 1), and the cube is passed to it as its owner.
TGLDummyCube::TGLDummyCube(TComponent* owner)
    : TGLCameraInvariantObject(owner),
      FEdgeColor(std::make_unique<TGLColor>(this, TVector4f{1, 1, 1, 1})) {
  // The flag is OR-ed in, so style flags that the base constructor already set are kept.
  FObjectStyle |= osDirectDraw;
}

TGLDummyCube::~TGLDummyCube() {
  // ReleaseGroupList calls GL only when the current context is in the list's share group;
  // otherwise it just forgets the name.
  ReleaseGroupList();
}

void TGLDummyCube::SetCubeSize(float value) {
  // An equal value returns early, so a no-op set raises no structure change and, when
  // amalgamating, does not drop the compiled list.
  if (value == FCubeSize) return;
  FCubeSize = value;
  StructureChanged();
}

void TGLDummyCube::SetVisibleAtRunTime(bool value) {
  if (value == FVisibleAtRunTime) return;
  FVisibleAtRunTime = value;
  StructureChanged();
}

void TGLDummyCube::SetAmalgamate(bool value) {
  if (value == FAmalgamate) return;
  FAmalgamate = value;
  // The list must be dropped here: the StructureChanged below releases it only while FAmalgamate
  // is true, which it no longer is, so the name would otherwise linger until destruction.
  if (!FAmalgamate) ReleaseGroupList();
  StructureChanged();
}

void TGLDummyCube::AssignFrom(const TGLBaseSceneObject& source) {
  const auto* cube = dynamic_cast<const TGLDummyCube*>(&source);
  // Self-assignment and non-cube sources skip the copy; a non-cube source still reaches the base
  // AssignFrom.
  if (cube && cube != this) {
    FCubeSize = cube->FCubeSize;
    FEdgeColor->SetDirectColor(cube->FEdgeColor->Color());
    FVisibleAtRunTime = cube->FVisibleAtRunTime;
    // Amalgamate goes through its setter, so switching it off also releases the group list.
    SetAmalgamate(cube->FAmalgamate);
    StructureChanged();
  }
  TGLCameraInvariantObject::AssignFrom(source);
}

TVector4f TGLDummyCube::AxisAlignedDimensionsUnscaled() {
  // fabs keeps the extents positive: CubeSize -2 gives (1, 1, 1, 0).
  const float h = std::fabs(FCubeSize) * 0.5f;
  return {h, h, h, 0};
}

bool TGLDummyCube::RayCastIntersect(const TVector4f&, const TVector4f&, TVector4f*, TVector4f*) {
  return false;
}

TVector4f TGLDummyCube::BarycenterAbsolutePosition() {
  if (Count() == 0) return AbsolutePosition();
  TVector4f sum{0, 0, 0, 0};
  // Each child counts once, whatever its size, and its own barycentre is taken recursively:
  // children at (0, 0, 0) and (2, 4, 0) give (1, 2, 0).
  for (int i = 0; i < Count(); ++i) sum = AddVector(sum, Get(i)->BarycenterAbsolutePosition());
  return ScaleVector(sum, 1.0f / float(Count()));
}

void TGLDummyCube::BuildList(TGLRenderContextInfo& rci) {
  if (!IsDesigning() && !FVisibleAtRunTime) return;
  TGLStateCache& states = *rci.GLStates;
  // The wireframe's states stay with the wireframe; the children draw as if it were not there.
  states.PushAttrib(StateTypeBit(sttEnable) | StateTypeBit(sttCurrent) | StateTypeBit(sttLine) |
                    StateTypeBit(sttLighting) | StateTypeBit(sttColorBuffer));
  states.Disable(stLighting);
  states.Enable(stLineSmooth);
  states.Enable(stLineStipple);
  states.SetLineStipple(1, 0xCCCC);
  states.Enable(stBlend);
  states.SetBlendFunc(bfSrcAlpha, bfOneMinusSrcAlpha);
  states.SetLineWidth(1);
  // The edge colour's alpha takes effect through the blending enabled above.
  gl::Color4fv(FEdgeColor->AsAddress());
  const float h = FCubeSize * 0.5f;
  // The strip's ten vertices trace nine of the cube's twelve edges (the +X face, a +X to -X edge,
  // three -X edges, and back along X). The three GL_LINES pairs add the remaining three edges.
  gl::Begin(GL_LINE_STRIP);
  gl::Vertex3f(h, -h, -h);
  gl::Vertex3f(h, h, -h);
  gl::Vertex3f(h, h, h);
  gl::Vertex3f(h, -h, h);
  gl::Vertex3f(h, -h, -h);
  gl::Vertex3f(-h, -h, -h);
  gl::Vertex3f(-h, -h, h);
  gl::Vertex3f(-h, h, h);
  gl::Vertex3f(-h, h, -h);
  gl::Vertex3f(h, h, -h);
  gl::End();
  gl::Begin(GL_LINES);
  gl::Vertex3f(h, h, h);
  gl::Vertex3f(-h, h, h);
  gl::Vertex3f(-h, -h, -h);
  gl::Vertex3f(-h, h, -h);
  gl::Vertex3f(h, -h, h);
  gl::Vertex3f(-h, -h, h);
  gl::End();
  // This pops the attributes pushed above, so lighting, blending, stipple and line width return to
  // their earlier state.
  states.PopAttrib();
}

void TGLDummyCube::DoRender(TGLRenderContextInfo& rci, bool renderSelf, bool renderChildren) {
  // The handler vetoes before any list work, so a hidden group neither compiles nor calls its
  // list.
  if (OnVisibilityDetermination && !OnVisibilityDetermination(this, rci)) return;
  // While an enclosing group is compiling (rci.Amalgamating), this group draws into that list and
  // does not open one of its own.
  if (!FAmalgamate || rci.Amalgamating) {
    TGLCameraInvariantObject::DoRender(rci, renderSelf, renderChildren);
    return;
  }
  TGLContext* context = TGLContext::CurrentGLContext();
  Assert(context != nullptr, "No current rendering context");
  TGLStateCache& states = *rci.GLStates;
  // A list is built when none exists or when the current context's share group differs from the
  // stored one. For example, a list made for share group 1 is rebuilt when drawn in share group 2.
  if (FGroupList.Name == 0 || FGroupList.ShareGroup != context->ShareGroup()) {
    // A name of another context dies with that context.
    FGroupList = {};
    const uint32_t name = gl::GenLists(1);
    // If no name is available, the group draws nothing this frame, and the next frame tries again.
    if (name == 0) return;
    FGroupList = {context->ShareGroup(), name};
    // GL_COMPILE records without executing, so the group appears only through the CallList at the
    // end, both on the building frame and on later ones.
    states.NewList(name, GL_COMPILE);
    // Children are recorded relative to this group, so the list stays right when the camera
    // or the group moves.
    TGLTransformation& pipeline = *rci.PipelineTransformation;
    pipeline.BeginRelativeList();
    rci.Amalgamating = true;
    try {
      TGLCameraInvariantObject::DoRender(rci, renderSelf, renderChildren);
    } catch (...) {
      rci.Amalgamating = false;
      pipeline.EndRelativeList();
      states.EndList();
      ReleaseGroupList();
      throw;
    }
    // These steps close things in the reverse order of their opening above.
    rci.Amalgamating = false;
    pipeline.EndRelativeList();
    states.EndList();
  }
  states.CallList(FGroupList.Name);
}

void TGLDummyCube::StructureChanged() {
  // The list is released only while amalgamating; a non-amalgamated cube has no list to drop.
  if (FAmalgamate) ReleaseGroupList();
  TGLCameraInvariantObject::StructureChanged();
}

void TGLDummyCube::DestroyHandle() {
  // This releases the GL list along with the base handle.
  ReleaseGroupList();
  TGLCameraInvariantObject::DestroyHandle();
}

void TGLDummyCube::ReleaseGroupList() {
  if (FGroupList.Name == 0) return;
  TGLContext* context = TGLContext::CurrentGLContext();
  // A name from another share group cannot be deleted through this context, so it is only
  // forgotten.
  if (context && context->ShareGroup() == FGroupList.ShareGroup)
    gl::DeleteLists(FGroupList.Name, 1);
  FGroupList = {};
}

const TPropertyTable& TGLDummyCube::Properties() {
  using C = TGLDummyCube;
  // The table is a function-local static, built on the first call. The colour entry reaches the
  // cube's own TGLColor through a reference-returning lambda, so stored values edit that object in
  // place.
  static const TPropertyTable table(
      TGLCameraInvariantObject::Properties(),
      {FloatProperty<C>("CubeSize", &C::SetCubeSize, &C::CubeSize),
       BoolProperty<C>("VisibleAtRunTime", &C::SetVisibleAtRunTime, &C::VisibleAtRunTime),
       BoolProperty<C>("Amalgamate", &C::SetAmalgamate, &C::Amalgamate),
       ColorProperty<C>("EdgeColor.Color", [](C& o) -> TGLColor& { return o.EdgeColor(); })});
  return table;
}

}  // namespace ukh
