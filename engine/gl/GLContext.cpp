// Counted activation of contexts.
#include "engine/gl/GLContext.h"

#include <algorithm>
#include <cstdio>
#include <utility>
#include <vector>

#include "engine/gl/GLLog.h"

namespace ukh {

namespace {
// Set only by Activate and Deactivate, and cleared when the current context is destroyed.
TGLContext* gCurrentContext = nullptr;
// Serials start at 1, which leaves 0 for a context never created.
uint64_t gLastSerial = 0;
// Every live context, so a context that comes back to its predecessor knows it still exists.
std::vector<TGLContext*> gContexts;

// FPrevious and FSharePartner are plain pointers that can outlive their contexts; this registry
// lookup is checked before either is used.
bool Alive(TGLContext* c) {
  return std::find(gContexts.begin(), gContexts.end(), c) != gContexts.end();
}
}  // namespace

TGLContext::TGLContext()
    : FGLStates(std::make_unique<TGLStateCache>()),
      FTransformation(std::make_unique<TGLTransformation>()) {
  FGLStates->SetTransformation(FTransformation.get());
  gContexts.push_back(this);
}

TGLContext::~TGLContext() {
  std::erase(gContexts, this);
  if (gCurrentContext == this) {
    gCurrentContext = nullptr;
    gl::SetCurrentFeatures(nullptr);
  }
}

TGLContext* TGLContext::CurrentGLContext() {
  return gCurrentContext;
}

void TGLContext::SetPixelFormat(const TGLPixelFormatRequest& request) {
  if (Active()) throw EGLContextError("Cannot alter an active context");
  FPixelFormat = request;
}

// The partner is read and cleared before the platform call, so one ShareLists applies to one
// creation only, even if that creation throws.
void TGLContext::CreateContext(intptr_t nativeHandle) {
  if (Active()) throw EGLContextError("Cannot alter an active context");
  TGLContext* partner = FSharePartner;
  FSharePartner = nullptr;
  DoCreateContext(nativeHandle);
  // A recreated context gets a new serial, e.g. 3 after serials 1 and 2, so entries kept under its
  // old serial or group no longer match it.
  FSerial = ++gLastSerial;
  // A new GL context starts from GL's initial state, and so do its mirrors.
  FGLStates = std::make_unique<TGLStateCache>();
  FTransformation = std::make_unique<TGLTransformation>();
  FGLStates->SetTransformation(FTransformation.get());
  FFeaturesRead = false;
  // The group is joined only if the partner still exists and is created: a partner in group 2
  // gives group 2 to a new context with serial 5; otherwise this context starts group 5.
  if (partner && Alive(partner) && partner->IsValid()) {
    FShareGroup = partner->FShareGroup;
    FGLStates->ShareListRecords(*partner->FGLStates);
  } else {
    FShareGroup = FSerial;
  }
}

bool TGLContext::SharesWithOthers() const {
  if (!IsValid()) return false;
  for (const TGLContext* c : gContexts)
    if (c != this && c->FShareGroup == FShareGroup && c->IsValid()) return true;
  return false;
}

void TGLContext::DestroyContext() {
  // Forcing the count to 1 makes one Deactivate undo every nested activation at once, which also
  // brings the predecessor back.
  if (Active() && gCurrentContext == this) {
    FActivationCount = 1;
    Deactivate();
  }
  FActivationCount = 0;
  if (!IsValid()) return;
  // A platform failure here is logged and not rethrown, so destructors that call DestroyContext do
  // not throw from it.
  try {
    DoDestroyContext();
  } catch (const EPlatformContextError&) {
    GLLogError("Delete context failed");
  }
}

bool TGLContext::ShareLists(TGLContext& other) {
  if (&other == this || !other.IsValid()) return false;
  if (!DoShareLists(other)) return false;
  FSharePartner = &other;
  return true;
}

void TGLContext::RestrictFeatures(std::function<void(gl::TGLFeatures&)> restrict) {
  FRestrictFeatures = std::move(restrict);
  // If the features were already read, the restriction applies at once; otherwise the first
  // activation applies it after reading them.
  if (FFeaturesRead && FRestrictFeatures) FRestrictFeatures(FFeatures);
}

void TGLContext::Activate() {
  // A nested activation only counts; it is valid only on the context that is already current.
  if (FActivationCount > 0) {
    Assert(gCurrentContext == this, "vCurrentGLContext <> Self");
    ++FActivationCount;
    return;
  }
  if (!IsValid()) throw EGLContextError("Context not created");
  try {
    DoActivate();
  } catch (const EPlatformContextError& e) {
    char text[64];
    // The platform code is logged in hex, followed by its message; the caller sees only the silent
    // EAbort.
    std::snprintf(text, sizeof text, "Context activation failed: %X, ", unsigned(e.Code));
    GLLogError(text + std::string(e.what()));
    throw EAbort();
  }
  // The predecessor is recorded only after DoActivate succeeded, so a failed activation leaves the
  // current context unchanged.
  FPrevious = gCurrentContext;
  gCurrentContext = this;
  ++FActivationCount;
  gl::UseEntryPoints(EntryPoints());
  // Read once per creation, since CreateContext clears the flag; the entry points are installed
  // first because reading the features goes through them.
  if (!FFeaturesRead) {
    FFeatures = gl::ReadGLFeatures([this](const char* name) { return DoGetProcAddress(name); });
    if (FRestrictFeatures) FRestrictFeatures(FFeatures);
    FFeaturesRead = true;
  }
  gl::SetCurrentFeatures(&FFeatures);
}

void TGLContext::Deactivate() {
  // Checked before the current-context assertion, which an inactive context would fail too.
  if (FActivationCount <= 0) throw EGLContextError("Unbalanced context activations");
  Assert(gCurrentContext == this, "vCurrentGLContext <> Self");
  if (--FActivationCount > 0) return;
  TGLContext* previous = FPrevious;
  FPrevious = nullptr;
  // Cleared before the validity check, so even when that check throws, no context is left current.
  gCurrentContext = nullptr;
  gl::SetCurrentFeatures(nullptr);
  if (!IsValid()) throw EGLContextError("Context not created");
  try {
    // The predecessor becomes current again only if it still exists, is created and still counts
    // activations; its count is left as it was. Otherwise the platform releases this context.
    if (previous && Alive(previous) && previous->Active() && previous->IsValid()) {
      previous->DoActivate();
      gCurrentContext = previous;
      gl::UseEntryPoints(previous->EntryPoints());
      gl::SetCurrentFeatures(&previous->FFeatures);
    } else {
      DoDeactivate();
    }
  } catch (const EPlatformContextError&) {
    GLLogError("Context deactivation failed");
    throw EAbort();
  }
}

void TGLContext::SwapBuffers() {
  if (!IsValid()) throw EGLContextError("Context not created");
  DoSwapBuffers();
}

}  // namespace ukh
