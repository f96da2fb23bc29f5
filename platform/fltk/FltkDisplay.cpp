/*
 * Opens an X display once and hands it to FLTK; a failed open is remembered, so later calls return
 * false without trying again.
 */
#include "platform/fltk/FltkDisplay.h"

#include <FL/Fl.H>
#include <FL/x.H>

namespace ukh::platform {

bool EnsureFltkDisplay() {
  if (fl_display) return true;
  static bool failed = false;
  if (failed) return false;
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    failed = true;
    return false;
  }
  fl_open_display(display);
  return true;
}

}  // namespace ukh::platform
