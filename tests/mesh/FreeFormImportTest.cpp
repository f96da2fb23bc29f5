// The free form and the 3DS import on fixtures built in the test: smoothing-group splitting
// and its normals, the 65535-vertex limit, material groups and their lightmaps, the registry's
// extension lookup and its messages, extents, and loads that fail on malformed content leaving
// nothing behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/gl/GLMaterialLibrary.h"
#include "engine/gl/GLTexture.h"
#include "engine/mesh/FGVertexIndexList.h"
#include "engine/mesh/GL3DSVectorFile.h"
#include "engine/mesh/GLFile3DSCamera.h"
#include "engine/mesh/GLFile3DSLight.h"
#include "engine/mesh/GLFreeForm.h"
#include "engine/mesh/GLMorphableMeshObject.h"
#include "tests/formats/Fixture3DS.h"
#include "tests/mesh/Bombs3DS.h"

namespace ukh {
namespace {

using namespace test3ds;

// Builds a SMOOTH_GROUP chunk whose payload is the given masks as 32-bit values in face order;
// Smooth({1, 2}) gives face 0 mask 1 and face 1 mask 2.
Bytes Smooth(std::initializer_list<uint32_t> masks) {
  Bytes b;
  for (uint32_t m : masks) b = Cat({b, U32(m)});
  return Chunk(tag3ds::SMOOTH_GROUP, {b});
}

// The payload is the group's name, a 16-bit count taken from the list itself, then each face index
// as 16 bits, so the count always matches the indices written after it.
Bytes MatGroup(const std::string& name, std::initializer_list<uint16_t> faces) {
  Bytes b = Cat({Str(name), U16(uint16_t(faces.size()))});
  for (uint16_t f : faces) b = Cat({b, U16(f)});
  return Chunk(tag3ds::MSH_MAT_GROUP, {b});
}

// A MAT_ENTRY holding only its MAT_NAME; material groups refer to it by that name.
Bytes Material(const std::string& name) {
  return Chunk(tag3ds::MAT_ENTRY, {Chunk(tag3ds::MAT_NAME, {Str(name)})});
}

// Copies the bytes into a string stream and loads under `name`; the registry picks the reader by
// the extension of that name, so the default routes to the 3DS import, and failure messages are
// expected to quote it.
void Load(TGLBaseMesh& ff, const Bytes& b, const std::string& name = "fixture.3ds") {
  std::istringstream in(std::string(b.begin(), b.end()));
  ff.LoadFromStream(name, in);
}

// The static_cast is unchecked: it assumes the group at that place was made by the 3DS import as a
// vertex-index list.
TFGVertexIndexList& Group(TGLBaseMesh& ff, int mesh, int group) {
  return *static_cast<TFGVertexIndexList*>(ff.MeshObjects()[mesh]->FaceGroups()[group]);
}

// Cube faces are triangle pairs (2k, 2k + 1).
struct SmoothCase {
  // Label shown by SCOPED_TRACE when a case fails.
  const char* what;
  // Extra chunk for BoxObject; empty means the box has no smoothing-group chunk.
  Bytes smoothing;
  // Expected count of both vertices and normals after the corners are split.
  int vertices;
};

// The box has 8 corners and 12 triangles, so the vertex count shows what merged: 36 keeps all 36
// face corners apart, 24 gives four per cube side, 8 merges everything. The cases show the lowest
// set bit decides: 3 and 1 both have bit 0 lowest and merge to 8, while 2 and 3 differ, so each
// group keeps its own 8 corners, 16 in all.
TEST(Import3DS, SmoothingGroupsDecideWhichCornersShareAVertex) {
  const SmoothCase cases[] = {
      {"no smoothing groups: every corner its own vertex", {}, 36},
      {"mask 0 everywhere: every shared corner split", Smooth({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}),
       36},
      {"one group per cube face", Smooth({1, 1, 2, 2, 4, 4, 8, 8, 16, 16, 32, 32}), 24},
      {"only the lowest bit counts", Smooth({3, 1, 0x82, 2, 4, 0xC, 8, 8, 0x30, 16, 32, 0xFFE0}),
       24},
      {"one group for all", Smooth({1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}), 8},
      {"masks 0x3 and 0x1 smooth together", Smooth({3, 1, 3, 1, 1, 3, 1, 3, 1, 1, 3, 1}), 8},
      {"masks 0x2 and 0x3 do not", Smooth({2, 3, 2, 3, 2, 3, 2, 3, 2, 3, 2, 3}), 16},
  };
  // A fresh free form per case, so nothing carries over between loads.
  for (const SmoothCase& c : cases) {
    SCOPED_TRACE(c.what);
    TGLFreeForm ff;
    Load(ff, MeshFile({BoxObject("box", {c.smoothing})}));
    ASSERT_EQ(ff.MeshObjects().Count(), 1);
    TGLMeshObject& mo = *ff.MeshObjects()[0];
    EXPECT_EQ(mo.Vertices().Count(), c.vertices);
    EXPECT_EQ(mo.Normals().Count(), c.vertices);
    ASSERT_EQ(mo.FaceGroups().Count(), 1);
    const TFGVertexIndexList& g = Group(ff, 0, 0);
    // The index count is 12 faces × 3 = 36 whatever the split; only the vertex array grows or
    // shrinks.
    ASSERT_EQ(g.VertexIndices().Count(), 36);
    for (int i = 0; i < 36; ++i) ASSERT_LT(g.VertexIndices()[i], c.vertices);
    // Every vertex here belongs to a face with area, so every normal must be unit length, flat or
    // smoothed.
    for (int i = 0; i < mo.Normals().Count(); ++i) {
      const TVector3f n = mo.Normals()[i];
      EXPECT_NEAR(std::sqrt(n.X * n.X + n.Y * n.Y + n.Z * n.Z), 1.0, 1e-6);
    }
  }
}

// Without groups each corner must carry its face normal exactly (compared with ==); with one group
// for all, a shared corner gets the normalised sum of the unnormalised face normals, which weights
// each face by its area; the invert orientation flips that sum.
TEST(Import3DS, FlatNormalsAreFaceNormalsAndSmoothOnesAreAreaWeighted) {
  {
    TGLFreeForm ff;
    Load(ff, MeshFile({BoxObject("box")}));
    TGLMeshObject& mo = *ff.MeshObjects()[0];
    const TFGVertexIndexList& g = Group(ff, 0, 0);
    // Face 0 is the bottom (z = 0), face 4 the front (y = 0), face 6 the side x = 1.
    const std::pair<int, TVector3f> expect[] = {{0, {0, 0, -1}}, {4, {0, -1, 0}}, {6, {1, 0, 0}}};
    for (const auto& [face, normal] : expect)
      for (int k = 0; k < 3; ++k) {
        // Index face × 3 + k is corner k of that face in the single group; all three corners must
        // carry the face normal.
        const TVector3f n = mo.Normals()[g.VertexIndices()[face * 3 + k]];
        EXPECT_EQ(n.X, normal.X);
        EXPECT_EQ(n.Y, normal.Y);
        EXPECT_EQ(n.Z, normal.Z);
      }
  }
  {
    TGLFreeForm ff;
    Load(ff, MeshFile({BoxObject("box", {Smooth({1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1})})}));
    // At the origin two bottom, two front and one side triangle meet (each of unit
    // double-area): the sum (-1, -2, -2), normalised.
    const TVector3f n = ff.MeshObjects()[0]->Normals()[0];
    // The length of (-1, -2, -2) is sqrt(1 + 4 + 4) = 3, hence the thirds.
    EXPECT_NEAR(n.X, -1.0 / 3, 1e-6);
    EXPECT_NEAR(n.Y, -2.0 / 3, 1e-6);
    EXPECT_NEAR(n.Z, -2.0 / 3, 1e-6);
  }
  {
    TGLFreeForm ff;
    // Set before the load, so the import applies it to the normals it makes: the same corner now
    // gives (+1/3, +2/3, +2/3).
    ff.SetNormalsOrientation(TGLMeshNormalsOrientation::mnoInvert);
    Load(ff, MeshFile({BoxObject("box", {Smooth({1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1})})}));
    const TVector3f n = ff.MeshObjects()[0]->Normals()[0];
    EXPECT_NEAR(n.X, 1.0 / 3, 1e-6);
    EXPECT_NEAR(n.Y, 2.0 / 3, 1e-6);
    EXPECT_NEAR(n.Z, 2.0 / 3, 1e-6);
  }
}

// Normals are written as faces reach their vertices, not zeroed first: a vertex of no face
// and the corners of a face without area must still come out as zero vectors.
TEST(Import3DS, VerticesOfNoFaceAndFacesWithoutAreaKeepZeroNormals) {
  // Vertex 3 belongs to no face; face 1 has three corners on one line.
  const Bytes points =
      Chunk(tag3ds::POINT_ARRAY, {Points({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {5, 5, 5}, {2, 0, 0}})});
  // Two faces (0, 1, 2) and (0, 1, 4), each followed by a flag word of 7; vertices 0, 1 and 4 are
  // (0,0,0), (1,0,0) and (2,0,0), all on one line, so face 1 has no area, while face 0 lies in z =
  // 0 and gives +z.
  auto faces = [](std::initializer_list<Bytes> children) {
    return Chunk(tag3ds::FACE_ARRAY, {U16(2), U16(0), U16(1), U16(2), U16(7), U16(0), U16(1),
                                      U16(4), U16(7), Cat(children)});
  };
  const struct {
    const char* what;
    Bytes faceArray;
  } cases[] = {{"flat", faces({})}, {"smoothed", faces({Smooth({1, 2})})}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TGLFreeForm ff;
    Load(ff, MeshFile({Chunk(tag3ds::NAMED_OBJECT,
                             {Str("tri"), Chunk(tag3ds::N_TRI_OBJECT, {points, c.faceArray})})}));
    const TGLMeshObject& mo = *ff.MeshObjects()[0];
    const TGLIntegerList& corners = Group(ff, 0, 0).VertexIndices();
    ASSERT_EQ(corners.Count(), 6);
    const TVector3f zero{0, 0, 0};
    // Vertex 3 at (5, 5, 5) is in the point array, but no face uses it.
    EXPECT_EQ(mo.Normals()[3], zero);
    for (int k = 0; k < 3; ++k) {
      EXPECT_EQ(mo.Normals()[corners[k]], (TVector3f{0, 0, 1}));
      EXPECT_EQ(mo.Normals()[corners[3 + k]], zero);
    }
  }
}

// Face 0 keeps vertices 0 to 2, and faces 1 to 21844 add three each: 3 + 21844 × 3 = 65535.
TEST(Import3DS, VerticesStopSplittingAt65535) {
  // 21850 copies of one triangle: each face after the first splits its three corners until
  // the counter reaches 65535 (after face 21844); later faces keep the original corners.
  const int faces = 21850;
  // A 16-bit face count, then per face three corner indices and a flag word of 0.
  Bytes f = U16(uint16_t(faces));
  const Bytes face = Cat({U16(0), U16(1), U16(2), U16(0)});
  for (int i = 0; i < faces; ++i) f.insert(f.end(), face.begin(), face.end());
  const Bytes file = MeshFile({Chunk(
      tag3ds::NAMED_OBJECT,
      {Str("tri"), Chunk(tag3ds::N_TRI_OBJECT,
                         {Chunk(tag3ds::POINT_ARRAY, {Points({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}})}),
                          Chunk(tag3ds::FACE_ARRAY, {f})})})});
  TGLFreeForm ff;
  Load(ff, file);
  TGLMeshObject& mo = *ff.MeshObjects()[0];
  EXPECT_EQ(mo.Vertices().Count(), 65535);
  const TFGVertexIndexList& g = Group(ff, 0, 0);
  ASSERT_EQ(g.VertexIndices().Count(), faces * 3);
  // The last corner of face 21844 is the last vertex made, index 65534.
  EXPECT_EQ(g.VertexIndices()[21844 * 3 + 2], 65534);
  // From face 21845 on no corner is split: corners 0 and 2 point back at the original vertices.
  for (int i = 21845 * 3; i < faces * 3; i += 3) {
    ASSERT_EQ(g.VertexIndices()[i], 0);
    ASSERT_EQ(g.VertexIndices()[i + 2], 2);
  }
}

// "red" lists faces 0 to 2 (9 indices) and "Blue" lists face 2 (3 indices). The file defines
// "Red", and an unknown name fails in the malformed-content test, yet this load succeeds, so the
// match ignores case.
TEST(Import3DS, MaterialGroupsBecomeFaceGroups) {
  const Bytes file =
      MeshFile({Material("Red"), Material("Blue"),
                BoxObject("box", {MatGroup("red", {0, 1, 2}), MatGroup("Blue", {2})})});
  {
    TGLFreeForm ff;
    Load(ff, file);
    TGLMeshObject& mo = *ff.MeshObjects()[0];
    ASSERT_EQ(mo.FaceGroups().Count(), 2);
    EXPECT_EQ(Group(ff, 0, 0).VertexIndices().Count(), 9);
    EXPECT_EQ(Group(ff, 0, 1).VertexIndices().Count(), 3);  // face 2 drawn twice, 3..11 never
    // Without a material library the groups carry no material name.
    EXPECT_EQ(mo.FaceGroups()[0]->MaterialName(), "");
    // 3 + 1 listed faces: face 2 counts twice, and the unlisted faces 3 to 11 not at all.
    EXPECT_EQ(mo.TriangleCount(), 4);
  }
  {
    TGLMaterialLibrary lib;
    TGLFreeForm ff;
    ff.SetMaterialLibrary(&lib);
    Load(ff, file);
    // With a library the group keeps the spelling of its own chunk, "red", and the file's
    // materials land in the library.
    EXPECT_EQ(ff.MeshObjects()[0]->FaceGroups()[0]->MaterialName(), "red");
    EXPECT_NE(lib.GetLibMaterialByName("Blue"), nullptr);
    ff.SetMaterialLibrary(nullptr);
  }
}

// The file has no keyframer, yet each mesh object gets morph targets, 31, the same default the
// bounds test expects with no keyframer; objects keep file order, so index 1 is "b".
TEST(Import3DS, EveryMeshObjectGetsTheKeyframerSegmentsMorphTargets) {
  TGLFreeForm ff;
  Load(ff, MeshFile({BoxObject("a"), BoxObject("b")}));
  ASSERT_EQ(ff.MeshObjects().Count(), 2);
  for (int i = 0; i < 2; ++i)
    EXPECT_EQ(static_cast<TGLFile3DSMeshObject*>(ff.MeshObjects()[i])->MorphTargets().Count(), 31);
  EXPECT_EQ(ff.MeshObjects()[1]->Name(), "b");
}

TEST(Import3DS, LightsAndCamerasHangUnderTheFreeFormAndGoWithTheirMeshObjects) {
  using namespace tag3ds;
  // Position (1, 2, 3), colour (0.5, 1, 0.25) and multiplier 2.
  const Bytes omni =
      Chunk(NAMED_OBJECT,
            {Str("Omni"), Chunk(N_DIRECT_LIGHT, {F32(1), F32(2), F32(3),
                                                 Chunk(COLOR_F, {F32(0.5f), F32(1), F32(0.25f)}),
                                                 Chunk(DL_MULTIPLIER, {F32(2)})})});
  // The last two spotlight values, 20 and 40, are expected below halved, as hot spot 10 and
  // cut-off 20.
  const Bytes spot = Chunk(
      NAMED_OBJECT,
      {Str("Spot"),
       Chunk(N_DIRECT_LIGHT, {F32(0), F32(0), F32(10), Chunk(COLOR_F, {F32(1), F32(1), F32(1)}),
                              Chunk(DL_SPOTLIGHT, {F32(0), F32(0), F32(0), F32(20), F32(40)})})});
  // The first three values are the camera position, checked below as Y = -10.
  const Bytes cam =
      Chunk(NAMED_OBJECT, {Str("Cam"), Chunk(N_CAMERA, {F32(0), F32(-10), F32(0), F32(0), F32(0),
                                                        F32(0), F32(5), F32(48)})});
  TGLFreeForm ff;
  Load(ff, MeshFile({BoxObject("box"), omni, spot, cam}));
  // Every named object becomes a mesh object, lights and camera included, in file order: box,
  // omni, spot, camera.
  ASSERT_EQ(ff.MeshObjects().Count(), 4);
  auto* o = dynamic_cast<TGLFile3DSOmniLightObject*>(ff.MeshObjects()[1]);
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(o->Name(), "Omni");
  EXPECT_EQ(o->LightSrc()->Parent(), &ff);
  EXPECT_EQ(o->LightSrc()->LightStyle(), TGLLightStyle::lsOmni);
  EXPECT_EQ(o->LightSrc()->Position().Y(), 2.0f);
  // Green 1 × multiplier 2 = 2; the specular below keeps the plain colour, 1.
  EXPECT_EQ(o->LightSrc()->Diffuse().Color().Y, 2.0f);  // colour times the multiplier
  EXPECT_EQ(o->LightSrc()->Specular().Color().Y, 1.0f);
  auto* s = dynamic_cast<TGLFile3DSSpotLightObject*>(ff.MeshObjects()[2]);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->LightSrc()->LightStyle(), TGLLightStyle::lsSpot);
  EXPECT_EQ(s->LightSrc()->SpotCutOff(), 20.0f);
  EXPECT_EQ(s->LightSrc()->FHotSpot, 10.0f);
  auto* c = dynamic_cast<TGLFile3DSCameraObject*>(ff.MeshObjects()[3]);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->CameraSrc()->TargetObject(), c->TargetObj());
  EXPECT_EQ(c->CameraSrc()->Position().Y(), -10.0f);
  EXPECT_EQ(ff.Count(), 4);  // two lights, the camera and its target
  ff.DeleteChildren();       // the tree may free them first
  // Reloading drops the earlier lights and camera: only this file's omni remains as a child.
  Load(ff, MeshFile({omni}));
  EXPECT_EQ(ff.Count(), 1);
  Load(ff, MeshFile({BoxObject("box")}));
  EXPECT_EQ(ff.Count(), 0);
}

