// Coordinate holders: setters with their style rules, and the change notification order.
#include "engine/scene/GLCoordinates.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "engine/base/Exception.h"
#include "engine/math/Matrix.h"
#include "engine/scene/XArchive.h"

namespace ukh {

namespace {
// Texts passed to the style assertions below; each points a caller who used the wrong setter for
// the holder's style towards the setter or setters meant for the other styles.
constexpr const char* cUseSetPoint =
    "If you are getting assertions here, consider using the SetPoint procedure";
constexpr const char* cUseSetVector =
    "If you are getting assertions here, consider using the SetVector procedure";
constexpr const char* cUseSetVectorOrPoint =
    "If you are getting assertions here, consider using one of the SetVector or SetPoint "
    "procedures";
}  // namespace

TGLCustomCoordinates::TGLCustomCoordinates(TPersistent* owner, const TVector4f& value,
                                           TGLCoordinatesStyle style)
    : TGLUpdateAbleObject(owner), FCoords(value), FStyle(style) {
  // The cast gives null when the owner is null or does not implement IGLCoordinatesUpdateAble, and
  // NotifyChange then skips straight to the usual chain.
  FOwnerCoords = dynamic_cast<IGLCoordinatesUpdateAble*>(owner);
}

void TGLCustomCoordinates::NotifyChange(TPersistent* sender) {
  // The owner always receives this holder, whatever sender was passed in; only the base chain sees
  // the given sender.
  if (FOwnerCoords) FOwnerCoords->CoordinateChanged(this);
  TGLUpdateAbleObject::NotifyChange(sender);
}

void TGLCustomCoordinates::SetCoordinate(int index, float value) {
  // The value is written as given, so this is how a point holder can end up with a W other than 1.
  FCoords[index] = value;
  NotifyChange(this);
}

void TGLCustomCoordinates::SetAsVector(const TVector4f& v) {
  TVector4f c = v;
  // The style decides W (and Z for 2D points): a point holder given (2, 3, 4, 0) stores (2, 3, 4,
  // 1), and a 2D holder given (2, 3, 4, 5) stores (2, 3, 0, 0).
  switch (FStyle) {
    case TGLCoordinatesStyle::csPoint2D:
      c.Z = 0;
      c.W = 0;
      break;
    case TGLCoordinatesStyle::csPoint:
      c.W = 1;
      break;
    case TGLCoordinatesStyle::csVector:
      c.W = 0;
      break;
    default:
      // An unknown style throws before FCoords is written, so the holder keeps its value and
      // nobody is notified.
      throw EAssertionFailed();
  }
  FCoords = c;
  NotifyChange(this);
}

void TGLCustomCoordinates::SetAsAffineVector(const TVector3f& v) {
  float w;
  // Unlike SetAsVector, a 2D holder keeps the given Z here; only W is decided by the style, 1 for
  // points and 0 otherwise.
  switch (FStyle) {
    case TGLCoordinatesStyle::csPoint:
      w = 1;
      break;
    case TGLCoordinatesStyle::csPoint2D:
    case TGLCoordinatesStyle::csVector:
      w = 0;
      break;
    default:
      throw EAssertionFailed();
  }
  FCoords = {v.X, v.Y, v.Z, w};
  NotifyChange(this);
}

void TGLCustomCoordinates::SetAsPoint2D(const TVector2f& v) {
  // Any known style is accepted, and Z and W are always zeroed, so a point holder set this way
  // ends up as (x, y, 0, 0).
  Assert(FStyle != TGLCoordinatesStyle::csUnknown);
  FCoords = {v.X, v.Y, 0, 0};
  NotifyChange(this);
}

void TGLCustomCoordinates::SetVector(float x, float y, float z, float w) {
  Assert(FStyle == TGLCoordinatesStyle::csVector, cUseSetPoint);
  // W is taken as given; the header's default makes it 0.
  FCoords = {x, y, z, w};
  NotifyChange(this);
}

void TGLCustomCoordinates::SetPoint(float x, float y, float z) {
  Assert(FStyle == TGLCoordinatesStyle::csPoint, cUseSetVector);
  // W is forced to 1 whatever the caller had.
  FCoords = {x, y, z, 1};
  NotifyChange(this);
}

void TGLCustomCoordinates::SetPoint2D(float x, float y) {
  Assert(FStyle == TGLCoordinatesStyle::csPoint2D, cUseSetVectorOrPoint);
  FCoords = {x, y, 0, 0};
  NotifyChange(this);
}

void TGLCustomCoordinates::SetPoint2D(const TVector3f& v) {
  Assert(FStyle == TGLCoordinatesStyle::csPoint2D, cUseSetVectorOrPoint);
  // The given Z is kept, even though the holder has the 2D style.
  FCoords = {v.X, v.Y, v.Z, 0};
  NotifyChange(this);
}

void TGLCustomCoordinates::SetPoint2D(const TVector4f& v) {
  // AffineVector drops W, so the call ends in the 3-component overload with its assertion.
  SetPoint2D(AffineVector(v));
}

void TGLCustomCoordinates::SetToZero() {
  // A point holder's zero is the origin (0, 0, 0, 1); vectors and 2D points become all zeros.
  FCoords = {0, 0, 0, FStyle == TGLCoordinatesStyle::csPoint ? 1.0f : 0.0f};
  NotifyChange(this);
}

void TGLCustomCoordinates::Translate(const TVector3f& v) {
  // W is left alone, so a point stays a point after translation.
  FCoords.X += v.X;
  FCoords.Y += v.Y;
  FCoords.Z += v.Z;
  NotifyChange(this);
}

void TGLCustomCoordinates::AddScaledVector(float factor, const TVector3f& v) {
  CombineVector(FCoords, v, factor);
  NotifyChange(this);
}

void TGLCustomCoordinates::AddScaledVector(float factor, const TVector4f& v) {
  CombineVector(FCoords, v, factor);
  NotifyChange(this);
}

void TGLCustomCoordinates::Rotate(const TVector3f& axis, double angle) {
  // All four components go through the rotation matrix; the angle is in radians.
  FCoords = TransformVector(FCoords, AxisRotationMatrix(axis, angle));
  NotifyChange(this);
}

void TGLCustomCoordinates::Normalize() {
  NormalizeVector(FCoords);
  NotifyChange(this);
}

void TGLCustomCoordinates::Invert() {
  FCoords = NegateVector(FCoords);
  NotifyChange(this);
}

void TGLCustomCoordinates::Scale(float factor) {
  // W is not scaled: the point (1, 2, 3, 1) scaled by 2 becomes (2, 4, 6, 1).
  FCoords.X *= factor;
  FCoords.Y *= factor;
  FCoords.Z *= factor;
  NotifyChange(this);
}

std::string TGLCustomCoordinates::AsString() const {
  char buf[128];
  // Only the components the style treats as meaningful are printed, separated by "; ": the point
  // (1, 2.5, 0, 1) prints as "(1; 2.5; 0)". An unknown style throws.
  switch (FStyle) {
    case TGLCoordinatesStyle::csPoint2D:
      std::snprintf(buf, sizeof buf, "(%g; %g)", FCoords.X, FCoords.Y);
      break;
    case TGLCoordinatesStyle::csPoint:
      std::snprintf(buf, sizeof buf, "(%g; %g; %g)", FCoords.X, FCoords.Y, FCoords.Z);
      break;
    case TGLCoordinatesStyle::csVector:
      std::snprintf(buf, sizeof buf, "(%g; %g; %g; %g)", FCoords.X, FCoords.Y, FCoords.Z,
                    FCoords.W);
      break;
    default:
      throw EAssertionFailed();
  }
  return buf;
}

// The stored form is little-endian; so is every machine this builds for, which the static
// assert below keeps honest.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "stored forms assume little endian");

void TGLCustomCoordinates::WriteCoordinatesBytes(uint8_t out[16]) const {
  // The copy is in memory order, which the static assertion above makes equal to the little-endian
  // stored form.
  std::memcpy(out, &FCoords, 16);
}

void TGLCustomCoordinates::ReadCoordinatesBytes(const uint8_t in[16]) {
  // No style rule is applied and no notification is sent; the stored W is taken as it is.
  std::memcpy(&FCoords, in, 16);
}

void TGLCustomCoordinates::WriteToFiler(TXArchiveWriter& writer) const {
  // The layout is version 0, the flag saying that coordinates follow, and then the 16 bytes;
  // ReadFromFiler expects exactly this order.
  writer.WriteInteger(0);
  writer.WriteBoolean(true);
  uint8_t bytes[16];
  WriteCoordinatesBytes(bytes);
  writer.WriteRaw(bytes, sizeof bytes);
}

void TGLCustomCoordinates::ReadFromFiler(TXArchiveReader& reader) {
  const int32_t version = reader.ReadInteger();
  // The version is checked before anything else is read, so an unknown version leaves the rest of
  // the stream unread.
  if (version != 0)
    throw EXArchiveError("Coordinates of version " + std::to_string(version) +
                         " cannot be read (only version 0)");
  // With the flag false no bytes follow, so returning here keeps both the stream position and the
  // holder correct.
  if (!reader.ReadBoolean()) return;
  uint8_t bytes[16];
  // The bytes go into a local buffer first, so FCoords changes only after all 16 of them have been
  // read.
  reader.ReadRaw(bytes, sizeof bytes);
  ReadCoordinatesBytes(bytes);
}

}  // namespace ukh
