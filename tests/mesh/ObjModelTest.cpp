// OBJ models in the free form: reading into mesh objects, writing, appending and saving
// through the registry, materials from and to MTL files, copies of meshes, and round trips of
// 3DS models (the game's and the corpus's) through OBJ, with assimp reading what we write.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "engine/formats/ObjFile.h"
#include "engine/gl/GLMaterialLibrary.h"
#include "engine/mesh/FGVertexIndexList.h"
#include "engine/mesh/GLFile3DSMeshObject.h"
#include "engine/mesh/GLFileOBJ.h"
#include "engine/mesh/GLFreeForm.h"
#include "tests/mesh/Corpus3DS.h"

#ifdef UKH_HAVE_ASSIMP
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <assimp/Importer.hpp>
#endif

namespace ukh {
namespace {

namespace fs = std::filesystem;

// Loads `text` as a model file called `name`; the name's extension picks the reader, so the
// default "m.obj" reads the text as OBJ.
void LoadText(TGLBaseMesh& mesh, const std::string& text, const std::string& name = "m.obj") {
  std::istringstream in(text);
  mesh.LoadFromStream(name, in);
}

// Reads the whole file as raw bytes; a file that cannot be opened gives an empty string, not an
// error.
std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The static_cast takes the group to be a TFGVertexIndexList without checking; callers use it only
// on meshes whose groups are of that kind.
const TFGVertexIndexList& Group(const TGLBaseMesh& m, int mesh, int group) {
  return *static_cast<const TFGVertexIndexList*>(m.MeshObjects()[mesh]->FaceGroups()[group]);
}

// A folder of its own for the files a test writes, removed afterwards.
class TScratch {
 public:
  // The folder is named after the process id, so parallel test processes keep apart; two TScratch
  // alive at once in one process share a folder, so tests hold one at a time.
  TScratch() : FPath(fs::path(::testing::TempDir()) / ("ukh_obj_" + std::to_string(getpid()))) {
    fs::create_directories(FPath);
  }
  // Removes the folder and whatever the test left in it, even after a failed expectation.
  ~TScratch() { fs::remove_all(FPath); }
  fs::path operator/(const std::string& name) const { return FPath / name; }