// The extension after the last dot is looked up lower-cased, so "3DS" and "3dS" find the 3DS
// reader, and so does "prj"; the name as given becomes LastLoadedFilename.
TEST(FreeForm, TheRegistryLooksTheExtensionUpLowerCased) {
  const Bytes file = MeshFile({BoxObject("box")});
  for (const char* name : {"Car_02.3ds", "CAR.3DS", "model.Prj", "dir.with.dots/m.3dS"}) {
    SCOPED_TRACE(name);
    TGLFreeForm ff;
    Load(ff, file, name);
    EXPECT_EQ(ff.MeshObjects().Count(), 1);
    EXPECT_EQ(ff.LastLoadedFilename(), name);
  }
  // The message quotes the extension found and a unit name built from it upper-cased
  // ("GLFileLWO"); a dot in a directory name does not count, so "dir.3ds/model" has an empty
  // extension.
  const std::pair<const char*, const char*> bad[] = {
      {"model.lwo",
       "Unknown file extension (lwo), maybe you forgot to add the support unit to your uses? "
       "(GLFileLWO?)"},
      {"model",
       "Unknown file extension (), maybe you forgot to add the support unit to your uses? "
       "(GLFile?)"},
      {"dir.3ds/model",
       "Unknown file extension (), maybe you forgot to add the support unit to your uses? "
       "(GLFile?)"},
  };
  for (const auto& [name, message] : bad) {
    SCOPED_TRACE(name);
    TGLFreeForm ff;
    // A good load first, so the failing one must be seen to clear it: no mesh objects and no
    // filename.
    Load(ff, file);
    try {
      Load(ff, file, name);
      ADD_FAILURE() << "loaded";
    } catch (const EInvalidVectorFile& e) {
      EXPECT_STREQ(e.what(), message);
    }
    EXPECT_EQ(ff.MeshObjects().Count(), 0);
    EXPECT_EQ(ff.LastLoadedFilename(), "");
  }
  // A later registration of an extension wins.
  TGLVectorFileFormatsList list;
  // A list of its own, so the registrations below leave the one the loads use untouched.
  Register3DSVectorFileFormats(list);
  // "3DS" is registered again in upper case, and the lookup of "a.3ds" finds this latest entry.
  list.Add("3DS", "other", {"TOther", nullptr, {"TGLVectorFile"}});
  EXPECT_EQ(list.FindFromFileName("a.3ds").ClassName, "TOther");
  // Removing by "TGLVectorFile" empties the list: the 3DS formats go along with TOther.
  list.Remove("TGLVectorFile");
  EXPECT_EQ(list.Count(), 0);
}

