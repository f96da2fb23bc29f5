// Wavefront OBJ geometry and its MTL material libraries as plain data: a reader of the text
// that checks every statement it uses (numbers, index ranges, corner counts) and names the
// file and line of the first fault, and a writer of the same data.
//
// What is read: v, vt, vn, f (three or more corners, positive or negative indices), o and g
// (each starts a new object), usemtl (starts the faces of a material in the current object;
// faces of one material in one object are kept together), mtllib. Other statements (s, l, p,
// curves, ...) are skipped. Of MTL: newmtl, Ka, Kd, Ks, Ns, d, Tr and map_Kd.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/base/Exception.h"
#include "engine/math/Vector.h"

namespace ukh {

class EObjError : public Exception {
 public:
  explicit EObjError(const std::string& message) : Exception(message) {}
};

// One face corner: 0-based indices into the document's lists, -1 where the corner has none.
struct TObjCorner {
  int32_t Vertex = -1, TexCoord = -1, Normal = -1;
  friend bool operator==(const TObjCorner&, const TObjCorner&) = default;
};

// The faces of one material in one object, in file order.
struct TObjFaceGroup {
  std::string Material;  // empty for faces before any usemtl
  std::vector<TObjCorner> Corners;
  std::vector<int32_t> FaceSizes;  // corners of each face, three or more
};

// An object's elements are those defined between its o (or g) statement and the next: a
// writer that keeps each object's vertices together (as ours does) lets a reader give the
// object exactly those, used by its faces or not.
struct TObjObject {
  std::string Name;
  std::vector<TObjFaceGroup> Groups;
  int32_t FirstPosition = 0, PositionCount = 0;
  int32_t FirstTexCoord = 0, TexCoordCount = 0;
  int32_t FirstNormal = 0, NormalCount = 0;
};

struct TObjDocument {
  std::vector<TVector3f> Positions, Normals;
  std::vector<TVector3f> TexCoords;  // (u, v, w), w 0 when not given
  std::vector<TObjObject> Objects;   // objects without faces are left out
  std::vector<std::string> MaterialLibraries;
};

struct TMtlMaterial {
  std::string Name;
  TVector3f Ambient{0.2f, 0.2f, 0.2f}, Diffuse{0.8f, 0.8f, 0.8f}, Specular{0, 0, 0};
  float Shininess = 0;  // Ns, 0 to 1000
  float Dissolve = 1;   // d, or 1 - Tr
  std::string DiffuseMap;
};

// A name (object, material, library) as it reads back from what the writer wrote: '#' (a
// comment) and line feeds become '_' and spaces at either end go. Names the reader gave come
// back unchanged.
std::string ObjName(const std::string& name);

// `fileName` names the input in error messages: "<file>", line <n>: <what>.
TObjDocument ReadObj(std::string_view text, const std::string& fileName);
std::vector<TMtlMaterial> ReadMtl(std::string_view text, const std::string& fileName);

// Text that ReadObj reads back to the same document (numbers in their shortest exact form):
// each object's elements after its o statement, elements of no object before the next one.
// The faces must use only elements up to the end of their object's. `mtlLibrary`, when not
// empty, is named in a mtllib statement.
std::string WriteObj(const TObjDocument& document, const std::string& mtlLibrary = {});
std::string WriteMtl(const std::vector<TMtlMaterial>& materials);

}  // namespace ukh
