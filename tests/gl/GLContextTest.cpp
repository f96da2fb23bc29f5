// The headless context: pixels of a clear and of a flat quad, counted activation, and the
// debug check that names the GL call behind an error.
#include <gtest/gtest.h>

#include "engine/gl/GLLog.h"
#include "tests/gl/GLTestContext.h"

namespace ukh::test {
namespace {

using ContextPixels = GLTestContext;

// ClearTo fills the whole colour buffer, so every sampled pixel reads the same four bytes. The
// samples are the corners up to column and row 63, plus one pixel away from every edge.
TEST_F(ContextPixels, ClearColourFillsEveryPixel) {
  // 0.2 * 255 = 51, 0.4 * 255 = 102, 0.6 * 255 = 153, 1.0 = 255.
  ClearTo({0.2f, 0.4f, 0.6f, 1});
  // Each pair is unpacked into x and y. Streaming the coordinates into the expectation names the
  // failing pixel when one fails.
  for (auto [x, y] : {std::pair{0, 0}, {63, 0}, {0, 63}, {63, 63}, {31, 17}})
    EXPECT_TRUE(PixelIs(x, y, {51, 102, 153, 255})) << x << "," << y;
}

TEST_F(ContextPixels, FlatQuadCoversExactlyItsPixels) {
  // An opaque black clear makes every pixel the quad misses read {0, 0, 0, 255}, so the checks can
  // tell covered pixels from uncovered ones.
  ClearTo({0, 0, 0, 1});
  // The pixel projection makes the DrawQuad arguments land on whole pixel columns and rows, which
  // the edge checks below rely on.
  UsePixelProjection();
  // With lighting off, fixed-function GL paints the quad with the current colour set next instead
  // of a lit material colour.
  States().Disable(stLighting);
  gl::Color4f(1, 0.5f, 0, 1);  // 0.5 * 255 = 127.5 rounds to 128
  DrawQuad(16, 16, 48, 32);
  // Pixel centres (x + 0.5, y + 0.5) inside [16, 48) x [16, 32) are covered.
  EXPECT_TRUE(PixelIs(16, 16, {255, 128, 0, 255}));
  // Pixel (47, 31) is the last one covered, because its centre (47.5, 31.5) is still below 48 and
  // below 32.
  EXPECT_TRUE(PixelIs(47, 31, {255, 128, 0, 255}));
  EXPECT_TRUE(PixelIs(30, 20, {255, 128, 0, 255}));
  // These four pixels lie one step outside each edge. Centre 15.5 is below 16, and centre 48.5 is
  // not below 48, so none of them is covered.
  EXPECT_TRUE(PixelIs(15, 20, {0, 0, 0, 255}));
  EXPECT_TRUE(PixelIs(48, 20, {0, 0, 0, 255}));
  EXPECT_TRUE(PixelIs(30, 15, {0, 0, 0, 255}));
  EXPECT_TRUE(PixelIs(30, 32, {0, 0, 0, 255}));
}

TEST_F(ContextPixels, RendererIsCompatibilityProfileOfAtLeastOneOne) {
  // Before any fixed-function call, the fixture's context must report at least version 1.1 and
  // must be the current context.
  EXPECT_TRUE(Context().Features().VersionAtLeast(1, 1));
  EXPECT_EQ(TGLContext::CurrentGLContext(), &Context());
  // Fixed-function state exists: a compatibility context accepts glMatrixMode(GL_PROJECTION).
  gl::MatrixMode(GL_PROJECTION);
  // Switching back to GL_MODELVIEW leaves the matrix mode at GL's default. Any error from either
  // call makes CheckGLError throw.
  gl::MatrixMode(GL_MODELVIEW);
  EXPECT_NO_THROW(gl::CheckGLError());
}

TEST_F(ContextPixels, ActivationIsCountedAndBalanced) {
  TGLContext& c = Context();
  // The fixture's context starts with one activation already counted.
  EXPECT_EQ(c.ActivationCount(), 1);
  c.Activate();
  EXPECT_EQ(c.ActivationCount(), 2);
  // Going from 2 activations to 1 does not release the context. Only the deactivation that brings
  // the count to zero clears the current context.
  c.Deactivate();
  EXPECT_EQ(TGLContext::CurrentGLContext(), &c);  // still current after the inner bracket
  c.Deactivate();
  EXPECT_EQ(TGLContext::CurrentGLContext(), nullptr);
  EXPECT_FALSE(c.Active());
  try {
    // A deactivation with the count already at zero throws instead of letting the count go
    // negative.
    c.Deactivate();
    FAIL() << "no exception";
  } catch (const EGLContextError& e) {
    EXPECT_STREQ(e.what(), "Unbalanced context activations");
  }
  // This leaves the context current again, as the test found it.
  c.Activate();
  EXPECT_EQ(TGLContext::CurrentGLContext(), &c);
}

TEST_F(ContextPixels, NestedContextHandsBackToThePreviousOne) {
  // The red clear is overwritten with blue at the end. Blue showing there proves that the GL calls
  // reach the fixture's frame buffer again.
  ClearTo({1, 0, 0, 1});
  // The 8 by 8 size is enough, since only pixel (3, 3) is checked, and it lies inside both
  // contexts.
  platform::TEGLHeadlessContext other(8, 8);
  other.CreateContext(0);
  other.Activate();  // first activation of another context takes over
  EXPECT_EQ(TGLContext::CurrentGLContext(), &other);
  try {
    // The fixture's context still has a nonzero count, but `other` is now current. Activate
    // asserts that the context is current and throws.
    Context().Activate();  // already active, but not current
    FAIL() << "no exception";
  } catch (const EAssertionFailed& e) {
    EXPECT_STREQ(e.what(), "vCurrentGLContext <> Self");
  }
  // When `other`'s count reaches zero, the context that was current before it becomes current
  // again.
  other.Deactivate();
  EXPECT_EQ(TGLContext::CurrentGLContext(), &Context());
  // GL calls reach the first context's frame buffer again.
  ClearTo({0, 0, 1, 1});
  EXPECT_TRUE(PixelIs(3, 3, {0, 0, 255, 255}));
}

TEST_F(ContextPixels, MakingAnotherContextLeavesTheCurrentOneCurrent) {
  {
    platform::TEGLHeadlessContext other(8, 8);
    // Creating a context does not activate it, so the following ClearTo still draws into the
    // fixture's buffer.
    other.CreateContext(0);
    ClearTo({0, 1, 0, 1});
    EXPECT_TRUE(PixelIs(5, 5, {0, 255, 0, 255}));
    // The context is destroyed explicitly while still inside the block. After that, the magenta
    // clear must again reach the fixture's buffer.
    other.DestroyContext();
  }
  ClearTo({1, 0, 1, 1});
  EXPECT_TRUE(PixelIs(5, 5, {255, 0, 255, 255}));
}

TEST(ContextLifecycle, UncreatedContextRefusesActivation) {
  platform::TEGLHeadlessContext c(4, 4);
  // Without CreateContext the context is not valid. Activate then throws and leaves it inactive.
  EXPECT_FALSE(c.IsValid());
  try {
    c.Activate();
    FAIL() << "no exception";
  } catch (const EGLContextError& e) {
    EXPECT_STREQ(e.what(), "Context not created");
  }
  EXPECT_FALSE(c.Active());
}

TEST(ContextLifecycle, PixelFormatIsFixedWhileActive) {
  platform::TEGLHeadlessContext c(4, 4);
  c.CreateContext(0);
  c.Activate();
  TGLPixelFormatRequest request;
  request.StencilBits = 8;
  // The pixel format can only change while the context is inactive. After Deactivate, the same
  // request is accepted, and StencilBits reads back 8.
  EXPECT_THROW(c.SetPixelFormat(request), EGLContextError);
  c.Deactivate();
  c.SetPixelFormat(request);
  EXPECT_EQ(c.PixelFormat().StencilBits, 8);
}

TEST(ContextLifecycle, AHeadlessContextHasItsSizeAndCountsItsSwaps) {
  platform::TEGLHeadlessContext c(32, 16);
  c.CreateContext(0);
  EXPECT_EQ(c.Width(), 32);
  EXPECT_EQ(c.Height(), 16);
  c.Activate();
  // Each SwapBuffers is counted. The count is still readable after Deactivate.
  c.SwapBuffers();
  c.Deactivate();
  EXPECT_EQ(c.SwapCount(), 1);
}

// A context of no window system whose glClear only counts, to see which entries are in use.
template <int Id>
class TCountingContext : public TGLContext {
 public:
  // Each template argument gets its own counter, so TCountingContext<1> and TCountingContext<2>
  // count separately.
  static inline int Clears = 0;
  ~TCountingContext() override { DestroyContext(); }
  bool IsValid() const override { return FCreated; }
  const gl::TGLEntryPoints& EntryPoints() const override {
    // The table is built once per instantiation. Every entry comes from NoEntryPoints except
    // glClear. The lambda captures nothing and so increments the static Clears.
    static const gl::TGLEntryPoints entries = [] {
      gl::TGLEntryPoints e = gl::NoEntryPoints();
      e.glClear = [](GLbitfield) { ++Clears; };
      return e;
    }();
    return entries;
  }