TEST(FreeForm, AnEmptyNameChangesNothingAndASecondLoadReplacesTheFirst) {
  TGLFreeForm ff;
  Load(ff, MeshFile({BoxObject("a"), BoxObject("b")}));
  // An empty name loads nothing and keeps both mesh objects, but the filename of the earlier load
  // is cleared.
  ff.LoadFromFile("");
  EXPECT_EQ(ff.MeshObjects().Count(), 2);
  EXPECT_EQ(ff.LastLoadedFilename(), "");
  // A real load replaces the earlier objects rather than adding to them.
  Load(ff, MeshFile({BoxObject("c")}));
  ASSERT_EQ(ff.MeshObjects().Count(), 1);
  EXPECT_EQ(ff.MeshObjects()[0]->Name(), "c");
}

// The box spans 0 to 1 on each axis, so the half extents are 0.5 and the centre offset is 0.5;
// scaling the vertices by (4, 2, 2) shows only after StructureChanged, giving 4 / 2 = 2 and 2 / 2
// = 1, while GetExtents returns the raw corners.
TEST(FreeForm, DimensionsAreHalfTheExtentsAndCachedUntilAStructureChange) {
  TGLFreeForm ff;
  // No mesh objects: -1e30 everywhere, never cached.
  EXPECT_EQ(ff.AxisAlignedDimensionsUnscaled().X, -1e30f);
  EXPECT_EQ(ff.AxisAlignedDimensionsUnscaled().Z, -1e30f);
  Load(ff, MeshFile({BoxObject("box")}));
  TVector4f d = ff.AxisAlignedDimensionsUnscaled();
  EXPECT_EQ(d.X, 0.5f);
  EXPECT_EQ(d.Y, 0.5f);
  EXPECT_EQ(d.Z, 0.5f);
  EXPECT_EQ(ff.BarycenterOffset().X, 0.5f);
  ff.MeshObjects()[0]->Vertices().Scale({4, 2, 2});
  EXPECT_EQ(ff.AxisAlignedDimensionsUnscaled().X, 0.5f);  // cached
  ff.StructureChanged();
  d = ff.AxisAlignedDimensionsUnscaled();
  EXPECT_EQ(d.X, 2.0f);
  EXPECT_EQ(d.Y, 1.0f);
  TVector3f min, max;
  ff.GetExtents(min, max);
  EXPECT_EQ(max.X, 4.0f);
  EXPECT_EQ(min.Z, 0.0f);
}

