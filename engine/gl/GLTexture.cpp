// The texture: settings with their change marks, the upload per rendering context, the
// sampling parameters, and what Apply and UnApply set around an object's drawing.
#include "engine/gl/GLTexture.h"

#include <algorithm>

#include "engine/base/Properties.h"
#include "engine/gl/GLContext.h"
#include "engine/gl/GLMaterial.h"
#include "engine/gl/GLPersistentImage.h"
#include "engine/gl/GLRenderContextInfo.h"

namespace ukh {

namespace {

// Multisample targets carry no sampler state and are never applied, so SetParameters, Apply and
// UnApply all return early on them.
bool IsMultisample(TGLTextureTarget t) {
  return t == ttTexture2DMultisample || t == ttTexture2DMultisampleArray;
}

// Relies on every mipmap filter following miLinear in TGLMinFilter, the same order cMinFilters
// keeps. For example, miNearestMipmapNearest and every filter after it count as mipmapped.
bool IsMipmapFilter(TGLMinFilter f) {
  return f >= miNearestMipmapNearest;
}

// Decides from the context's version and extensions whether a target can be used. ttNoShape is
// never available. A target missing from GL makes GetHandle return 0, so nothing is bound.
bool TargetAvailable(TGLTextureTarget t, const gl::TGLFeatures& f) {
  switch (t) {
    case ttNoShape:
      return false;
    case ttTexture1D:
    case ttTexture2D:
      return true;
    case ttTexture3D:
      return f.VersionAtLeast(1, 2);
    case ttTextureCube:
      return f.ARB_texture_cube_map;
    case ttTexture1DArray:
    case ttTexture2DArray:
      return f.VersionAtLeast(3, 0);
    case ttTextureRect:
    case ttTextureBuffer:
      return f.VersionAtLeast(3, 1);
    case ttTexture2DMultisample:
    case ttTexture2DMultisampleArray:
      return f.VersionAtLeast(3, 2);
    case ttTextureCubeArray:
      return f.VersionAtLeast(4, 0);
  }
  return false;
}

// Cube-map or 3D textures exist: R and Q take part in coordinate generation.
bool HasRQ(const gl::TGLFeatures& f) {
  return f.ARB_texture_cube_map || f.VersionAtLeast(1, 2);
}

// Maps one axis of a twSeparate wrap to its GL value. A value outside the switch falls back to
// GL_REPEAT.
GLint GLSeparateWrap(TGLSeparateTextureWrap w) {
  switch (w) {
    case twRepeat:
      return GL_REPEAT;
    case twClampToEdge:
      return GL_CLAMP_TO_EDGE;
    case twClampToBorder:
      return GL_CLAMP_TO_BORDER;
    case twMirrorRepeat:
      return GL_MIRRORED_REPEAT;
    case twMirrorClampToEdge:
      return GL_MIRROR_CLAMP_TO_EDGE;
    case twMirrorClampToBorder:
      return GL_MIRROR_CLAMP_TO_BORDER_EXT;
  }
  return GL_REPEAT;
}

// Indexed by TGLMinFilter, so this list must keep that enum's order.
constexpr GLint cMinFilters[] = {
    GL_NEAREST,
    GL_LINEAR,
    GL_NEAREST_MIPMAP_NEAREST,
    GL_LINEAR_MIPMAP_NEAREST,
    GL_NEAREST_MIPMAP_LINEAR,
    GL_LINEAR_MIPMAP_LINEAR,
};
// Indexed by FTextureMode, in the order the TextureMode property lists its names: decal, modulate,
// blend, replace, add.
constexpr GLint cTextureModes[] = {GL_DECAL, GL_MODULATE, GL_BLEND, GL_REPLACE, GL_ADD};

// TextureFormat and the internal format it stands for, in the order of the view.
constexpr TGLInternalFormat cTextureFormats[] = {
    tfRGB8,
    tfRGBA8,
    tfRGB5,
    tfRGBA4,
    tfALPHA8,
    tfLUMINANCE8,
    tfLUMINANCE8_ALPHA8,
    tfINTENSITY8,
    tfRGB8,
    tfRGBA_FLOAT16,
    tfRGBA_FLOAT32,
};

// Restores the bindings of the active unit when the upload ends, also on error.
class TBindingGuard {
 public:
  // Saves the active unit's binding for every target from 1D on. A saved binding equal to `self`,
  // the texture being uploaded, is replaced by 0, so leaving the guard unbinds that texture
  // instead of restoring it.
  TBindingGuard(TGLStateCache& states, GLuint self)
      : FStates(states), FUnit(states.ActiveTexture()) {
    for (int t = ttTexture1D; t < cGLTextureTargetCount; ++t) {
      FSaved[t] = states.TextureBinding(FUnit, TGLTextureTarget(t));
      if (self != 0 && FSaved[t] == self) FSaved[t] = 0;
    }
  }
  // Restores only the targets whose binding differs, so an upload that changed nothing costs no GL
  // call. It uses the unit saved at construction even if the active unit has moved since.
  ~TBindingGuard() {
    for (int t = ttTexture1D; t < cGLTextureTargetCount; ++t)
      if (FStates.TextureBinding(FUnit, TGLTextureTarget(t)) != FSaved[t])
        FStates.SetTextureBinding(FUnit, TGLTextureTarget(t), FSaved[t]);
  }
  TBindingGuard(const TBindingGuard&) = delete;
  TBindingGuard& operator=(const TBindingGuard&) = delete;

