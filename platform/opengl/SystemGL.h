// The entry points of the OpenGL and GLU libraries this program is linked with, for contexts
// made by the window system (EGL, GLX through FLTK) to hand to the engine. Extensions' entry
// points are not among them: a context finds those through its window system.
#pragma once

#include "engine/gl/GLApi.h"

namespace ukh::platform {

const gl::TGLEntryPoints& SystemGLEntryPoints();

}  // namespace ukh::platform