struct BadCase {
  // Label shown by SCOPED_TRACE.
  const char* what;
  Bytes file;
  // Substring the message must contain; an empty one matches any message, since find("") returns
  // 0.
  const char* messagePart;
};

// A tri object named "bad" with the given chunks; an empty `points` leaves it without a point
// array.
Bytes TriObject(Bytes points, Bytes faces) {
  return Chunk(tag3ds::NAMED_OBJECT, {Str("bad"), Chunk(tag3ds::N_TRI_OBJECT, {points, faces})});
}

// Each case first loads a good file, then a broken one as "broken.3ds": the exception must name
// that file, and afterwards no mesh object, light, camera or filename may remain.
TEST(Import3DS, MalformedContentEndsTheLoadAndLeavesTheFreeFormEmpty) {
  const Bytes good = MeshFile({BoxObject("box")});
  const Bytes tri = Chunk(tag3ds::POINT_ARRAY, {Points({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}})});
  // The first case fails on the second object, after "first" was built, so a partly done import
  // must be undone too. Face 12 is one past the 12 faces 0 to 11, a count of 500 has only one
  // face's bytes behind it, and the last case cuts 7 bytes off the end.
  const BadCase cases[] = {
      {"face corner past the vertices",
       MeshFile(
           {BoxObject("first"),
            TriObject(tri, Chunk(tag3ds::FACE_ARRAY, {U16(1), U16(0), U16(1), U16(3), U16(0)}))}),
       "uses vertex 3, but the mesh has 3 vertices"},
      {"faces without vertices",
       MeshFile(
           {TriObject({}, Chunk(tag3ds::FACE_ARRAY, {U16(1), U16(0), U16(1), U16(2), U16(0)}))}),
       "but the mesh has 0 vertices"},
      {"material group face past the faces",
       MeshFile({Material("m"), BoxObject("box", {MatGroup("m", {12})})}),
       "lists face 12, but the mesh has 12 faces"},
      {"undefined material", MeshFile({BoxObject("box", {MatGroup("nowhere", {0})})}),
       "Material \"nowhere\""},
      {"face count beyond the payload",
       MeshFile(
           {TriObject(tri, Chunk(tag3ds::FACE_ARRAY, {U16(500), U16(0), U16(1), U16(2), U16(0)}))}),
       ""},
      {"truncated file", Bytes(good.begin(), good.begin() + long(good.size()) - 7), ""},
  };
  for (const BadCase& c : cases) {
    SCOPED_TRACE(c.what);
    TGLFreeForm ff;
    Load(ff, good);
    try {
      Load(ff, c.file, "broken.3ds");
      ADD_FAILURE() << "loaded";
    } catch (const Exception& e) {
      EXPECT_NE(std::string(e.what()).find(c.messagePart), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find("broken.3ds"), std::string::npos) << e.what();
    }
    EXPECT_EQ(ff.MeshObjects().Count(), 0);
    EXPECT_EQ(ff.Count(), 0) << "lights or cameras left behind";
    EXPECT_EQ(ff.LastLoadedFilename(), "");
  }
}