 private:
  TGLStateCache& FStates;
  int FUnit;
  // Index 0 (ttNoShape) is never saved or restored.
  GLuint FSaved[cGLTextureTargetCount] = {};
};

}  // namespace

TGLTexture::TGLTexture(TPersistent* owner)
    : TGLUpdateAbleObject(owner),
      FImage(std::make_unique<TGLPersistentImage>(this)),
      FEnvColor(std::make_unique<TGLColor>(this, TVector4f{0, 0, 0, 0})),
      FBorderColor(std::make_unique<TGLColor>(this, TVector4f{0, 0, 0, 0})) {}

// Tells the cache about each deletion so its binding mirror doesn't keep a dead name that a later
// glGenTextures could hand out again.
TGLTexture::~TGLTexture() {
  // Only the current context's name can be deleted; others go with their contexts.
  TGLContext* context = TGLContext::CurrentGLContext();
  if (!context) return;
  for (const THandle& h : FHandles)
    if (h.Name != 0 && h.ShareGroup == context->ShareGroup()) {
      gl::DeleteTextures(1, &h.Name);
      context->GLStates().TextureDeleted(h.Name);
    }
}

void TGLTexture::SetDisabled(bool disabled) {
  // An unchanged value sends no notification.
  if (FDisabled == disabled) return;
  FDisabled = disabled;
  // A material owner is told through NotifyTexMapChange instead of the generic change
  // notification.
  if (auto* material = dynamic_cast<TGLMaterial*>(FOwner))
    material->NotifyTexMapChange(this);
  else
    NotifyChange(this);
}

// ---- change marks ------------------------------------------------------------------------

void TGLTexture::PixelsChanged() {
  // New pixels also mark the parameters, since a re-upload may change the target, and
  // SetParameters must run on the new one.
  for (THandle& h : FHandles) h.PixelsOutOfDate = h.ParamsOutOfDate = true;
}

void TGLTexture::ParamsChanged() {
  // Only marks each context's handle. Nothing reaches GL until GetHandle runs next in that
  // context.
  for (THandle& h : FHandles) h.ParamsOutOfDate = true;
}

void TGLTexture::NotifyImageChange() {
  // The image, not the texture, is passed as the sender.
  PixelsChanged();
  NotifyChange(FImage.get());
}

void TGLTexture::NotifyChange(TPersistent* sender) {
  // A change of the border colour is a parameter; the environment colour is sent anyway.
  if (sender == FBorderColor.get()) ParamsChanged();
  // The environment colour needs no mark because Apply sends it on every use.
  TGLUpdateAbleObject::NotifyChange(sender);
}

void TGLTexture::SetImage(std::unique_ptr<TGLTextureImage> image) {
  // The image must already belong to this texture. The old image is destroyed when it is replaced.
  Assert(image != nullptr && image->OwnerTexture() == this);
  FImage = std::move(image);
  NotifyImageChange();
}

void TGLTexture::SetImageClassName(const std::string& className) {
  // Asking for the class already in use keeps the current image and its pixels.
  if (className == FImage->ClassName()) return;
  std::unique_ptr<TGLTextureImage> image;
  if (className == "TGLPersistentImage")
    image = std::make_unique<TGLPersistentImage>(this);
  else if (className == "TGLPictureImage")
    image = std::make_unique<TGLPictureImage>(this);
  else if (className == "TGLBlankImage")
    image = std::make_unique<TGLBlankImage>(this);
  else
    throw ETexture("Unknown texture image class \"" + className + "\"");
  // An unknown name has thrown above, so the old image stays in place.
  SetImage(std::move(image));
}

// Generates setters that ignore an unchanged value. Otherwise they store it, mark either pixels or
// parameters stale, and notify. The format and the normal-map scale change the uploaded pixels,
// while every other setting here is a sampling parameter.
#define UKH_TEXTURE_SETTER(Name, Type, Field, Mark) \
  void TGLTexture::Set##Name(Type v) {              \
    if (Field == v) return;                         \
    Field = v;                                      \
    Mark();                                         \
    NotifyChange(this);                             \
  }
