// Meshes drawn through each path GL offers, on real pixels of a headless context: buffer
// objects, locked client arrays, plain client arrays and display lists give the same picture;
// buffers are uploaded on the first frame and after a change only; a lightmapped face group
// modulates its texture with the lightmap; an extra coordinate set takes its texture unit.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <vector>

#include "engine/gl/GLMaterialLibrary.h"
#include "engine/gl/GLPersistentImage.h"
#include "engine/gl/GLTexture.h"
#include "engine/mesh/FGVertexIndexList.h"
#include "engine/mesh/GLFreeForm.h"
#include "engine/scene/GLCamera.h"
#include "engine/scene/GLLightSource.h"
#include "engine/scene/GLWorld.h"
#include "tests/render/DefaultProjection.h"
#include "tests/render/DrawPath.h"
#include "tests/render/HeadlessViewer.h"

extern "C" const char* __lsan_default_suppressions() {
  return "leak:swrast_dri.so\n";
}

namespace ukh {
namespace {

namespace fs = std::filesystem;
using test::TDrawPath;
using TRGB = std::array<uint8_t, 3>;
constexpr int32_t cW = 160, cH = 120;

double Screen(double x, double depth, int size) {
  return test::DefaultProjectionScreen(x, depth, size, cW, cH);
}

// A picture of w x h pixels, rows top to bottom.
TGLGraphic Picture(int w, int h, const std::vector<TRGB>& topToBottom) {
  TGLGraphic g{cBitmapClassName, 24, {}};
  g.Image.Width = w, g.Image.Height = h;
  for (const TRGB& c : topToBottom)
    g.Image.Pixels.insert(g.Image.Pixels.end(), {c[0], c[1], c[2], 255});
  return g;
}

void SetPicture(TGLTexture& t, const TGLGraphic& g) {
  dynamic_cast<TGLPersistentImage&>(t.Image()).Picture().SetGraphic(g);
  t.SetMagFilter(maNearest);
  t.SetMinFilter(miNearest);
  t.SetDisabled(false);
}

// A scene with a camera on +z looking at the origin and a light behind it, drawn on a
// headless context through one draw path.
class TStage {
 public:
  explicit TStage(TDrawPath path) : FPath(path) {
    Camera = Scene.Objects().AddNewChild<TGLCamera>();
    Camera->Position().SetPoint(0, 0, 5);
    auto* light = Scene.Objects().AddNewChild<TGLLightSource>();
    light->SetLightStyle(TGLLightStyle::lsParallel);
    light->SpotDirection().SetVector(0, 0, 1);
    Host.Buffer().SetCamera(Camera);
    Host.Buffer().SetBackgroundColor(0x00402010);
    Host.CreateWindow();
  }
  // Call after the meshes are in the scene and before they are drawn.
  void ForcePath() { test::ForceDrawPath(FPath, *Host.Context(), Scene.Objects()); }
  std::vector<uint8_t> Frame() {
    Host.Paint();
    return Host.Context()->ReadPixels(0, 0, cW, cH);
  }
  std::array<uint8_t, 4> Pixel(int x, int y) { return Host.Context()->ReadPixel(x, y); }

  TGLWorld Scene;
  test::THeadlessViewer Host{cW, cH};
  TGLCamera* Camera = nullptr;

