// The viewer's scene: the model, the camera rig, the overlays, the car and the status text.
#include "tools/viewer/ModelView.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "engine/mesh/GLFreeForm.h"
#include "engine/render/GLWorldViewer.h"
#include "engine/scene/GLCamera.h"
#include "engine/scene/GLDummyCube.h"
#include "engine/scene/GLLightSource.h"
#include "engine/sim/GLNavigator.h"
#include "platform/AssetFiles.h"
#include "tools/viewer/GameScale.h"
#include "tools/viewer/ViewerOverlays.h"

namespace ukh {

namespace {

constexpr double cDegToRad = 3.14159265358979323846 / 180;
// The render buffer draws at this many dots per inch (the camera's near plane depends on it).
constexpr double cDPI = 96;

TVector3f Centre(const TModelSummary::TExtents& e) {
  return ScaleVector(AddVector(e.Min, e.Max), 0.5f);
}

// A navigator turning `object` about a fixed axis of its parent's frame.
std::unique_ptr<TGLNavigator> AxisNavigator(TGLBaseSceneObject* object, const TVector4f& axis) {
  auto navigator = std::make_unique<TGLNavigator>();
  navigator->SetVirtualUp(axis);
  navigator->SetUseVirtualUp(true);
  navigator->SetMovingObject(object);
  return navigator;
}

void ResetOrientation(TGLBaseSceneObject& object) {
  object.Direction().SetVector(0, 0, 1);
  object.Up().SetVector(0, 1, 0);
}

}  // namespace

TModelView::TModelView() {
  TGLBaseSceneObject& root = FWorld.Objects();
  FYawPivot = root.AddNewChild<TGLDummyCube>();
  FPitchPivot = FYawPivot->AddNewChild<TGLDummyCube>();
  FCamera = FPitchPivot->AddNewChild<TGLCamera>();
  FLight = FCamera->AddNewChild<TGLLightSource>();
  // A directional white light from above the viewer's left shoulder, in the camera's frame,
  // so every side the viewer turns to is lit.
  FLight->SetLightStyle(TGLLightStyle::lsParallel);
  FLight->SpotDirection().SetVector(0.4f, 0.6f, -1);
  FYawNavigator = AxisNavigator(FYawPivot, {0, 1, 0, 0});
  FPitchNavigator = AxisNavigator(FPitchPivot, {1, 0, 0, 0});
  UpdateCameraDistance();
}

TModelView::~TModelView() {
  // The navigators let go of the pivots before the scene frees them.
  FYawNavigator.reset();
  FPitchNavigator.reset();
}

void TModelView::Attach(TGLWorldViewer& viewer) {
  viewer.SetCamera(FCamera);
  viewer.Buffer().SetBackgroundColor(cBackgroundColor);
  SetViewportSize(viewer.Width(), viewer.Height());
}

void TModelView::Detach(TGLWorldViewer& viewer) {
  if (viewer.Camera() == FCamera) viewer.SetCamera(nullptr);
}

// ---- the model ----------------------------------------------------------------------------

bool TModelView::Open(const std::string& fileName) {
  FFileName = fileName;
  FError.clear();
  FSummary.reset();
  FPicked = nullptr;
  if (FModel) {
    FWorld.Objects().Remove(FModel, false);
    FModel = nullptr;
    FNormals = nullptr;
    FBox = nullptr;
  }
  auto model = std::make_unique<TGLFreeForm>();
  try {
    LoadModelWithMaterialNames(*model, fileName);
  } catch (const std::exception& e) {
    // The reader's own message may not say which file it was reading.
    FError = e.what();
    if (FError.find(fileName) == std::string::npos) FError = fileName + ": " + FError;
    PlaceCar();
    FitView();
    return false;
  }
  FSummary = SummarizeModel(*model);
  FModel = static_cast<TGLFreeForm*>(FWorld.Objects().AddChild(std::move(model)));
  FModel->Material().SetPolygonMode(FWireframe ? pmLines : pmFill);
  AttachOverlays();
  FCarScale = CarScaleBeside(fileName);
  PlaceCar();
  FitView();
  return true;
}

void TModelView::AttachOverlays() {
  FNormals = FModel->AddNewChild<TGLNormalsLines>();
  FNormals->SetLength(ModelRadius() * 0.04f);
  FNormals->SetVisible(FShowNormals);
  FBox = FModel->AddNewChild<TGLBoundingBoxLines>();
  FBox->LineColor().SetColor({0, 1, 1, 1});
  FBox->SetVisible(FShowBoundingBox);
}

float TModelView::ModelRadius() const {
  if (!FSummary || !FSummary->Extents) return 1;
  const TVector3f size = SubtractVector(FSummary->Extents->Max, FSummary->Extents->Min);
  const float radius = VectorLength(size) * 0.5f;
  return radius > 0 && std::isfinite(radius) ? radius : 1;
}

std::string TModelView::StatusLine1() const {
  if (!FError.empty()) return "Error: " + FError;
  if (!FSummary) return "No model: O opens one, or drop a file here";
  char text[256];
  std::snprintf(text, sizeof text, "%s: %zu meshes, %ld vertices, %ld triangles, %d materials",
                std::filesystem::path(FFileName).filename().c_str(), FSummary->Meshes.size(),
                FSummary->Vertices, FSummary->Triangles, FSummary->Materials);
  return text;
}

std::string TModelView::StatusLine2() const {
  std::string line;
  if (FSummary && FSummary->Extents) {
    const auto& [lo, hi] = *FSummary->Extents;
    char text[160];
    std::snprintf(text, sizeof text, "extents (%.2f, %.2f, %.2f) to (%.2f, %.2f, %.2f)", lo.X, lo.Y,
                  lo.Z, hi.X, hi.Y, hi.Z);
    line = text;
  } else if (FSummary) {
    line = "no vertices";
  }
  if (FPicked) {
    const std::string name =
        FPicked->Name().empty() ? "a mesh object without a name" : FPicked->Name();
    line += (line.empty() ? "" : "; ") + std::string("clicked: ") + name;
  }
  if (CarShown()) {
    char text[64];
    std::snprintf(text, sizeof text, "car at %.3g times the model's scale", FCarScale);
    line += (line.empty() ? "" : "; ") + std::string(text);
  } else if (!FCarError.empty()) {
    line += (line.empty() ? "" : "; ") + FCarError;
  }
  return line;
}

// ---- the view -----------------------------------------------------------------------------

void TModelView::SetViewportSize(int width, int height) {
  FWidth = std::max(width, 1);
  FHeight = std::max(height, 1);
  // The angle seen across the smaller side is 2 atan(25.4 side / (4 focal length dpi)) for
  // the camera's projection, so the focal length that keeps it grows with the side.
  const double side = std::min(FWidth, FHeight);
  const double tanHalf = std::tan(cFieldOfView / 2 * cDegToRad);
  FCamera->SetFocalLength(float(25.4 * side / (4 * cDPI * tanHalf)));
  UpdateDepthRange();
}

void TModelView::SetView(float yaw, float pitch) {
  ResetOrientation(*FYawPivot);
  ResetOrientation(*FPitchPivot);
  FYaw = FPitch = 0;
  Orbit(yaw, pitch);
}

void TModelView::Orbit(float yawBy, float pitchBy) {
  const float pitch = std::clamp(FPitch + pitchBy, -cMaxPitch, cMaxPitch);
  // A positive turn of the navigator is clockwise seen from the tip of its axis.
  FYawNavigator->TurnHorizontal(-yawBy);
  FPitchNavigator->TurnHorizontal(pitch - FPitch);
  FYaw = std::fmod(FYaw + yawBy, 360.0f);
  if (FYaw < 0) FYaw += 360;
  FPitch = pitch;
}

void TModelView::Pan(float dx, float dy) {
  const double side = std::min(FWidth, FHeight);
  const float perPixel = float(2 * FDistance * std::tan(cFieldOfView / 2 * cDegToRad) / side);
  const TVector3f eye = FCamera->AbsoluteAffinePosition();
  TVector3f forward = SubtractVector(Target(), eye);
  NormalizeVector(forward);
  TVector3f up = AffineVector(FCamera->AbsoluteUp());
  NormalizeVector(up);
  const TVector3f right = CrossProduct(forward, up);
  // The model follows the pointer, so the point looked at moves the other way.
  const TVector3f move =
      AddVector(ScaleVector(right, -dx * perPixel), ScaleVector(up, dy * perPixel));
  FYawPivot->Position().SetPoint(AddVector(Target(), move));
  UpdateDepthRange();
}

void TModelView::Zoom(float steps) {
  const float radius = ModelRadius();
  FDistance = std::clamp(FDistance * std::pow(1.15f, steps), radius * 0.02f, radius * 200);
  UpdateCameraDistance();
}

void TModelView::FitView() {
  TVector3f centre;
  float radius;
  SceneSphere(centre, radius);
  FYawPivot->Position().SetPoint(centre);
  // The bounding sphere fills the smaller side, with a small margin.
  FDistance = float(radius / std::sin(cFieldOfView / 2 * cDegToRad) * 1.05);
  UpdateCameraDistance();
}

TVector3f TModelView::Target() const {
  return FYawPivot->Position().AsAffineVector();
}

void TModelView::UpdateCameraDistance() {
  FCamera->Position().SetPoint(0, 0, FDistance);
  UpdateDepthRange();
}

bool TModelView::CarShown() const {
  return FShowCar && FCar && FModel;
}

void TModelView::SceneSphere(TVector3f& centre, float& radius) const {
  centre = FSummary && FSummary->Extents ? Centre(*FSummary->Extents) : TVector3f{};
  radius = ModelRadius();
  if (!CarShown()) return;
  // The sphere around the model's and the car's.
  TVector3f lo, hi;
  FCar->GetExtents(lo, hi);
  const float s = FCarScale;
  const TVector3f at = FCar->Position().AsAffineVector();
  const TVector3f carCentre = AddVector(at, ScaleVector(AddVector(lo, hi), 0.5f * s));
  const float carRadius = VectorLength(SubtractVector(hi, lo)) * 0.5f * s;
  const TVector3f between = SubtractVector(carCentre, centre);
  const float gap = VectorLength(between);
  if (gap + carRadius <= radius) return;
  if (gap + radius <= carRadius) {
    centre = carCentre;
    radius = carRadius;
    return;
  }
  const float both = (gap + radius + carRadius) / 2;
  centre = AddVector(centre, ScaleVector(between, (both - radius) / gap));
  radius = both;
}

void TModelView::UpdateDepthRange() {
  // Everything drawn lies within `reach` of the point looked at.
  TVector3f centre;
  float radius;
  SceneSphere(centre, radius);
  const float reach = VectorLength(SubtractVector(Target(), centre)) + radius;
  // The near plane at a fiftieth of the distance keeps the depth buffer's precision on the
  // model; the camera's own near plane is that of a bias of 1.
  const double maxSide = std::max(FWidth, FHeight);
  const double unbiasedNear = FCamera->FocalLength() * 2 * cDPI / (25.4 * maxSide);
  FCamera->SetNearPlaneBias(float(FDistance * 0.02 / unbiasedNear));
  FCamera->SetDepthOfView(FDistance + 2 * reach);
}

TGLMeshObject* TModelView::PickAt(int x, int y) {
  FPicked = nullptr;
  if (!FModel) return nullptr;
  // The ray from the eye through the pixel's centre, for the angle the view is set to see.
  const double half = std::min(FWidth, FHeight) / 2.0;
  const double tanHalf = std::tan(cFieldOfView / 2 * cDegToRad);
  const float sx = float((x + 0.5 - FWidth / 2.0) / half * tanHalf);
  const float sy = float((FHeight / 2.0 - (y + 0.5)) / half * tanHalf);
  const TVector3f eye = FCamera->AbsoluteAffinePosition();
  const TVector3f forward = Normalized(AffineVector(FCamera->AbsoluteDirection()));
  const TVector3f up = Normalized(AffineVector(FCamera->AbsoluteUp()));
  const TVector3f right = CrossProduct(forward, up);
  const TVector3f ray = AddVector(forward, AddVector(ScaleVector(right, sx), ScaleVector(up, sy)));
  TGLMeshObject* hit = nullptr;
  if (FModel->OctreeRayCastIntersect(PointMake(eye), VectorMake(ray, 0), nullptr, nullptr, &hit))
    FPicked = hit;
  return FPicked;
}

// ---- what is drawn ------------------------------------------------------------------------

void TModelView::SetWireframe(bool on) {
  FWireframe = on;
  if (FModel) FModel->Material().SetPolygonMode(on ? pmLines : pmFill);
}

void TModelView::SetShowNormals(bool on) {
  FShowNormals = on;
  if (FNormals) FNormals->SetVisible(on);
}

void TModelView::SetShowBoundingBox(bool on) {
  FShowBoundingBox = on;
  if (FBox) FBox->SetVisible(on);
}

bool TModelView::SetShowCar(bool on) {
  FCarError.clear();
  if (on && !FCar) {
    const std::string name = GameCarFile();
    const std::string file = FGameFiles.Find(name);
    if (file.empty()) {
      FCarError = FGameFiles.NotFoundMessage(name);
      return false;
    }
    auto car = std::make_unique<TGLFreeForm>();
    try {
      car->LoadFromFile(file);
    } catch (const std::exception& e) {
      FCarError = std::string(e.what()).find(file) == std::string::npos ? file + ": " + e.what()
                                                                        : std::string(e.what());
      return false;
    }
    FCar = static_cast<TGLFreeForm*>(FWorld.Objects().AddChild(std::move(car)));
  }
  FShowCar = on;
  PlaceCar();
  // The view takes in what is there to compare.
  FitView();
  return true;
}

void TModelView::PlaceCar() {
  if (!FCar) return;
  // Beside a model only: without one there is nothing to compare.
  FCar->SetVisible(CarShown());
  TVector3f lo, hi;
  FCar->GetExtents(lo, hi);
  const float s = FCarScale;
  FCar->Scale().SetVector(s, s, s);
  TVector3f modelLo{}, modelHi{};
  if (FSummary && FSummary->Extents) {
    modelLo = FSummary->Extents->Min;
    modelHi = FSummary->Extents->Max;
  }
  // On the model's +X side, standing on the same ground, level with its middle.
  const float gap = 0.25f * std::max(modelHi.X - modelLo.X, (hi.X - lo.X) * s);
  FCar->Position().SetPoint(modelHi.X + gap - lo.X * s, modelLo.Y - lo.Y * s,
                            (modelLo.Z + modelHi.Z) / 2 - (lo.Z + hi.Z) / 2 * s);
}

}  // namespace ukh
