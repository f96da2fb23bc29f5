// The X display FLTK draws on, opened on first use.
#pragma once

namespace ukh::platform {

// Opens FLTK's display when it is not open yet; false (and no further tries) when there is
// none. fl_open_display() itself would end the process without a display.
bool EnsureFltkDisplay();

}  // namespace ukh::platform
