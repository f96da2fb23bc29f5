// TGLOBJVectorFile: Wavefront OBJ models, read into mesh objects and written from them, with
// their MTL material libraries. Registered for "obj".
//
// Reading: one mesh object per OBJ object with faces, one face group per material in it,
// polygons as fans of triangles. A vertex of the mesh object is each distinct corner
// (position, texture coordinate, normal); an object whose corners use its own elements in
// step (as written here) keeps exactly its elements, unused ones too. Corners without a
// normal get the area-weighted normal of their faces. Materials named in the MTL files
// beside the OBJ are added to the mesh's material library, when it has one.
//
// Writing: every mesh object with triangles as an object, its vertices, texture coordinates
// and normals in step, the triangles of its face groups under their materials' names. Saved
// to a file, the materials go to an MTL file beside it.
#pragma once

#include <string>
#include <string_view>

#include "engine/mesh/GLVectorFile.h"

namespace ukh {

class EGLFileOBJ : public Exception {
 public:
  explicit EGLFileOBJ(const std::string& message) : Exception(message) {}
};

class TGLOBJVectorFile : public TGLVectorFile {
 public:
  explicit TGLOBJVectorFile(TPersistent* owner) : TGLVectorFile(owner) {}
  std::string ClassName() const override { return "TGLOBJVectorFile"; }
  TGLDataFileCapabilities Capabilities() const override { return dfcRead | dfcWrite; }
  // MTL files named by the text are looked for beside the resource name.
  void LoadFromStream(std::istream& stream) override;
  void LoadFromText(std::string_view text);
  // The OBJ text alone.
  void SaveToStream(std::ostream& stream) override;
  // The OBJ file and, when its faces name materials, "<name without extension>.mtl" beside it,
  // named by the OBJ's mtllib statement.
  void SaveToFile(const std::string& fileName) override;
};

// Registers "obj" for TGLOBJVectorFile.
void RegisterOBJVectorFileFormats(TGLVectorFileFormatsList& list);

}  // namespace ukh
