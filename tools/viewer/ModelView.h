// TModelView: what the model viewer shows, without the window around it. A scene with one
// model drawn as the game draws its free forms (its own default material, lit by a white
// light, no material library), a camera that orbits, pans and zooms about the model through
// two navigators, line overlays for normals and the bounding box, the game's car beside the
// model for scale, and the status text with the model's counts. The window (FLTK) or the
// headless snapshot hosts its viewer.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "engine/scene/GLWorld.h"
#include "platform/AssetFiles.h"
#include "tools/model-info/ModelSummary.h"

namespace ukh {

class TGLCamera;
class TGLDummyCube;
class TGLWorldViewer;
class TGLFreeForm;
class TGLLightSource;
class TGLMeshObject;
class TGLNavigator;
class TGLNormalsLines;
class TGLBoundingBoxLines;

class TModelView {
 public:
  // The camera sees this many degrees across the smaller side of the view, whatever its size.
  static constexpr float cFieldOfView = 50;
  static constexpr float cMaxPitch = 89;
  // The background: a dark slate the grey model stands out from (window-system colour).
  static constexpr uint32_t cBackgroundColor = 0x00302820;

  TModelView();
  ~TModelView();
  TModelView(const TModelView&) = delete;
  TModelView& operator=(const TModelView&) = delete;

  TGLWorld& World() { return FWorld; }
  TGLCamera& Camera() { return *FCamera; }
  // Shows the view in `viewer`: its camera and background; Detach before either goes.
  void Attach(TGLWorldViewer& viewer);
  void Detach(TGLWorldViewer& viewer);

  // ---- the model ------------------------------------------------------------------------
  // Loads the file in place of the model shown and fits the view to it. On failure nothing is
  // shown, Error() holds the reader's message (naming the file) and the result is false.
  bool Open(const std::string& fileName);
  const std::string& FileName() const { return FFileName; }
  const std::string& Error() const { return FError; }
  // The counts of the model shown; none when no model is.
  const std::optional<TModelSummary>& Summary() const { return FSummary; }
  TGLFreeForm* Model() const { return FModel; }
  // Two lines: the file and its counts (or the error), then the extents and what is shown.
  std::string StatusLine1() const;
  std::string StatusLine2() const;

  // ---- the view -------------------------------------------------------------------------
  // The size of the view in pixels: the focal length follows it, so the angle seen stays.
  void SetViewportSize(int width, int height);
  // Yaw: degrees about the vertical, counter-clockwise seen from above; 0 looks from +Z
  // towards -Z, 90 from +X. Pitch: degrees above the horizontal, within +-cMaxPitch.
  void SetView(float yaw, float pitch);
  void Orbit(float yawBy, float pitchBy);
  // Moves the point looked at by a drag of that many pixels (right and down positive), so
  // the model follows the pointer.
  void Pan(float dx, float dy);
  // Wheel steps: positive moves away, negative closer.
  void Zoom(float steps);
  // Looks at the middle of the model from a distance that fits it, at the yaw and pitch given.
  void FitView();
  float Yaw() const { return FYaw; }
  float Pitch() const { return FPitch; }
  float Distance() const { return FDistance; }
  TVector3f Target() const;

  // The mesh object of the model under the pixel (x right, y down from the view's top left),
  // by a ray cast through it; none for the background or the car. Named on the status line
  // until the next click or file.
  TGLMeshObject* PickAt(int x, int y);
  TGLMeshObject* Picked() const { return FPicked; }

  // ---- what is drawn --------------------------------------------------------------------
  bool Wireframe() const { return FWireframe; }
  void SetWireframe(bool on);
  bool ShowNormals() const { return FShowNormals; }
  void SetShowNormals(bool on);
  bool ShowBoundingBox() const { return FShowBoundingBox; }
  void SetShowBoundingBox(bool on);
  // The game's car ("Car_02.3ds", found where the game finds it) beside the model, in the
  // proportion the level gives the two; the view is fitted to both. False, with the reason in
  // CarError(), when the car cannot be read.
  bool ShowCar() const { return FShowCar; }
  bool SetShowCar(bool on);
  const std::string& CarError() const { return FCarError; }
  TGLFreeForm* Car() const { return FCar; }
  // The car's scale relative to the model's.
  float CarScale() const { return FCarScale; }

 private:
  void AttachOverlays();
  void PlaceCar();
  // Near plane and depth of view for the distance and the scene's size.
  void UpdateDepthRange();
  void UpdateCameraDistance();
  float ModelRadius() const;
  // The car is drawn when asked for and there is a model to set it beside.
  bool CarShown() const;
  // A sphere around everything drawn: the model and the car beside it.
  void SceneSphere(TVector3f& centre, float& radius) const;

  platform::TAssetFolders FGameFiles;  // where the game finds its car
  TGLWorld FWorld;
  TGLDummyCube* FYawPivot = nullptr;    // at the point looked at; turned about the vertical
  TGLDummyCube* FPitchPivot = nullptr;  // its child, turned about its own X axis
  TGLCamera* FCamera = nullptr;         // the pitch pivot's child, on its +Z axis
  TGLLightSource* FLight = nullptr;     // the camera's child: light from over the shoulder
  std::unique_ptr<TGLNavigator> FYawNavigator, FPitchNavigator;
  TGLFreeForm* FModel = nullptr;
  TGLNormalsLines* FNormals = nullptr;
  TGLBoundingBoxLines* FBox = nullptr;
  TGLFreeForm* FCar = nullptr;
  TGLMeshObject* FPicked = nullptr;  // one of the model's, cleared with it

  std::string FFileName, FError, FCarError;
  std::optional<TModelSummary> FSummary;
  int FWidth = 1, FHeight = 1;
  float FYaw = 0, FPitch = 0, FDistance = 1;
  bool FWireframe = false, FShowNormals = false, FShowBoundingBox = false, FShowCar = false;
  float FCarScale = 1;
};

}  // namespace ukh
