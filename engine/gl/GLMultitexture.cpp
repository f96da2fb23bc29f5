// Texture-coordinate routing of the multitexture layer.
#include "engine/gl/GLMultitexture.h"

#include "engine/base/Exception.h"

namespace ukh {

namespace {

// Calls f with the index of each set bit of units, lowest first: units = 5 (binary 101) calls f(0)
// and then f(2). The loop ends once no higher bit is left, so units = 0 calls nothing.
template <class F>
void ForEachUnit(uint32_t units, F f) {
  for (uint32_t u = 0; units; ++u, units >>= 1)
    if (units & 1) f(u);
}

}  // namespace

uint32_t TGLMultitexture::Mapping() const {
  // Without ARB_multitexture only unit 0 exists, so whatever was requested is ignored.
  if (!gl::CurrentFeatures().ARB_multitexture) return 1;
  uint32_t units = FRequested;
  // A reserved second unit removes bit 1. A dual request (3) then gives 1, and a second-unit
  // request (2) gives 0, which the next line turns back into unit 0.
  if (FSecondUnitForbidden > 0) units &= ~2u;
  return units ? units : 1;
}

void TGLMultitexture::AllowSecondTextureUnit() {
  Assert(FSecondUnitForbidden > 0, "The second texture unit was not forbidden");
  --FSecondUnitForbidden;
}

uint32_t TGLMultitexture::EnableTexCoordArray() const {
  const uint32_t units = Mapping();
  // Unit 0 alone takes the plain call, with no switch of the client active unit.
  if (units == 1) {
    gl::EnableClientState(GL_TEXTURE_COORD_ARRAY);
    return units;
  }
  ForEachUnit(units, [](uint32_t u) {
    gl::ClientActiveTexture(GL_TEXTURE0 + u);
    gl::EnableClientState(GL_TEXTURE_COORD_ARRAY);
  });
  // Client unit 0 is made active again, so later client-array calls go to it.
  gl::ClientActiveTexture(GL_TEXTURE0);
  return units;
}

uint32_t TGLMultitexture::TexCoordPointer(GLint size, GLenum type, GLsizei stride,
                                          const void* pointer) const {
  const uint32_t units = Mapping();
  if (units == 1) {
    gl::TexCoordPointer(size, type, stride, pointer);
    return units;
  }
  ForEachUnit(units, [&](uint32_t u) {
    gl::ClientActiveTexture(GL_TEXTURE0 + u);
    gl::TexCoordPointer(size, type, stride, pointer);
  });
  gl::ClientActiveTexture(GL_TEXTURE0);
  return units;
}

// Static because it takes the mask that Enable or Pointer returned rather than Mapping(). It
// therefore disables exactly the units that were enabled, even if the request or the reservation
// changed in between.
void TGLMultitexture::DisableTexCoordArrays(uint32_t units) {
  if (units == 1) {
    gl::DisableClientState(GL_TEXTURE_COORD_ARRAY);
    return;
  }
  ForEachUnit(units, [](uint32_t u) {
    gl::ClientActiveTexture(GL_TEXTURE0 + u);
    gl::DisableClientState(GL_TEXTURE_COORD_ARRAY);
  });
  gl::ClientActiveTexture(GL_TEXTURE0);
}

void TGLMultitexture::TexCoord2fv(const GLfloat* v) const {
  const uint32_t units = Mapping();
  if (units == 1) {
    gl::TexCoord2fv(v);
    return;
  }
  // MultiTexCoord names its unit, so no active-unit switch or restore is needed here.
  ForEachUnit(units, [&](uint32_t u) { gl::MultiTexCoord2fv(GL_TEXTURE0 + u, v); });
}

}  // namespace ukh
