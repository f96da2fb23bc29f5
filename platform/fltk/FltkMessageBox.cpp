// The notice window and what keeps it on top.
#include "platform/fltk/FltkMessageBox.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Return_Button.H>
#include <FL/fl_draw.H>
#include <FL/x.H>

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "platform/fltk/FltkDisplay.h"

namespace ukh::platform {

namespace {

std::string& Title() {
  static std::string title;
  return title;
}

std::vector<Fl_Window*>& Notices() {
  static std::vector<Fl_Window*> notices;
  return notices;
}

// FLTK reads '@' in a label as the start of a symbol; a file name may hold one.
std::string LiteralLabel(const std::string& text) {
  std::string label;
  for (char c : text) {
    label += c;
    if (c == '@') label += '@';
  }
  return label;
}

// _NET_WM_STATE_ABOVE, asked of the window manager as EWMH says for a mapped window.
void AskToStayAbove(Fl_Window& window) {
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = fl_xid(&window);
  e.xclient.message_type = XInternAtom(fl_display, "_NET_WM_STATE", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = 1;  // add
  e.xclient.data.l[1] = long(XInternAtom(fl_display, "_NET_WM_STATE_ABOVE", False));
  e.xclient.data.l[3] = 1;  // from a normal application
  XSendEvent(fl_display, RootWindow(fl_display, fl_screen), False,
             SubstructureRedirectMask | SubstructureNotifyMask, &e);
}

// Another of our windows was mapped or restacked: the open notices go back on top, in order.
int KeepNoticesAbove(void* event, void*) {
  const XEvent& e = *static_cast<const XEvent*>(event);
  Window changed;
  if (e.type == MapNotify)
    changed = e.xmap.window;
  else if (e.type == ConfigureNotify)
    changed = e.xconfigure.window;
  else
    return 0;
  const std::vector<Fl_Window*>& notices = Notices();
  if (std::any_of(notices.begin(), notices.end(),
                  [changed](Fl_Window* n) { return n->shown() && fl_xid(n) == changed; }))
    return 0;
  for (Fl_Window* n : notices)
    if (n->shown()) XRaiseWindow(fl_display, fl_xid(n));
  return 0;  // FLTK handles the event as usual
}

}  // namespace

void TFltkMessageBox::SetTitle(const std::string& title) {
  Title() = title;
}

const std::vector<Fl_Window*>& TFltkMessageBox::OpenNotices() {
  return Notices();
}

void TFltkMessageBox::ShowMessage(const std::string& text) {
  std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, text.c_str());
  if (!EnsureFltkDisplay()) return;

  constexpr int cPad = 10, cIcon = 50, cButtonW = 90, cButtonH = 25, cWrap = 440;
  const std::string label = LiteralLabel(text);
  fl_font(FL_HELVETICA, FL_NORMAL_SIZE);
  int textW = cWrap, textH = 0;
  fl_measure(label.c_str(), textW, textH);
  textW = std::max(textW, 2 * cButtonW);
  const int bodyH = std::max(cIcon, textH);
  const int w = cPad + cIcon + cPad + textW + cPad, h = cPad + bodyH + cPad + cButtonH + cPad;

  Fl_Double_Window window(w, h);
  if (!Title().empty()) window.label(Title().c_str());
  Fl_Box icon(cPad, cPad, cIcon, cIcon, "!");
  icon.box(FL_THIN_UP_BOX);
  icon.color(FL_WHITE);
  icon.labelfont(FL_TIMES_BOLD);
  icon.labelsize(34);
  icon.labelcolor(FL_BLUE);
  Fl_Box message(cPad + cIcon + cPad, cPad, textW, bodyH);
  message.copy_label(label.c_str());
  message.align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE | FL_ALIGN_WRAP);
  Fl_Return_Button ok(w - cPad - cButtonW, h - cPad - cButtonH, cButtonW, cButtonH, "OK");
  ok.callback([](Fl_Widget* b, void*) { b->window()->hide(); });
  window.end();
  window.callback([](Fl_Widget* win, void*) { win->hide(); });  // Escape, close
  window.set_modal();
  window.position((Fl::w() - w) / 2, (Fl::h() - h) / 2);

  std::vector<Fl_Window*>& notices = Notices();
  if (notices.empty()) Fl::add_system_handler(KeepNoticesAbove, nullptr);
  notices.push_back(&window);
  window.show();
  AskToStayAbove(window);
  while (window.shown()) Fl::wait();
  notices.erase(std::find(notices.begin(), notices.end(), &window));
  if (notices.empty()) Fl::remove_system_handler(KeepNoticesAbove);
}

}  // namespace ukh::platform