UKH_TEXTURE_SETTER(TextureMode, TGLTextureMode, FTextureMode, ParamsChanged)
UKH_TEXTURE_SETTER(TextureWrap, TGLTextureWrap, FTextureWrap, ParamsChanged)
UKH_TEXTURE_SETTER(TextureWrapS, TGLSeparateTextureWrap, FTextureWrapS, ParamsChanged)
UKH_TEXTURE_SETTER(TextureWrapT, TGLSeparateTextureWrap, FTextureWrapT, ParamsChanged)
UKH_TEXTURE_SETTER(TextureWrapR, TGLSeparateTextureWrap, FTextureWrapR, ParamsChanged)
UKH_TEXTURE_SETTER(MinFilter, TGLMinFilter, FMinFilter, ParamsChanged)
UKH_TEXTURE_SETTER(MagFilter, TGLMagFilter, FMagFilter, ParamsChanged)
UKH_TEXTURE_SETTER(FilteringQuality, TGLTextureFilteringQuality, FFilteringQuality, ParamsChanged)
UKH_TEXTURE_SETTER(Compression, TGLInternalCompression, FCompression, ParamsChanged)
UKH_TEXTURE_SETTER(TextureCompareMode, TGLTextureCompareMode, FTextureCompareMode, ParamsChanged)
UKH_TEXTURE_SETTER(TextureCompareFunc, TGLComparisonFunction, FTextureCompareFunc, ParamsChanged)
UKH_TEXTURE_SETTER(DepthTextureMode, TGLDepthTextureMode, FDepthTextureMode, ParamsChanged)
UKH_TEXTURE_SETTER(TextureFormatEx, TGLInternalFormat, FTextureFormatEx, PixelsChanged)
UKH_TEXTURE_SETTER(NormalMapScale, float, FNormalMapScale, PixelsChanged)
#undef UKH_TEXTURE_SETTER

// The post-processing works on the converted copy, so a new rule needs a fresh copy.
void TGLTexture::SetImageAlpha(TGLTextureImageAlpha v) {
  // The alpha rule is applied to the converted 32-bit copy while it is prepared. Releasing that
  // copy makes the next upload start again from the source image.
  if (FImageAlpha == v) return;
  FImageAlpha = v;
  FImage->ReleaseBitmap32();
  PixelsChanged();
  NotifyChange(this);
}

// Brightness is applied to the converted copy too, so that copy is dropped and the pixels marked
// stale.
void TGLTexture::SetImageBrightness(float v) {
  if (FImageBrightness == v) return;
  FImageBrightness = v;
  FImage->ReleaseBitmap32();
  PixelsChanged();
  NotifyChange(this);
}

// Gamma works the same way as brightness: the copy is dropped and the pixels are re-uploaded.
void TGLTexture::SetImageGamma(float v) {
  if (FImageGamma == v) return;
  FImageGamma = v;
  FImage->ReleaseBitmap32();
  PixelsChanged();
  NotifyChange(this);
}

TGLTextureFormat TGLTexture::TextureFormat() const {
  // tfRGBA8 reports as tfDefault. Any other format reports the 1-based position of its first entry
  // in cTextureFormats; for example tfRGBA4, at index 3, gives TGLTextureFormat(4). A format
  // absent from the list reports tfExtended.
  if (FTextureFormatEx == tfRGBA8) return tfDefault;
  for (size_t i = 0; i < std::size(cTextureFormats); ++i)
    if (cTextureFormats[i] == FTextureFormatEx) return TGLTextureFormat(i + 1);
  return tfExtended;
}

void TGLTexture::SetTextureFormat(TGLTextureFormat v) {
  // This is the inverse of TextureFormat. tfExtended leaves FTextureFormatEx unchanged. Any other
  // value v selects cTextureFormats[v - 1].
  if (v == tfDefault)
    FTextureFormatEx = tfRGBA8;
  else if (v != tfExtended)
    FTextureFormatEx = cTextureFormats[v - 1];
}

void TGLTexture::SetMappingMode(TGLTextureMappingMode v) {
  if (FMappingMode == v) return;
  // Only a switch to tmmUser under a material owner goes through the material. Every other change
  // uses the generic notification.
  const bool toUser = v == tmmUser;
  FMappingMode = v;
  if (auto* material = dynamic_cast<TGLMaterial*>(FOwner); toUser && material)
    material->NotifyTexMapChange(this);
  else
    NotifyChange(this);
}

void TGLTexture::SetMappingCoordinates(int i, const TVector4f& v) {
  // An equal vector sends no notification.
  if (FMappingCoordinates[i] == v) return;
  FMappingCoordinates[i] = v;
  NotifyChange(this);
}

// ---- GL texture per context --------------------------------------------------------------

TGLTexture::THandle* TGLTexture::CurrentHandle(bool create) {
  // `create` is passed through to CurrentContextEntry over FHandles. Callers handle a null result.
  return CurrentContextEntry(FHandles, create);
}

TGLTextureTarget TGLTexture::CurrentTarget() const {
  // Returns the target of the current share group's live GL name. It falls back to the image's
  // native target when there is no context or the name has not been created yet.
  TGLContext* context = TGLContext::CurrentGLContext();
  if (context)
    for (const THandle& h : FHandles)
      if (h.ShareGroup == context->ShareGroup() && h.Name != 0) return h.Target;
  return FImage->NativeTextureTarget();
}