// Only a texture file that is missing or cannot be decoded may be ignored; the message names
// the map, the file and the folder it was looked for in.
TEST(Import3DS, TexturesThatCannotBeLoadedFailUnlessIgnored) {
  const std::string cwd = std::filesystem::current_path().string();
  const std::string garbage = "ukh-import-test-garbage.bmp";
  // A file that exists but is no picture, for the undecodable case; it is removed at the end.
  std::ofstream(garbage, std::ios::binary) << "not a picture";
  struct TextureCase {
    const char* What;
    uint16_t Map;
    std::string File;
    std::string Message;
  };
  // The message ends with the folder the file was looked for in: the path's own directory when
  // absolute, and cwd joined with the relative directory otherwise ("sub/no.bmp" gives cwd +
  // "/sub").
  const TextureCase cases[] = {
      {"missing diffuse map", tag3ds::MAT_TEXMAP, "/nonexistent/no.bmp",
       "Loading diffuse map texture failed: Could not open file: /nonexistent/no.bmp in "
       "/nonexistent"},
      {"undecodable opacity map", tag3ds::MAT_OPACMAP, garbage,
       "Loading opacity map texture failed: "},
      {"missing bump map", tag3ds::MAT_BUMPMAP, "sub/no.bmp",
       "Loading bump map texture failed: Could not open file: sub/no.bmp in " + cwd + "/sub"},
  };
  for (const TextureCase& c : cases) {
    SCOPED_TRACE(c.What);
    const Bytes file = MeshFile(
        {Chunk(tag3ds::MAT_ENTRY, {Chunk(tag3ds::MAT_NAME, {Str("tex")}),
                                   Chunk(c.Map, {Chunk(tag3ds::MAT_MAPNAME, {Str(c.File)})})}),
         BoxObject("box", {MatGroup("tex", {0})})});
    // Each map is tried twice: the load must fail without the flag and finish with its box when
    // textures are ignored.
    for (const bool ignore : {false, true}) {
      TGLMaterialLibrary lib;
      TGLFreeForm ff;
      ff.SetMaterialLibrary(&lib);
      ff.SetIgnoreMissingTextures(ignore);
      try {
        Load(ff, file);
        EXPECT_TRUE(ignore) << "loaded";
        EXPECT_EQ(ff.MeshObjects().Count(), 1);
      } catch (const EGLFile3DS& e) {
        EXPECT_FALSE(ignore) << e.what();
        const std::string what = e.what();
        // rfind(prefix, 0) == 0 checks that the message starts with the expected text.
        EXPECT_EQ(what.rfind(c.Message, 0), 0u) << what;
        EXPECT_NE(what.find(c.File), std::string::npos) << what;
        if (c.File == garbage) {
          // The last cwd.size() + 4 characters must be " in " plus cwd, the folder of the bare
          // file name.
          EXPECT_EQ(what.substr(what.size() - cwd.size() - 4), " in " + cwd);
        }
        EXPECT_EQ(ff.MeshObjects().Count(), 0);
      }
      ff.SetMaterialLibrary(nullptr);
    }
  }
  std::filesystem::remove(garbage);
}

