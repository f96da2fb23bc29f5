// TViewerWindow: the model viewer's window on FLTK. The view of the model fills it above a
// status area with the model's counts (or the reader's error) and the keys. The mouse orbits
// (left drag), pans (middle or Shift+left drag) and zooms (wheel); keys toggle what is drawn
// and step through the files given; a file dropped on the view is opened.
#pragma once

#include <FL/Fl_Box.H>
#include <FL/Fl_Double_Window.H>

#include <string>
#include <vector>

#include "engine/render/GLWorldViewer.h"
#include "tools/viewer/ModelView.h"

namespace ukh {

class TViewerGLView;

class TViewerWindow : public Fl_Double_Window {
 public:
  static constexpr int cStatusHeight = 74;

  // `view` and `viewer` are not owned and must outlive the window.
  TViewerWindow(TModelView& view, TGLWorldViewer& viewer, int viewWidth, int viewHeight);
  ~TViewerWindow() override;

  // The files PgUp and PgDn step through; the first is opened.
  void SetFiles(std::vector<std::string> files);
  void OpenFile(size_t index);
  // A key the window understands; false for the others.
  bool HandleKey(int key);
  // The view's status into the status area and the title.
  void UpdateStatus();
  // Asks for a file with the toolkit's chooser.
  void AskForFile();

  int handle(int event) override;

 private:
  TModelView& FView;
  TGLWorldViewer& FViewer;
  TViewerGLView* FGL;  // children owned by the window
  Fl_Box* FLine1;
  Fl_Box* FLine2;
  Fl_Box* FKeys;
  std::vector<std::string> FFiles;
  size_t FCurrent = 0;
  std::string FTitle;
};

}  // namespace ukh
