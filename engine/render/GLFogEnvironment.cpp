// Fog parameters to GL.
#include "engine/render/GLFogEnvironment.h"

#include "engine/gl/GLApi.h"
#include "engine/gl/GLStateCache.h"

namespace ukh {

// Applies the mode and colour, then only the parameters that mode uses.
void TGLFogEnvironment::ApplyFog(TGLStateCache& states) const {
  // Indexed by the enum's value: fmLinear 0 gives GL_LINEAR, fmExp 1 GL_EXP, fmExp2 2 GL_EXP2.
  static constexpr GLenum cModes[] = {GL_LINEAR, GL_EXP, GL_EXP2};
  states.SetFogMode(cModes[int(FFogMode)]);
  states.SetFogColor(FFogColor);
  if (FFogMode == TFogMode::fmLinear) {
    states.SetFogStart(FFogStart);
    states.SetFogEnd(FFogEnd);
  } else {
    states.SetFogDensity(FDensity);
  }
}

}  // namespace ukh
