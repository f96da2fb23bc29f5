// The table from the window system's virtual-key codes to FLTK's key numbers.
#pragma once

#include <cstdint>
#include <vector>

namespace ukh::platform {

// FLTK keys whose state makes up the virtual key (two for the generic Shift, Control and Alt,
// which mean either side); empty for a code without a key here.
std::vector<int> FltkKeysOfVirtualKey(int32_t virtualKey);
// The virtual key of an FLTK key number (the generic code for either side of Shift, Control
// and Alt); 0 for a key without one.
int32_t VirtualKeyOfFltkKey(int key);

}  // namespace ukh::platform
