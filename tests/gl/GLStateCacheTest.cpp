// The state cache against a real context: defaults equal GL's, a value already held costs
// no GL call, display lists record the groups they change, and attribute pushes restore
// the mirror as well as GL.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/gl/GLStateCache.h"
#include "tests/gl/GLTestContext.h"

namespace ukh::test {
namespace {

using StateCache = GLTestContext;

// The query goes to glGetIntegerv directly, not through gl::. The checks below expect these reads
// to add nothing to gl::TotalCallCount.
GLint GetInt(GLenum p) {
  GLint v = 0;
  glGetIntegerv(p, &v);
  return v;
}

TVector4f GetMaterial(GLenum face, GLenum p) {
  TVector4f v;
  // GL writes the four components into consecutive floats starting at X.
  glGetMaterialfv(face, p, &v.X);
  return v;
}

// Each setter with two values: the first call with a new value reaches GL once, the same
// value again does not, and the other value does.
struct TSetterCase {
  // Name appears in SCOPED_TRACE output, so a failure names the setter.
  const char* Name;
  // GLCall is the function name whose count must rise when the setter changes the value.
  const char* GLCall;
  std::function<void(TGLStateCache&, int)> Set;  // variant 0 or 1, both different from GL's
  // Prepare runs before the first Set when both variants would otherwise leave GL's default
  // unchanged. For Disable, fog and normalize are enabled first, so disabling them is a real
  // change.
  std::function<void(TGLStateCache&)> Prepare = nullptr;
};

const TSetterCase cSetters[] = {
    {"Enable", "glEnable", [](TGLStateCache& c, int v) { c.Enable(v ? stBlend : stCullFace); }},
    {"Disable", "glDisable", [](TGLStateCache& c, int v) { c.Disable(v ? stFog : stNormalize); },
     [](TGLStateCache& c) {
       c.Enable(stFog);
       c.Enable(stNormalize);
     }},
    {"ViewPort", "glViewport",
     [](TGLStateCache& c, int v) {
       // Only the width differs between the variants: 10 or 11.
       c.SetViewPort({0, 0, 10 + v, 10});
     }},
    {"ClearColour", "glClearColor",
     [](TGLStateCache& c, int v) {
       c.SetColorClearValue({1, float(v), 0, 1});
     }},
    {"DepthWrite", "glDepthMask", [](TGLStateCache& c, int v) { c.SetDepthWriteMask(v != 0); }},
    {"ColourWriting", "glColorMask", [](TGLStateCache& c, int v) { c.SetGLColorWriting(v != 0); }},
    {"DepthFunc", "glDepthFunc",
     [](TGLStateCache& c, int v) { c.SetDepthFunc(v ? cfGreater : cfLEqual); }},
    {"DepthRange", "glDepthRange", [](TGLStateCache& c, int v) { c.SetDepthRange(0.25 * v, 0.5); }},
    {"BlendFunc", "glBlendFunc",
     [](TGLStateCache& c, int v) { c.SetBlendFunc(bfSrcAlpha, v ? bfOne : bfOneMinusSrcAlpha); }},
    {"AlphaFunc", "glAlphaFunc",
     [](TGLStateCache& c, int v) { c.SetAlphaFunction(cfGreater, 0.5f * v); }},
    {"CullFace", "glCullFace",
     [](TGLStateCache& c, int v) { c.SetCullFaceMode(v ? cmFront : cmFrontAndBack); }},
    {"FrontFace", "glFrontFace",
     [](TGLStateCache& c, int v) { c.SetFrontFace(v ? fwCounterClockWise : fwClockWise); }},
    {"PolygonMode", "glPolygonMode",
     [](TGLStateCache& c, int v) { c.SetPolygonMode(v ? pmLines : pmPoints); }},
    {"LineWidth", "glLineWidth", [](TGLStateCache& c, int v) { c.SetLineWidth(2.0f + v); }},
    {"ShadeModel", "glShadeModel",
     [](TGLStateCache& c, int v) { c.SetShadeModel(v ? GL_SMOOTH : GL_FLAT); }},
    {"LightModelAmbient", "glLightModelfv",
     [](TGLStateCache& c, int v) {
       c.SetLightModelAmbient({0.5f, 0.5f, float(v), 1});
     }},
    {"LightEnabling", "glEnable", [](TGLStateCache& c, int v) { c.SetLightEnabling(v, true); }},
    {"LightDiffuse", "glLightfv",
     [](TGLStateCache& c, int v) {
       c.SetLightDiffuse(1, {1, float(v), 1, 1});
     }},
    {"LightCutoff", "glLightf",
     [](TGLStateCache& c, int v) { c.SetLightSpotCutoff(0, 45.0f + v); }},
    {"ActiveTexture", "glActiveTexture",
     [](TGLStateCache& c, int v) { c.SetActiveTexture(1 + v); }},
    {"TextureBinding", "glBindTexture",
     [](TGLStateCache& c, int v) { c.SetTextureBinding(0, ttTexture2D, GLuint(5 + v)); }},
    {"TextureEnabled", "glEnable",
     [](TGLStateCache& c, int v) {
       // The variants enable a different texture target on the active unit: 2D for variant 0, 1D
       // for variant 1.
       c.SetActiveTextureEnabled(v ? ttTexture1D : ttTexture2D, true);
     }},
    {"UnpackAlignment", "glPixelStorei",
     [](TGLStateCache& c, int v) { c.SetUnpackAlignment(v ? 1 : 2); }},
    {"UnpackRowLength", "glPixelStorei",
     [](TGLStateCache& c, int v) { c.SetUnpackRowLength(16 + v); }},
    {"CubeMapBinding", "glBindTexture",
     [](TGLStateCache& c, int v) { c.SetTextureBinding(1, ttTextureCube, GLuint(7 + v)); }},
    {"TextureEnvMode", "glTexEnvi",
     [](TGLStateCache& c, int v) { c.SetTextureEnvMode(v ? GL_REPLACE : GL_DECAL); }},
    {"TextureEnvColor", "glTexEnvfv",
     [](TGLStateCache& c, int v) { c.SetTextureEnvColor({1, float(v), 0, 1}); }},
    {"FogMode", "glFogi", [](TGLStateCache& c, int v) { c.SetFogMode(v ? GL_LINEAR : GL_EXP2); }},
    {"FogColor", "glFogfv", [](TGLStateCache& c, int v) { c.SetFogColor({0.5f, float(v), 0, 1}); }},
    {"FogStart", "glFogf", [](TGLStateCache& c, int v) { c.SetFogStart(2.0f + v); }},
    {"FogEnd", "glFogf", [](TGLStateCache& c, int v) { c.SetFogEnd(20.0f + v); }},
    {"FogDensity", "glFogf", [](TGLStateCache& c, int v) { c.SetFogDensity(0.5f + v); }},
};

TEST_F(StateCache, ValueAlreadyHeldCostsNoGLCall) {
  // For each case, counts are reset after the first Set(…, 0), which may itself reach GL.
  // Repeating variant 0 must cost nothing. Variant 1 must call the named function. Repeating
  // variant 1 must again cost nothing.
  for (const TSetterCase& s : cSetters) {
    SCOPED_TRACE(s.Name);
    TGLStateCache cache;  // a fresh mirror of GL's initial state each time
    if (s.Prepare) s.Prepare(cache);
    s.Set(cache, 0);
    gl::ResetCallCounts();
    s.Set(cache, 0);
    EXPECT_EQ(gl::TotalCallCount(), 0u);
    s.Set(cache, 1);
    // This is a lower bound, not an exact count. Only the named function is required to be called.
    EXPECT_GE(gl::CallCount(s.GLCall), 1u);
    gl::ResetCallCounts();
    s.Set(cache, 1);
    EXPECT_EQ(gl::TotalCallCount(), 0u);
  }
}

TEST_F(StateCache, DefaultsMirrorGLsInitialState) {
  TGLStateCache& c = States();
  EXPECT_EQ(GetInt(GL_DEPTH_FUNC), GLint(GLComparisonFunction(c.DepthFunc())));
  EXPECT_EQ(GetInt(GL_BLEND_SRC_RGB), GLint(GLBlendFunction(c.BlendSrc())));
  EXPECT_EQ(GetInt(GL_BLEND_DST_RGB), GLint(GLBlendFunction(c.BlendDst())));
  EXPECT_EQ(GetInt(GL_ALPHA_TEST_FUNC), GLint(GLComparisonFunction(c.AlphaFunc())));
  EXPECT_EQ(GetInt(GL_CULL_FACE_MODE), GLint(GLFace(c.CullFaceMode())));
  // The front face is compared with GL_CCW itself, not with a value read from the cache.
  EXPECT_EQ(GetInt(GL_FRONT_FACE), GL_CCW);
  EXPECT_EQ(GetInt(GL_SHADE_MODEL), GLint(c.ShadeModel()));
  EXPECT_EQ(GetInt(GL_UNPACK_ALIGNMENT), c.UnpackAlignment());
  EXPECT_EQ(GetInt(GL_PACK_ALIGNMENT), c.PackAlignment());
  EXPECT_EQ(GetInt(GL_UNPACK_ROW_LENGTH), c.UnpackRowLength());
  EXPECT_EQ(GetInt(GL_UNPACK_SKIP_ROWS), c.UnpackSkipRows());
  EXPECT_EQ(GetInt(GL_UNPACK_SKIP_PIXELS), c.UnpackSkipPixels());
  // The cache holds a zero-based unit index, while GL reports GL_TEXTURE0 plus that index.
  EXPECT_EQ(GetInt(GL_ACTIVE_TEXTURE), GL_TEXTURE0 + c.ActiveTexture());
  GLint envMode = 0;
  glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &envMode);
  EXPECT_EQ(envMode, GLint(c.TextureEnvMode()));
  EXPECT_EQ(GetInt(GL_FOG_MODE), GLint(c.FogMode()));
  // The material colours of each face are read from GL and compared with the mirror one by one.
  for (GLenum face : {GL_FRONT, GL_BACK}) {
    const TGLCullFaceMode f = face == GL_FRONT ? cmFront : cmBack;
    EXPECT_EQ(GetMaterial(face, GL_EMISSION), c.MaterialColor(f, mcEmission));
    EXPECT_EQ(GetMaterial(face, GL_AMBIENT), c.MaterialColor(f, mcAmbient));
    EXPECT_EQ(GetMaterial(face, GL_DIFFUSE), c.MaterialColor(f, mcDiffuse));
    EXPECT_EQ(GetMaterial(face, GL_SPECULAR), c.MaterialColor(f, mcSpecular));
  }
  for (int light : {0, 1}) {
    TVector4f diffuse;
    glGetLightfv(GL_LIGHT0 + light, GL_DIFFUSE, &diffuse.X);
    EXPECT_EQ(diffuse, c.Light(light).Diffuse) << light;
  }
  // Every capability the cache calls off is off in GL, except dithering, which GL starts
  // with and the frame forces every time.
  for (int s = stAlphaTest; s <= stPolygonOffsetFill; ++s) {
    if (s == stDither || s == stIndexLogicOp) continue;
    EXPECT_FALSE(glIsEnabled(GLCapability(TGLState(s)))) << s;
  }
  // None of the reads above went through the counted gl:: entries, and reading the cache's
  // defaults costs no GL call.
  EXPECT_EQ(gl::TotalCallCount(), 0u);
}

TEST_F(StateCache, MaterialColoursComparedAsStated) {
  TGLStateCache& c = States();
  const TVector4f emission{0, 0, 0, 0.5f};       // alpha differs: not compared
  const TVector4f ambient{0.2f, 0.2f, 0.2f, 0};  // alpha differs: not compared
  const TVector4f diffuse{0.8f, 0.8f, 0.8f, 1};
  const TVector4f specular{0, 0, 0, 0};
  // These values equal the mirror's defaults, so no call is made.
  c.SetGLMaterialColors(cmFront, emission, ambient, diffuse, specular, 0);
  EXPECT_EQ(gl::TotalCallCount(), 0u);
  // Only diffuse differs, in its alpha of 0.5, so exactly one glMaterialfv reaches GL.
  c.SetGLMaterialColors(cmFront, emission, ambient, {0.8f, 0.8f, 0.8f, 0.5f}, specular, 0);
  EXPECT_EQ(gl::CallCount("glMaterialfv"), 1u);  // diffuse compares all four
  // The back face gets shininess 64, sent with glMateriali. The counts were not reset after the
  // front-face change, and glMateriali had not been called before.
  c.SetGLMaterialColors(cmBack, emission, ambient, diffuse, specular, 64);
  EXPECT_EQ(gl::CallCount("glMateriali"), 1u);
  EXPECT_EQ(GetMaterial(GL_FRONT, GL_DIFFUSE).W, 0.5f);
  GLint shininess = 0;
  glGetMaterialiv(GL_BACK, GL_SHININESS, &shininess);
  EXPECT_EQ(shininess, 64);
  try {
    // Both faces at once is refused by an assertion, not split into two calls.
    c.SetGLMaterialColors(cmFrontAndBack, emission, ambient, diffuse, specular, 0);
    FAIL() << "no exception";
  } catch (const EAssertionFailed& e) {
    EXPECT_STREQ(e.what(), "Only cmFront or cmBack supported");
  }
}

TEST_F(StateCache, DisablingColourTrackingPutsTheMirrorsMaterialBack) {
  TGLStateCache& c = States();
  c.Enable(stColorMaterial);
  // The raw glColor4f bypasses the cache. With colour tracking on, GL copies the colour into the
  // material.
  glColor4f(1, 0, 0, 1);  // tracked into ambient and diffuse of both faces
  ASSERT_EQ(GetMaterial(GL_FRONT, GL_DIFFUSE), (TVector4f{1, 0, 0, 1}));
  gl::ResetCallCounts();
  c.Disable(stColorMaterial);
  // Disabling tracking writes the mirror's material back to GL: four colours per face on two faces
  // give 8 glMaterialfv, and one shininess per face gives 2 glMateriali.
  EXPECT_EQ(gl::CallCount("glMaterialfv"), 8u);
  EXPECT_EQ(gl::CallCount("glMateriali"), 2u);
  EXPECT_EQ(GetMaterial(GL_FRONT, GL_DIFFUSE), (TVector4f{0.8f, 0.8f, 0.8f, 1}));
  EXPECT_EQ(GetMaterial(GL_BACK, GL_AMBIENT), (TVector4f{0.2f, 0.2f, 0.2f, 1}));
  gl::ResetCallCounts();
  // A second Disable finds tracking already off in the mirror and costs no call.
  c.Disable(stColorMaterial);  // already off
  EXPECT_EQ(gl::TotalCallCount(), 0u);
}

TEST_F(StateCache, ListCompilationRecordsGroupsAndLeavesMirrorAlone) {
  TGLStateCache& c = States();
  const GLuint list = gl::GenLists(1);
  c.NewList(list, GL_COMPILE);
  EXPECT_TRUE(c.InsideList());
  gl::ResetCallCounts();
  c.SetDepthFunc(cfLess);  // equal to the mirror, still compiled into the list
  c.SetDepthFunc(cfGreater);
  c.Enable(stBlend);
  c.EndList();
  EXPECT_FALSE(c.InsideList());
  // While compiling, every setter is recorded into the list, so both glDepthFunc calls reach GL.
  EXPECT_EQ(gl::CallCount("glDepthFunc"), 2u);
  // Compiling leaves the mirror untouched: depth func stays cfLess, and blending stays off.
  EXPECT_EQ(c.DepthFunc(), cfLess);
  EXPECT_FALSE(c.IsEnabled(stBlend));
  // The list records which state groups it changes: the depth-buffer group for glDepthFunc and the
  // enable group for glEnable.
  EXPECT_EQ(c.ListStates(list), StateTypeBit(sttDepthBuffer) | StateTypeBit(sttEnable));

  // Calling it pushes exactly those groups, so GL ends where the mirror says.
  gl::ResetCallCounts();
  c.CallList(list);
  // Calling the list wraps it in one push and one pop of those groups, so GL's depth func and
  // blend state end where the mirror says.
  EXPECT_EQ(gl::CallCount("glPushAttrib"), 1u);
  EXPECT_EQ(gl::CallCount("glPopAttrib"), 1u);
  EXPECT_EQ(GetInt(GL_DEPTH_FUNC), GL_LESS);
  EXPECT_FALSE(glIsEnabled(GL_BLEND));

  // A list that changes no cached state is called alone.
  const GLuint plain = gl::GenLists(1);
  c.NewList(plain, GL_COMPILE);
  gl::Vertex3f(0, 0, 0);
  c.EndList();
  gl::ResetCallCounts();
  // The list changed no cached state, so no push is made and only glCallList reaches GL.
  c.CallList(plain);
  EXPECT_EQ(gl::CallCount("glPushAttrib"), 0u);
  EXPECT_EQ(gl::CallCount("glCallList"), 1u);
}

TEST_F(StateCache, ListCalledInsideAnotherPassesItsGroupsOn) {
  TGLStateCache& c = States();
  // GenLists(2) returns two consecutive names, so outer is inner + 1.
  const GLuint inner = gl::GenLists(2);
  const GLuint outer = inner + 1;
  c.NewList(inner, GL_COMPILE);
  c.SetCullFaceMode(cmFront);
  c.EndList();
  c.NewList(outer, GL_COMPILE);
  // Calling inner while outer is being compiled merges inner's polygon group into outer's record.
  c.CallList(inner);
  c.EndList();
  EXPECT_EQ(c.ListStates(outer), StateTypeBit(sttPolygon));
}

TEST_F(StateCache, NewListAcceptsOnlyCompileModeAndTrackedNames) {
  TGLStateCache& c = States();
  try {
    c.NewList(1, GL_COMPILE_AND_EXECUTE);
    FAIL() << "no exception";
  } catch (const EAssertionFailed& e) {
    EXPECT_STREQ(e.what(), "Compile & executing not supported by TGLStateCache");
  }
  EXPECT_FALSE(c.InsideList());
  // Name 0 and names above cMaxListName are outside the range the cache tracks, and both are
  // refused.
  EXPECT_THROW(c.NewList(0, GL_COMPILE), EAssertionFailed);
  EXPECT_THROW(c.NewList(cMaxListName + 1, GL_COMPILE), EAssertionFailed);
  // Every refusal happens before GL is reached.
  EXPECT_EQ(gl::CallCount("glNewList"), 0u);
}

TEST_F(StateCache, PopAttribRestoresTheMirror) {
  TGLStateCache& c = States();
  // Only the depth-buffer and colour-buffer groups are saved.
  c.PushAttrib(StateTypeBit(sttDepthBuffer) | StateTypeBit(sttColorBuffer));
  c.SetDepthFunc(cfGreater);
  c.SetDepthWriteMask(false);
  c.Enable(stDepthTest);       // saved with the depth-buffer group
  c.Enable(stBlend);           // saved with the colour-buffer group
  c.SetCullFaceMode(cmFront);  // polygon group: not saved
  c.PopAttrib();
  EXPECT_EQ(c.DepthFunc(), cfLess);
  EXPECT_TRUE(c.DepthWriteMask());
  EXPECT_FALSE(c.IsEnabled(stDepthTest));
  EXPECT_FALSE(c.IsEnabled(stBlend));
  // The cull face was not in a saved group, so both the mirror and GL keep GL_FRONT after the pop.
  EXPECT_EQ(c.CullFaceMode(), cmFront);
  EXPECT_EQ(GetInt(GL_DEPTH_FUNC), GL_LESS);
  EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
  EXPECT_EQ(GetInt(GL_CULL_FACE_MODE), GL_FRONT);
  gl::ResetCallCounts();
  c.SetDepthFunc(cfGreater);  // the mirror knows GL went back, so this is sent again
  EXPECT_EQ(gl::CallCount("glDepthFunc"), 1u);

  // Fog and the texture environment belong to the fog and texture groups.
  c.PushAttrib(StateTypeBit(sttFog) | StateTypeBit(sttTexture));
  c.SetFogMode(GL_LINEAR);
  c.SetTextureEnvMode(GL_REPLACE);
  c.PopAttrib();
  // The pop puts back GL's defaults, GL_EXP and GL_MODULATE, in the mirror as well as in GL.
  EXPECT_EQ(c.FogMode(), GLenum(GL_EXP));
  EXPECT_EQ(c.TextureEnvMode(), GLenum(GL_MODULATE));
  EXPECT_EQ(GetInt(GL_FOG_MODE), GL_EXP);
  gl::ResetCallCounts();
  c.SetFogMode(GL_LINEAR);
  c.SetTextureEnvMode(GL_REPLACE);
  // Each setter reaches GL again, because the mirror knows that GL went back to the defaults.
  EXPECT_EQ(gl::CallCount("glFogi"), 1u);
  EXPECT_EQ(gl::CallCount("glTexEnvi"), 1u);
}

TEST_F(StateCache, AlphaChannelGoesToDiffuseOrCurrentColour) {
  TGLStateCache& c = States();
  c.Enable(stLighting);
  // With lighting on, the alpha goes into the back face's diffuse colour, and its RGB stays at the
  // default 0.8.
  c.SetGLMaterialAlphaChannel(cmBack, 0.25f);
  EXPECT_EQ(GetMaterial(GL_BACK, GL_DIFFUSE), (TVector4f{0.8f, 0.8f, 0.8f, 0.25f}));
  gl::ResetCallCounts();
  // The same alpha on the same face costs no call.
  c.SetGLMaterialAlphaChannel(cmBack, 0.25f);
  EXPECT_EQ(gl::TotalCallCount(), 0u);
  c.Disable(stLighting);
  gl::Color4f(0.5f, 0.25f, 1, 1);
  // With lighting off, the alpha replaces only the alpha of the current colour, and RGB 0.5, 0.25,
  // 1 is kept.
  c.SetGLMaterialAlphaChannel(cmFront, 0.75f);
  TVector4f current;
  glGetFloatv(GL_CURRENT_COLOR, &current.X);
  EXPECT_EQ(current, (TVector4f{0.5f, 0.25f, 1, 0.75f}));
}

TEST_F(StateCache, TextureMatricesResetOnceUntilMarkedAgain) {
  TGLStateCache& c = States();
  c.ResetAllGLTextureMatrix();
  EXPECT_EQ(gl::CallCount("glLoadIdentity"), 4u);  // units 3..0, none known identity yet
  // The reset leaves matrix mode and active texture at modelview and unit 0.
  EXPECT_EQ(GetInt(GL_MATRIX_MODE), GL_MODELVIEW);
  EXPECT_EQ(GetInt(GL_ACTIVE_TEXTURE), GL_TEXTURE0);
  gl::ResetCallCounts();
  // Every unit is now known to hold the identity, so a second reset costs nothing.
  c.ResetAllGLTextureMatrix();
  EXPECT_EQ(gl::TotalCallCount(), 0u);
  // Marking unit 2 as not identity makes the next reset reload just that one unit.
  c.SetTextureMatrixIsIdentity(2, false);
  c.ResetAllGLTextureMatrix();
  EXPECT_EQ(gl::CallCount("glLoadIdentity"), 1u);
}

TEST_F(StateCache, LimitsAreQueriedOnce) {
  TGLStateCache& c = States();
  // No limit is known before the first query.
  EXPECT_FALSE(c.MaxLightsKnown());
  EXPECT_EQ(c.MaxLights(), GetInt(GL_MAX_LIGHTS));
  EXPECT_EQ(c.MaxLights(), GetInt(GL_MAX_LIGHTS));
  EXPECT_EQ(c.MaxTextureSize(), GetInt(GL_MAX_TEXTURE_SIZE));
  EXPECT_EQ(c.MaxTextureSize(), GetInt(GL_MAX_TEXTURE_SIZE));
  // Each limit costs one glGetIntegerv the first time and nothing after. GetInt's direct queries
  // are not counted, which leaves 2.
  EXPECT_EQ(gl::CallCount("glGetIntegerv"), 2u);
}

TEST_F(StateCache, DeletedTextureIsForgotten) {
  TGLStateCache& c = States();
  GLuint tex = 0;
  gl::GenTextures(1, &tex);
  c.SetTextureBinding(0, ttTexture2D, tex);
  gl::DeleteTextures(1, &tex);
  // TextureDeleted drops the cache's binding for that name, so unit 0 reads 0, matching GL, which
  // unbinds a deleted texture.
  c.TextureDeleted(tex);
  EXPECT_EQ(c.TextureBinding(0, ttTexture2D), 0u);
  EXPECT_EQ(GetInt(GL_TEXTURE_BINDING_2D), 0);
}

}  // namespace
}  // namespace ukh::test
