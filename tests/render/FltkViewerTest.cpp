// The viewer in a real FLTK window on a private Xvfb server: a scene change leads to exactly
// one repaint, and the window shows the scene (read back from the window's back buffer before
// the swap, and saved as "fltk_viewer.png" with ImageMagick's import when it is installed);
// the context has the pixel format the buffer asks for; the swap interval follows VSync where
// the driver offers swap control; a moved window gets a size message; two windows of one
// scene share its display lists.
#include <gtest/gtest.h>

#include <FL/Fl.H>
#include <FL/Fl_Window.H>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>

#include "engine/gl/GLApi.h"
#include "engine/scene/GLCamera.h"
#include "engine/scene/GLLightSource.h"
#include "engine/scene/GLWorld.h"
#include "platform/fltkgl/FltkGLViewer.h"
#include "platform/xvfb/XvfbServer.h"
#include "tests/render/TestObjects.h"

// Under LeakSanitizer: what the system's font library (reached through FLTK) and the GL
// driver keep until exit is theirs, not a leak of ours.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\nleak:swrast_dri.so\n";
}

namespace ukh::test {
namespace {

using Clock = std::chrono::steady_clock;
using TRGBA8 = std::array<uint8_t, 4>;

// One server for the whole process: FLTK opens its display only once.
void StartDisplay() {
  static std::unique_ptr<platform::TXvfbServer> server;
  if (!server) server = std::make_unique<platform::TXvfbServer>();
}

// Runs FLTK's loop until `done` or the deadline; false on the deadline.
bool RunUntil(const std::function<bool()>& done, double seconds = 10) {
  const auto end = Clock::now() + std::chrono::duration<double>(seconds);
  while (!done()) {
    if (Clock::now() > end) return false;
    Fl::wait(0.01);
  }
  return true;
}

// Runs FLTK's loop for a while, serving whatever comes.
void RunFor(double seconds) {
  const auto end = Clock::now() + std::chrono::duration<double>(seconds);
  while (Clock::now() < end) Fl::wait(0.01);
}

TEST(FltkViewerTest, ASceneChangeRepaintsOnceAndTheWindowShowsTheScene) {
  if (!platform::TXvfbServer::Available()) GTEST_SKIP() << "Xvfb is not installed";
  StartDisplay();

  TGLWorld scene;
  auto* camera = scene.Objects().AddNewChild<TGLCamera>();
  camera->Position().SetPoint(0, 0, 5);
  auto* light = scene.Objects().AddNewChild<TGLLightSource>();
  light->SetLightStyle(TGLLightStyle::lsParallel);
  light->SpotDirection().SetVector(0, 0, 1);
  auto* cube = scene.Objects().AddNewChild<TTestCube>(1.0f);
  cube->Material().FrontProperties().Diffuse().SetColor({0.9f, 0.6f, 0.1f, 1});

  TGLWorldViewer viewer;
  viewer.SetCamera(camera);
  viewer.Buffer().SetBackgroundColor(0x00402010);

  // The frame as drawn into the window's back buffer, read just before the swap.
  TRGBA8 onCubePixel{}, cornerPixel{};
  viewer.Buffer().PostRender = [&](TGLWorldBuffer*) {
    glReadPixels(200, 120, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, onCubePixel.data());
    glReadPixels(5, 5, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, cornerPixel.data());
  };

  Fl_Window window(0, 0, 340, 260, "Viewer");
  platform::TFltkGLViewer glWindow(10, 10, 320, 240, viewer);
  window.end();
  window.show();
  ASSERT_TRUE(
      RunUntil([&] { return glWindow.DrawCount() > 0 && viewer.Buffer().FrameCount() > 0; }));
  RunFor(0.3);  // expose events of the first map are served
  ASSERT_TRUE(viewer.IsRenderingContextAvailable());

  const int draws = glWindow.DrawCount();
  const int frames = viewer.Buffer().FrameCount();
  cube->Position().SetPoint(0.5f, 0, 0);
  RunFor(0.3);
  EXPECT_EQ(glWindow.DrawCount(), draws + 1);
  EXPECT_EQ(viewer.Buffer().FrameCount(), frames + 1);
  // Nothing changes, nothing is drawn.
  RunFor(0.2);
  EXPECT_EQ(glWindow.DrawCount(), draws + 1);

  // The front face spans x 160..244 now (0 to 1 at depth 4.5); lit as in the headless test.
  const TRGBA8 lit{uint8_t((0.04 + 0.9) * 255 + 0.5), uint8_t((0.04 + 0.6) * 255 + 0.5),
                   uint8_t((0.04 + 0.1) * 255 + 0.5), 255};
  const TRGBA8 onCube = onCubePixel;
  const TRGBA8 corner = cornerPixel;
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(onCube[i], lit[i], 1) << i;
  }
  EXPECT_EQ(corner[0], 0x10);
  EXPECT_EQ(corner[1], 0x20);
  EXPECT_EQ(corner[2], 0x40);

