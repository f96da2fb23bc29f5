// The model viewer's scene on real pixels of a headless context: the orbit, pan and zoom of
// the camera rig, what a failed load leaves, the overlays and the car for scale.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "engine/mesh/GLFreeForm.h"
#include "engine/scene/GLCamera.h"
#include "tests/viewer/Silhouette.h"
#include "tools/viewer/GameScale.h"
#include "tools/viewer/ModelView.h"
#include "tools/viewer/ViewerSnapshot.h"

namespace ukh {
namespace {

const std::string cCar = std::string(UKH_ASSET_DIR) + "/Car_02.3ds";
const std::string cHouse = std::string(UKH_ASSET_DIR) + "/Hous.3ds";
constexpr double cPi = 3.14159265358979323846;

TEST(ModelView, OrbitPutsTheCameraWhereYawAndPitchSay) {
  TModelView view;
  ASSERT_TRUE(view.Open(cCar)) << view.Error();
  struct TCase {
    float Yaw, Pitch;
  };
  for (const TCase c :
       {TCase{0, 0}, TCase{90, 0}, TCase{180, 30}, TCase{-45, -60}, TCase{150, 89}}) {
    view.SetView(c.Yaw, c.Pitch);
    const TVector3f eye = view.Camera().AbsoluteAffinePosition();
    const TVector3f target = view.Target();
    const double y = c.Yaw * cPi / 180, p = c.Pitch * cPi / 180, d = view.Distance();
    const TVector3f expected{float(target.X + d * std::sin(y) * std::cos(p)),
                             float(target.Y + d * std::sin(p)),
                             float(target.Z + d * std::cos(y) * std::cos(p))};
    SCOPED_TRACE(testing::Message() << "yaw " << c.Yaw << " pitch " << c.Pitch);
    EXPECT_NEAR(eye.X, expected.X, 1e-3 * d);
    EXPECT_NEAR(eye.Y, expected.Y, 1e-3 * d);
    EXPECT_NEAR(eye.Z, expected.Z, 1e-3 * d);
    // The camera looks at the target.
    TVector3f forward = SubtractVector(target, eye);
    NormalizeVector(forward);
    const TVector4f direction = view.Camera().AbsoluteDirection();
    EXPECT_NEAR(direction.X, forward.X, 1e-4);
    EXPECT_NEAR(direction.Y, forward.Y, 1e-4);
    EXPECT_NEAR(direction.Z, forward.Z, 1e-4);
  }
  // Dragging on: orbits add up, and the pitch stops short of the pole.
  view.SetView(10, 10);
  view.Orbit(20, 100);
  EXPECT_FLOAT_EQ(view.Yaw(), 30);
  EXPECT_FLOAT_EQ(view.Pitch(), TModelView::cMaxPitch);
  view.Orbit(-40, -10);
  EXPECT_FLOAT_EQ(view.Yaw(), 350);
  EXPECT_FLOAT_EQ(view.Pitch(), TModelView::cMaxPitch - 10);
}

TEST(ModelView, TheCarFillsItsProjectedBoxAndMovesWithPanAndZoom) {
  TModelView view;
  ASSERT_TRUE(view.Open(cCar)) << view.Error();
  view.SetView(150, 20);
  const TSilhouette before = Silhouette(RenderSnapshot(view, 320, 240));
  const TRectF projected = ProjectedExtents(view, 320, 240);
  ExpectInside(before, projected);
  // A drag of 40 pixels right and 20 down: the model follows the pointer (exactly at the
  // depth of the point looked at, nearly so for the rest of it).
  view.Pan(40, 20);
  const TSilhouette panned = Silhouette(RenderSnapshot(view, 320, 240));
  ExpectInside(panned, ProjectedExtents(view, 320, 240));
  EXPECT_NEAR(panned.CentreX - before.CentreX, 40, 6);
  EXPECT_NEAR(panned.CentreY - before.CentreY, 20, 6);
  // Two wheel steps closer: about 1.15^2 times as wide.
  view.FitView();
  view.Zoom(-2);
  const TSilhouette closer = Silhouette(RenderSnapshot(view, 320, 240));
  ExpectInside(closer, ProjectedExtents(view, 320, 240));
  EXPECT_NEAR(closer.Width() / before.Width(), 1.15 * 1.15, 0.1);
}

TEST(ModelView, TheAngleSeenStaysWhenTheViewIsResized) {
  TModelView view;
  ASSERT_TRUE(view.Open(cHouse)) << view.Error();
  view.SetView(0, 0);
  const TSilhouette small = Silhouette(RenderSnapshot(view, 200, 150));
  const TSilhouette large = Silhouette(RenderSnapshot(view, 400, 300));
  EXPECT_NEAR(large.Width() / small.Width(), 2, 0.05);
  EXPECT_NEAR(large.Height() / small.Height(), 2, 0.05);
}

TEST(ModelView, AFailedLoadShowsTheErrorAndNothingElseUntilTheNextFile) {
  const std::filesystem::path broken = std::filesystem::temp_directory_path() /
                                       ("ukh_viewer_broken_" + std::to_string(::getpid()) + ".3ds");
  {
    // The main chunk's header claims 4096 bytes where 10 are.
    std::ofstream out(broken, std::ios::binary);
    out.write("\x4d\x4d\x00\x10\x00\x00\x3d\x3d\x06\x00", 10);
  }
  for (const std::string& file :
       {broken.string(), std::string("/nowhere/car.3ds"), cCar + ".obj"}) {
    SCOPED_TRACE(file);
    TModelView view;
    ASSERT_TRUE(view.Open(cCar));
    EXPECT_FALSE(view.Open(file));
    EXPECT_NE(view.Error().find(file), std::string::npos) << view.Error();
    EXPECT_EQ(view.StatusLine1(), "Error: " + view.Error());
    EXPECT_EQ(view.Model(), nullptr);
    EXPECT_FALSE(view.Summary());
    EXPECT_EQ(Silhouette(RenderSnapshot(view, 160, 120)).Pixels, 0);
    ASSERT_TRUE(view.Open(cHouse));
    EXPECT_EQ(view.Error(), "");
    EXPECT_GT(Silhouette(RenderSnapshot(view, 160, 120)).Pixels, 1000);
  }
  std::filesystem::remove(broken);
}

TEST(ModelView, StatusLinesGiveTheCountsAndExtents) {
  TModelView view;
  ASSERT_TRUE(view.Open(cCar));
  // The generated car: seven mesh objects and seven distinct material names among them.
  EXPECT_EQ(view.StatusLine1(), "Car_02.3ds: 7 meshes, 1040 vertices, 632 triangles, 7 materials");
  EXPECT_EQ(view.StatusLine2(), "extents (-2.50, -2.50, -5.00) to (2.50, 0.50, 5.00)");
}

TEST(ModelView, AClickNamesTheMeshObjectUnderThePointer) {
  TModelView view;
  ASSERT_TRUE(view.Open(cCar));
  view.SetViewportSize(320, 240);
  const TGLMeshObjectList& meshes = view.Model()->MeshObjects();
  auto byName = [&](const std::string& name) -> TGLMeshObject* {
    for (int i = 0; i < meshes.Count(); ++i)
      if (meshes[i]->Name() == name) return meshes[i];
    return nullptr;
  };
  auto pickAt = [&](const TVector3f& point) {
    const auto [x, y] = Project(view, 320, 240, point);
    return view.PickAt(int(x), int(y));
  };
  // From +X (the car's right), the middle of each right wheel's outer face.
  view.SetView(90, 0);
  int wheels = 0;
  for (int i = 0; i < meshes.Count(); ++i) {
    TVector3f lo, hi;
    meshes[i]->GetExtents(lo, hi);
    if (meshes[i]->Name().rfind("Wheel", 0) != 0 || lo.X < 0) continue;
    ++wheels;
    EXPECT_EQ(pickAt({hi.X, (lo.Y + hi.Y) / 2, (lo.Z + hi.Z) / 2}), meshes[i]) << meshes[i]->Name();
  }
  EXPECT_EQ(wheels, 2);
  // From above, the middle of the cabin's roof.
  view.SetView(0, 80);
  TVector3f lo, hi;
  byName("Cabin")->GetExtents(lo, hi);
  EXPECT_EQ(pickAt({(lo.X + hi.X) / 2, hi.Y, (lo.Z + hi.Z) / 2}), byName("Cabin"));
  EXPECT_NE(view.StatusLine2().find("; clicked: Cabin"), std::string::npos) << view.StatusLine2();
  // The background names nothing, and a new file forgets the click.
  EXPECT_EQ(view.PickAt(1, 1), nullptr);
  EXPECT_EQ(view.StatusLine2().find("clicked"), std::string::npos);
  pickAt({(lo.X + hi.X) / 2, hi.Y, (lo.Z + hi.Z) / 2});
  ASSERT_TRUE(view.Open(cHouse));
  EXPECT_EQ(view.Picked(), nullptr);
}

TEST(ModelView, OverlaysDrawTheirLinesAndWireframeLeavesGaps) {
  TModelView view;
  ASSERT_TRUE(view.Open(cHouse));
  view.SetView(30, 20);
  const TSilhouette solid = Silhouette(RenderSnapshot(view, 320, 240));
  EXPECT_EQ(solid.Count(IsYellow), 0);
  EXPECT_EQ(solid.Count(IsCyan), 0);

  view.SetWireframe(true);
  const TSilhouette wire = Silhouette(RenderSnapshot(view, 320, 240));
  EXPECT_LT(wire.Pixels, solid.Pixels * 0.6);
  EXPECT_GT(wire.Pixels, solid.Pixels * 0.05);
  view.SetWireframe(false);

  view.SetShowNormals(true);
  EXPECT_GT(Silhouette(RenderSnapshot(view, 320, 240)).Count(IsYellow), 100);
  view.SetShowNormals(false);

  view.SetShowBoundingBox(true);
  const TSilhouette boxed = Silhouette(RenderSnapshot(view, 320, 240));
  EXPECT_GT(boxed.Count(IsCyan), 300);
  // The box's corners are the extents' corners, so they bound the lines exactly.
  ExpectInside(boxed, ProjectedExtents(view, 320, 240));
  EXPECT_NEAR(boxed.Width(), ProjectedExtents(view, 320, 240).Width(), 3);
  view.SetShowBoundingBox(false);

  // A new model keeps the choices.
  view.SetShowNormals(true);
  ASSERT_TRUE(view.Open(cCar));
  EXPECT_GT(Silhouette(RenderSnapshot(view, 320, 240)).Count(IsYellow), 100);
}

TEST(ModelView, TheCarStandsBesideAModelInTheGamesProportion) {
  EXPECT_NEAR(CarScaleBeside("/any/where/Hous.3ds"), 0.2 / 0.07, 1e-4);
  EXPECT_NEAR(CarScaleBeside("HOUS.3DS"), 0.2 / 0.07, 1e-4);
  EXPECT_FLOAT_EQ(CarScaleBeside("Car_02.3ds"), 1);
  EXPECT_FLOAT_EQ(CarScaleBeside("tractor.3ds"), 1);

  TModelView view;
  ASSERT_TRUE(view.Open(cHouse));
  ASSERT_TRUE(view.SetShowCar(true)) << view.CarError();
  ASSERT_NE(view.Car(), nullptr);
  // On the house's ground, beyond its +X side, as long as 10 units times the proportion.
  TVector3f lo, hi;
  view.Car()->GetExtents(lo, hi);
  const TVector3f at = view.Car()->Position().AsAffineVector();
  const float s = view.Car()->Scale().X();
  EXPECT_FLOAT_EQ(s, view.CarScale());
  EXPECT_NEAR(at.Y + lo.Y * s, -7.142857f, 1e-3);
  EXPECT_GT(at.X + lo.X * s, 28.5f);
  EXPECT_NEAR((hi.Z - lo.Z) * s, 10 * 0.2 / 0.07, 1e-2);
  // Seen from the front, the car stands right of the house, and the view takes in both.
  view.SetView(0, 0);
  ExpectInside(Silhouette(RenderSnapshot(view, 320, 240)), {0, 0, 320, 240}, -1);
  EXPECT_NE(view.StatusLine2().find("car at 2.86 times the model's scale"), std::string::npos)
      << view.StatusLine2();
  const TSilhouette with = Silhouette(RenderSnapshot(view, 320, 240));
  ASSERT_TRUE(view.SetShowCar(false));
  const TSilhouette without = Silhouette(RenderSnapshot(view, 320, 240));
  EXPECT_GT(with.MaxX - with.CentreX, with.CentreX - with.MinX) << "the car is on the right";
  EXPECT_NEAR(without.CentreX, 160, 5) << "the house alone is in the middle";
  EXPECT_EQ(view.StatusLine2().find("car"), std::string::npos);

  // Without a model there is nothing to compare: no car either.
  ASSERT_TRUE(view.SetShowCar(true));
  EXPECT_FALSE(view.Open("/nowhere/house.3ds"));
  EXPECT_EQ(Silhouette(RenderSnapshot(view, 320, 240)).Pixels, 0);
  EXPECT_EQ(view.StatusLine2(), "");
  ASSERT_TRUE(view.Open(cHouse));
  EXPECT_TRUE(view.Car()->Visible());
}

}  // namespace
}  // namespace ukh