GLuint TGLTexture::Handle() {
  TGLContext* context = TGLContext::CurrentGLContext();
  // Without a current context there is no GL name to report.
  if (!context) return 0;
  return GetHandle(context->GLStates());
}

// Runs the upload for the current context now and discards the name.
void TGLTexture::PrepareBuildList() {
  Handle();
}

// Brings this context's GL texture up to date in stages: the target is replaced if the image's
// native target changed, a name is created if missing, parameters are sent if stale, and pixels
// are sent if stale. Returns the name, or 0 when the target can't be used.
GLuint TGLTexture::GetHandle(TGLStateCache& states) {
  THandle* h = CurrentHandle(true);
  if (!h) return 0;
  const gl::TGLFeatures& features = gl::CurrentFeatures();
  const TGLTextureTarget native = FImage->NativeTextureTarget();
  // Nothing to do is the common case of every frame: no GL call at all.
  if (h->Name != 0 && !h->PixelsOutOfDate && !h->ParamsOutOfDate && native == h->Target)
    return TargetAvailable(h->Target, features) ? h->Name : 0;

  // Binding to upload disturbs the active unit, and the guard puts it back on every return below.
  TBindingGuard guard(states, h->Name);
  // A name's target is fixed in GL once it is first bound, so a new native target needs a new name
  // and a full upload.
  if (h->Name != 0 && native != h->Target) {
    gl::DeleteTextures(1, &h->Name);
    states.TextureDeleted(h->Name);
    h->Name = 0;
    h->PixelsOutOfDate = true;
  }
  if (h->Name == 0) {
    gl::GenTextures(1, &h->Name);
    h->PixelsOutOfDate = h->ParamsOutOfDate = true;
  }
  // Pixels are about to be sent, so the handle adopts the image's current target and the
  // parameters must follow it.
  if (h->PixelsOutOfDate) {
    h->Target = native;
    h->ParamsOutOfDate = true;
  }
  // This return leaves the new name generated but unfilled. The stale flags stay set, so a later
  // call retries.
  if (h->Target == ttNoShape || !TargetAvailable(h->Target, features)) return 0;
  const int unit = states.ActiveTexture();
  if (h->ParamsOutOfDate) {
    // Binds through the cache so SetParameters' glTexParameter calls reach this texture.
    states.SetTextureBinding(unit, h->Target, h->Name);
    SetParameters(states, h->Target);
    h->ParamsOutOfDate = false;
  }
  if (h->PixelsOutOfDate) {
    // Cleared before sending, so a failing upload is not retried on every frame.
    h->PixelsOutOfDate = false;
    if (!TargetAvailable(native, features) || !IsFormatSupported(FTextureFormatEx, features)) {
      // SetTextureErrorImage marks the pixels and parameters stale. The flags are cleared again at
      // once because this call sends the error image's parameters now and its pixels just below.
      SetTextureErrorImage();
      h = CurrentHandle(false);
      h->Target = ttTexture2D;
      states.SetTextureBinding(unit, h->Target, h->Name);
      SetParameters(states, h->Target);
      h->PixelsOutOfDate = h->ParamsOutOfDate = false;
    }
    // Bound again because SetParameters or the error path may have left another texture on this
    // target.
    states.SetTextureBinding(unit, h->Target, h->Name);
    PrepareAndSendPixels(states, h->Target);
  }
  return h->Name;
}

// Replaces the image with a blank image holding the error picture. The sampling is switched to
// nearest filtering, twBoth wrapping, user mapping, no compression and the default format, so it
// shows as plain texels on any target-2D path.
void TGLTexture::SetTextureErrorImage() {
  TGLImage error;
  error.SetErrorImage();
  auto blank = std::make_unique<TGLBlankImage>(this);
  blank->AssignImage(error);
  FImage = std::move(blank);
  FMagFilter = maNearest;
  FMinFilter = miNearest;
  FTextureWrap = twBoth;
  FMappingMode = tmmUser;
  FCompression = tcNone;
  FTextureFormatEx = cDefaultTextureFormat;
  PixelsChanged();
  NotifyChange(this);
}