  if (platform::ProgramAvailable("import")) {
    const std::string command =
        "import -display " + std::string(std::getenv("DISPLAY")) + " -window root fltk_viewer.png";
    EXPECT_EQ(std::system(command.c_str()), 0);
  }
  window.hide();
  Fl::wait(0);
  EXPECT_FALSE(viewer.IsRenderingContextAvailable());
}

// A window with the viewer on a lit cube, shown and drawn once.
struct TShownViewer {
  TShownViewer() {
    camera = scene.Objects().AddNewChild<TGLCamera>();
    camera->Position().SetPoint(0, 0, 5);
    cube = scene.Objects().AddNewChild<TTestCube>(1.0f);
    viewer.SetCamera(camera);
    window.end();
  }
  bool Show() {
    window.show();
    return RunUntil([&] { return viewer.Buffer().FrameCount() > 0; });
  }
  // Runs the loop until one more frame is drawn after a change of the scene.
  bool NextFrame() {
    const int32_t frames = viewer.Buffer().FrameCount();
    cube->Position().SetPoint(cube->Position().X() + 0.01f, 0, 0);
    return RunUntil([&] { return viewer.Buffer().FrameCount() > frames; });
  }

  TGLWorld scene;
  TGLCamera* camera = nullptr;
  TTestCube* cube = nullptr;
  TGLWorldViewer viewer;
  Fl_Window window{0, 0, 220, 180, "Viewer"};
  platform::TFltkGLViewer glWindow{10, 10, 200, 160, viewer};
};

TEST(FltkViewerTest, TheContextHasThePixelFormatTheBufferAsksFor) {
  if (!platform::TXvfbServer::Available()) GTEST_SKIP() << "Xvfb is not installed";
  StartDisplay();
  TShownViewer v;
  GLint got[5] = {};  // depth, stencil, alpha, samples, red bits of the context drawn with
  v.viewer.Buffer().PostRender = [&](TGLWorldBuffer*) {
    const GLenum names[] = {GL_DEPTH_BITS, GL_STENCIL_BITS, GL_ALPHA_BITS, GL_SAMPLES, GL_RED_BITS};
    for (int i = 0; i < 5; ++i) glGetIntegerv(names[i], &got[i]);
  };
  ASSERT_TRUE(v.Show());
  // Each change of a pixel-format setting makes the window and its context again. The
  // server's visuals (Xvfb on Mesa) have depth buffers of 16, 24 and 32 bits, stencil only
  // with 24, and 4 samples where they have any: an exact request is met exactly, a sample
  // count by the nearest above it.
  struct {
    TGLDepthPrecision Depth;
    TGLAntiAliasing AntiAliasing;
    TGLContextOptions Extra;
    GLint Want[5];
  } const cases[] = {
      {TGLDepthPrecision::dp16bits, TGLAntiAliasing::aaNone, 0, {16, 0, 0, 0, 8}},
      {TGLDepthPrecision::dp24bits, TGLAntiAliasing::aaDefault, roStencilBuffer, {24, 8, 0, 0, 8}},
      {TGLDepthPrecision::dp32bits, TGLAntiAliasing::aa4x, 0, {32, 0, 0, 4, 8}},
      {TGLDepthPrecision::dpDefault, TGLAntiAliasing::aa2x, roDestinationAlpha, {24, 0, 8, 4, 8}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "depth " << int(c.Depth) << ", anti-aliasing "
                                    << int(c.AntiAliasing) << ", options " << c.Extra);
    TGLWorldBuffer& b = v.viewer.Buffer();
    b.SetDepthPrecision(c.Depth);
    b.SetAntiAliasing(c.AntiAliasing);
    b.SetContextOptions(TGLWorldBuffer::cDefaultContextOptions | c.Extra);
    ASSERT_TRUE(v.NextFrame());
    for (int i = 0; i < 5; ++i) EXPECT_EQ(got[i], c.Want[i]) << "value " << i;
    ASSERT_NE(v.glWindow.Visual(), nullptr);
    EXPECT_EQ(v.glWindow.VisualRetry(), "");
  }
}

TEST(FltkViewerTest, TheSwapIntervalFollowsVSyncWhereTheDriverOffersIt) {
  if (!platform::TXvfbServer::Available()) GTEST_SKIP() << "Xvfb is not installed";
  StartDisplay();
  TShownViewer v;
  ASSERT_TRUE(v.Show());
  int32_t interval = -1;
  if (!v.glWindow.GetSwapInterval(interval)) {
    // Nothing to set: setting the interval changes nothing and the viewer still draws.
    v.glWindow.SetSwapInterval(1);
    EXPECT_FALSE(v.glWindow.GetSwapInterval(interval));
    v.viewer.SetVSync(TGLVSyncMode::vsmSync);
    ASSERT_TRUE(v.NextFrame());
    GTEST_SKIP() << "the driver offers neither GLX_EXT_swap_control nor GLX_MESA_swap_control";
  }
  for (const auto mode : {TGLVSyncMode::vsmSync, TGLVSyncMode::vsmNoSync}) {
    v.viewer.SetVSync(mode);
    ASSERT_TRUE(v.NextFrame());
    ASSERT_TRUE(v.glWindow.GetSwapInterval(interval));
    EXPECT_EQ(interval, mode == TGLVSyncMode::vsmSync ? 1 : 0);
  }
}

TEST(FltkViewerTest, MovingTheWindowPostsASizeMessage) {
  if (!platform::TXvfbServer::Available()) GTEST_SKIP() << "Xvfb is not installed";
  StartDisplay();
  TShownViewer v;
  ASSERT_TRUE(v.Show());
  RunFor(0.2);
  ASSERT_TRUE(v.NextFrame());
  RunFor(0.1);
  const int32_t served = v.glWindow.SizeMessageCount();
  ASSERT_TRUE(v.NextFrame());
  RunFor(0.1);
  EXPECT_EQ(v.glWindow.SizeMessageCount(), served) << "a size message without a move";

  v.window.position(150, 90);
  ASSERT_TRUE(RunUntil([&] { return v.glWindow.x_root() == 160; }));
  ASSERT_TRUE(v.NextFrame());
  ASSERT_TRUE(RunUntil([&] { return v.glWindow.SizeMessageCount() == served + 1; }));
  EXPECT_EQ(v.viewer.Buffer().ViewPort(), (TVector4i{0, 0, 200, 160}));
}

TEST(FltkViewerTest, TwoWindowsOfOneSceneShareItsDisplayLists) {
  if (!platform::TXvfbServer::Available()) GTEST_SKIP() << "Xvfb is not installed";
  StartDisplay();
  TShownViewer v;
  ASSERT_TRUE(v.Show());
  const int builds = v.cube->BuildCount;
  ASSERT_GE(builds, 1);

  TGLWorldViewer otherViewer;
  otherViewer.SetCamera(v.camera);
  Fl_Window otherWindow(240, 0, 220, 180, "Other viewer");
  platform::TFltkGLViewer otherGLWindow(10, 10, 200, 160, otherViewer);
  otherWindow.end();
  otherWindow.show();
  ASSERT_TRUE(RunUntil([&] { return otherViewer.Buffer().FrameCount() > 0; }));
  EXPECT_EQ(otherViewer.Buffer().RenderingContext()->ShareGroup(),
            v.viewer.Buffer().RenderingContext()->ShareGroup());
  EXPECT_EQ(v.cube->BuildCount, builds) << "the second window compiled its own list";
  otherWindow.hide();
  Fl::wait(0);
}

}  // namespace
}  // namespace ukh::test
