// Call counters, the error check and the feature query of the GL entry-point module.
#include "engine/gl/GLApi.h"

#include <cstdio>
#include <cstring>

#include "engine/gl/GLLog.h"

namespace ukh::gl {

namespace {

// The do-nothing entry of a GL function type: no effect, a zero result.
template <class F>
struct TNoGL;
// The partial specialisation matches only plain function-pointer types; R() value-initialises the
// result, so pointer results come back nullptr and integer results 0, and for void, return R() is
// a valid empty return.
template <class R, class... A>
struct TNoGL<R (*)(A...)> {
  static R Call(A...) { return R(); }
};

// Expands the same UKH_GL_CORE_CALLS list that declares TGLEntryPoints, so the aggregate
// initialisers land on the members in order.
constexpr TGLEntryPoints cNoEntryPoints = {
#define UKH_GL_NO_ENTRY(name) &TNoGL<decltype(&::name)>::Call,
    UKH_GL_CORE_CALLS(UKH_GL_NO_ENTRY)
#undef UKH_GL_NO_ENTRY
};

// Records the address of the table last copied, so UseEntryPoints can skip the copy when handed
// the same object again.
const TGLEntryPoints* gEntrySource = &cNoEntryPoints;

}  // namespace

namespace detail {
// Starts as a copy of the do-nothing table, so wrappers are callable before any context exists;
// its glGetError returns 0, which is GL_NO_ERROR.
TGLEntryPoints gEntry = cNoEntryPoints;
// Indexed by TGLCall, so the extension calls have slots too even though gEntry has no members for
// them.
uint64_t gCallCounts[cGLCallCount] = {};
// Count serves as the sentinel for no call made yet.
TGLCall gLastCall = TGLCall::Count;
#ifdef UKH_GL_CHECK
bool gInsideBeginEnd = false;
#endif
}  // namespace detail

namespace {

// Built from UKH_GL_CALLS, the same list as TGLCall, so cCallNames[i] names enumerator i; the
// static_assert catches a length mismatch.
constexpr const char* cCallNames[] = {
#define UKH_GL_NAME(name) #name,
    UKH_GL_CALLS(UKH_GL_NAME)
#undef UKH_GL_NAME
};
static_assert(std::size(cCallNames) == cGLCallCount);

#ifdef UKH_GL_CHECK
// The first error seen since the last check and the call after which it showed.
GLenum gFirstError = GL_NO_ERROR;
TGLCall gFirstErrorCall = TGLCall::Count;
#endif

const TGLFeatures cNoFeatures{};
// Never null, because SetCurrentFeatures substitutes cNoFeatures for nullptr.
const TGLFeatures* gCurrentFeatures = &cNoFeatures;

// Whole-word search in a space-separated list. For example, "GL_EXT_bgra" in "GL_EXT_bgra_x
// GL_EXT_bgra" first matches at 0, fails because the next char is '_', then matches the second
// word with a space before it and '\0' after it.
bool HasToken(const char* list, const char* token) {
  if (!list) return false;
  const size_t n = std::strlen(token);
  for (const char* p = list; (p = std::strstr(p, token)) != nullptr; p += n) {
    const bool startOk = p == list || p[-1] == ' ';
    const bool endOk = p[n] == '\0' || p[n] == ' ';
    if (startOk && endOk) return true;
  }
  return false;
}

}  // namespace

const TGLEntryPoints& NoEntryPoints() {
  return cNoEntryPoints;
}

void UseEntryPoints(const TGLEntryPoints& entries) {
  // The check compares addresses: a different object with equal contents is still copied, and a
  // table edited in place after use is not recopied.
  if (&entries == gEntrySource) return;
  detail::gEntry = entries;
  gEntrySource = &entries;
}

#ifdef UKH_GL_CHECK
// Keeps only the first error until ClearGLError resets it.
void detail::AfterCall(TGLCall call) {
  if (detail::gInsideBeginEnd) return;
  const GLenum error = detail::gEntry.glGetError();
  if (error != GL_NO_ERROR && gFirstError == GL_NO_ERROR) {
    gFirstError = error;
    gFirstErrorCall = call;
  }
  // GL keeps one flag per error kind; drain the rest so the next call's error is its own.
  if (error != GL_NO_ERROR)
    while (detail::gEntry.glGetError() != GL_NO_ERROR) {
    }
}
#endif

const char* CallName(TGLCall call) {
  // Any value at or past Count, Count included, yields "(none)".
  return size_t(call) < cGLCallCount ? cCallNames[size_t(call)] : "(none)";
}

uint64_t CallCount(TGLCall call) {
  // No bounds check, so call must be below TGLCall::Count.
  return detail::gCallCounts[size_t(call)];
}

// Exact, case-sensitive linear match over every name, extension calls included.
uint64_t CallCount(std::string_view name) {
  for (size_t i = 0; i < cGLCallCount; ++i)
    if (name == cCallNames[i]) return detail::gCallCounts[i];
  throw Exception("Unknown GL entry point \"" + std::string(name) + "\"");
}

uint64_t TotalCallCount() {
  uint64_t sum = 0;
  for (uint64_t c : detail::gCallCounts) sum += c;
  return sum;
}

void ResetCallCounts() {
  for (uint64_t& c : detail::gCallCounts) c = 0;
}

const char* LastCallName() {
  // ResetCallCounts leaves gLastCall alone, so this returns nullptr only before the first call.
  return detail::gLastCall == TGLCall::Count ? nullptr : CallName(detail::gLastCall);
}

std::string GLErrorName(GLenum error) {
  switch (error) {
    case GL_NO_ERROR:
      return "GL_NO_ERROR";
    case GL_INVALID_ENUM:
      return "GL_INVALID_ENUM";
    case GL_INVALID_VALUE:
      return "GL_INVALID_VALUE";
    case GL_INVALID_OPERATION:
      return "GL_INVALID_OPERATION";
    case GL_STACK_OVERFLOW:
      return "GL_STACK_OVERFLOW";
    case GL_STACK_UNDERFLOW:
      return "GL_STACK_UNDERFLOW";
    case GL_OUT_OF_MEMORY:
      return "GL_OUT_OF_MEMORY";
    case GL_INVALID_FRAMEBUFFER_OPERATION:
      return "GL_INVALID_FRAMEBUFFER_OPERATION";
    default: {
      char text[16];
      // An unnamed code prints as at least four hex digits, so 7 gives "0x0007"; the buffer holds
      // "0x" plus eight digits and the terminator.
      std::snprintf(text, sizeof text, "0x%04X", unsigned(error));
      return text;
    }
  }
}

void ClearGLError() {
  // Reads gEntry directly, so the drain is not counted, and stops after 16 reads even if errors
  // keep coming.
  for (int i = 0; i < 16 && detail::gEntry.glGetError() != GL_NO_ERROR; ++i) {
  }
#ifdef UKH_GL_CHECK
  gFirstError = GL_NO_ERROR;
  gFirstErrorCall = TGLCall::Count;
#endif
}

void CheckGLError() {
#ifdef UKH_GL_CHECK
  GLenum error = gFirstError;
  TGLCall call = gFirstErrorCall;
  // Not read between Begin and End, where glGetError is not allowed.
  const GLenum pending = detail::gInsideBeginEnd ? GL_NO_ERROR : detail::gEntry.glGetError();
  if (error == GL_NO_ERROR && pending != GL_NO_ERROR) {
    // Raised by GL code outside this module (a platform layer) after our last call.
    error = pending;
    call = detail::gLastCall;
  }
  // Clears before throwing, so the next check starts fresh.
  ClearGLError();
  if (error == GL_NO_ERROR) return;
  std::string message = "OpenGL error " + GLErrorName(error) + " after " +
                        (call == TGLCall::Count ? std::string("no engine call") : CallName(call));
  GLLogError(message);
  throw EOpenGLError(message);
#endif
}

// Queries go through gEntry directly, so reading the features adds nothing to the call counts.
TGLFeatures ReadGLFeatures(const TGLProcAddressLoader& getProcAddress) {
  TGLFeatures f;
  const char* version = reinterpret_cast<const char*>(detail::gEntry.glGetString(GL_VERSION));
  // "2.1 ..." gives major 2, minor 1; if parsing fails both stay 0, so VersionAtLeast is false and
  // only extension tokens count.
  if (version) std::sscanf(version, "%d.%d", &f.MajorVersion, &f.MinorVersion);
  const char* ext = reinterpret_cast<const char*>(detail::gEntry.glGetString(GL_EXTENSIONS));
  f.ARB_multitexture = f.VersionAtLeast(1, 3) || HasToken(ext, "GL_ARB_multitexture");
  if (f.ARB_multitexture) {
    GLint units = 1;
    detail::gEntry.glGetIntegerv(GL_MAX_TEXTURE_UNITS, &units);
    // units stays 1 if the query writes nothing, and any value below 1 is raised to 1.
    f.MaxTextureUnits = units < 1 ? 1 : units;
  }
  f.ARB_texture_non_power_of_two =
      f.VersionAtLeast(2, 0) || HasToken(ext, "GL_ARB_texture_non_power_of_two");
  f.SGIS_generate_mipmap = f.VersionAtLeast(1, 4) || HasToken(ext, "GL_SGIS_generate_mipmap");
  // The only texture flag here with no version fallback.
  f.EXT_texture_lod = HasToken(ext, "GL_EXT_texture_lod");
  f.SGIS_texture_lod = f.VersionAtLeast(1, 2) || HasToken(ext, "GL_SGIS_texture_lod");
  f.EXT_texture_edge_clamp = f.VersionAtLeast(1, 2) || HasToken(ext, "GL_EXT_texture_edge_clamp");
  f.ARB_texture_cube_map = f.VersionAtLeast(1, 3) || HasToken(ext, "GL_ARB_texture_cube_map");
  f.EXT_bgra = f.VersionAtLeast(1, 2) || HasToken(ext, "GL_EXT_bgra");
  f.EXT_texture_filter_anisotropic = HasToken(ext, "GL_EXT_texture_filter_anisotropic") ||
                                     HasToken(ext, "GL_ARB_texture_filter_anisotropic");
  f.ARB_depth_clamp = f.VersionAtLeast(3, 2) || HasToken(ext, "GL_ARB_depth_clamp");
  f.ARB_vertex_buffer_object =
      f.VersionAtLeast(1, 5) || HasToken(ext, "GL_ARB_vertex_buffer_object");
  if (getProcAddress && HasToken(ext, "GL_EXT_compiled_vertex_array")) {
    f.LockArraysEXTProc =
        reinterpret_cast<PFNGLLOCKARRAYSEXTPROC>(getProcAddress("glLockArraysEXT"));
    f.UnlockArraysEXTProc =
        reinterpret_cast<PFNGLUNLOCKARRAYSEXTPROC>(getProcAddress("glUnlockArraysEXT"));
  }
  // True only when both pointers were found, which needs a loader and the advertised extension.
  f.EXT_compiled_vertex_array = f.LockArraysEXTProc && f.UnlockArraysEXTProc;
  f.EXT_blend_func_separate = f.VersionAtLeast(1, 4) || HasToken(ext, "GL_EXT_blend_func_separate");
  // Reading the features is not a frame's GL error.
  ClearGLError();
  return f;
}

const TGLFeatures& CurrentFeatures() {
  return *gCurrentFeatures;
}

void SetCurrentFeatures(const TGLFeatures* features) {
  gCurrentFeatures = features ? features : &cNoFeatures;
}

}  // namespace ukh::gl
