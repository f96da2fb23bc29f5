// TGLMultitexture: the multitexture layer of one context. It routes the texture coordinates
// that geometry sends (per vertex or as an array) to the texture units a material asks for,
// unit 0 by default, and lets a drawer reserve the second unit (a mesh's lightmaps) so that
// regular textures keep off it. Owned by the context's state cache.
#pragma once

#include <cstdint>

#include "engine/gl/GLApi.h"

namespace ukh {

class TGLMultitexture {
 public:
  // The units coordinates go to, bit u for unit u: unit 0 alone without multitexturing, and
  // never unit 1 while the second unit is reserved.
  uint32_t Mapping() const;
  void MapTexCoordToMain() { FRequested = 1; }
  void MapTexCoordToSecond() { FRequested = 2; }
  void MapTexCoordToDual() { FRequested = 3; }
  // Any set of the first eight units; none means unit 0.
  void MapTexCoordToArbitrary(uint32_t units) { FRequested = units & 0xFF; }

  // Counted: the unit is free again after as many allows as forbids.
  void ForbidSecondTextureUnit() { ++FSecondUnitForbidden; }
  void AllowSecondTextureUnit();
  bool SecondTextureUnitForbidden() const { return FSecondUnitForbidden > 0; }

  // Texture-coordinate arrays on every mapped unit, the client unit left at 0. Enable and
  // Pointer return the units they touched, for the matching Disable.
  uint32_t EnableTexCoordArray() const;
  uint32_t TexCoordPointer(GLint size, GLenum type, GLsizei stride, const void* pointer) const;
  static void DisableTexCoordArrays(uint32_t units);
  // One vertex's coordinates, to every mapped unit.
  void TexCoord2fv(const GLfloat* v) const;

 private:
  uint32_t FRequested = 1;
  int32_t FSecondUnitForbidden = 0;
};

}  // namespace ukh
