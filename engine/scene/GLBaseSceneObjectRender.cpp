// The render traversal of scene objects: visibility, the per-level model matrix, display-list
// caching of each object's geometry, and the sorted drawing of children.
#include <cmath>
#include <utility>

#include "engine/base/Exception.h"
#include "engine/gl/GLApi.h"
#include "engine/gl/GLContext.h"
#include "engine/gl/GLStateCache.h"
#include "engine/gl/GLTransformation.h"
#include "engine/scene/GLBaseSceneObject.h"

namespace ukh {

namespace {

// A sphere is clipped as soon as it lies wholly behind one of the six planes.
bool IsVolumeClipped(const TVector4f& center, float radius, const TVector4f (&frustum)[6]) {
  // d is the plane equation evaluated at the centre, summed in double precision. The sphere is
  // clipped only when d falls below minus the radius, so the whole sphere lies on the negative
  // side of that plane. Example: with radius 2, d = -3 is clipped, while d = -1 is not, because
  // the sphere still crosses the plane.
  const float negRadius = -radius;
  for (const TVector4f& p : frustum) {
    const double d =
        double(p.X) * center.X + double(p.Y) * center.Y + double(p.Z) * center.Z + double(p.W);
    if (float(d) < negRadius) return true;
  }
  return false;
}

// Ascending keys; objects move with their keys.
void QuickSort(std::vector<float>& keys, std::vector<TGLBaseSceneObject*>& objs, int lo, int hi) {
  // Hoare partition over the inclusive range [lo, hi]. The loop takes the place of the second
  // recursive call, so each pass narrows lo or hi to the larger half.
  while (lo < hi) {
    const float pivot = keys[(lo + hi) / 2];
    int i = lo, j = hi;
    while (i <= j) {
      while (keys[i] < pivot) ++i;
      while (keys[j] > pivot) --j;
      // Keys equal to the pivot are swapped too. This stops the two scans, so neither index runs
      // past the range.
      if (i <= j) {
        std::swap(keys[i], keys[j]);
        std::swap(objs[i], objs[j]);
        ++i;
        --j;
      }
    }
    // Recurse into the smaller half so the depth stays logarithmic.
    if (j - lo < hi - i) {
      QuickSort(keys, objs, lo, j);
      lo = i;
    } else {
      QuickSort(keys, objs, i, hi);
      hi = j;
    }
  }
}

// Red X, green Y, blue Z, dotted, from -length to +length.
void DrawAxes(TGLRenderContextInfo& rci, uint16_t pattern) {
  TGLStateCache& states = *rci.GLStates;
  // The half-length of each axis is the span from the near to the far clipping distance. It falls
  // back to 1 when that span is not positive.
  const float length = rci.Rcci.FarClippingDistance - rci.Rcci.NearClippingDistance;
  const float l = length > 0 ? length : 1;
  // The enable, current, line and lighting groups are saved here so that the PopAttrib after
  // drawing restores everything the axes change.
  states.PushAttrib(StateTypeBit(sttEnable) | StateTypeBit(sttCurrent) | StateTypeBit(sttLine) |
                    StateTypeBit(sttLighting));
  states.Disable(stLighting);
  states.Enable(stLineStipple);
  states.SetLineStipple(1, pattern);
  states.SetLineWidth(1);
  gl::Begin(GL_LINES);
  // Each axis is drawn as two segments from the origin: a half-bright colour toward minus and the
  // full colour toward plus.
  gl::Color3f(0.5f, 0, 0);
  gl::Vertex3f(0, 0, 0);
  gl::Vertex3f(-l, 0, 0);
  gl::Color3f(1, 0, 0);
  gl::Vertex3f(0, 0, 0);
  gl::Vertex3f(l, 0, 0);
  gl::Color3f(0, 0.5f, 0);
  gl::Vertex3f(0, 0, 0);
  gl::Vertex3f(0, -l, 0);
  gl::Color3f(0, 1, 0);
  gl::Vertex3f(0, 0, 0);
  gl::Vertex3f(0, l, 0);
  gl::Color3f(0, 0, 0.5f);
  gl::Vertex3f(0, 0, 0);
  gl::Vertex3f(0, 0, -l);
  gl::Color3f(0, 0, 1);
  gl::Vertex3f(0, 0, 0);
  gl::Vertex3f(0, 0, l);
  gl::End();
  states.PopAttrib();
}

// GetHandle and the list bookkeeping key each display list by this share group, so contexts that
// share lists reuse one name.
uint64_t CurrentShareGroup() {
  TGLContext* context = TGLContext::CurrentGLContext();
  Assert(context != nullptr, "No current rendering context");
  return context->ShareGroup();
}

}  // namespace

void TGLBaseSceneObject::Render(TGLRenderContextInfo& rci) {
  // An object that cannot be picked is skipped with its whole subtree during the picking pass.
  if (rci.DrawState == TGLDrawState::dsPicking && !Pickable()) return;

  bool drawSelf = true;
  // Under object-based culling only the object itself is tested, and its children are still
  // visited. Under hierarchical culling, a clipped box that includes the children also skips them.
  bool drawChildren = Count() > 0;
  switch (rci.VisibilityCulling) {
    case TGLVisibilityCulling::vcInherited:
    case TGLVisibilityCulling::vcNone:
      break;
    case TGLVisibilityCulling::vcObjectBased:
      if (!(FObjectStyle & osNoVisibilityCulling))
        drawSelf = !IsVolumeClipped(BarycenterAbsolutePosition(),
                                    VectorLength(AxisAlignedDimensions()), rci.Rcci.Frustum);
      break;
    case TGLVisibilityCulling::vcHierarchical:
      if (!(FObjectStyle & osNoVisibilityCulling)) {
        // The cached box is in object space; the frustum is in world space.
        const TAABB box =
            AABBTransform(BBToAABB(BoundingBoxIncludingChildrenEx()), AbsoluteMatrix());
        // The sphere wraps the world-space box. Example: min (0,0,0) and max (2,2,2) give centre
        // (1,1,1) and radius √12 / 2 ≈ 1.73.
        const TVector3f c = ScaleVector(AddVector(box.Min, box.Max), 0.5f);
        const float radius = VectorDistance(box.Min, box.Max) * 0.5f;
        drawSelf = !IsVolumeClipped(PointMake(c), radius, rci.Rcci.Frustum);
      }
      drawChildren = drawChildren && drawSelf;
      break;
    default:
      throw EAssertionFailed("Unknown visibility culling option");
  }
  if (!drawSelf && !drawChildren) return;

  TGLTransformation& pipeline = *rci.PipelineTransformation;
  pipeline.Push();
  try {
    // The stale local matrix is rebuilt here because the proxy branch reads LocalMatrix, which
    // never rebuilds it.
    if (FChanges & ocTransformation) RebuildMatrix();
    // A proxied sub-object is placed relative to the model matrix already on the pipeline rather
    // than by its own absolute matrix.
    if (rci.ProxySubObject)
      pipeline.SetModelMatrix(MultiplyMatrices(LocalMatrix(), pipeline.ModelMatrix()));
    else
      pipeline.SetModelMatrix(AbsoluteMatrix());

    TGLStateCache& states = *rci.GLStates;
    const bool ignoreDepth = (FObjectStyle & osIgnoreDepthBuffer) != 0;
    if (drawSelf) {
      if (ShowAxes()) DrawAxes(rci, 0xCCCC);
      // Depth testing is switched back on only if it was on before, so an object that ignores
      // depth leaves the state as it found it.
      const bool depthWasOn = states.IsEnabled(stDepthTest);
      if (ignoreDepth) states.Disable(stDepthTest);
      DoRender(rci, true, drawChildren);
      if (ignoreDepth && depthWasOn) states.Enable(stDepthTest);
    } else {
      // When only children are drawn, the toggle follows rci.BufferDepthTest instead of querying
      // the state cache.
      const bool toggle = ignoreDepth && rci.BufferDepthTest;
      if (toggle) states.Disable(stDepthTest);
      DoRender(rci, false, drawChildren);
      if (toggle) states.Enable(stDepthTest);
    }
  } catch (...) {
    pipeline.Pop();
    throw;
  }
  // Whatever is drawn next sets its own model matrix first (objects draw themselves before
  // their children), so reloading the parent's model-view here would be a wasted call; the
  // scene render brings GL back in line when the tree is done.
  pipeline.PopKeepModelView();
}

void TGLBaseSceneObject::DoRender(TGLRenderContextInfo& rci, bool renderSelf, bool renderChildren) {
  if (renderSelf) RenderSelf(rci);
  if (renderChildren) RenderChildren(0, Count() - 1, rci);
}

void TGLBaseSceneObject::RenderSelf(TGLRenderContextInfo& rci) {
  // Direct drawing and amalgamation issue the geometry immediately, and no list is created or
  // used.
  if ((FObjectStyle & osDirectDraw) || rci.Amalgamating) {
    BuildList(rci);
    return;
  }
  const uint32_t name = GetHandle(rci);
  // A name of 0 means list allocation failed, and nothing is drawn.
  if (name != 0) rci.GLStates->CallList(name);
}

void TGLBaseSceneObject::BuildList(TGLRenderContextInfo&) {}

uint32_t TGLBaseSceneObject::GetHandle(TGLRenderContextInfo& rci) {
  const uint64_t group = CurrentShareGroup();
  TListHandle* handle = nullptr;
  // Each matching entry overwrites the previous one, so the last one found for the group wins.
  for (TListHandle& h : FListHandle)
    if (h.ShareGroup == group) handle = &h;
  if (!handle) {
    // A new entry starts with DataChanged set, so it is compiled below before its first use.
    const uint32_t name = gl::GenLists(1);
    if (name == 0) return 0;
    FListHandle.push_back({group, name, true});
    handle = &FListHandle.back();
  }
  // The structure flag is consumed once here. Every group's list is marked stale, so each context
  // recompiles on its own next GetHandle.
  if (FChanges & ocStructure) {
    ClearStructureChanged();
    // The geometry changed for every context that holds a copy of it.
    for (TListHandle& h : FListHandle) h.DataChanged = true;
  }
  if (!handle->DataChanged) return handle->Name;

  TGLStateCache& states = *rci.GLStates;
  states.NewList(handle->Name, GL_COMPILE);
  // The list is closed even when BuildList throws, so compilation is never left open.
  try {
    BuildList(rci);
  } catch (...) {
    states.EndList();
    throw;
  }
  states.EndList();
  handle->DataChanged = false;
  return handle->Name;
}

bool TGLBaseSceneObject::ListHandleAllocated() const {
  // While a structural change is pending, the list for this context is treated as not usable.
  if (FChanges & ocStructure) return false;
  TGLContext* context = TGLContext::CurrentGLContext();
  if (!context) return false;
  for (const TListHandle& h : FListHandle)
    if (h.ShareGroup == context->ShareGroup()) return !h.DataChanged;
  return false;
}

void TGLBaseSceneObject::DestroyHandle() {
  if (FListHandle.empty()) return;
  TGLContext* context = TGLContext::CurrentGLContext();
  const uint64_t group = context ? context->ShareGroup() : 0;
  // Names of other groups die with their contexts.
  for (const TListHandle& h : FListHandle)
    if (h.ShareGroup == group) gl::DeleteLists(h.Name, 1);
  // Every entry is dropped, including those whose names were not deleted because their group is
  // not current.
  FListHandle.clear();
}

void TGLBaseSceneObject::RenderChildren(int first, int last, TGLRenderContextInfo& rci) {
  // An empty or out-of-range span draws nothing. With no children, the range 0 to -1 lands here.
  if (first > last || last >= Count() || first < 0) return;
  const TGLVisibilityCulling savedCulling = rci.VisibilityCulling;
  // This object's culling mode applies to its whole subtree and is restored on every exit.
  if (VisibilityCulling() != TGLVisibilityCulling::vcInherited)
    rci.VisibilityCulling = VisibilityCulling();

  // A single child is drawn without sorting, so the sorting mode is left untouched.
  if (first == last) {
    TGLBaseSceneObject* child = Get(first);
    if (child->Visible()) child->Render(rci);
  } else {
    const TGLObjectsSorting savedSorting = rci.ObjectsSorting;
    if (ObjectsSorting() != TGLObjectsSorting::osInherited) rci.ObjectsSorting = ObjectsSorting();
    distList.clear();
    objList.clear();
    const size_t step = size_t(Count());
    auto collect = [&](TGLBaseSceneObject* child, float key) {
      // Grown in steps of the number of children, then reused frame after frame.
      if (distList.size() == distList.capacity()) {
        distList.reserve(distList.capacity() + step);
        objList.reserve(objList.capacity() + step);
      }
      distList.push_back(key);
      objList.push_back(child);
    };
    auto sqrDistance = [&](TGLBaseSceneObject* child) {
      return VectorDistance2(child->BarycenterAbsolutePosition(), rci.CameraPosition);
    };
    try {
      switch (rci.ObjectsSorting) {
        case TGLObjectsSorting::osNone:
          for (int i = first; i <= last; ++i)
            if (Get(i)->Visible()) Get(i)->Render(rci);
          break;
        case TGLObjectsSorting::osRenderFarthestFirst:
          for (int i = first; i <= last; ++i)
            if (Get(i)->Visible()) collect(Get(i), 1 + sqrDistance(Get(i)));
          break;
        case TGLObjectsSorting::osRenderBlendedLast:
          for (int i = first; i <= last; ++i) {
            TGLBaseSceneObject* child = Get(i);
            if (!child->Visible()) continue;
            // Opaque children draw at once in list order. Blended ones are collected and drawn
            // afterwards, farthest first.
            if (child->Blended())
              collect(child, 1 + sqrDistance(child));
            else
              child->Render(rci);
          }
          break;
        case TGLObjectsSorting::osRenderNearestFirst:
          for (int i = first; i <= last; ++i)
            if (Get(i)->Visible()) collect(Get(i), -1 - sqrDistance(Get(i)));
          break;
        default:
          throw EAssertionFailed();
      }
      if (!distList.empty()) {
        QuickSort(distList, objList, 0, int(distList.size()) - 1);
        // The reverse walk turns the ascending sort into descending key order.
        for (size_t i = objList.size(); i-- > 0;) objList[i]->Render(rci);
      }
    } catch (...) {
      // Both saved modes are restored before rethrowing, so the caller's rci is unchanged.
      rci.ObjectsSorting = savedSorting;
      rci.VisibilityCulling = savedCulling;
      throw;
    }
    rci.ObjectsSorting = savedSorting;
  }
  rci.VisibilityCulling = savedCulling;
}

}  // namespace ukh