// Sends every sampling parameter of the bound texture on `target`. The unpack state is reset to
// tightly packed rows through the cache, which calls GL only when a value differs, before any
// pixel data is sent.
void TGLTexture::SetParameters(TGLStateCache& states, TGLTextureTarget target) {
  if (IsMultisample(target)) return;
  const gl::TGLFeatures& f = gl::CurrentFeatures();
  const GLenum t = GLTextureTarget(target);
  states.SetUnpackAlignment(1);
  states.SetUnpackRowLength(0);
  states.SetUnpackSkipRows(0);
  states.SetUnpackSkipPixels(0);
  gl::TexParameterfv(t, GL_TEXTURE_BORDER_COLOR, FBorderColor->AsAddress());

  // Without edge clamping, separate wrapping is ignored and the axes that clamp use GL_CLAMP.
  const bool edgeClamp = f.VersionAtLeast(1, 2) || f.EXT_texture_edge_clamp;
  GLint s = GL_REPEAT, tt = GL_REPEAT, r = GL_REPEAT;
  if (edgeClamp && FTextureWrap == twSeparate) {
    s = GLSeparateWrap(FTextureWrapS);
    tt = GLSeparateWrap(FTextureWrapT);
    r = GLSeparateWrap(FTextureWrapR);
  } else {
    const GLint clamp = edgeClamp ? GL_CLAMP_TO_EDGE : GL_CLAMP;
    // twNone clamps every axis. twVertical clamps only S, so the texture repeats vertically.
    // twHorizontal clamps T and R. Any other mode repeats on all three.
    switch (FTextureWrap) {
      case twNone:
        s = tt = clamp, r = GL_CLAMP_TO_EDGE;
        break;
      case twVertical:
        s = clamp;
        break;
      case twHorizontal:
        tt = clamp, r = GL_CLAMP_TO_EDGE;
        break;
      default:
        break;
    }
  }
  gl::TexParameteri(t, GL_TEXTURE_WRAP_S, s);
  gl::TexParameteri(t, GL_TEXTURE_WRAP_T, tt);
  // GL_TEXTURE_WRAP_R is sent only where 3D or cube-map textures exist.
  if (HasRQ(f)) gl::TexParameteri(t, GL_TEXTURE_WRAP_R, r);

  TGLMinFilter minFilter = FMinFilter;
  // Rectangle textures, and contexts without LOD control, get each mipmap filter reduced to its
  // base filter. For example, miLinearMipmapLinear becomes miLinear and miNearestMipmapLinear
  // becomes miNearest.
  if (target == ttTextureRect || !(f.EXT_texture_lod || f.SGIS_texture_lod)) {
    if (minFilter == miNearestMipmapNearest || minFilter == miNearestMipmapLinear)
      minFilter = miNearest;
    else if (minFilter == miLinearMipmapNearest || minFilter == miLinearMipmapLinear)
      minFilter = miLinear;
  }
  gl::TexParameteri(t, GL_TEXTURE_MIN_FILTER, cMinFilters[minFilter]);
  gl::TexParameteri(t, GL_TEXTURE_MAG_FILTER, FMagFilter == maNearest ? GL_NEAREST : GL_LINEAR);

  // Isotropic quality asks for an anisotropy of 1, and any other quality asks for 2.
  if (f.EXT_texture_filter_anisotropic)
    gl::TexParameterf(t, GL_TEXTURE_MAX_ANISOTROPY_EXT,
                      FFilteringQuality == tfIsotropic ? 1.0f : 2.0f);

  // The comparison settings apply only to depth formats. The depth mode table is indexed by
  // FDepthTextureMode.
  if (IsDepthFormat(FTextureFormatEx)) {
    gl::TexParameteri(t, GL_TEXTURE_COMPARE_MODE,
                      FTextureCompareMode == tcmNone ? GL_NONE : GL_COMPARE_REF_TO_TEXTURE);
    gl::TexParameteri(t, GL_TEXTURE_COMPARE_FUNC, GLint(GLComparisonFunction(FTextureCompareFunc)));
    const GLint modes[] = {GL_LUMINANCE, GL_INTENSITY, GL_ALPHA};
    gl::TexParameteri(t, GL_DEPTH_TEXTURE_MODE, modes[FDepthTextureMode]);
  }
}

