// Small 3DS files that cost far more to import than their size suggests, for the tests and
// benchmarks that keep the import bounded: many empty meshes, with or without a long
// keyframer segment (empty morph targets per object) and with or without material groups
// (a library material per mesh, each needing a fresh name).
#pragma once

#include <string>

#include "tests/formats/Fixture3DS.h"

namespace ukh::test3ds {

// `meshes` named objects whose triangle meshes hold nothing; with `segmentEnd` >= 0, a
// keyframer whose segment runs from 0 to it.
inline Bytes ManyEmptyMeshes(int meshes, int segmentEnd = -1) {
  Bytes objects;
  for (int i = 0; i < meshes; ++i) {
    std::string name = "m";  // not "m" + ...: GCC 12 at -O3 warns falsely (-Wrestrict)
    name += std::to_string(i);
    const Bytes object = Chunk(tag3ds::NAMED_OBJECT, {Str(name), Chunk(tag3ds::N_TRI_OBJECT)});
    objects.insert(objects.end(), object.begin(), object.end());
  }
  const Bytes keyframer =
      segmentEnd < 0 ? Bytes{}
                     : Chunk(tag3ds::KFDATA, {Chunk(tag3ds::KFSEG, {I32(0), I32(segmentEnd)})});
  return Chunk(tag3ds::M3DMAGIC, {Chunk(tag3ds::MDATA, {objects}), keyframer});
}

}  // namespace ukh::test3ds
