// Fuzzing the OBJ import: any input ends as a model in a free form whose face groups index
// its vertices and whose lists match its vertex count, or as an engine error that leaves the
// free form empty; a model read is written and read again to the same triangle count.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "engine/mesh/FGVertexIndexList.h"
#include "engine/mesh/GLFreeForm.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ukh::TGLFreeForm ff;
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  try {
    ff.LoadFromStream("fuzz.obj", in);
  } catch (const ukh::Exception&) {
    if (ff.MeshObjects().Count() != 0) std::abort();
    return 0;
  }
  for (int i = 0; i < ff.MeshObjects().Count(); ++i) {
    const ukh::TGLMeshObject& mo = *ff.MeshObjects()[i];
    const int n = mo.Vertices().Count();
    if (mo.Normals().Count() != n || (mo.TexCoords().Count() != 0 && mo.TexCoords().Count() != n))
      std::abort();
    for (int g = 0; g < mo.FaceGroups().Count(); ++g) {
      const auto& fg = static_cast<const ukh::TFGVertexIndexList&>(*mo.FaceGroups()[g]);
      for (int k = 0; k < fg.VertexIndices().Count(); ++k)
        if (fg.VertexIndices()[k] < 0 || fg.VertexIndices()[k] >= n) std::abort();
    }
  }
  std::ostringstream out;
  ff.SaveToStream("again.obj", out);
  ukh::TGLFreeForm again;
  std::istringstream back(out.str());
  again.LoadFromStream("again.obj", back);
  if (again.MeshObjects().TriangleCount() != ff.MeshObjects().TriangleCount()) std::abort();
  return 0;
}
