// The viewer's window: the GL view with its mouse and drop handling, the status area, keys.
#include "tools/viewer/ViewerWindow.h"

#include <FL/Fl.H>
#include <FL/Fl_File_Chooser.H>
#include <FL/fl_draw.H>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <vector>

#include "engine/gl/GLContext.h"
#include "platform/fltkgl/FltkGLViewer.h"
#include "tools/viewer/ViewerArguments.h"

namespace ukh {

namespace {

// `text` in lines no wider than `width` in the current font: broken at spaces, and a word too
// long for a line (a file's path) after a '/' or anywhere. At most `maxLines` lines, the last
// one ending in "..." when text is left over.
std::string WrapText(const std::string& text, int width, int maxLines) {
  std::vector<std::string> lines(1);
  auto fits = [&](const std::string& s) { return fl_width(s.c_str()) <= width; };
  size_t i = 0;
  while (i < text.size()) {
    const size_t space = text.find(' ', i);
    const size_t end = space == std::string::npos ? text.size() : space + 1;
    std::string word = text.substr(i, end - i);
    i = end;
    if (fits(lines.back() + word)) {
      lines.back() += word;
      continue;
    }
    if (!lines.back().empty()) lines.emplace_back();
    // A word longer than a line is cut, after its last '/' that still fits where there is one.
    while (!fits(word)) {
      size_t cut = 1;
      while (cut < word.size() && fits(word.substr(0, cut + 1))) ++cut;
      const size_t slash = word.rfind('/', cut - 1);
      if (slash != std::string::npos && slash > 0) cut = slash + 1;
      lines.back() = word.substr(0, cut);
      lines.emplace_back();
      word = word.substr(cut);
    }
    lines.back() = word;
  }
  std::string out;
  for (int n = 0; n < int(lines.size()) && n < maxLines; ++n) {
    if (n > 0) out += '\n';
    out += lines[size_t(n)];
  }
  if (int(lines.size()) > maxLines) out += "...";
  return out;
}

// Degrees of orbit per pixel dragged.
constexpr float cOrbitPerPixel = 0.4f;
// A press and release closer than this many pixels is a click, not a drag.
constexpr int cClickSlop = 3;
}  // namespace

// The GL view: orbit, pan and zoom with the mouse, keys when it has the focus, drops.
class TViewerGLView : public platform::TFltkGLViewer {
 public:
  TViewerGLView(int x, int y, int w, int h, TGLWorldViewer& viewer, TViewerWindow& window,
                TModelView& view)
      : TFltkGLViewer(x, y, w, h, viewer), FWindow(window), FView(view) {}

  void resize(int x, int y, int w, int h) override {
    TFltkGLViewer::resize(x, y, w, h);
    FView.SetViewportSize(w, h);
  }

  int handle(int event) override {
    switch (event) {
      case FL_PUSH:
        take_focus();
        FPressX = FLastX = Fl::event_x();
        FPressY = FLastY = Fl::event_y();
        FButton = Fl::event_button();
        return 1;
      case FL_DRAG: {
        const int dx = Fl::event_x() - FLastX, dy = Fl::event_y() - FLastY;
        FLastX = Fl::event_x();
        FLastY = Fl::event_y();
        if (FButton == FL_MIDDLE_MOUSE || (FButton == FL_LEFT_MOUSE && Fl::event_shift()))
          FView.Pan(float(dx), float(dy));
        else if (FButton == FL_LEFT_MOUSE)
          // The model turns the way the pointer goes: the camera the other way round it.
          FView.Orbit(-dx * cOrbitPerPixel, dy * cOrbitPerPixel);
        return 1;
      }
      case FL_RELEASE:
        // A click, not a drag, names the mesh object under the pointer.
        if (FButton == FL_LEFT_MOUSE && std::abs(Fl::event_x() - FPressX) < cClickSlop &&
            std::abs(Fl::event_y() - FPressY) < cClickSlop) {
          FView.PickAt(Fl::event_x(), Fl::event_y());
          FWindow.UpdateStatus();
        }
        FButton = 0;
        return 1;
      case FL_MOUSEWHEEL:
        FView.Zoom(float(Fl::event_dy()));
        return 1;
      case FL_FOCUS:
      case FL_UNFOCUS:
        return 1;
      case FL_KEYBOARD:
        return FWindow.HandleKey(Fl::event_key()) ? 1 : TFltkGLViewer::handle(event);
      case FL_DND_ENTER:
      case FL_DND_DRAG:
      case FL_DND_LEAVE:
      case FL_DND_RELEASE:
        return 1;
      case FL_PASTE: {
        std::vector<std::string> files = DroppedFiles(Fl::event_text());
        if (!files.empty()) FWindow.SetFiles(std::move(files));
        return 1;
      }
      default:
        return TFltkGLViewer::handle(event);
    }
  }

