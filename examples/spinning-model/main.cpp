// spinning-model: a 3DS model turning in an FLTK window, on the Ukhabitsa engine as installed.
//   spinning-model FILE.3ds [--frames N]
// With --frames N it ends after drawing N frames and says so.
#include <FL/Fl_Window.H>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>

#include "engine/mesh/GLFreeForm.h"
#include "engine/render/GLWorldViewer.h"
#include "engine/scene/GLCamera.h"
#include "engine/scene/GLLightSource.h"
#include "engine/sim/GLCadencer.h"
#include "engine/sim/GLNavigator.h"
#include "platform/fltk/FltkPlatform.h"
#include "platform/fltkgl/FltkGLViewer.h"

int main(int argc, char** argv) {
  if (argc != 2 && !(argc == 4 && std::strcmp(argv[2], "--frames") == 0)) {
    std::fprintf(stderr, "usage: %s FILE.3ds [--frames N]\n", argv[0]);
    return 2;
  }
  const int frames = argc == 4 ? std::atoi(argv[3]) : 0;
  ukh::platform::TFltkPlatform platform;  // message loop, clock, keys and sound on FLTK
  ukh::platform::TCurrentPlatform current(platform);

  // A scene: the model centred on the origin, a camera looking at it, a light.
  ukh::TGLWorld world;
  auto* model = world.Objects().AddNewChild<ukh::TGLFreeForm>();
  model->SetAutoCentering(ukh::macCenterX | ukh::macCenterY | ukh::macCenterZ);
  try {
    model->LoadFromFile(argv[1]);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  ukh::TVector3f lo, hi;
  model->GetExtents(lo, hi);
  const float size = std::fmax(1e-3f, std::hypot(hi.X - lo.X, hi.Y - lo.Y, hi.Z - lo.Z));
  auto* camera = world.Objects().AddNewChild<ukh::TGLCamera>();
  camera->Position().SetPoint(0, size * 0.6f, size * 1.6f);
  camera->SetTargetObject(model);
  camera->SetDepthOfView(size * 4);
  world.Objects().AddNewChild<ukh::TGLLightSource>()->Position().SetPoint(size, size, size);

  // The window with the engine's view in it.
  ukh::TGLWorldViewer viewer;
  viewer.SetCamera(camera);
  Fl_Window window(640, 480, "Spinning model");
  ukh::platform::TFltkGLViewer view(0, 0, 640, 480, viewer);
  window.end();
  window.resizable(&view);
  window.callback(
      [](Fl_Widget*, void* p) { static_cast<ukh::platform::IMessageLoop*>(p)->Terminate(); },
      &platform.Loop());
  window.show();

  // The cadencer ticks as fast as the loop allows; each tick turns the model a little.
  ukh::TGLNavigator navigator;
  navigator.SetVirtualUp({0, 1, 0, 0});
  navigator.SetUseVirtualUp(true);
  navigator.SetMovingObject(model);
  ukh::TGLCadencer cadencer(nullptr, &platform);
  cadencer.OnProgress = [&](ukh::TPersistent*, double delta, double) {
    navigator.TurnHorizontal(float(45 * delta));  // degrees a second
  };
  int drawn = 0;
  viewer.Buffer().AfterRender = [&](ukh::TGLWorldBuffer*) {
    if (++drawn == frames) platform.Loop().Terminate();
  };
  cadencer.SetScene(&world);
  platform.Loop().Run();
  if (frames > 0) std::printf("%d frames drawn\n", drawn);
  return 0;
}