// Runs the alpha rule, then brightness and gamma, on the converted 32-bit copy, and uploads the
// result. A missing or empty image sends nothing, and the handle still counts as up to date.
void TGLTexture::PrepareAndSendPixels(TGLStateCache& states, TGLTextureTarget target) {
  TGLImage* image = FImage->GetBitmap32();
  if (!image || image->IsEmpty()) return;
  switch (FImageAlpha) {
    case tiaDefault:
      break;
    case tiaAlphaFromIntensity:
    case tiaLuminance:
      image->SetAlphaFromIntensity();
      break;
    case tiaSuperBlackTransparent:
      image->SetAlphaTransparentForColor(0, 0, 0);
      break;
    case tiaLuminanceSqrt:
      image->SetAlphaFromIntensity();
      image->SqrtAlpha();
      break;
    case tiaOpaque:
      image->SetAlphaToValue(255);
      break;
    case tiaTopLeftPointColorTransparent:
    case tiaBottomRightPointColorTransparent: {
      // Narrow runs first so the data can be read as 4 bytes per pixel. For a width of 256, the
      // bottom-right colour is read from bytes 1020 to 1022.
      image->Narrow();
      // The "top left" is the first pixel of the bottom-up data; the "bottom right" the last
      // pixel of its first row.
      const size_t at =
          FImageAlpha == tiaTopLeftPointColorTransparent ? 0 : size_t(image->Width() - 1) * 4;
      const auto& d = image->Data();
      // The bounds check skips images too small to hold the chosen pixel.
      if (at + 2 < d.size()) image->SetAlphaTransparentForColor(d[at], d[at + 1], d[at + 2]);
      break;
    }
    case tiaInverseLuminance:
      image->SetAlphaFromIntensity();
      image->InvertAlpha();
      break;
    case tiaInverseLuminanceSqrt:
      image->SetAlphaFromIntensity();
      image->SqrtAlpha();
      image->InvertAlpha();
      break;
  }
  // A value of 1 means no correction, so the pass is skipped.
  if (FImageBrightness != 1) image->BrightnessCorrection(FImageBrightness);
  if (FImageGamma != 1) image->GammaCorrection(FImageGamma);

  const gl::TGLFeatures& f = gl::CurrentFeatures();
  // tcDefault resolves to the engine default. Compression is dropped before GL 1.3, for float
  // formats, and for formats with no compressed form.
  TGLInternalCompression compression =
      FCompression == tcDefault ? cDefaultTextureCompression : FCompression;
  if (!f.VersionAtLeast(1, 3) || IsFloatFormat(FTextureFormatEx) ||
      CompressedInternalFormat(FTextureFormatEx) == 0)
    compression = tcNone;
  const bool compressed = compression != tcNone;
  const GLenum internal =
      compressed ? CompressedInternalFormat(FTextureFormatEx) : GLInternalFormat(FTextureFormatEx);

  // The image does the GL upload itself. It receives the target, whether mipmaps are wanted, and
  // the chosen internal format.
  const TGLImage::TUploadSize size = image->RegisterAsOpenGLTexture(
      states, target, IsMipmapFilter(FMinFilter), internal, compressed);
  FTexWidth = size.Width;
  FTexHeight = size.Height;
  FTexDepth = size.Depth;
  FTexLevels = size.Levels;
  FMipmapped = IsMipmapFilter(FMinFilter);
  if (gl::GetError() != GL_NO_ERROR) FRequiredMemorySize = -1;
  // Clearing the cached size makes the next call recompute it from the dimensions just stored.
  FRequiredMemorySize = -1;
  TextureImageRequiredMemory();
  // The converted copy is kept only when FKeepImageAfterTransfer asks for it. Otherwise the next
  // upload converts again.
  if (!FKeepImageAfterTransfer) FImage->ReleaseBitmap32();
}

// Returns the cached size when one is known. It returns -1 while no upload has recorded
// dimensions.
int32_t TGLTexture::TextureImageRequiredMemory() {
  if (FRequiredMemorySize >= 0) return FRequiredMemorySize;
  if (FTexWidth <= 0 || FTexHeight <= 0) return -1;
  int64_t bytes = 0;
  // Depth is at least 1 and is never halved, so a 2D texture counts as one layer.
  int32_t w = FTexWidth, h = FTexHeight, d = std::max(FTexDepth, 1);
  // Adds one mipmap level per pass and stops after the 1×1 level. For example, a 4×2 mipmapped
  // texture at b bytes per texel counts 8b + 2b + 1b = 11b. The total is capped at INT32_MAX.
  for (;;) {
    bytes += int64_t(w) * h * d * InternalFormatTexelBytes(FTextureFormatEx);
    if (!FMipmapped || (w == 1 && h == 1)) break;
    w = std::max(1, w / 2), h = std::max(1, h / 2);
  }
  FRequiredMemorySize = int32_t(std::min<int64_t>(bytes, INT32_MAX));
  return FRequiredMemorySize;
}

// Deletes only the current share group's names. Entries for other groups are dropped without
// deletion, and the memory size is forgotten.
void TGLTexture::DestroyHandles() {
  TGLContext* context = TGLContext::CurrentGLContext();
  for (const THandle& h : FHandles)
    if (context && h.Name != 0 && h.ShareGroup == context->ShareGroup()) {
      gl::DeleteTextures(1, &h.Name);
      context->GLStates().TextureDeleted(h.Name);
    }
  FHandles.clear();
  FRequiredMemorySize = -1;
}

// ---- drawing -----------------------------------------------------------------------------

