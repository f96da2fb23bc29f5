// What the 3DS import makes of texture coordinates, library materials, the keyframer and the
// load's scaling and centring: on fixtures built here, and on the real files of the test corpus
// with lib3ds reporting the values the import starts from.
#include <gtest/gtest.h>
#include <lib3ds/file.h>
#include <lib3ds/material.h>
#include <lib3ds/matrix.h>
#include <lib3ds/mesh.h>
#include <lib3ds/node.h>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/gl/GLMaterialLibrary.h"
#include "engine/mesh/FGVertexIndexList.h"
#include "engine/mesh/GLFile3DSMeshObject.h"
#include "engine/mesh/GLFreeForm.h"
#include "tests/formats/Fixture3DS.h"
#include "tests/mesh/Corpus3DS.h"

namespace ukh {
namespace {

namespace fs = std::filesystem;
using namespace test3ds;
using namespace tag3ds;

void Load(TGLBaseMesh& ff, const Bytes& b, const std::string& name = "fixture.3ds") {
  std::istringstream in(std::string(b.begin(), b.end()));
  ff.LoadFromStream(name, in);
}

// The same bytes as a file, for lib3ds.
struct TFixtureFile {
  fs::path Path;
  explicit TFixtureFile(const Bytes& b)
      : Path(fs::path(::testing::TempDir()) / ("ukh_3ds_" + std::to_string(getpid()) + ".3ds")) {
    std::ofstream(Path, std::ios::binary)
        .write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
  }
  ~TFixtureFile() { fs::remove(Path); }
};

// The triangles of a mesh object as sorted corner tuples (position, s, t).
using TCorner = std::array<float, 5>;
using TTriangle = std::array<TCorner, 3>;
std::vector<TTriangle> Triangles(const TGLMeshObject& mo) {
  std::vector<TTriangle> out;
  const bool tex = mo.TexCoords().Count() > 0;
  for (int g = 0; g < mo.FaceGroups().Count(); ++g) {
    TTriangle t;
    int k = 0;
    static_cast<const TFGVertexIndexList*>(mo.FaceGroups()[g])
        ->ForEachTriangleCorner([&](int32_t v, int32_t, int32_t tc) {
          const TVector3f p = mo.Vertices()[v];
          const TVector3f uv = tex ? mo.TexCoords()[tc] : TVector3f{};
          t[size_t(k++)] = {p.X, p.Y, p.Z, uv.X, uv.Y};
          if (k == 3) {
            std::sort(t.begin(), t.end());
            out.push_back(t);
            k = 0;
          }
        });
  }
  std::sort(out.begin(), out.end());
  return out;
}

// lib3ds's faces of a mesh the import draws (those in a material group when there are any).
std::vector<TTriangle> Triangles(const Lib3dsMesh& m) {
  std::vector<TTriangle> out;
  bool grouped = false;
  for (unsigned f = 0; f < m.faces; ++f) grouped |= m.faceL[f].material[0] != 0;
  for (unsigned f = 0; f < m.faces; ++f) {
    if (grouped && m.faceL[f].material[0] == 0) continue;
    TTriangle t;
    for (int k = 0; k < 3; ++k) {
      const unsigned p = m.faceL[f].points[k];
      const float* uv = p < m.texels ? m.texelL[p] : nullptr;
      t[size_t(k)] = {m.pointL[p].pos[0], m.pointL[p].pos[1], m.pointL[p].pos[2], uv ? uv[0] : 0.0f,
                      uv ? uv[1] : 0.0f};
    }
    std::sort(t.begin(), t.end());
    out.push_back(t);
  }
  std::sort(out.begin(), out.end());
  return out;
}

// ---- texture coordinates -----------------------------------------------------------------------

TEST(Import3DSDetails, SplitVerticesKeepTheirTextureCoordinates) {
  // The box's eight corners, each with texture coordinates of its own; no smoothing groups, so
  // every corner of every face becomes a vertex of its own with its corner's coordinates.
  Bytes uv = U16(8);
  for (int i = 0; i < 8; ++i) uv = Cat({uv, F32(0.125f * float(i)), F32(1 - 0.0625f * float(i))});
  const Bytes file = MeshFile({Chunk(
      NAMED_OBJECT,
      {Str("box"), Chunk(N_TRI_OBJECT, {BoxPointArray(), BoxFaces(), Chunk(TEX_VERTS, {uv})})})});
  TGLFreeForm ff;
  Load(ff, file);
  const TGLMeshObject& mo = *ff.MeshObjects()[0];
  EXPECT_EQ(mo.Vertices().Count(), 36);
  EXPECT_EQ(mo.TexCoords().Count(), 36);
  TFixtureFile f(file);
  Lib3dsFile* oracle = lib3ds_file_load(f.Path.c_str());
  ASSERT_NE(oracle, nullptr);
  EXPECT_EQ(Triangles(mo), Triangles(*oracle->meshes));
  lib3ds_file_free(oracle);
}

// ---- library materials
// ---------------------------------------------------------------------------

Bytes Colour(uint16_t tag, float r, float g, float b) {
  return Chunk(tag, {Chunk(COLOR_F, {F32(r), F32(g), F32(b)})});
}
Bytes Percent(uint16_t tag, int16_t value) {
  return Chunk(tag, {Chunk(INT_PERCENTAGE, {I16(value)})});
}
Bytes FloatPercent(uint16_t tag, float value) {
  return Chunk(tag, {Chunk(FLOAT_PERCENTAGE, {F32(value)})});
}

// What the import makes of lib3ds's material record.
struct TExpected {
  TVector4f Ambient, Diffuse, Specular;
  int Shininess;
  bool Blended;
};
TExpected FromLib3ds(const Lib3dsMaterial& m) {
  const float ss = m.shin_strength;
  const double shin = std::max(0.0, std::nearbyint(double(m.shininess) * 128.0));
  return {{m.ambient[0], m.ambient[1], m.ambient[2], 1},
          {m.diffuse[0], m.diffuse[1], m.diffuse[2], 1 - std::fabs(m.transparency)},
          {m.specular[0] * ss, m.specular[1] * ss, m.specular[2] * ss, ss},
          int(uint32_t(std::min(shin, 4294967295.0)) & 0xFF),
          m.transparency != 0};
}

bool Matches(const TGLLibMaterial& lm, const TExpected& e) {
  const TGLFaceProperties& front = lm.Material().FrontProperties();
  return front.Ambient().Color() == e.Ambient && front.Diffuse().Color() == e.Diffuse &&
         front.Specular().Color() == e.Specular &&
         int(front.Shininess()) == std::min(e.Shininess, 128) &&
         (lm.Material().BlendingMode() == bmTransparency) == e.Blended;
}

void ExpectMaterial(const TGLLibMaterial& lm, const TExpected& e) {
  const TGLFaceProperties& front = lm.Material().FrontProperties();
  for (int k = 0; k < 4; ++k) {
    EXPECT_FLOAT_EQ(front.Ambient().Color()[k], e.Ambient[k]) << "ambient " << k;
    EXPECT_FLOAT_EQ(front.Diffuse().Color()[k], e.Diffuse[k]) << "diffuse " << k;
    EXPECT_FLOAT_EQ(front.Specular().Color()[k], e.Specular[k]) << "specular " << k;
  }
  EXPECT_EQ(int(front.Shininess()), std::min(e.Shininess, 128)) << "GL takes at most 128";
  EXPECT_EQ(lm.Material().BlendingMode() == bmTransparency, e.Blended);
}

TEST(Import3DSDetails, LibraryMaterialsFromTheFilesValues) {
  const Bytes full = Percent(MAT_SHIN2PCT, 100);
  const struct {
    const char* name;
    Bytes shininess, strength, transparency;
    int expectedShininess;
    float expectedAlpha;
    bool lib3dsReadsIt;  // lib3ds 1.3 reads no FLOAT_PERCENTAGE
  } cases[] = {
      {"plain", Percent(MAT_SHININESS, 50), full, Bytes{}, 64, 1, true},
      {"strength scales the specular", Percent(MAT_SHININESS, 10), Percent(MAT_SHIN2PCT, 40),
       Bytes{}, 13, 1, true},
      {"shininess past 2 keeps its low 8 bits", Percent(MAT_SHININESS, 201), full, Bytes{}, 1, 1,
       true},
      // 1.5 x 128 = 192: the low 8 bits, beyond what GL takes, end at GL's limit.
      {"low 8 bits past 128", Percent(MAT_SHININESS, 150), full, Bytes{}, 128, 1, true},
      {"halves round to even", FloatPercent(MAT_SHININESS, 2.5f / 128), full, Bytes{}, 2, 1, false},
      {"negative shininess is 0", Percent(MAT_SHININESS, -30), full, Bytes{}, 0, 1, true},
      {"transparent", Percent(MAT_SHININESS, 0), full, Percent(MAT_TRANSPARENCY, 25), 0, 0.75f,
       true},
      {"negative transparency counts by its size", Percent(MAT_SHININESS, 0), full,
       Percent(MAT_TRANSPARENCY, -40), 0, 0.6f, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes material = Chunk(
        MAT_ENTRY, {Chunk(MAT_NAME, {Str("paint")}), Colour(MAT_AMBIENT, 0.1f, 0.2f, 0.3f),
                    Colour(MAT_DIFFUSE, 0.4f, 0.5f, 0.6f), Colour(MAT_SPECULAR, 0.8f, 0.6f, 0.4f),
                    c.shininess, c.strength, c.transparency});
    const Bytes file = MeshFile(
        {material,
         Chunk(NAMED_OBJECT,
               {Str("box"),
                Chunk(N_TRI_OBJECT,
                      {BoxPointArray(),
                       BoxFaces({Chunk(MSH_MAT_GROUP, {Str("paint"), U16(1), U16(0)})})})})});
    TGLMaterialLibrary library;
    TGLFreeForm ff;
    ff.SetMaterialLibrary(&library);
    Load(ff, file);
    const TGLLibMaterial* lm = library.GetLibMaterialByName("paint");
    ASSERT_NE(lm, nullptr);
    TExpected e{{0.1f, 0.2f, 0.3f, 1}, {0.4f, 0.5f, 0.6f, 1}, {0.8f, 0.6f, 0.4f, 1}, 2, false};
    if (c.lib3dsReadsIt) {
      TFixtureFile f(file);
      Lib3dsFile* oracle = lib3ds_file_load(f.Path.c_str());
      ASSERT_NE(oracle, nullptr);
      ASSERT_NE(oracle->materials, nullptr);
      e = FromLib3ds(*oracle->materials);
      lib3ds_file_free(oracle);
    }
    EXPECT_EQ(std::min(e.Shininess, 128), c.expectedShininess) << "the case means what it says";
    EXPECT_FLOAT_EQ(e.Diffuse.W, c.expectedAlpha);
    ExpectMaterial(*lm, e);
  }
}

// ---- the keyframer -----------------------------------------------------------------------------

Bytes Node(const std::string& name, int16_t id, int16_t parent, std::initializer_list<Bytes> more) {
  return Chunk(OBJECT_NODE_TAG,
               {Chunk(NODE_ID, {I16(id)}),
                Chunk(NODE_HDR, {Str(name), U16(0), U16(0), I16(parent)}), Cat(more)});
}

Bytes MovedBox(const std::string& name, float dx) {
  Bytes matrix;
  for (float v : {1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f, dx, 0.0f, 0.0f})
    matrix = Cat({matrix, F32(v)});
  return Chunk(NAMED_OBJECT, {Str(name), Chunk(N_TRI_OBJECT, {BoxPointArray(), BoxFaces(),
                                                              Chunk(MESH_MATRIX, {matrix})})});
}

TEST(Import3DSDetails, KeyframerPivotsParentsAndNamesWithoutRegardToCase) {
  const Bytes kf = Chunk(KFDATA, {Node("body", 0, -1, {Chunk(PIVOT, {F32(1), F32(2), F32(3)})}),
                                  Node("Wheel", 1, 0, {Chunk(PIVOT, {F32(0.5f), F32(0), F32(0)})}),
                                  Node("Ghost", 2, 1, {})});
  const Bytes file = MeshFile({MovedBox("Body", 10), MovedBox("Wheel", -4)}, kf);
  TGLFreeForm ff;
  Load(ff, file);
  // The meshes, then a motion named like no mesh object exactly: "body" (lower case) and
  // "Ghost" become objects of their own without vertices.
  ASSERT_EQ(ff.MeshObjects().Count(), 4);
  auto dummy = [&](const std::string& name) {
    return dynamic_cast<TGLFile3DSDummyObject*>(ff.MeshObjects().FindMeshByName(name));
  };
  TGLFile3DSDummyObject *body = dummy("Body"), *wheel = dummy("Wheel");
  ASSERT_TRUE(body && wheel && dummy("body") && dummy("Ghost"));
  EXPECT_EQ(dummy("Ghost")->Vertices().Count(), 0);
  // "Body" takes the motion "body" (the first that matches whatever the case): the inverse of
  // its mesh matrix moved back by the pivot.
  EXPECT_EQ(body->AnimList().Count(), 3) << "scale, rotation and position tracks";
  EXPECT_EQ(body->RefTransf().ModelMatrix.W, (TVector4f{-10 - 1, -2, -3, 1}));
  EXPECT_EQ(wheel->RefTransf().ModelMatrix.W, (TVector4f{4 - 0.5f, 0, 0, 1}));
  EXPECT_EQ(body->Parent(), nullptr);
  EXPECT_EQ(wheel->Parent(), dummy("body")) << "parent named \"body\": the first exact match";
  EXPECT_EQ(dummy("Ghost")->Parent(), wheel);
  // Playback is off: what is drawn and measured stays as in the file.
  EXPECT_EQ(body->AnimTransf().ModelMatrix, IdentityHmgMatrix);
  TVector3f lo, hi;
  body->GetExtents(lo, hi);
  EXPECT_EQ(lo, (TVector3f{0, 0, 0}));
}

// ---- scaling and centring ----------------------------------------------------------------------

TEST(Import3DSDetails, AutoScalingAndCentringAfterTheLoad) {
  // The box fixture spans 0 to 1 on every axis; scaling comes before centring.
  const struct {
    const char* name;
    TVector3f scaling;
    TGLMeshAutoCenterings centering;
    TVector3f min, max, position;
  } cases[] = {
      {"nothing", {1, 1, 1}, 0, {0, 0, 0}, {1, 1, 1}, {3, 4, 5}},
      {"scaled per axis", {2, 1, 0.5f}, 0, {0, 0, 0}, {2, 1, 0.5f}, {3, 4, 5}},
      {"scaled, then centred on y", {1, 2, 1}, macCenterY, {0, -1, 0}, {1, 1, 1}, {3, 4, 5}},
      {"centred on every axis",
       {1, 1, 1},
       macCenterX | macCenterY | macCenterZ,
       {-0.5f, -0.5f, -0.5f},
       {0.5f, 0.5f, 0.5f},
       {3, 4, 5}},
      {"centred on x, the position restored",
       {1, 1, 1},
       macCenterX | macRestorePosition,
       {-0.5f, 0, 0},
       {0.5f, 1, 1},
       {3.5f, 4, 5}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TGLFreeForm ff;
    ff.Position().SetPoint(3, 4, 5);
    ff.AutoScaling().SetPoint(c.scaling);
    ff.SetAutoCentering(c.centering);
    Load(ff, MeshFile({BoxObject("box")}));
    TVector3f lo, hi;
    ff.GetExtents(lo, hi);
    EXPECT_EQ(lo, c.min);
    EXPECT_EQ(hi, c.max);
    EXPECT_EQ(ff.Position().AsAffineVector(), c.position);
    // Normals are not scaled: still of unit length.
    EXPECT_NEAR(VectorLength(ff.MeshObjects()[0]->Normals()[0]), 1, 1e-6);
  }
  // On the barycentre: the average of all 36 vertices (corners are not used equally often, so
  // it is not the box's centre) moves to the origin.
  TGLFreeForm ff;
  ff.SetAutoCentering(macUseBarycenter);
  Load(ff, MeshFile({BoxObject("box")}));
  const TVector3f centre = ff.GetBarycenter();
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(centre[k], 0, 1e-6);
  TVector3f lo, hi;
  ff.GetExtents(lo, hi);
  EXPECT_FLOAT_EQ(hi.X - lo.X, 1);
}

// ---- the corpus against lib3ds
// -------------------------------------------------------------------

TEST(Import3DSDetails, CorpusFilesAgreeWithLib3ds) {
  const std::vector<fs::path> files = test::Corpus3DSFiles();
  if (files.empty()) GTEST_SKIP() << "assimp-testmodels and glmark2-data are not installed";
  int meshes = 0, materials = 0, nodes = 0;
  for (const fs::path& p : files) {
    SCOPED_TRACE(p.string());
    TGLMaterialLibrary library;
    TGLFreeForm ff;
    ff.SetMaterialLibrary(&library);
    ff.SetIgnoreMissingTextures(true);
    std::ifstream in(p, std::ios::binary);
    ff.LoadFromStream(p.string() + ".3ds", in);
    Lib3dsFile* oracle = lib3ds_file_load(p.c_str());
    ASSERT_NE(oracle, nullptr);
    // Texture coordinates after splitting: every drawn triangle with its corners' coordinates.
    for (Lib3dsMesh* m = oracle->meshes; m; m = m->next) {
      const TGLMeshObject* mo = ff.MeshObjects().FindMeshByName(m->name);
      ASSERT_NE(mo, nullptr) << m->name;
      EXPECT_EQ(Triangles(*mo), Triangles(*m)) << m->name;
      ++meshes;
    }
    // Every library material from its file's record. A colour or percentage the file does not
    // give is 0 for the import and lib3ds's default for lib3ds: where lib3ds holds its default,
    // either reading is taken.
    Lib3dsMaterial* defaults = lib3ds_material_new();
    for (Lib3dsMaterial* m = oracle->materials; m; m = m->next) {
      const TGLLibMaterial* lm = library.GetLibMaterialByName(m->name);
      if (!lm) continue;  // a material no mesh uses is not converted
      SCOPED_TRACE(m->name);
      bool matched = false;
      for (int absent = 0; absent < 32 && !matched; ++absent) {
        Lib3dsMaterial given = *m;
        auto drop = [&](int bit, auto& value, const auto& fallback, const auto& zero) {
          static_assert(sizeof value == sizeof zero);
          if (!(absent & (1 << bit))) return true;
          if (std::memcmp(&value, &fallback, sizeof value) != 0) return false;
          std::memcpy(&value, &zero, sizeof value);
          return true;
        };
        const Lib3dsRgba black = {0, 0, 0, 0};
        const float none = 0;
        const bool possible = drop(0, given.ambient, defaults->ambient, black) &&
                              drop(1, given.diffuse, defaults->diffuse, black) &&
                              drop(2, given.specular, defaults->specular, black) &&
                              drop(3, given.shininess, defaults->shininess, none) &&
                              drop(4, given.shin_strength, defaults->shin_strength, none);
        matched = possible && Matches(*lm, FromLib3ds(given));
      }
      if (!matched) ExpectMaterial(*lm, FromLib3ds(*m));
      ++materials;
    }
    lib3ds_material_free(defaults);
    // Object nodes: the mesh object of the node's name has the node's pivot taken off its
    // reference matrix and the node's parent as its parent.
    std::vector<Lib3dsNode*> all;
    for (Lib3dsNode* n = oracle->nodes; n; n = n->next) all.push_back(n);
    for (size_t i = 0; i < all.size(); ++i)
      for (Lib3dsNode* c = all[i]->childs; c; c = c->next) all.push_back(c);
    for (Lib3dsNode* n : all) {
      if (n->type != LIB3DS_OBJECT_NODE) continue;
      auto* mo = dynamic_cast<TGLFile3DSDummyObject*>(ff.MeshObjects().FindMeshByName(n->name));
      Lib3dsMesh* mesh = lib3ds_file_mesh_by_name(oracle, n->name);
      if (!mo || !mesh) continue;
      SCOPED_TRACE(n->name);
      Lib3dsMatrix inverse;
      lib3ds_matrix_copy(inverse, mesh->matrix);
      lib3ds_matrix_inv(inverse);
      for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(mo->RefTransf().ModelMatrix.W[k], inverse[3][k] - n->data.object.pivot[k],
                    1e-4 * (1 + std::fabs(inverse[3][k])));
      // Parents that are meshes: a camera or light object is made after the meshes' motions
      // are loaded, so a mesh under one has no parent object.
      if (n->parent && n->parent->type == LIB3DS_OBJECT_NODE) {
        ASSERT_NE(mo->Parent(), nullptr);
        EXPECT_EQ(mo->Parent()->Name(), std::string(n->parent->name));
      }
      ++nodes;
    }
    lib3ds_file_free(oracle);
  }
  EXPECT_GE(meshes, 10);
  EXPECT_GE(materials, 5);
  EXPECT_GE(nodes, 3);
}

}  // namespace
}  // namespace ukh