 protected:
  // Creating and destroying only flip FCreated, which is all IsValid reports.
  void DoCreateContext(intptr_t) override { FCreated = true; }
  // Returning false refuses any share request.
  bool DoShareLists(TGLContext&) override { return false; }
  void DoDestroyContext() override { FCreated = false; }
  void DoActivate() override {}
  void DoDeactivate() override {}
  void DoSwapBuffers() override {}

 private:
  bool FCreated = false;
};

TEST(ContextEntryPoints, TheEngineCallsGLThroughTheCurrentContextsEntries) {
  TCountingContext<1> a;
  TCountingContext<2> b;
  a.CreateContext(0);
  b.CreateContext(0);
  a.Activate();
  // Trace: `a` is current, so the first clear counts for <1>. The two clears while `b` is current
  // count for <2>. After b.Deactivate, the last clear counts for <1>. That gives 2 and 2.
  gl::Clear(GL_COLOR_BUFFER_BIT);
  b.Activate();
  gl::Clear(GL_COLOR_BUFFER_BIT);
  gl::Clear(GL_COLOR_BUFFER_BIT);
  b.Deactivate();  // back to a, and to its entries
  gl::Clear(GL_COLOR_BUFFER_BIT);
  a.Deactivate();
  EXPECT_EQ(TCountingContext<1>::Clears, 2);
  EXPECT_EQ(TCountingContext<2>::Clears, 2);
  gl::UseEntryPoints(gl::NoEntryPoints());  // the counting entries die with this test
}

TEST(ContextEntryPoints, WithoutAContextEveryEntryDoesNothingAndAnswersZero) {
  const gl::TGLEntryPoints& none = gl::NoEntryPoints();
  // Without a context, every entry does nothing. Pointers answer null, names answer 0, glGetError
  // answers GL_NO_ERROR, and output arguments keep their values, so `value` stays 7.
  EXPECT_EQ(none.glGetString(GL_VERSION), nullptr);
  EXPECT_EQ(none.glGenLists(1), 0u);
  EXPECT_EQ(none.glGetError(), GLenum(GL_NO_ERROR));
  EXPECT_EQ(none.gluNewQuadric(), nullptr);
  GLint value = 7;
  none.glGetIntegerv(GL_MAX_TEXTURE_SIZE, &value);
  EXPECT_EQ(value, 7);
}

TEST_F(ContextPixels, SharedContextSeesTheOthersDisplayLists) {
  // The list is compiled in the fixture's context. The fixture's context is then deactivated, so
  // `second` can ask to share before it is created.
  GLuint list = gl::GenLists(1);
  States().NewList(list, GL_COMPILE);
  States().Disable(stLighting);
  gl::Color4f(0, 1, 0, 1);
  DrawQuad(0, 0, 64, 64);
  States().EndList();
  Context().Deactivate();

  platform::TEGLHeadlessContext second(64, 64);
  EXPECT_FALSE(Context().SharesWithOthers());
  // ShareLists is asked before CreateContext. `third` shows that asking after creation is refused.
  ASSERT_TRUE(second.ShareLists(Context()));
  second.CreateContext(0);
  // One group: GL names and what their lists change are the same in both.
  EXPECT_EQ(second.ShareGroup(), Context().ShareGroup());
  // Sharing contexts have one ShareGroup, but each context keeps its own Serial.
  EXPECT_NE(second.Serial(), Context().Serial());
  EXPECT_TRUE(Context().SharesWithOthers());
  // The groups recorded while compiling the list are visible from the second context's state
  // cache, and they are not empty.
  EXPECT_EQ(second.GLStates().ListStates(list), States().ListStates(list));
  EXPECT_NE(second.GLStates().ListStates(list), 0u);
  second.Activate();
  // The list name made in the first context is a valid list in the second context.
  EXPECT_TRUE(gl::IsList(list));
  second.Deactivate();
  second.DestroyContext();
  // Destroying the only other member of the group leaves the fixture's context sharing with no
  // one.
  EXPECT_FALSE(Context().SharesWithOthers());
  // A context made without sharing is a group of its own.
  platform::TEGLHeadlessContext third(64, 64);
  third.CreateContext(0);
  // A context made without sharing forms a group of its own, whose ShareGroup equals its own
  // Serial.
  EXPECT_EQ(third.ShareGroup(), third.Serial());
  EXPECT_FALSE(third.ShareLists(Context()));  // too late once made
  third.DestroyContext();
  // This restores the fixture's context as current for the rest of the fixture.
  Context().Activate();
}

TEST_F(ContextPixels, CheckNamesTheCallThatRaisedTheError) {
#ifdef UKH_GL_CHECK
  TGLLogCapture log;
  gl::Enable(GL_LIGHTING);
  gl::Enable(0x1234);  // not a capability: GL_INVALID_ENUM
  // The later, valid glClear does not replace the name in the message. The check reports the call
  // that raised the error.
  gl::Clear(GL_COLOR_BUFFER_BIT);
  try {
    gl::CheckGLError();
    FAIL() << "no exception";
  } catch (const EOpenGLError& e) {
    EXPECT_STREQ(e.what(), "OpenGL error GL_INVALID_ENUM after glEnable");
  }
  // The error is logged once at error level, with the same text as the exception.
  ASSERT_EQ(log.Entries.size(), 1u);
  EXPECT_EQ(log.Entries[0].Level, TLogLevel::lkError);
  EXPECT_EQ(log.Entries[0].Message, "OpenGL error GL_INVALID_ENUM after glEnable");
  EXPECT_NO_THROW(gl::CheckGLError());  // reported once
#else
  GTEST_SKIP() << "built without UKH_GL_CHECK";
#endif
}

TEST_F(ContextPixels, CheckWaitsForEndOfBeginEndBlock) {
#ifdef UKH_GL_CHECK
  TGLLogCapture log;
  gl::Begin(GL_TRIANGLES);
  gl::Vertex3f(0, 0, 0);  // no glGetError here: it would itself be an error
  gl::Vertex3f(1, 0, 0);
  gl::Vertex3f(0, 1, 0);
  gl::End();
  // A well-formed Begin/End block leaves nothing to report.
  EXPECT_NO_THROW(gl::CheckGLError());
  gl::Begin(GL_TRIANGLES);
  gl::Begin(GL_TRIANGLES);  // nested: GL_INVALID_OPERATION, seen after glEnd
  gl::End();
  // The error from the nested Begin is found by the check after glEnd.
  EXPECT_THROW(gl::CheckGLError(), EOpenGLError);
#else
  GTEST_SKIP() << "built without UKH_GL_CHECK";
#endif
}

TEST(GLCallCounter, CountsByNameAndRejectsUnknownNames) {
  // A misspelled call name throws instead of answering zero. CallName maps an enumerator back to
  // its GL function name.
  EXPECT_THROW(gl::CallCount("glEnabel"), Exception);
  EXPECT_EQ(gl::CallName(gl::TGLCall::gluCylinder), std::string("gluCylinder"));
}

}  // namespace
}  // namespace ukh::test
