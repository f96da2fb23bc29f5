// Coordinate holders: style rules, exact failure texts, notification order, stored form and
// the stream form with its version and flag.
#include "engine/scene/GLCoordinates.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/base/Exception.h"
#include "engine/math/Angles.h"
#include "engine/scene/XArchive.h"

namespace ukh {
namespace {

using S = TGLCoordinatesStyle;

// An owner that records the order in which it hears of a change.
class TOrderOwner : public TGLCoordinatesUpdateAbleComponent {
 public:
  // Records the order of the owner's two callbacks for each change.
  std::vector<std::string> Log;
  void CoordinateChanged(TGLCustomCoordinates*) override { Log.push_back("CoordinateChanged"); }
  void NotifyChange(TPersistent*) override { Log.push_back("NotifyChange"); }
};

// SetAsVector forces W by style: (1, 2, 3, 7) becomes (1, 2, 0, 0) for csPoint2D, which clears Z
// as well, (1, 2, 3, 1) for csPoint and (1, 2, 3, 0) for csVector.
TEST(CoordinatesTest, AsVectorForcesWByStyle) {
  const struct {
    S style;
    TVector4f expected;
  } cases[] = {
      {S::csPoint2D, {1, 2, 0, 0}}, {S::csPoint, {1, 2, 3, 1}}, {S::csVector, {1, 2, 3, 0}}};
  for (const auto& c : cases) {
    TGLCoordinates3 h(nullptr, NullHmgVector, c.style);
    h.SetAsVector({1, 2, 3, 7});
    EXPECT_EQ(h.AsVector(), c.expected) << int(c.style);
  }
  TGLCoordinates3 unknown(nullptr, {1, 1, 1, 1}, S::csUnknown);
  // csUnknown refuses both writing a whole vector and formatting, yet AsVector still returns the
  // stored value unchanged.
  EXPECT_THROW(unknown.SetAsVector({1, 2, 3, 4}), EAssertionFailed);
  EXPECT_THROW(unknown.AsString(), EAssertionFailed);
  EXPECT_EQ(unknown.AsVector(), (TVector4f{1, 1, 1, 1}));
}

// Each setter that does not match the holder's style throws its own text. The holder keeps its
// starting value, checked after every case.
TEST(CoordinatesTest, StyleSettersFailWithTheirTextsAndLeaveTheHolderUnchanged) {
  const TVector4f start{4, 5, 6, 1};
  TGLCoordinates3 point(nullptr, start, S::csPoint);
  TGLCoordinates3 vector(nullptr, start, S::csVector);
  const struct {
    TGLCoordinates3* holder;
    void (*call)(TGLCoordinates3&);
    const char* message;
  } cases[] = {
      {&point, [](TGLCoordinates3& h) { h.SetVector(1, 2, 3); },
       "If you are getting assertions here, consider using the SetPoint procedure"},
      {&vector, [](TGLCoordinates3& h) { h.SetPoint(1, 2, 3); },
       "If you are getting assertions here, consider using the SetVector procedure"},
      {&point, [](TGLCoordinates3& h) { h.SetPoint2D(1, 2); },
       "If you are getting assertions here, consider using one of the SetVector or SetPoint "
       "procedures"},
  };
  for (const auto& c : cases) {
    try {
      c.call(*c.holder);
      ADD_FAILURE() << "no exception for " << c.message;
    } catch (const EAssertionFailed& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
    EXPECT_EQ(c.holder->AsVector(), start);
  }
}

TEST(CoordinatesTest, SettersAndArithmetic) {
  TGLCoordinates3 p(nullptr, NullHmgPoint, S::csPoint);
  p.SetPoint(1, 2, 3);
  EXPECT_EQ(p.AsVector(), (TVector4f{1, 2, 3, 1}));
  p.SetCoordinate(3, 5);  // no style rule for component writes
  EXPECT_EQ(p.W(), 5.0f);
  p.SetToZero();
  EXPECT_EQ(p.AsVector(), NullHmgPoint);
  p.Translate(TVector3f{1, 1, 1});
  // After SetToZero the value is NullHmgPoint, (0, 0, 0, 1). Translate adds (1, 1, 1) to give (1,
  // 1, 1, 1). The four-component AddScaledVector adds 2·(1, 0, 0, 1), including W, giving (3, 1,
  // 1, 3).
  p.AddScaledVector(2, TVector4f{1, 0, 0, 1});
  EXPECT_EQ(p.AsVector(), (TVector4f{3, 1, 1, 3}));
  // The three-component form leaves W alone: (3, 1, 1, 3) plus 2·(0, 1, 0) gives (3, 3, 1, 3).
  p.AddScaledVector(2, TVector3f{0, 1, 0});
  EXPECT_EQ(p.AsVector(), (TVector4f{3, 3, 1, 3}));
  // Scale multiplies X, Y and Z only, so W stays 3; Invert then negates all four components.
  p.Scale(2);
  EXPECT_EQ(p.AsVector(), (TVector4f{6, 6, 2, 3}));
  p.Invert();
  EXPECT_EQ(p.AsVector(), (TVector4f{-6, -6, -2, -3}));

  TGLCoordinates3 v(nullptr, {0, 0, 5, 0}, S::csVector);
  v.Normalize();
  EXPECT_EQ(v.AsVector(), ZHmgVector);
  // A quarter turn about Y takes the unit Z vector to -X. NEAR allows for float rounding in the
  // sine and cosine.
  v.Rotate(TVector3f{0, 1, 0}, cPI / 2);
  EXPECT_NEAR(v.X(), -1, 1e-7);
  EXPECT_NEAR(v.Z(), 0, 1e-7);
  v.SetAsAffineVector({1, 2, 3});
  EXPECT_EQ(v.AsVector(), (TVector4f{1, 2, 3, 0}));
  EXPECT_EQ(v.MaxXYZ(), 3.0f);
  EXPECT_TRUE(v.Equals({1, 2, 3, 0}));
}

TEST(CoordinatesTest, AsStringByStyle) {
  TGLCoordinates3 p2(nullptr, {1.5f, 2, 3, 0}, S::csPoint2D);
  TGLCoordinates3 p(nullptr, {1.5f, 2, 3, 1}, S::csPoint);
  TGLCoordinates3 v(nullptr, {1.5f, 2, 3, 0}, S::csVector);
  // The number of components follows the style (two, three or four), separated by "; ".
  EXPECT_EQ(p2.AsString(), "(1.5; 2)");
  EXPECT_EQ(p.AsString(), "(1.5; 2; 3)");
  EXPECT_EQ(v.AsString(), "(1.5; 2; 3; 0)");
}

TEST(CoordinatesTest, OwnerHearsCoordinateChangedFirstEvenWhileUpdating) {
  TOrderOwner owner;
  TGLCoordinates3 h(&owner, NullHmgPoint, S::csPoint);
  int fired = 0;
  h.OnNotifyChange = [&](TPersistent* sender) {
    EXPECT_EQ(sender, &h);
    ++fired;
  };
  // A single write tells the owner CoordinateChanged first and then NotifyChange, and fires
  // OnNotifyChange once with the holder as sender.
  h.SetCoordinate(0, 1);
  EXPECT_EQ(owner.Log, (std::vector<std::string>{"CoordinateChanged", "NotifyChange"}));
  EXPECT_EQ(fired, 1);

  owner.Log.clear();
  h.BeginUpdate();
  // While updating, each write still reaches CoordinateChanged, but NotifyChange waits until
  // EndUpdate and then fires only once.
  h.SetCoordinate(0, 2);
  h.SetCoordinate(0, 3);
  EXPECT_EQ(owner.Log, (std::vector<std::string>{"CoordinateChanged", "CoordinateChanged"}));
  h.EndUpdate();
  EXPECT_EQ(owner.Log.back(), "NotifyChange");
  EXPECT_EQ(fired, 2);
  try {
    // An EndUpdate with no matching BeginUpdate throws the generic text, and the counter stays at
    // 0 rather than going negative.
    h.EndUpdate();
    ADD_FAILURE() << "unbalanced EndUpdate accepted";
  } catch (const EAssertionFailed& e) {
    EXPECT_STREQ(e.what(), "Assertion failure");
  }
  EXPECT_EQ(h.Updating(), 0);
}

TEST(CoordinatesTest, StoredFormIsFourLittleEndianFloats) {
  TGLCoordinates3 h(nullptr, {1, -2, 0.5f, 1}, S::csPoint);
  uint8_t bytes[16];
  h.WriteCoordinatesBytes(bytes);
  const uint8_t expected[16] = {0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x00, 0xC0,
                                0x00, 0x00, 0x00, 0x3F, 0x00, 0x00, 0x80, 0x3F};
  EXPECT_EQ(std::memcmp(bytes, expected, 16), 0);
  TOrderOwner owner;
  TGLCoordinates3 back(&owner, NullHmgVector, S::csVector);
  // The holder is a csVector, yet W comes back as 1: reading the stored form applies no style rule
  // and tells the owner nothing.
  back.ReadCoordinatesBytes(expected);
  EXPECT_EQ(back.AsVector(), (TVector4f{1, -2, 0.5f, 1}));
  EXPECT_TRUE(owner.Log.empty()) << "reading the stored form must not notify";
}

TEST(CoordinatesTest, FilerFormIsVersionFlagAndTheSixteenBytes) {
  // Two holders one after the other in one stream, as a component embedding them writes them.
  TGLCoordinates3 position(nullptr, {1, -2, 0.5f, 1}, S::csPoint);
  TGLCoordinates3 direction(nullptr, {0, 0, -1, 0}, S::csVector);
  TXArchiveWriter writer;
  position.WriteToFiler(writer);
  direction.WriteToFiler(writer);
  const std::vector<uint8_t> expected = {
      0x02, 0x00, 0x09, 0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x00,
      0xC0, 0x00, 0x00, 0x00, 0x3F, 0x00, 0x00, 0x80, 0x3F,  // version 0, true, (1, -2, 0.5, 1)
      0x02, 0x00, 0x09, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
      0x00, 0x00, 0x00, 0x80, 0xBF, 0x00, 0x00, 0x00, 0x00};  // version 0, true, (0, 0, -1, 0)
  EXPECT_EQ(writer.Bytes(), expected);

  TOrderOwner owner;
  TGLCoordinates3 a(&owner, NullHmgPoint, S::csPoint), b(&owner, NullHmgVector, S::csVector);
  TXArchiveReader reader(expected, "Coordinates");
  a.ReadFromFiler(reader);
  b.ReadFromFiler(reader);
  // AtEnd proves the two reads took exactly the bytes the two writes produced, with nothing left
  // over.
  EXPECT_TRUE(reader.AtEnd());
  EXPECT_EQ(a.AsVector(), position.AsVector());
  EXPECT_EQ(b.AsVector(), direction.AsVector());
  EXPECT_TRUE(owner.Log.empty()) << "reading the stream form must not notify";
  TXArchiveWriter again;
  a.WriteToFiler(again);
  b.WriteToFiler(again);
  EXPECT_EQ(again.Bytes(), expected);
}

TEST(CoordinatesTest, FilerFormWithoutDataOrBrokenLeavesTheHolder) {
  struct {
    const char* Name;
    std::vector<uint8_t> Bytes;
    const char* Error;  // null: read, holder unchanged, 3 bytes taken
  } const cases[] = {
      {"no data follows", {0x02, 0x00, 0x08, 0xAA}, nullptr},
      {"version 1", {0x02, 0x01, 0x09}, "Coordinates of version 1 cannot be read (only version 0)"},
      {"no flag",
       {0x02, 0x00, 0x02, 0x01},
       "Coordinates: value tag 0x02 at byte 2 is not a Boolean"},
      {"cut short",
       {0x02, 0x00, 0x09, 0x00, 0x00, 0x80, 0x3F},
       "Coordinates ends early: raw data needs 16 bytes at byte 3, 4 left"},
  };
  // Every case starts from (4, 5, 6, 1) and must end there. Neither a read that finds no data nor
  // a failed read changes the holder.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TGLCoordinates3 h(nullptr, {4, 5, 6, 1}, S::csPoint);
    TXArchiveReader reader(c.Bytes, "Coordinates");
    if (c.Error) {
      try {
        h.ReadFromFiler(reader);
        ADD_FAILURE() << "read";
      } catch (const EXArchiveError& e) {
        EXPECT_STREQ(e.what(), c.Error);
      }
    } else {
      h.ReadFromFiler(reader);
      // When no data follows, only the three header bytes are taken. The fourth byte is left for
      // whatever reads next.
      EXPECT_EQ(reader.Position(), 3u);
    }
    EXPECT_EQ(h.AsVector(), (TVector4f{4, 5, 6, 1}));
  }
}

}  // namespace
}  // namespace ukh