void TGLTexture::ApplyMappingMode(TGLStateCache& cache) {
  // Sets texture-coordinate generation on the active unit for the mapping mode. tmmUser leaves
  // generation alone.
  const gl::TGLFeatures& f = gl::CurrentFeatures();
  TGLStateCache* states = &cache;
  const GLenum coords[] = {GL_S, GL_T, GL_R, GL_Q};
  const GLenum enables[] = {GL_TEXTURE_GEN_S, GL_TEXTURE_GEN_T, GL_TEXTURE_GEN_R, GL_TEXTURE_GEN_Q};
  // Sets the generation mode of the first `count` coordinates (S, T, R, Q) and switches each on.
  auto generate = [&](int count, GLint mode) {
    for (int i = 0; i < count; ++i) {
      gl::TexGeni(coords[i], GL_TEXTURE_GEN_MODE, mode);
      states->SetTextureGenEnabled(enables[i], true);
    }
  };
  switch (FMappingMode) {
    case tmmUser:
      break;
    case tmmObjectLinear:
    case tmmEyeLinear: {
      const bool eye = FMappingMode == tmmEyeLinear;
      const GLenum plane = eye ? GL_EYE_PLANE : GL_OBJECT_PLANE;
      // R and Q are generated only where 3D or cube-map textures exist. Otherwise only S and T
      // are.
      const int count = HasRQ(f) ? 4 : 2;
      if (eye) {
        // Eye planes are taken through the model-view matrix of the moment: identity here.
        gl::PushMatrix();
        gl::LoadIdentity();
      }
      for (int i = 0; i < count; ++i) {
        gl::TexGeni(coords[i], GL_TEXTURE_GEN_MODE, eye ? GL_EYE_LINEAR : GL_OBJECT_LINEAR);
        // Each coordinate's plane is the matching entry of FMappingCoordinates, read as four
        // floats from X.
        gl::TexGenfv(coords[i], plane, &FMappingCoordinates[i].X);
        states->SetTextureGenEnabled(enables[i], true);
      }
      if (eye) gl::PopMatrix();
      break;
    }
    case tmmSphere:
      generate(2, GL_SPHERE_MAP);
      break;
    case tmmCubeMapNormal:
    case tmmCubeMapLight0:
      // Without cube-map support these modes leave generation off, so the coordinates come from
      // the geometry.
      if (f.ARB_texture_cube_map) generate(3, GL_NORMAL_MAP);
      break;
    case tmmCubeMapReflection:
    case tmmCubeMapCamera:
      if (f.ARB_texture_cube_map) generate(3, GL_REFLECTION_MAP);
      break;
  }
}

// Switches off S and T, plus R and Q where they exist, whichever of them the mode enabled.
void TGLTexture::UnApplyMappingMode(TGLStateCache& states) {
  if (FMappingMode == tmmUser) return;
  states.SetTextureGenEnabled(GL_TEXTURE_GEN_S, false);
  states.SetTextureGenEnabled(GL_TEXTURE_GEN_T, false);
  if (HasRQ(gl::CurrentFeatures())) {
    states.SetTextureGenEnabled(GL_TEXTURE_GEN_R, false);
    states.SetTextureGenEnabled(GL_TEXTURE_GEN_Q, false);
  }
}

// Uploads the texture if needed. Then, when it is not disabled and has a name, it binds the
// texture and enables its target on `unit`, and sets that unit's environment and coordinate
// generation. A non-zero unit is ignored without multitexture or beyond the context's unit count.
void TGLTexture::Apply(TGLRenderContextInfo& rci, int unit) {
  if (IsMultisample(CurrentTarget())) return;
  if (!TGLContext::CurrentGLContext() || !rci.GLStates) return;
  const bool multi = gl::CurrentFeatures().ARB_multitexture;
  if (unit != 0 && (!multi || unit >= gl::CurrentFeatures().MaxTextureUnits)) return;
  TGLStateCache& s = *rci.GLStates;
  // The upload runs on whichever unit is active, before `unit` is selected, and it runs even for a
  // disabled texture.
  const GLuint name = GetHandle(s);
  if (!FDisabled && name != 0) {
    const TGLTextureTarget target = CurrentTarget();
    // Enabling, the environment and TexGen act on the active unit, so `unit` is selected first
    // when units exist.
    if (multi) s.SetActiveTexture(unit);
    s.SetTextureBinding(unit, target, name);
    s.SetActiveTextureEnabled(target, true);
    s.SetTextureEnvMode(GLenum(cTextureModes[FTextureMode]));
    s.SetTextureEnvColor(FEnvColor->Color());
    ApplyMappingMode(s);
    // Everything else addresses unit 0, and expects it active.
    if (unit != 0) s.SetActiveTexture(0);
  }
  // Texture coordinates reach unit 0: the geometry's immediate-mode and array calls address
  // the main unit already, so there is nothing to re-route.
}

// Undoes Apply on `unit`: it disables the target and coordinate generation, then returns to unit
// 0. A disabled texture or one without a target needs nothing undone.
void TGLTexture::UnApply(TGLRenderContextInfo& rci, int unit) {
  if (FDisabled || !TGLContext::CurrentGLContext() || !rci.GLStates) return;
  const TGLTextureTarget target = CurrentTarget();
  if (target == ttNoShape || IsMultisample(target)) return;
  const bool multi = gl::CurrentFeatures().ARB_multitexture;
  if (unit != 0 && (!multi || unit >= gl::CurrentFeatures().MaxTextureUnits)) return;
  TGLStateCache& s = *rci.GLStates;
  if (multi) s.SetActiveTexture(unit);
  s.SetActiveTextureEnabled(target, false);
  UnApplyMappingMode(s);
  if (unit != 0) s.SetActiveTexture(0);
}

