// Rendering the viewer's scene on a headless context and saving it.
#include "tools/viewer/ViewerSnapshot.h"

#include "engine/base/Exception.h"
#include "engine/formats/PngWriter.h"
#include "platform/egl/EGLViewerHost.h"
#include "tools/viewer/ModelView.h"

namespace ukh {

TRGBAImage RenderSnapshot(TModelView& view, int width, int height) {
  // The view is attached and sized before the context is made, so the frame is drawn with this
  // camera, background and focal length. It is detached before the host goes out of scope.
  platform::TEGLViewerHost host(width, height);
  view.Attach(host.Viewer());
  view.SetViewportSize(width, height);
  host.CreateWindow();
  TRGBAImage image = host.Viewer().CreateSnapShotBitmap();
  view.Detach(host.Viewer());
  return image;
}

void WriteSnapshot(const TViewerArguments& arguments) {
  TModelView view;
  // The parser lets --snapshot through only with exactly one file, so at(0) finds it.
  if (!view.Open(arguments.Files.at(0))) throw Exception(view.Error());
  view.SetView(arguments.Yaw, arguments.Pitch);
  SavePng(RenderSnapshot(view, arguments.Width, arguments.Height), *arguments.Snapshot);
}

}  // namespace ukh