 private:
  TViewerWindow& FWindow;
  TModelView& FView;
  int FPressX = 0, FPressY = 0, FLastX = 0, FLastY = 0;
  int FButton = 0;
};

TViewerWindow::TViewerWindow(TModelView& view, TGLWorldViewer& viewer, int viewWidth,
                             int viewHeight)
    : Fl_Double_Window(viewWidth, viewHeight + cStatusHeight, "Ukhabitsa model viewer"),
      FView(view),
      FViewer(viewer) {
  FGL = new TViewerGLView(0, 0, viewWidth, viewHeight, viewer, *this, view);
  FLine1 = new Fl_Box(8, viewHeight + 4, viewWidth - 16, 24);
  FLine2 = new Fl_Box(8, viewHeight + 28, viewWidth - 16, 22);
  FKeys = new Fl_Box(8, viewHeight + 50, viewWidth - 16, 20,
                     "Drag: turn   Middle/Shift+drag: move   Wheel: zoom   Click: name  "
                     "  W wire  N normals  B box  C car  R reset  O open  PgUp/PgDn");
  for (Fl_Box* box : {FLine1, FLine2, FKeys}) box->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE);
  FLine1->labelsize(16);
  FLine2->labelsize(14);
  FKeys->labelsize(12);
  FKeys->labelcolor(fl_rgb_color(80, 80, 80));
  end();
  resizable(FGL);
  // No window manager places it in tests, and a centred window is where people look.
  position((Fl::w() - w()) / 2, (Fl::h() - h()) / 2);
  view.Attach(viewer);
  view.SetViewportSize(viewWidth, viewHeight);
  view.SetView(TViewerArguments::cDefaultYaw, TViewerArguments::cDefaultPitch);
  UpdateStatus();
}

TViewerWindow::~TViewerWindow() {
  FView.Detach(FViewer);
}

void TViewerWindow::SetFiles(std::vector<std::string> files) {
  FFiles = std::move(files);
  OpenFile(0);
}

void TViewerWindow::OpenFile(size_t index) {
  if (index >= FFiles.size()) return;
  FCurrent = index;
  // The old model's GL names belong to the view's context: free them while it is current.
  TGLContext* context = FViewer.Buffer().RenderingContext();
  const bool active = context && context->IsValid();
  if (active) context->Activate();
  const bool opened = FView.Open(FFiles[index]);
  if (active) context->Deactivate();
  if (!opened) std::cerr << "ukhabitsa-view: " << FView.Error() << std::endl;
  FView.SetView(TViewerArguments::cDefaultYaw, TViewerArguments::cDefaultPitch);
  UpdateStatus();
  FGL->redraw();
}

void TViewerWindow::UpdateStatus() {
  // A reader's message may be long: it takes the whole status area, wrapped.
  const bool error = !FView.Error().empty();
  FLine1->resize(FLine1->x(), FLine1->y(), FLine1->w(),
                 (error ? FKeys->y() + FKeys->h() : FLine2->y()) - FLine1->y());
  FLine1->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE | (error ? FL_ALIGN_TOP : 0));
  FLine1->labelcolor(error ? fl_rgb_color(170, 0, 0) : FL_BLACK);
  fl_font(FLine1->labelfont(), FLine1->labelsize());
  FLine1->copy_label(error ? WrapText(FView.StatusLine1(), FLine1->w() - 8, 3).c_str()
                           : FView.StatusLine1().c_str());
  FLine2->copy_label(FView.StatusLine2().c_str());
  for (Fl_Box* box : {FLine2, FKeys}) error ? box->hide() : box->show();
  std::string title = "Ukhabitsa model viewer";
  if (!FView.FileName().empty())
    title = std::filesystem::path(FView.FileName()).filename().string() +
            (FView.Error().empty() ? "" : " (not loaded)") + " - " + title;
  copy_label(title.c_str());
  redraw();
}

void TViewerWindow::AskForFile() {
  const std::string start = FView.FileName().empty() ? "." : FView.FileName();
  if (const char* file =
          fl_file_chooser("Open a model", "Models (*.{3ds,3DS,prj,obj,OBJ})", start.c_str(), 0))
    SetFiles({file});
}

bool TViewerWindow::HandleKey(int key) {
  switch (key) {
    case 'w':
      FView.SetWireframe(!FView.Wireframe());
      break;
    case 'n':
      FView.SetShowNormals(!FView.ShowNormals());
      break;
    case 'b':
      FView.SetShowBoundingBox(!FView.ShowBoundingBox());
      break;
    case 'c':
      if (!FView.SetShowCar(!FView.ShowCar()))
        std::cerr << "ukhabitsa-view: " << FView.CarError() << std::endl;
      break;
    case 'r':
      FView.SetView(TViewerArguments::cDefaultYaw, TViewerArguments::cDefaultPitch);
      FView.FitView();
      break;
    case 'o':
      AskForFile();
      return true;
    case FL_Page_Down:
      OpenFile(FCurrent + 1);
      return true;
    case FL_Page_Up:
      if (FCurrent > 0) OpenFile(FCurrent - 1);
      return true;
    case 'q':
      hide();
      return true;
    default:
      return false;
  }
  UpdateStatus();
  return true;
}

int TViewerWindow::handle(int event) {
  // Keys reach the window when the view does not have the focus.
  if ((event == FL_KEYBOARD || event == FL_SHORTCUT) && HandleKey(Fl::event_key())) return 1;
  return Fl_Double_Window::handle(event);
}

}  // namespace ukh
