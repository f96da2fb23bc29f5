// The transformation stack: pushes, pops and lazily derived matrices.
#include "engine/gl/GLTransformation.h"

#include <cmath>

#include "engine/gl/GLApi.h"

namespace ukh {

// The planes come from sums and differences of the matrix's columns: in the row-vector convention
// clip coordinate c is v dotted with column c, and a point is inside when -w <= x, y, z <= w. So,
// for example, w + x >= 0 gives the left plane, column 3 plus column 0.
TFrustum ExtractFrustumFromModelViewProjection(const TMatrix4f& m) {
  auto column = [&](int c) { return TVector4f{m.X[c], m.Y[c], m.Z[c], m.W[c]}; };
  const TVector4f c0 = column(0), c1 = column(1), c2 = column(2), c3 = column(3);
  TFrustum f;
  f.pLeft = AddVector(c3, c0);
  f.pTop = SubtractVector(c3, c1);
  f.pRight = SubtractVector(c3, c0);
  f.pBottom = AddVector(c3, c1);
  f.pNear = AddVector(c3, c2);
  f.pFar = SubtractVector(c3, c2);
  // Each plane is scaled so that (X, Y, Z) has unit length and W becomes a distance; the length is
  // taken in double. A plane whose first three components are all zero is left unscaled rather
  // than divided by zero.
  for (int i = 0; i < 6; ++i) {
    TVector4f& p = f[i];
    const double length = std::sqrt(double(p.X) * p.X + double(p.Y) * p.Y + double(p.Z) * p.Z);
    if (length > 0) p = ScaleVector(p, float(1 / length));
  }
  return f;
}

// The bound is checked before anything is copied, so an overflow leaves the stack as it was.
// Copying the whole record carries the cached derived matrices and their state bits with it, so
// the new level needs no recomputation. Nothing is loaded into GL, because the top is unchanged.
void TGLTransformation::Push() {
  if (FStackPos + 1 >= cStackSize) throw ETransformationStackOverflow();
  FStack[FStackPos + 1] = FStack[FStackPos];
  ++FStackPos;
  if (FOnPush) FOnPush();
}

// The new record's matrices generally differ from the copied ones, so both are loaded. Loads that
// match what GL already holds are skipped in LoadModelView and LoadProjection.
void TGLTransformation::Push(const TTransformationRec& rec) {
  Push();
  FStack[FStackPos] = rec;
  if (FLoadMatricesEnabled) {
    LoadModelView();
    LoadProjection();
  }
}

void TGLTransformation::Pop() {
  if (FStackPos == 0) throw Exception("Transformation stack underflow");
  --FStackPos;
  if (FLoadMatricesEnabled) {
    LoadModelView();
    LoadProjection();
  }
}

void TGLTransformation::PopKeepModelView() {
  if (FStackPos == 0) throw Exception("Transformation stack underflow");
  --FStackPos;
  if (FLoadMatricesEnabled) LoadProjection();
}

void TGLTransformation::LoadMatrices() {
  if (!FLoadMatricesEnabled) return;
  LoadModelView();
  LoadProjection();
}

// All six state bits are set because the top's cached derived matrices no longer match its new
// matrices. Nothing is loaded into GL here.
void TGLTransformation::ReplaceFromStack() {
  if (FStackPos == 0) return;
  TTransformationRec& top = FStack[FStackPos];
  const TTransformationRec& below = FStack[FStackPos - 1];
  top.FModelMatrix = below.FModelMatrix;
  top.FViewMatrix = below.FViewMatrix;
  top.FProjectionMatrix = below.FProjectionMatrix;
  top.FStates = cAllTransformationStates;
}

// This path calls GL directly and skips the loaded-matrix check. It leaves GL in model-view mode,
// the mode LoadModelView relies on. While a list is compiled, the loaded cache is not updated,
// because list commands change nothing GL holds now.
void TGLTransformation::IdentityAll() {
  TTransformationRec& top = FStack[FStackPos];
  top.FModelMatrix = IdentityHmgMatrix;
  top.FViewMatrix = IdentityHmgMatrix;
  top.FProjectionMatrix = IdentityHmgMatrix;
  top.FStates = cAllTransformationStates;
  if (FLoadMatricesEnabled) {
    gl::MatrixMode(GL_PROJECTION);
    gl::LoadIdentity();
    gl::MatrixMode(GL_MODELVIEW);
    gl::LoadIdentity();
    if (FCompilingList) {
      FLoadedInList = true;
      return;
    }
    FLoadedModelView = FLoadedProjection = IdentityHmgMatrix;
    FLoadedModelViewKnown = FLoadedProjectionKnown = true;
  }
}

// A new model matrix leaves the view-projection and the frustum valid, because neither includes
// the model.
void TGLTransformation::SetModelMatrix(const TMatrix4f& m) {
  TTransformationRec& top = FStack[FStackPos];
  top.FModelMatrix = m;
  top.FStates |=
      trsModelViewChanged | trsInvModelViewChanged | trsInvModelChanged | trsNormalModelChanged;
  if (FLoadMatricesEnabled) LoadModelView();
}

// The inverse model and the normal matrix depend only on the model, so they stay valid.
void TGLTransformation::SetViewMatrix(const TMatrix4f& m) {
  TTransformationRec& top = FStack[FStackPos];
  top.FViewMatrix = m;
  top.FStates |= trsModelViewChanged | trsInvModelViewChanged | trsViewProjChanged | trsFrustum;
  if (FLoadMatricesEnabled) LoadModelView();
}

void TGLTransformation::SetProjectionMatrix(const TMatrix4f& m) {
  TTransformationRec& top = FStack[FStackPos];
  top.FProjectionMatrix = m;
  top.FStates |= trsViewProjChanged | trsFrustum;
  if (FLoadMatricesEnabled) LoadProjection();
}

// The inverse of the group's current model-view is kept. An object whose model-view is M = O x G
// then loads M x G^-1 = O, so it is drawn at O times whatever model-view the list is called with.
void TGLTransformation::BeginRelativeList() {
  Assert(FCompilingList && !FRelativeList, "A relative list is begun inside a list");
  FRelativeInverse = ModelViewMatrix();
  InvertMatrix(FRelativeInverse);
  FRelativeList = true;
  gl::MatrixMode(GL_MODELVIEW);
  gl::PushMatrix();
}

void TGLTransformation::EndRelativeList() {
  if (!FRelativeList) return;
  FRelativeList = false;
  gl::MatrixMode(GL_MODELVIEW);
  gl::PopMatrix();
}

// LoadMatrixf and MultMatrixf act on GL's current matrix mode. They rely on that mode being
// model-view, the mode LoadProjection and IdentityAll return to.
void TGLTransformation::LoadModelView() {
  const TMatrix4f& m = ModelViewMatrix();
  if (FCompilingList && FRelativeList) {
    // The group's model-view is the top of GL's stack: back to it, then on to this object.
    const TMatrix4f relative = MultiplyMatrices(m, FRelativeInverse);
    gl::PopMatrix();
    gl::PushMatrix();
    gl::MultMatrixf(relative.data());
    return;
  }
  // Inside a list every load is recorded unconditionally. The list may be called while GL holds
  // anything, so the cache is neither checked nor updated.
  if (FCompilingList) {
    gl::LoadMatrixf(m.data());
    FLoadedInList = true;
    return;
  }
  // Every pop reloads the parent's matrices; most of them are what GL already holds.
  if (FLoadedModelViewKnown && FLoadedModelView == m) return;
  // Row-vector matrices laid out row after row are exactly GL's column-major layout.
  gl::LoadMatrixf(m.data());
  FLoadedModelView = m;
  FLoadedModelViewKnown = true;
}

void TGLTransformation::LoadProjection() {
  // Relative lists leave projection to the caller, so nothing is recorded.
  if (FCompilingList && FRelativeList) return;
  const TMatrix4f& m = ProjectionMatrix();
  if (!FCompilingList && FLoadedProjectionKnown && FLoadedProjection == m) return;
  gl::MatrixMode(GL_PROJECTION);
  gl::LoadMatrixf(m.data());
  gl::MatrixMode(GL_MODELVIEW);
  if (FCompilingList) {
    FLoadedInList = true;
    return;
  }
  FLoadedProjection = m;
  FLoadedProjectionKnown = true;
}

// The model is applied first, then the view. The result stays cached until a setter sets the bit
// again.
const TMatrix4f& TGLTransformation::ModelViewMatrix() {
  TTransformationRec& top = FStack[FStackPos];
  if (top.FStates & trsModelViewChanged) {
    top.FModelViewMatrix = MultiplyMatrices(top.FModelMatrix, top.FViewMatrix);
    top.FStates &= ~trsModelViewChanged;
  }
  return top.FModelViewMatrix;
}

// This goes through ModelViewMatrix, so a stale model-view is refreshed first. A singular
// model-view yields the identity, as InvertMatrix does.
const TMatrix4f& TGLTransformation::InvModelViewMatrix() {
  TTransformationRec& top = FStack[FStackPos];
  if (top.FStates & trsInvModelViewChanged) {
    top.FInvModelViewMatrix = ModelViewMatrix();
    InvertMatrix(top.FInvModelViewMatrix);
    top.FStates &= ~trsInvModelViewChanged;
  }
  return top.FInvModelViewMatrix;
}

const TMatrix4f& TGLTransformation::InvModelMatrix() {
  TTransformationRec& top = FStack[FStackPos];
  if (top.FStates & trsInvModelChanged) {
    top.FInvModelMatrix = top.FModelMatrix;
    InvertMatrix(top.FInvModelMatrix);
    top.FStates &= ~trsInvModelChanged;
  }
  return top.FInvModelMatrix;
}

// Only the upper 3x3 of the inverse is used, so the model's translation has no effect on normals.
const TAffineMatrix& TGLTransformation::NormalModelMatrix() {
  TTransformationRec& top = FStack[FStackPos];
  if (top.FStates & trsNormalModelChanged) {
    // Normals transform by the inverse transpose of the model matrix's upper 3x3.
    const TMatrix4f& inv = InvModelMatrix();
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c) top.FNormalModelMatrix[r][c] = inv[c][r];
    top.FStates &= ~trsNormalModelChanged;
  }
  return top.FNormalModelMatrix;
}

const TMatrix4f& TGLTransformation::ViewProjectionMatrix() {
  TTransformationRec& top = FStack[FStackPos];
  if (top.FStates & trsViewProjChanged) {
    top.FViewProjectionMatrix = MultiplyMatrices(top.FViewMatrix, top.FProjectionMatrix);
    top.FStates &= ~trsViewProjChanged;
  }
  return top.FViewProjectionMatrix;
}

// The planes come from the view-projection, without the model matrix, so they are in world space.
const TFrustum& TGLTransformation::Frustum() {
  TTransformationRec& top = FStack[FStackPos];
  if (top.FStates & trsFrustum) {
    top.FFrustum = ExtractFrustumFromModelViewProjection(ViewProjectionMatrix());
    top.FStates &= ~trsFrustum;
  }
  return top.FFrustum;
}

}  // namespace ukh