 private:
  TDrawPath FPath;
};

// The car model with every array a mesh object can have: its normals and face groups, and
// colours and texture coordinates made up from its positions; a noise texture over it.
TGLFreeForm* AddCar(TGLWorld& scene) {
  auto* ff = scene.Objects().AddNewChild<TGLFreeForm>();
  ff->LoadFromFile((fs::path(UKH_ASSET_DIR) / "Car_02.3ds").string());
  ff->Scale().SetVector(0.25f, 0.25f, 0.25f);
  ff->SetTurnAngle(30);
  ff->SetPitchAngle(20);
  for (int i = 0; i < ff->MeshObjects().Count(); ++i) {
    TGLMeshObject* mo = ff->MeshObjects()[i];
    mo->Colors().Clear();
    mo->TexCoords().Clear();
    for (int v = 0; v < mo->Vertices().Count(); ++v) {
      const TVector3f p = mo->Vertices()[v];
      mo->Colors().Add(TVector4f{0.5f + p.X / 10, 0.5f + p.Y / 10, 0.5f + p.Z / 20, 1});
      mo->TexCoords().Add(p.X / 5, p.Z / 5, 0);
    }
  }
  ff->StructureChanged();
  std::vector<TRGB> noise(64);
  uint32_t s = 17;
  for (TRGB& c : noise)
    for (uint8_t& v : c) s = s * 1664525u + 1013904223u, v = uint8_t(128 + (s >> 25));
  TGLTexture& t = ff->Material().Texture();
  SetPicture(t, Picture(8, 8, noise));
  t.SetTextureMode(tmModulate);
  return ff;
}

bool HaveCar() {
  return fs::exists(fs::path(UKH_ASSET_DIR) / "Car_02.3ds");
}

// What the first two frames of a path call, to tell the paths apart.
struct TCalls {
  uint64_t Uploads = 0, Locks = 0, Draws = 0, ListsCalled = 0;
  static TCalls Now() {
    return {gl::CallCount("glBufferData"), gl::CallCount("glLockArraysEXT"),
            gl::CallCount("glDrawElements"), gl::CallCount("glCallList")};
  }
};

TEST(MeshDrawPathTest, EveryPathGivesTheSamePixels) {
  if (!HaveCar()) GTEST_SKIP() << "the game's models are not generated yet (ukh_assets)";
  std::vector<uint8_t> reference;
  for (TDrawPath path : test::cDrawPaths) {
    SCOPED_TRACE(test::DrawPathName(path));
    TStage stage(path);
    AddCar(stage.Scene);
    stage.ForcePath();
    // Without compiled arrays the locked path is the plain one; the others are still compared.
    if (path == TDrawPath::LockedArrays &&
        !stage.Host.Context()->Features().EXT_compiled_vertex_array)
      continue;
    gl::ResetCallCounts();
    const std::vector<uint8_t> pixels = stage.Frame();
    stage.Frame();
    const TCalls calls = TCalls::Now();
    switch (path) {
      case TDrawPath::BufferObjects:
        EXPECT_GT(calls.Uploads, 0u);
        EXPECT_EQ(calls.Locks, 0u);
        break;
      case TDrawPath::LockedArrays:
        EXPECT_EQ(calls.Uploads, 0u);
        EXPECT_GT(calls.Locks, 0u);
        break;
      case TDrawPath::ClientArrays:
        EXPECT_EQ(calls.Uploads + calls.Locks, 0u);
        EXPECT_GT(calls.Draws, 0u);
        break;
      case TDrawPath::DisplayList:
        EXPECT_EQ(calls.Uploads, 0u);
        EXPECT_GE(calls.ListsCalled, 2u);
        break;
    }
    if (reference.empty()) {
      reference = pixels;
      // The car covers a good part of the view, in more than one colour.
      size_t covered = 0;
      for (size_t i = 0; i < pixels.size(); i += 4)
        covered += !(pixels[i] == 0x10 && pixels[i + 1] == 0x20 && pixels[i + 2] == 0x40);
      EXPECT_GT(covered, size_t(cW * cH / 10));
      continue;
    }
    size_t differing = 0;
    for (size_t i = 0; i < pixels.size(); ++i) differing += pixels[i] != reference[i];
    EXPECT_EQ(differing, 0u);
  }
}

TEST(MeshDrawPathTest, BuffersAreUploadedOnTheFirstFrameAndAfterAChangeOnly) {
  if (!HaveCar()) GTEST_SKIP() << "the game's models are not generated yet (ukh_assets)";
  TStage stage(TDrawPath::BufferObjects);
  TGLFreeForm* car = AddCar(stage.Scene);
  stage.ForcePath();
  // Every mesh object uploads its four arrays, every face group its indices.
  uint64_t arrays = 0, groups = 0;
  for (int i = 0; i < car->MeshObjects().Count(); ++i) {
    const TGLMeshObject* mo = car->MeshObjects()[i];
    if (mo->Vertices().Count() == 0) continue;
    arrays += 4;
    for (int g = 0; g < mo->FaceGroups().Count(); ++g)
      groups +=
          static_cast<const TFGVertexIndexList*>(mo->FaceGroups()[g])->VertexIndices().Count() > 0;
  }
  ASSERT_GT(groups, 0u);
  gl::ResetCallCounts();
  const std::vector<uint8_t> first = stage.Frame();
  EXPECT_EQ(gl::CallCount("glBufferData"), arrays + groups);
  EXPECT_EQ(gl::CallCount("glGenBuffers"), arrays + groups);
  for (int i = 0; i < car->MeshObjects().Count(); ++i) {
    const TGLMeshObject* part = car->MeshObjects()[i];
    if (part->Vertices().Count() > 0) {
      EXPECT_EQ(part->ValidBuffers(), vbVertices | vbNormals | vbColors | vbTexCoords);
    }
  }

  gl::ResetCallCounts();
  EXPECT_EQ(stage.Frame(), first);
  EXPECT_EQ(gl::CallCount("glBufferData"), 0u) << "nothing changed";
  EXPECT_EQ(gl::CallCount("glGenBuffers"), 0u);

  // A vertex moved through its list: that list's buffer alone goes up again.
  TGLMeshObject* mo = car->MeshObjects()[0];
  mo->Vertices().Set(0, ScaleVector(mo->Vertices()[0], 1.5f));
  gl::ResetCallCounts();
  stage.Frame();
  EXPECT_EQ(gl::CallCount("glBufferData"), 1u);

  // A structure change marks every buffer stale: all go up again, into the same buffers.
  car->StructureChanged();
  EXPECT_EQ(mo->ValidBuffers(), 0);
  gl::ResetCallCounts();
  stage.Frame();
  EXPECT_EQ(gl::CallCount("glBufferData"), arrays + groups);
  EXPECT_EQ(gl::CallCount("glGenBuffers"), 0u);
  gl::ResetCallCounts();
  stage.Frame();
  EXPECT_EQ(gl::CallCount("glBufferData"), 0u);

  // Indices changed through the group: its element buffer alone.
  auto* group = static_cast<TFGVertexIndexList*>(mo->FaceGroups()[0]);
  group->VertexIndices().Set(0, group->VertexIndices()[1]);
  gl::ResetCallCounts();
  stage.Frame();
  EXPECT_EQ(gl::CallCount("glBufferData"), 1u);
}

TEST(MeshDrawPathTest, AnIndexPastTheVerticesIsRefused) {
  TStage stage(TDrawPath::ClientArrays);
  auto* ff = stage.Scene.Objects().AddNewChild<TGLFreeForm>();
  TGLMeshObject* mo = TGLMeshObject::CreateOwned(ff->MeshObjects());
  mo->SetMode(TGLMeshObjectMode::momFaceGroups);
  mo->Vertices().Add(0, 0, 0), mo->Vertices().Add(1, 0, 0), mo->Vertices().Add(0, 1, 0);
  auto* g = TFGVertexIndexList::CreateOwned(mo->FaceGroups());
  g->VertexIndices().Add(0, 1, 3);
  ff->StructureChanged();
  stage.ForcePath();
  try {
    stage.Frame();
    FAIL() << "drawn";
  } catch (const EAssertionFailed& e) {
    EXPECT_STREQ(e.what(),
                 "Vertex index 3 of a face group is outside the 3 vertices of its mesh object");
  }
}

// ---- texture units: lightmaps and extra coordinate sets ---------------------------------

class MeshTextureUnitTest : public ::testing::TestWithParam<TDrawPath> {};

TEST_P(MeshTextureUnitTest, ALightmappedGroupModulatesItsTextureWithTheLightmap) {
  TStage stage(GetParam());
  auto* ff = stage.Scene.Objects().AddNewChild<TGLFreeForm>();
  stage.Camera->Position().SetPoint(0, 0, 8);
  // Two quads side by side in the view, the left one lightmapped, the right one not.
  constexpr float cSide = 1.2f, cLeft[2] = {-1.3f, 0.1f}, cBottom = -0.6f;
  TGLMeshObject* mo = TGLMeshObject::CreateOwned(ff->MeshObjects());
  mo->SetMode(TGLMeshObjectMode::momFaceGroups);
  for (float x0 : cLeft) {
    for (const TVector2f corner : {TVector2f{0, 0}, {1, 0}, {1, 1}, {0, 1}}) {
      mo->Vertices().Add(x0 + corner.X * cSide, cBottom + corner.Y * cSide, 0);
      mo->Normals().Add(0, 0, 1);
      mo->TexCoords().Add(corner);
      mo->LightMapTexCoords().Add(corner);
    }
  }
  for (int q = 0; q < 2; ++q) {
    auto* g = TFGVertexIndexList::CreateOwned(mo->FaceGroups());
    g->VertexIndices().Add(4 * q, 4 * q + 1, 4 * q + 2);
    g->VertexIndices().Add(4 * q, 4 * q + 2, 4 * q + 3);
    g->SetLightMapIndex(q == 0 ? 0 : -1);
  }
  // Texture: four coloured quadrants; lightmap: four grey levels, unlit and modulated.
  const TRGB red{200, 40, 40}, green{60, 220, 80}, blue{30, 90, 250}, white{255, 255, 255};
  SetPicture(ff->Material().Texture(), Picture(2, 2, {red, green, blue, white}));
  ff->Material().Texture().SetTextureMode(tmModulate);
  ff->Material().SetMaterialOptions(moNoLighting);
  ff->Material().FrontProperties().Diffuse().SetColor({1, 1, 1, 1});
  TGLMaterialLibrary lightmaps;
  const uint8_t grey[4] = {255, 128, 64, 200};
  SetPicture(lightmaps.AddMaterial("lm").Material().Texture(),
             Picture(2, 2,
                     {{grey[0], grey[0], grey[0]},
                      {grey[1], grey[1], grey[1]},
                      {grey[2], grey[2], grey[2]},
                      {grey[3], grey[3], grey[3]}}));
  ff->SetLightmapLibrary(&lightmaps);
  ff->StructureChanged();
  stage.ForcePath();
  stage.Frame();
  stage.Frame();  // a display list draws the second frame from the list

  // The centre of every quadrant of both quads.
  const TRGB texels[2][2] = {{blue, white}, {red, green}};  // [row from the bottom][column]
  for (int quad = 0; quad < 2; ++quad)
    for (int row = 0; row < 2; ++row)
      for (int col = 0; col < 2; ++col) {
        const int px = int(Screen(cLeft[quad] + cSide * (0.25f + 0.5f * col), 8, cW));
        const int py = int(Screen(cBottom + cSide * (0.25f + 0.5f * row), 8, cH));
        const std::array<uint8_t, 4> got = stage.Pixel(px, py);
        const uint8_t lm = quad == 0 ? grey[(1 - row) * 2 + col] : 255;
        SCOPED_TRACE(testing::Message() << "quad " << quad << " row " << row << " col " << col
                                        << " at " << px << ", " << py);
        for (int k = 0; k < 3; ++k)
          EXPECT_NEAR(got[size_t(k)], std::lround(texels[row][col][size_t(k)] * lm / 255.0), 1);
      }
  EXPECT_FALSE(stage.Host.Context()->GLStates().Multitexture().SecondTextureUnitForbidden())
      << "the second unit is free again after the mesh";

  // Taking the library away releases its textures (in the current context).
  stage.Host.Context()->Activate();
  gl::ResetCallCounts();
  ff->SetLightmapLibrary(nullptr);
  EXPECT_EQ(gl::CallCount("glDeleteTextures"), 2u) << "the lightmap's and the mesh's own";
  stage.Host.Context()->Deactivate();
}

// An extra coordinate set goes to its own texture unit in place of the regular coordinates:
// set 0, mirrored left to right, shows the texture mirrored, whether the mesh object draws
// through face groups or as a plain triangle list.
TEST_P(MeshTextureUnitTest, AnExtraCoordinateSetTakesItsUnit) {
  for (const TGLMeshObjectMode mode :
       {TGLMeshObjectMode::momFaceGroups, TGLMeshObjectMode::momTriangles}) {
    SCOPED_TRACE(mode == TGLMeshObjectMode::momFaceGroups ? "face groups" : "triangles");
    TStage stage(GetParam());
    stage.Camera->Position().SetPoint(0, 0, 8);
    auto* ff = stage.Scene.Objects().AddNewChild<TGLFreeForm>();
    constexpr float cSide = 2, cLeft = -1, cBottom = -1;
    TGLMeshObject* mo = TGLMeshObject::CreateOwned(ff->MeshObjects());
    mo->SetMode(mode);
    for (const TVector2f corner : {TVector2f{0, 0}, {1, 0}, {1, 1}, {0, 0}, {1, 1}, {0, 1}}) {
      mo->Vertices().Add(cLeft + corner.X * cSide, cBottom + corner.Y * cSide, 0);
      mo->Normals().Add(0, 0, 1);
      mo->TexCoords().Add(corner);
      mo->TexCoordsEx(0).Add(TVector4f{1 - corner.X, corner.Y, 0, 1});
    }
    if (mode == TGLMeshObjectMode::momFaceGroups) {
      auto* g = TFGVertexIndexList::CreateOwned(mo->FaceGroups());
      for (int32_t v = 0; v < 6; ++v) g->Add(v);
    }
    const TRGB red{200, 40, 40}, green{60, 220, 80}, blue{30, 90, 250}, white{255, 255, 255};
    SetPicture(ff->Material().Texture(), Picture(2, 2, {red, green, blue, white}));
    ff->Material().Texture().SetTextureMode(tmModulate);
    ff->Material().SetMaterialOptions(moNoLighting);
    ff->Material().FrontProperties().Diffuse().SetColor({1, 1, 1, 1});
    ff->StructureChanged();
    stage.ForcePath();
    stage.Frame();
    stage.Frame();
    const TRGB texels[2][2] = {{blue, white}, {red, green}};  // [row from the bottom][column]
    for (int row = 0; row < 2; ++row)
      for (int col = 0; col < 2; ++col) {
        const int px = int(Screen(cLeft + cSide * (0.25f + 0.5f * col), 8, cW));
        const int py = int(Screen(cBottom + cSide * (0.25f + 0.5f * row), 8, cH));
        const std::array<uint8_t, 4> got = stage.Pixel(px, py);
        SCOPED_TRACE(testing::Message() << "row " << row << " col " << col);
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(got[size_t(k)], texels[row][1 - col][size_t(k)], 1);
      }
    if (GetParam() == TDrawPath::BufferObjects && mode == TGLMeshObjectMode::momFaceGroups) {
      EXPECT_TRUE(mo->ValidBuffers() & vbTexCoordsEx);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Paths, MeshTextureUnitTest,
                         ::testing::Values(TDrawPath::BufferObjects, TDrawPath::ClientArrays,
                                           TDrawPath::DisplayList),
                         [](const auto& info) { return test::DrawPathName(info.param); });

}  // namespace
}  // namespace ukh
