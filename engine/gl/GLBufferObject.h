// TGLBufferObject: a GL buffer object holding one array of a mesh (vertices, normals, indices
// ...) on the graphics side, made in each rendering context on first use and filled again
// only when its data went stale: marked so, or the source list's revision moved on.
//
// Owned by the mesh object or face group whose array it holds; the buffer of the current
// context is deleted with it, those of other contexts go with their contexts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/gl/GLApi.h"

namespace ukh {

class TGLBufferObject {
 public:
  TGLBufferObject() = default;
  ~TGLBufferObject();
  TGLBufferObject(const TGLBufferObject&) = delete;
  TGLBufferObject& operator=(const TGLBufferObject&) = delete;

  // Binds the current context's buffer to `target` (GL_ARRAY_BUFFER, GL_ELEMENT_ARRAY_BUFFER),
  // creating it first, and uploads `bytes` bytes of `data` with the usage hint when it has no
  // data yet, its data is stale or was uploaded from another `revision`. True if it uploaded.
  bool Bind(GLenum target, const void* data, size_t bytes, GLenum usage, uint32_t revision);
  static void Unbind(GLenum target) { gl::BindBuffer(target, 0); }
  // The data of every context's buffer is stale: the next Bind uploads it again.
  void MarkStale();
  // Deletes the buffer of the current context's share group and forgets the others.
  void DestroyHandles();

 private:
  struct THandle {
    uint64_t ShareGroup = 0;
    GLuint Name = 0;
    bool Valid = false;
    uint32_t Revision = 0;
  };
  std::vector<THandle> FHandles;
};

}  // namespace ukh
