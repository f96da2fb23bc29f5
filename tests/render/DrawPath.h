// One switch for the way meshes reach GL, for the pixel tests and the benchmarks: buffer
// objects, locked client arrays, plain client arrays or display lists. It narrows what the
// context reports (no buffer objects, no compiled arrays) and, for display lists, has every
// free form under `root` draw through its cached list (UseMeshMaterials off). Apply it to
// meshes that have not been drawn yet: a mesh object that once drew without buffer objects
// keeps to that.
#pragma once

#include "engine/gl/GLContext.h"
#include "engine/mesh/GLBaseMesh.h"

namespace ukh::test {

enum class TDrawPath { BufferObjects, LockedArrays, ClientArrays, DisplayList };
inline constexpr TDrawPath cDrawPaths[] = {TDrawPath::BufferObjects, TDrawPath::LockedArrays,
                                           TDrawPath::ClientArrays, TDrawPath::DisplayList};

inline const char* DrawPathName(TDrawPath path) {
  switch (path) {
    case TDrawPath::BufferObjects:
      return "BufferObjects";
    case TDrawPath::LockedArrays:
      return "LockedArrays";
    case TDrawPath::ClientArrays:
      return "ClientArrays";
    case TDrawPath::DisplayList:
      return "DisplayList";
  }
  return "?";
}

inline void UseDisplayLists(TGLBaseSceneObject& root, bool on) {
  if (auto* mesh = dynamic_cast<TGLBaseMesh*>(&root)) mesh->SetUseMeshMaterials(!on);
  for (int i = 0; i < root.Count(); ++i) UseDisplayLists(*root.Get(i), on);
}

inline void ForceDrawPath(TDrawPath path, TGLContext& context, TGLBaseSceneObject& root) {
  context.RestrictFeatures([path](gl::TGLFeatures& f) {
    if (path != TDrawPath::BufferObjects) f.ARB_vertex_buffer_object = false;
    if (path == TDrawPath::ClientArrays) f.EXT_compiled_vertex_array = false;
  });
  UseDisplayLists(root, path == TDrawPath::DisplayList);
}

}  // namespace ukh::test
