// libFuzzer target for the OBJ and MTL reader and writer: any input reads to a document whose
// corners all lie within its lists, and whose written text reads back to the same document,
// or fails with EObjError; read as MTL, it gives materials or EObjError.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "engine/formats/ObjFile.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

bool Same(const ukh::TObjDocument& a, const ukh::TObjDocument& b) {
  if (a.Positions != b.Positions || a.TexCoords != b.TexCoords || a.Normals != b.Normals ||
      a.Objects.size() != b.Objects.size())
    return false;
  for (size_t i = 0; i < a.Objects.size(); ++i) {
    const auto &p = a.Objects[i], &q = b.Objects[i];
    if (p.Groups.size() != q.Groups.size()) return false;
    for (size_t g = 0; g < p.Groups.size(); ++g)
      if (p.Groups[g].Corners != q.Groups[g].Corners ||
          p.Groups[g].FaceSizes != q.Groups[g].FaceSizes)
        return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    const ukh::TObjDocument doc = ukh::ReadObj(text, "fuzz.obj");
    for (const ukh::TObjObject& o : doc.Objects)
      for (const ukh::TObjFaceGroup& g : o.Groups) {
        size_t corners = 0;
        for (const int32_t n : g.FaceSizes) {
          Check(n >= 3);
          corners += size_t(n);
        }
        Check(corners == g.Corners.size());
        for (const ukh::TObjCorner& c : g.Corners) {
          Check(c.Vertex >= 0 && size_t(c.Vertex) < doc.Positions.size());
          Check(c.TexCoord < 0 || size_t(c.TexCoord) < doc.TexCoords.size());
          Check(c.Normal < 0 || size_t(c.Normal) < doc.Normals.size());
        }
      }
    Check(Same(ukh::ReadObj(ukh::WriteObj(doc), "again.obj"), doc));
  } catch (const ukh::EObjError&) {
  }
  try {
    ukh::ReadMtl(text, "fuzz.mtl");
  } catch (const ukh::EObjError&) {
  }
  return 0;
}
