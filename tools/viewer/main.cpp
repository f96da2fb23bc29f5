// ukhabitsa-view: shows 3DS models as the game draws them, in a window, or renders one into a
// PNG without a display (--snapshot). Exit status: 0, 1 when a snapshot could not be made, 2
// for wrong usage.
#include <FL/Fl.H>

#include <iostream>
#include <string>
#include <vector>

#include "tools/viewer/ModelView.h"
#include "tools/viewer/ViewerArguments.h"
#include "tools/viewer/ViewerSnapshot.h"
#include "tools/viewer/ViewerWindow.h"

#if defined(__SANITIZE_ADDRESS__)
// What the font library and the GL driver keep until the exit is theirs.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\nleak:swrast_dri.so\n";
}
#endif

int main(int argc, char** argv) {
  using namespace ukh;
  TViewerArguments arguments;
  try {
    arguments = ParseViewerArguments(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const EViewerUsage& e) {
    std::cerr << "ukhabitsa-view: " << e.what() << "\n" << cViewerUsage;
    return 2;
  }
  if (arguments.Help) {
    std::cout << cViewerUsage;
    return 0;
  }
  if (arguments.Snapshot) {
    try {
      WriteSnapshot(arguments);
    } catch (const std::exception& e) {
      std::cerr << "ukhabitsa-view: " << e.what() << "\n";
      return 1;
    }
    return 0;
  }
  TModelView view;
  TGLWorldViewer viewer;
  TViewerWindow window(view, viewer, 800, 600);
  window.show();
  window.SetFiles(arguments.Files);
  return Fl::run();
}
