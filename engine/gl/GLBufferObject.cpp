// Buffer objects per context: creation, upload when stale, deletion.
#include "engine/gl/GLBufferObject.h"

#include "engine/gl/GLContext.h"

namespace ukh {

// Only the entry of the current context's share group is deleted through GL; entries of other
// groups are dropped from the list without a GL call.
TGLBufferObject::~TGLBufferObject() {
  DestroyHandles();
}

bool TGLBufferObject::Bind(GLenum target, const void* data, size_t bytes, GLenum usage,
                           uint32_t revision) {
  // One entry per share group, appended on first use; with no current context the pointer is null
  // and the assertion fires.
  THandle* h = CurrentContextEntry(FHandles, true);
  Assert(h != nullptr, "No current GL context for a buffer object");
  if (h->Name == 0) gl::GenBuffers(1, &h->Name);
  gl::BindBuffer(target, h->Name);
  // The buffer is bound before this check, so the caller can draw from it either way; false means
  // the data uploaded earlier is reused.
  if (h->Valid && h->Revision == revision) return false;
  gl::BufferData(target, GLsizeiptr(bytes), data, usage);
  h->Valid = true;
  h->Revision = revision;
  return true;
}

void TGLBufferObject::MarkStale() {
  for (THandle& h : FHandles) h.Valid = false;
}

void TGLBufferObject::DestroyHandles() {
  if (FHandles.empty()) return;
  const TGLContext* context = TGLContext::CurrentGLContext();
  // A name from another share group means nothing in the current one, so it is skipped; with no
  // current context nothing is deleted.
  for (const THandle& h : FHandles)
    if (context && h.Name != 0 && h.ShareGroup == context->ShareGroup())
      gl::DeleteBuffers(1, &h.Name);
  FHandles.clear();
}

}  // namespace ukh