// A material's self-illumination map becomes a lightmap: the lightmap library's material of
// that file name (added once, however many materials name it), its index on the face groups of
// that material, and the texture coordinates copied as lightmap coordinates of the meshes that
// have such a group. Without a lightmap library nothing of it is made.
TEST(Import3DS, IlluminationMapsBecomeLightmaps) {
  // A material whose self-illumination map names `map`.
  auto glowing = [](const std::string& name, const std::string& map) {
    return Chunk(tag3ds::MAT_ENTRY,
                 {Chunk(tag3ds::MAT_NAME, {Str(name)}),
                  Chunk(tag3ds::MAT_SELFIMAP, {Chunk(tag3ds::MAT_MAPNAME, {Str(map)})})});
  };
  // A box with 8 texture coordinates, u = 0.125 i and v = 1 - 0.25 i (vertex 2 gets (0.25, 0.5)),
  // so the copied lightmap coordinates have distinct values to compare.
  auto texturedBox = [](const std::string& name, std::initializer_list<Bytes> groups) {
    Bytes uv = U16(8);
    for (int i = 0; i < 8; ++i) uv = Cat({uv, F32(0.125f * float(i)), F32(1 - 0.25f * float(i))});
    return Chunk(tag3ds::NAMED_OBJECT,
                 {Str(name), Chunk(tag3ds::N_TRI_OBJECT, {BoxPointArray(), BoxFaces(groups),
                                                          Chunk(tag3ds::TEX_VERTS, {uv})})});
  };
  const std::string map = "/nonexistent/glow.bmp";
  // "lit too" names the same file padded with spaces; the lit groups are expected to share one
  // index and the library to hold the name once, so the padding is trimmed.
  const Bytes file =
      MeshFile({glowing("lit", map), glowing("lit too", "  " + map + " "), Material("plain"),
                texturedBox("lit box", {MatGroup("lit", {0, 1}), MatGroup("plain", {2, 3}),
                                        MatGroup("lit too", {4, 5})}),
                texturedBox("plain box", {MatGroup("plain", {0, 1, 2})})});

  const struct {
    const char* What;
    bool Library, SharedWithMaterials;
    // Materials put into the lightmap library before the load.
    std::vector<std::string> Before;  // the lightmap library's materials before the load
    // Expected place of the lightmap in that library after the load.
    int Index;                        // of the lit groups; -1: none
  } cases[] = {
      {"no lightmap library", false, false, {}, -1},
      {"a new lightmap after those there", true, false, {"a", "b"}, 2},
      {"the lightmap already there", true, false, {"a", map, "b"}, 1},
      // "lit" goes in first, as the group's material.
      {"one library for materials and lightmaps", true, true, {"a"}, 2},
  };
  // Shared library: "a" is at 0, then "lit" is added as the group's material at 1, so the lightmap
  // lands at 2.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    TGLMaterialLibrary materials, lightmaps;
    for (const std::string& name : c.Before) lightmaps.AddMaterial(name);
    TGLFreeForm ff;
    ff.SetIgnoreMissingTextures(true);
    if (c.Library) ff.SetLightmapLibrary(&lightmaps);
    ff.SetMaterialLibrary(c.SharedWithMaterials ? &lightmaps : &materials);
    Load(ff, file);
    ASSERT_EQ(ff.MeshObjects().Count(), 2);
    // Groups 0 and 2 use "lit" and "lit too"; group 1 uses "plain" and gets no lightmap.
    for (int g = 0; g < 3; ++g) EXPECT_EQ(Group(ff, 0, g).LightMapIndex(), g == 1 ? -1 : c.Index);
    EXPECT_EQ(Group(ff, 1, 0).LightMapIndex(), -1);
    const TGLMeshObject& lit = *ff.MeshObjects()[0];
    if (c.Index >= 0) {
      TGLLibMaterial& lm = *lightmaps.Materials()[size_t(c.Index)];
      EXPECT_EQ(lm.Name(), map);
      // One the load adds gets its texture switched on; one already there is taken as it is.
      const bool added = std::find(c.Before.begin(), c.Before.end(), map) == c.Before.end();
      // A lightmap the load adds is enabled with modulate; one already there keeps its state, here
      // disabled with decal.
      EXPECT_EQ(lm.Material().Texture().Enabled(), added);
      EXPECT_EQ(lm.Material().Texture().TextureMode(), added ? tmModulate : tmDecal);
      int named = 0;
      for (const auto& m : lightmaps.Materials()) named += m->Name() == map;
      EXPECT_EQ(named, 1);
      // Lightmap coordinates copy the texture coordinates with Z set to 0.
      ASSERT_EQ(lit.LightMapTexCoords().Count(), lit.TexCoords().Count());
      ASSERT_GT(lit.TexCoords().Count(), 0);
      for (int v = 0; v < lit.TexCoords().Count(); ++v) {
        const TVector3f t = lit.TexCoords()[v];
        EXPECT_EQ(lit.LightMapTexCoords()[v], (TVector3f{t.X, t.Y, 0})) << "vertex " << v;
      }
    } else {
      EXPECT_EQ(lit.LightMapTexCoords().Count(), 0);
      EXPECT_EQ(lightmaps.Materials().size(), c.Before.size());
    }
    EXPECT_EQ(ff.MeshObjects()[1]->LightMapTexCoords().Count(), 0) << "no lit group";
    ff.SetMaterialLibrary(nullptr);
    ff.SetLightmapLibrary(nullptr);
  }

  // A lightmap that cannot be loaded ends the import unless missing textures are ignored.
  TGLMaterialLibrary lightmaps;
  TGLFreeForm ff;
  ff.SetLightmapLibrary(&lightmaps);
  try {
    Load(ff, file);
    FAIL() << "loaded";
  } catch (const EGLFile3DS& e) {
    EXPECT_EQ(std::string(e.what()),
              "Loading light map texture failed: Could not open file: " + map + " in /nonexistent");
  }
  EXPECT_EQ(ff.MeshObjects().Count(), 0);
  ff.SetLightmapLibrary(nullptr);
}

