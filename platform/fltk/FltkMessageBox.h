// TFltkMessageBox: the error report's notice on FLTK: the text beside an exclamation mark and
// an "OK" button, modal, centred on the screen, with the application title as its caption.
//
// While it is open it stays above every other window of the program, also above windows shown
// after it: the first tick opens the menu while a start-up error may still be on screen, and
// with no window manager the last window mapped covers the others. A window manager is asked
// to keep it above as well (EWMH). The text also goes to standard error, for a player who
// started the game from a terminal; without a display it goes only there.
#pragma once

#include <string>
#include <vector>

#include "platform/MessageBox.h"

class Fl_Window;

namespace ukh::platform {

class TFltkMessageBox : public IMessageBox {
 public:
  // Returns when the notice is closed (OK, Enter, Escape or the window manager's close).
  void ShowMessage(const std::string& text) override;

  static void SetTitle(const std::string& title);
  // The notices open now, the innermost last.
  static const std::vector<Fl_Window*>& OpenNotices();
};

}  // namespace ukh::platform