// Copies every setting and the image between BeginUpdate and EndUpdate. Assigning a texture to
// itself does nothing.
void TGLTexture::Assign(const TGLTexture& source) {
  if (&source == this) return;
  BeginUpdate();
  FTextureFormatEx = source.FTextureFormatEx;
  FTextureMode = source.FTextureMode;
  FTextureWrap = source.FTextureWrap;
  FTextureWrapS = source.FTextureWrapS, FTextureWrapT = source.FTextureWrapT;
  FTextureWrapR = source.FTextureWrapR;
  FMinFilter = source.FMinFilter, FMagFilter = source.FMagFilter;
  FFilteringQuality = source.FFilteringQuality;
  FCompression = source.FCompression;
  FImageAlpha = source.FImageAlpha;
  FImageBrightness = source.FImageBrightness, FImageGamma = source.FImageGamma;
  FMappingMode = source.FMappingMode;
  std::copy(std::begin(source.FMappingCoordinates), std::end(source.FMappingCoordinates),
            FMappingCoordinates);
  FEnvColor->Assign(*source.FEnvColor);
  FBorderColor->Assign(*source.FBorderColor);
  FNormalMapScale = source.FNormalMapScale;
  FTextureCompareMode = source.FTextureCompareMode;
  FTextureCompareFunc = source.FTextureCompareFunc;
  FDepthTextureMode = source.FDepthTextureMode;
  FKeepImageAfterTransfer = source.FKeepImageAfterTransfer;
  // A blank source image is copied as its bitmap into a new blank image. Any other source is
  // assigned into a persistent image, which is created first if this texture holds another kind.
  if (dynamic_cast<const TGLBlankImage*>(&source.Image())) {
    auto blank = std::make_unique<TGLBlankImage>(this);
    blank->AssignImage(*const_cast<TGLTextureImage&>(source.Image()).GetBitmap32());
    FImage = std::move(blank);
  } else {
    if (!dynamic_cast<TGLPersistentImage*>(FImage.get()))
      FImage = std::make_unique<TGLPersistentImage>(this);
    FImage->Assign(source.Image());
  }
  // GL names are kept, but each context re-uploads pixels and parameters on next use.
  PixelsChanged();
  EndUpdate();
  // This runs after EndUpdate so that a change of Disabled takes its own notification path to a
  // material owner.
  SetDisabled(source.FDisabled);
  NotifyChange(this);
}

const TPropertyTable& TGLTexture::Properties() {
  using C = TGLTexture;
  // Built once, on first call, and shared by every texture. It maps the Disabled, ImageAlpha,
  // MappingMode and TextureMode properties to their setters and getters, with each enum value
  // stored under its own name.
  static const TPropertyTable table{
      BoolProperty<C>("Disabled", &C::SetDisabled, &C::Disabled),
      EnumProperty<C>(
          "ImageAlpha", &C::SetImageAlpha, &C::ImageAlpha,
          TPropertyEnumNames<TGLTextureImageAlpha>{
              {"tiaDefault", tiaDefault},
              {"tiaAlphaFromIntensity", tiaAlphaFromIntensity},
              {"tiaSuperBlackTransparent", tiaSuperBlackTransparent},
              {"tiaLuminance", tiaLuminance},
              {"tiaLuminanceSqrt", tiaLuminanceSqrt},
              {"tiaOpaque", tiaOpaque},
              {"tiaTopLeftPointColorTransparent", tiaTopLeftPointColorTransparent},
              {"tiaInverseLuminance", tiaInverseLuminance},
              {"tiaInverseLuminanceSqrt", tiaInverseLuminanceSqrt},
              {"tiaBottomRightPointColorTransparent", tiaBottomRightPointColorTransparent}}),
      EnumProperty<C>(
          "MappingMode", &C::SetMappingMode, &C::MappingMode,
          TPropertyEnumNames<TGLTextureMappingMode>{{"tmmUser", tmmUser},
                                                    {"tmmObjectLinear", tmmObjectLinear},
                                                    {"tmmEyeLinear", tmmEyeLinear},
                                                    {"tmmSphere", tmmSphere},
                                                    {"tmmCubeMapReflection", tmmCubeMapReflection},
                                                    {"tmmCubeMapNormal", tmmCubeMapNormal},
                                                    {"tmmCubeMapLight0", tmmCubeMapLight0},
                                                    {"tmmCubeMapCamera", tmmCubeMapCamera}}),
      EnumProperty<C>("TextureMode", &C::SetTextureMode, &C::TextureMode,
                      TPropertyEnumNames<TGLTextureMode>{{"tmDecal", tmDecal},
                                                         {"tmModulate", tmModulate},
                                                         {"tmBlend", tmBlend},
                                                         {"tmReplace", tmReplace},
                                                         {"tmAdd", tmAdd}})};
  return table;
}

}  // namespace ukh