// The empty morph targets a keyframer segment asks for are capped per object and in total,
// so a small file cannot make a huge import; real models keep the segment's count.
TEST(Import3DS, MorphTargetsAreBoundedPerObjectAndInTotal) {
  struct BoundCase {
    const char* What;
    // PerObject is the expected morph target count of each mesh object.
    int Meshes, SegmentEnd, PerObject;
  };
  // A segment from 0 to 1023 gives 1024 targets, the end counted; 100000 is capped at 1024; with
  // 2000 meshes the 65536 total is shared, 65536 / 2000 = 32 each, 64000 in all.
  const BoundCase cases[] = {
      {"no keyframer: the default segment", 3, -1, 31},
      {"a long segment on a few meshes", 4, 1023, 1024},
      {"a segment past the cap", 2, 100000, 1024},
      {"2 000 meshes with a 0 to 1023 segment", 2000, 1023, 65536 / 2000},
  };
  for (const BoundCase& c : cases) {
    SCOPED_TRACE(c.What);
    const Bytes file = ManyEmptyMeshes(c.Meshes, c.SegmentEnd);
    TGLFreeForm ff;
    Load(ff, file);
    ASSERT_EQ(ff.MeshObjects().Count(), c.Meshes);
    long total = 0;
    for (int i = 0; i < c.Meshes; ++i) {
      const auto* mo = dynamic_cast<const TGLMorphableMeshObject*>(ff.MeshObjects()[i]);
      ASSERT_NE(mo, nullptr);
      EXPECT_EQ(mo->MorphTargets().Count(), c.PerObject);
      total += mo->MorphTargets().Count();
    }
    EXPECT_LE(total, 65536);
  }
}

