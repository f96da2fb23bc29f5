// The linked libraries' own addresses: GLVND's libOpenGL dispatches each call to whichever
// context is current, so one table serves every context of the process.
#include "platform/opengl/SystemGL.h"

namespace ukh::platform {

const gl::TGLEntryPoints& SystemGLEntryPoints() {
  static const gl::TGLEntryPoints entries = {
#define UKH_GL_SYSTEM_ENTRY(name) &::name,
      UKH_GL_CORE_CALLS(UKH_GL_SYSTEM_ENTRY)
#undef UKH_GL_SYSTEM_ENTRY
  };
  return entries;
}

}  // namespace ukh::platform