 private:
  fs::path FPath;
};

// The red group gets three triangles, two from the quad's fan and one from the last face; the
// spike adds one, so the model has five. The five distinct corner pairs (1/1 to 5/1) give five
// vertices.
TEST(ObjModel, ObjectsBecomeMeshObjectsWithOneGroupPerMaterial) {
  TGLFreeForm ff;
  LoadText(ff,
           "v 0 0 0\nv 2 0 0\nv 2 2 0\nv 0 2 0\nv 0 0 2\n"
           "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\n"
           "o plate\n"
           "usemtl red\nf 1/1 2/2 3/3 4/4\n"  // a quad: a fan of two triangles
           "usemtl blue\nf 1/1 3/3 5/1\n"
           "usemtl red\nf 4/4 3/3 5/1\n"
           "o spike\nf 1 2 5\n");
  ASSERT_EQ(ff.MeshObjects().Count(), 2);
  const TGLMeshObject& plate = *ff.MeshObjects()[0];
  EXPECT_EQ(plate.Name(), "plate");
  EXPECT_EQ(plate.Mode(), TGLMeshObjectMode::momFaceGroups);
  EXPECT_EQ(plate.Vertices().Count(), 5) << "one vertex per distinct corner";
  EXPECT_EQ(plate.TexCoords().Count(), 5);
  ASSERT_EQ(plate.FaceGroups().Count(), 2);
  EXPECT_EQ(Group(ff, 0, 0).MaterialName(), "red");
  EXPECT_EQ(Group(ff, 0, 0).TriangleCount(), 3);
  EXPECT_EQ(Group(ff, 0, 1).MaterialName(), "blue");
  // No normals in the file: each vertex gets the area-weighted normal of its faces.
  ASSERT_EQ(plate.Normals().Count(), 5);
  // In the plate, vertex 2 lies only in the quad, which runs counter-clockwise in the xy plane, so
  // its normal is +z exactly.
  EXPECT_EQ(plate.Normals()[1], (TVector3f{0, 0, 1})) << "a corner of the quad alone";
  // Vertex 1 lies in the quad, with normal (0,0,4) weighted by area, and in the blue face, whose
  // cross product (4,-4,0) has length 5.66 (area 2.83). Their sum (2,-2,4) normalises to z =
  // 4/sqrt(24) = 0.816.
  const TVector3f n0 = plate.Normals()[0];  // the quad (area 4) and a wall x = y (area 2.8)
  EXPECT_NEAR(VectorLength(n0), 1, 1e-6);
  EXPECT_GT(n0.Z, 0.8f);
  // The spike keeps only the three positions its face uses (1, 2 and 5), and gets no texture
  // coordinates because its face names none.
  const TGLMeshObject& spike = *ff.MeshObjects()[1];
  EXPECT_EQ(spike.Vertices().Count(), 3);
  EXPECT_EQ(spike.TexCoords().Count(), 0);
  EXPECT_EQ(ff.MeshObjects().TriangleCount(), 5);
}

// In object a, vertex and normal indices match corner by corner, so all four vertices and their
// normals are kept as listed. Object b uses normal 5 for every corner, so its vertices are
// compacted to the three its face uses.
TEST(ObjModel, AnObjectWhoseCornersGoInStepKeepsItsUnusedVertices) {
  TGLFreeForm ff;
  LoadText(ff,
           "o a\nv 0 0 0\nv 1 0 0\nv 0 1 0\nv 9 9 9\n"  // the last is in no face
           "vn 0 0 1\nvn 0 0 1\nvn 0 0 1\nvn 1 0 0\n"
           "f 1//1 2//2 3//3\n"
           "o b\nv 0 0 0\nv 1 0 0\nv 0 1 0\nvn 0 0 -1\n"
           "f 5//5 6//5 7//5\n");  // all corners share a normal: not in step
  // Object b's indices 5 to 7 count over the whole file, yet they come out as that object's own
  // three vertices.
  ASSERT_EQ(ff.MeshObjects().Count(), 2);
  EXPECT_EQ(ff.MeshObjects()[0]->Vertices().Count(), 4);
  EXPECT_EQ(ff.MeshObjects()[0]->Normals()[3], (TVector3f{1, 0, 0}));
  EXPECT_EQ(ff.MeshObjects()[1]->Vertices().Count(), 3);
  EXPECT_EQ(ff.MeshObjects()[1]->Normals()[2], (TVector3f{0, 0, -1}));
}

TEST(ObjModel, MalformedFilesNameFileAndLineAndAddNothing) {
  TScratch dir;
  const fs::path file = dir / "broken.obj";
  std::ofstream(file) << "o a\nv 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\no b\nf 1 2 4\n";
  TGLFreeForm ff;
  LoadText(ff, "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n", "before.obj");
  try {
    ff.AddDataFromFile(file.string());
    FAIL() << "loaded";
  } catch (const EObjError& e) {
    EXPECT_EQ(std::string(e.what()),
              "\"" + file.string() +
                  "\", line 7: vertex index 4 is outside the 3 vertices defined so far");
  }
  // A failed append leaves the model loaded before it in place.
  EXPECT_EQ(ff.MeshObjects().Count(), 1) << "what was there stays";
  // A failed load, by contrast, leaves no mesh objects and no loaded file name.
  EXPECT_THROW(ff.LoadFromFile(file.string()), EObjError);
  EXPECT_EQ(ff.MeshObjects().Count(), 0);
  EXPECT_EQ(ff.LastLoadedFilename(), "");
}

TEST(ObjModel, SavingGoesThroughTheFormatThatCanWrite) {
  TScratch dir;
  TGLFreeForm ff;
  // Only OBJ among the formats used here can write. A 3DS name fails in both SaveToFile and
  // SaveToStream, an unknown extension throws EInvalidVectorFile, and an empty name writes nothing
  // without throwing.
  LoadText(ff, "o t\nv 0 0 0\nv 1 0 0\nv 0 1 0\nusemtl shiny\nf 1 2 3\n");
  // The 3DS importer cannot write: its error, and no file.
  const fs::path model3ds = dir / "out.3ds";
  try {
    ff.SaveToFile(model3ds.string());
    FAIL() << "saved";
  } catch (const EAssertionFailed& e) {
    EXPECT_STREQ(e.what(), "Export for TGL3DSVectorFile to TStream not available.");
  }
  EXPECT_FALSE(fs::exists(model3ds));
  std::ostringstream sink;
  EXPECT_THROW(ff.SaveToStream("x.3ds", sink), EAssertionFailed);
  EXPECT_THROW(ff.SaveToFile((dir / "out.xyz").string()), EInvalidVectorFile);
  ff.SaveToFile("");  // nothing

  // The upper-case extension still picks the OBJ writer, and the MTL file is named after the stem,
  // "Out.mtl". No "Out.OBJ.part" file is left behind.
  const fs::path obj = dir / "Out.OBJ";
  ff.SaveToFile(obj.string());
  const std::string text = ReadFile(obj);
  EXPECT_NE(text.find("mtllib Out.mtl\n"), std::string::npos);
  EXPECT_NE(text.find("usemtl shiny\n"), std::string::npos);
  EXPECT_TRUE(fs::exists(dir / "Out.mtl"));
  EXPECT_NE(ReadFile(dir / "Out.mtl").find("newmtl shiny\n"), std::string::npos);
  EXPECT_FALSE(fs::exists(dir / "Out.OBJ.part"));
  ff.SaveToStream("to.obj", sink);
  EXPECT_EQ(sink.str().find("mtllib"), std::string::npos) << "a stream has no file beside it";

  // A model that cannot be written (an index past its vertices) leaves the earlier file.
  auto* broken = TFGVertexIndexList::CreateOwned(ff.MeshObjects()[0]->FaceGroups());
  // Index 7 is past the object's three vertices, so the writer throws and the OBJ written before
  // must come out unchanged.
  broken->VertexIndices().Add(0, 1, 7);
  EXPECT_THROW(ff.SaveToFile(obj.string()), EAssertionFailed);
  EXPECT_EQ(ReadFile(obj), text);
  EXPECT_FALSE(fs::exists(dir / "Out.OBJ.part"));
}

TEST(ObjModel, AddDataAppendsToTheModel) {
  TGLFreeForm ff;
  LoadText(ff, "o first\nv 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
  std::istringstream more("o second\nv 0 0 5\nv 1 0 5\nv 0 1 5\nf 1 2 3\n");
  ff.AddDataFromStream("more.obj", more);
  ASSERT_EQ(ff.MeshObjects().Count(), 2);
  EXPECT_EQ(ff.MeshObjects()[1]->Name(), "second");
  // First object z = 0 and second z = 5 span 5; the dimension reported is half of that, 2.5, so
  // both objects count.
  EXPECT_EQ(ff.AxisAlignedDimensionsUnscaled().Z, 2.5f) << "extents of both";
}

// "painted" names a texture that does not exist, so the first load must throw. It loads only after
// SetIgnoreMissingTextures(true).
TEST(ObjModel, MaterialsComeFromTheMtlFileBeside) {
  TScratch dir;
  std::ofstream(dir / "m.mtl") << "newmtl glass\nKa 0.1 0.2 0.3\nKd 0.5 0.6 0.7\nKs 1 1 1\n"
                                  "Ns 500\nd 0.25\n"
                                  "newmtl painted\nKd 1 0 0\nmap_Kd missing.bmp\n";
  std::ofstream(dir / "m.obj") << "mtllib m.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\n"
                                  "usemtl glass\nf 1 2 3\nusemtl painted\nf 3 2 1\n"
                                  "usemtl undefined\nf 1 3 2\n";
  TGLMaterialLibrary library;
  TGLFreeForm ff;
  ff.SetMaterialLibrary(&library);
  try {
    ff.LoadFromFile((dir / "m.obj").string());
    FAIL() << "loaded without the texture";
  } catch (const EGLFileOBJ& e) {
    EXPECT_NE(std::string(e.what()).find("Loading diffuse map texture failed: "),
              std::string::npos);
    EXPECT_NE(std::string(e.what()).find("m.obj"), std::string::npos);
  }
  ff.SetIgnoreMissingTextures(true);
  ff.LoadFromFile((dir / "m.obj").string());
  const TGLLibMaterial* glass = library.GetLibMaterialByName("glass");
  ASSERT_NE(glass, nullptr);
  const TGLFaceProperties& front = glass->Material().FrontProperties();
  // Ka gives the ambient colour with alpha 1. "d 0.25" becomes the diffuse alpha and switches the
  // material to transparency blending.
  EXPECT_EQ(front.Ambient().Color(), (TVector4f{0.1f, 0.2f, 0.3f, 1}));
  EXPECT_EQ(front.Diffuse().Color(), (TVector4f{0.5f, 0.6f, 0.7f, 0.25f}));
  // "Ns 500" reads as shininess 64, yet the MTL written back holds 500 again, so the file's own
  // value is carried through to the writer.
  EXPECT_EQ(front.Shininess(), 64);
  EXPECT_EQ(glass->Material().BlendingMode(), bmTransparency);
  // "usemtl undefined" names a material the MTL lacks; a default material is made for it, and its
  // group still counts among the three.
  ASSERT_NE(library.GetLibMaterialByName("undefined"), nullptr) << "made with defaults";
  ASSERT_EQ(ff.MeshObjects()[0]->FaceGroups().Count(), 3);

  // Written back, the materials' values go to the MTL file beside the OBJ.
  ff.SaveToFile((dir / "again.obj").string());
  const std::vector<TMtlMaterial> mtl = ReadMtl(ReadFile(dir / "again.mtl"), "again.mtl");
  ASSERT_EQ(mtl.size(), 3u);
  EXPECT_EQ(mtl[0].Name, "glass");
  EXPECT_EQ(mtl[0].Diffuse, (TVector3f{0.5f, 0.6f, 0.7f}));
  EXPECT_EQ(mtl[0].Dissolve, 0.25f);
  EXPECT_EQ(mtl[0].Shininess, 500);
}

// Assign shares the material library pointer rather than copying the library. It keeps the normals
// orientation and the 3DS mesh object class of each part.
TEST(ObjModel, AssignCopiesTheWholeModel) {
  const fs::path car = fs::path(UKH_ASSET_DIR) / "Car_02.3ds";
  if (!fs::exists(car)) GTEST_SKIP() << "the game's models are not generated yet (ukh_assets)";
  TGLMaterialLibrary library;
  TGLFreeForm source;
  source.SetMaterialLibrary(&library);
  source.SetNormalsOrientation(TGLMeshNormalsOrientation::mnoInvert);
  source.LoadFromFile(car.string());
  TGLFreeForm copy;
  copy.Assign(source);
  EXPECT_EQ(copy.MaterialLibrary(), &library);
  EXPECT_EQ(copy.NormalsOrientation(), TGLMeshNormalsOrientation::mnoInvert);
  ASSERT_EQ(copy.MeshObjects().Count(), source.MeshObjects().Count());
  for (int i = 0; i < source.MeshObjects().Count(); ++i) {
    const TGLMeshObject &a = *source.MeshObjects()[i], &b = *copy.MeshObjects()[i];
    EXPECT_EQ(b.Name(), a.Name());
    EXPECT_NE(dynamic_cast<const TGLFile3DSMeshObject*>(&b), nullptr);
    ASSERT_EQ(b.Vertices().Count(), a.Vertices().Count());
    for (int v = 0; v < a.Vertices().Count(); ++v) ASSERT_EQ(b.Vertices()[v], a.Vertices()[v]);
    ASSERT_EQ(b.FaceGroups().Count(), a.FaceGroups().Count());
    for (int g = 0; g < a.FaceGroups().Count(); ++g) {
      EXPECT_EQ(Group(copy, i, g).MaterialName(), Group(source, i, g).MaterialName());
      EXPECT_EQ(Group(copy, i, g).VertexIndices().Count(),
                Group(source, i, g).VertexIndices().Count());
    }
  }
  EXPECT_EQ(copy.AxisAlignedDimensionsUnscaled(), source.AxisAlignedDimensionsUnscaled());
  // A deep copy: changing it leaves the source alone.
  copy.MeshObjects()[0]->Vertices().Set(0, {100, 100, 100});
  copy.StructureChanged();
  EXPECT_NE(copy.AxisAlignedDimensionsUnscaled(), source.AxisAlignedDimensionsUnscaled());
}

// ---- round trips ------------------------------------------------------------------------------

std::vector<fs::path> ModelFiles() {
  // The game's two models come first, when generated, then every corpus file.
  std::vector<fs::path> files;
  for (const char* name : {"Car_02.3ds", "Hous.3ds"})
    if (fs::exists(fs::path(UKH_ASSET_DIR) / name)) files.push_back(fs::path(UKH_ASSET_DIR) / name);
  for (const fs::path& p : test::Corpus3DSFiles()) files.push_back(p);
  return files;
}

// The mesh objects a model file gives that hold triangles (only those are written).
std::vector<const TGLMeshObject*> WithTriangles(const TGLBaseMesh& m) {
  std::vector<const TGLMeshObject*> out;
  for (int i = 0; i < m.MeshObjects().Count(); ++i)
    if (m.MeshObjects()[i]->TriangleCount() > 0) out.push_back(m.MeshObjects()[i]);
  return out;
}

// Names as OBJ can hold them ("Material #1" comes back as "Material _1").
std::map<std::string, int> TrianglesByMaterial(const TGLMeshObject& mo) {
  std::map<std::string, int> out;
  for (int g = 0; g < mo.FaceGroups().Count(); ++g)
    out[ObjName(mo.FaceGroups()[g]->MaterialName())] += mo.FaceGroups()[g]->TriangleCount();
  return out;
}

#ifdef UKH_HAVE_ASSIMP
// How many vertices assimp's joining of identical vertices leaves of these corners (position,
// texture coordinate, normal): one per position with normal and texture coordinate within
// 1e-5 of a vertex kept before, as assimp compares them.
size_t JoinedAsAssimpDoes(const std::vector<std::array<float, 8>>& corners) {
  std::map<std::array<float, 3>, std::vector<std::array<float, 8>>> kept;
  size_t count = 0;
  for (const auto& c : corners) {
    auto& same = kept[{c[0], c[1], c[2]}];
    const bool found = std::any_of(same.begin(), same.end(), [&](const auto& k) {
      double uv = 0, n = 0;
      for (int i = 3; i < 5; ++i) uv += double(c[i] - k[i]) * (c[i] - k[i]);
      for (int i = 5; i < 8; ++i) n += double(c[i] - k[i]) * (c[i] - k[i]);
      return uv <= 1e-10 && n <= 1e-10;
    });
    if (!found) {
      same.push_back(c);
      ++count;
    }
  }
  return count;
}

// assimp's faces and vertices, identical vertices joined, against ours: the corners of our
// triangles, one assimp mesh per material of an object, joined the same way.
void ExpectAssimpCounts(const fs::path& obj, const TGLBaseMesh& ours) {
  Assimp::Importer importer;
  const aiScene* scene = importer.ReadFile(obj.string(), aiProcess_JoinIdenticalVertices);
  ASSERT_NE(scene, nullptr) << importer.GetErrorString();
  size_t faces = 0, vertices = 0;
  for (unsigned i = 0; i < scene->mNumMeshes; ++i) {
    faces += scene->mMeshes[i]->mNumFaces;
    vertices += scene->mMeshes[i]->mNumVertices;
  }
  size_t expectedVertices = 0, expectedFaces = 0;
  for (const TGLMeshObject* mo : WithTriangles(ours)) {
    std::map<std::string, std::vector<std::array<float, 8>>> corners;
    for (int g = 0; g < mo->FaceGroups().Count(); ++g) {
      const auto* fg = static_cast<const TFGVertexIndexList*>(mo->FaceGroups()[g]);
      expectedFaces += size_t(fg->TriangleCount());
      auto& list = corners[fg->MaterialName()];
      fg->ForEachTriangleCorner([&](int32_t v, int32_t n, int32_t t) {
        const TVector3f p = mo->Vertices()[v];
        const TVector3f tc = mo->TexCoords().Count() ? mo->TexCoords()[t] : TVector3f{};
        const TVector3f nn = mo->Normals().Count() ? mo->Normals()[n] : TVector3f{};
        list.push_back({p.X, p.Y, p.Z, tc.X, tc.Y, nn.X, nn.Y, nn.Z});
      });
    }
    for (const auto& [name, list] : corners) expectedVertices += JoinedAsAssimpDoes(list);
  }
  EXPECT_EQ(faces, expectedFaces);
  EXPECT_EQ(vertices, expectedVertices);
}
#endif

TEST(ObjModel, ThreeDSModelsRoundTripThroughObj) {
  const std::vector<fs::path> files = ModelFiles();
  if (files.empty()) GTEST_SKIP() << "no 3DS models (ukh_assets, assimp-testmodels, glmark2-data)";
  TScratch dir;
  int compared = 0;
  for (const fs::path& file : files) {
    SCOPED_TRACE(file.string());
    TGLMaterialLibrary library;
    TGLFreeForm original;
    original.SetMaterialLibrary(&library);
    original.SetIgnoreMissingTextures(true);
    std::ifstream in(file, std::ios::binary);
    try {
      // A corpus file without an extension is read under a ".3ds" name, because the reader is
      // chosen by extension.
      original.LoadFromStream(file.string() + (file.has_extension() ? "" : ".3ds"), in);
    } catch (const Exception&) {
      // Files the 3DS import refuses are skipped without counting toward `compared`.
      continue;  // refused files are the import tests' business
    }
    const std::vector<const TGLMeshObject*> parts = WithTriangles(original);
    if (parts.empty()) continue;
    const fs::path obj = dir / (file.stem().string() + ".obj");
    original.SaveToFile(obj.string());
    TGLMaterialLibrary library2;
    TGLFreeForm back;
    back.SetMaterialLibrary(&library2);
    back.LoadFromFile(obj.string());
    // Only objects holding triangles are written, so the read-back model must hold exactly that
    // many objects.
    ASSERT_EQ(back.MeshObjects().Count(), int(parts.size()));
    for (size_t i = 0; i < parts.size(); ++i) {
      TGLMeshObject &a = *const_cast<TGLMeshObject*>(parts[i]), &b = *back.MeshObjects()[int(i)];
      SCOPED_TRACE(a.Name());
      EXPECT_EQ(b.Name(), ObjName(a.Name()));
      ASSERT_EQ(b.Vertices().Count(), a.Vertices().Count());
      EXPECT_EQ(b.TriangleCount(), a.TriangleCount());
      EXPECT_EQ(b.TexCoords().Count(), a.TexCoords().Count());
      TVector3f loA, hiA, loB, hiB;
      a.GetExtents(loA, hiA);
      b.GetExtents(loB, hiB);
      EXPECT_EQ(loB, loA);
      EXPECT_EQ(hiB, hiA);
      for (int v = 0; v < a.Vertices().Count(); ++v) {
        // Vertices come back in the same order with equal floats, so the writer prints positions
        // that read back exactly.
        ASSERT_EQ(b.Vertices()[v], a.Vertices()[v]) << "vertex " << v;
        if (a.TexCoords().Count()) {
          ASSERT_EQ(b.TexCoords()[v].X, a.TexCoords()[v].X) << "vertex " << v;
          ASSERT_EQ(b.TexCoords()[v].Y, a.TexCoords()[v].Y) << "vertex " << v;
        }
        // Normals are compared within 1e-5 only, unlike positions and texture coordinates.
        for (int k = 0; k < 3; ++k) ASSERT_NEAR(b.Normals()[v][k], a.Normals()[v][k], 1e-5);
      }
      EXPECT_EQ(TrianglesByMaterial(b), TrianglesByMaterial(a));
    }
    // Materials are matched by their OBJ-safe names; only the diffuse colour is compared.
    for (const auto& m : library.Materials()) {
      const TGLLibMaterial* copy = library2.GetLibMaterialByName(ObjName(m->Name()));
      if (!copy) continue;  // a material no face of a written object uses
      EXPECT_EQ(copy->Material().FrontProperties().Diffuse().Color(),
                m->Material().FrontProperties().Diffuse().Color());
    }
#ifdef UKH_HAVE_ASSIMP
    ExpectAssimpCounts(obj, original);
#endif
    ++compared;
  }
  // The game's two models, when generated, give two comparisons; without them the corpus must
  // supply two files that load and hold triangles.
  EXPECT_GE(compared, 2) << "at least the game's two models";
}

}  // namespace
}  // namespace ukh