// More objects than a model may have end the import before anything is built; the cap
// itself still loads.
TEST(Import3DS, AModelOfMoreObjectsThanTheCapIsRefused) {
  {
    TGLFreeForm ff;
    // 32768 objects is the limit and still loads.
    Load(ff, ManyEmptyMeshes(32768));
    EXPECT_EQ(ff.MeshObjects().Count(), 32768);
  }
  TGLFreeForm ff;
  try {
    Load(ff, ManyEmptyMeshes(32769), "crowd.3ds");
    ADD_FAILURE() << "loaded";
  } catch (const EGLFile3DS& e) {
    // Counted before anything is built, so nothing is left behind after the refusal.
    EXPECT_STREQ(e.what(),
                 "\"crowd.3ds\" holds 32769 objects (meshes, keyframer nodes, lights and cameras); "
                 "a model may have 32768");
  }
  EXPECT_EQ(ff.MeshObjects().Count(), 0);
}

// Every mesh without material groups gets a library material of its own, named by the
// library's first free number; 4 000 of them stay distinct and in order.
TEST(Import3DS, MeshesWithoutGroupsGetDistinctLibraryMaterials) {
  // Names run "LibMaterial", "LibMaterial1" and on to "LibMaterial3999"; looking each name up must
  // give the material at the same position, so no name is used twice.
  const int meshes = 4000;
  const Bytes file = ManyEmptyMeshes(meshes);
  TGLMaterialLibrary lib;
  TGLFreeForm ff;
  ff.SetMaterialLibrary(&lib);
  Load(ff, file);
  ASSERT_EQ(ff.MeshObjects().Count(), meshes);
  ASSERT_EQ(lib.Materials().size(), size_t(meshes));
  for (int i = 0; i < meshes; ++i) {
    const std::string expected = i == 0 ? "LibMaterial" : "LibMaterial" + std::to_string(i);
    ASSERT_EQ(ff.MeshObjects()[i]->FaceGroups()[0]->MaterialName(), expected) << i;
    ASSERT_EQ(lib.GetLibMaterialByName(expected), lib.Materials()[size_t(i)].get()) << i;
  }
  ff.SetMaterialLibrary(nullptr);
}

// A file the import cannot take as a model says so, naming the file and the chunk it found.
TEST(Import3DS, AFileThatIsNotAModelIsNamedAsSuch) {
  // The bytes 'B' 'M' read as a little-endian 16-bit tag give 0x4D42, 'M' = 0x4D high and 'B' =
  // 0x42 low; the material library starts with a magic of its own, which the message names.
  const std::pair<const char*, Bytes> cases[] = {
      {"0x3DAA (MLIBMAGIC, a material library)",
       Chunk(tag3ds::MLIBMAGIC, {Chunk(tag3ds::MAT_ENTRY, {Chunk(tag3ds::MAT_NAME, {Str("m")})})})},
      {"0x4D42", Cat({Bytes{'B', 'M'}, U32(14), U32(0), U32(0)})},
  };
  for (const auto& [found, bytes] : cases) {
    SCOPED_TRACE(found);
    TGLFreeForm ff;
    try {
      Load(ff, bytes, "thing.3ds");
      ADD_FAILURE() << "loaded";
    } catch (const EGLFile3DS& e) {
      EXPECT_EQ(std::string(e.what()),
                std::string("\"thing.3ds\" is not a 3DS file of a model: its first chunk is ") +
                    found + ", where a model starts with 0x4D4D (M3DMAGIC) or 0xC23D (CMAGIC)");
    }
    EXPECT_EQ(ff.MeshObjects().Count(), 0);
  }
}

}  // namespace
}  // namespace ukh
