// The keyframer's data as the 3DS import keeps it: the reference and animation transforms of
// an object, and its key tracks (scale, rotation, position, colour, target, cut-off, hotspot,
// roll), loaded but never played.
#pragma once

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/formats/Types3DS.h"
#include "engine/math/Matrix.h"

namespace ukh {

// The defaults are the identity transform and zeros, so an object without keys keeps its reference
// placement.
struct TGLFile3DSAnimationData {
  TMatrix4f ModelMatrix = IdentityHmgMatrix;
  TVector4f Color{0, 0, 0, 0};
  TVector3f TargetPos{0, 0, 0};
  float SpotLightCutOff = 0, HotSpot = 0, Roll = 0;
};

// One key track of a keyframer record: the key headers and their values, Components floats
// per key. Tracks are loaded but never evaluated, playback being off.
class TGLFile3DSAnimationKeys {
 public:
  virtual ~TGLFile3DSAnimationKeys() = default;
  virtual const char* TrackName() const = 0;
  int Count() const { return int(FKeys.size()); }
  int Components() const { return FComponents; }
  const std::vector<TKeyHeader3DS>& Keys() const { return FKeys; }
  const std::vector<float>& Values() const { return FValues; }

 protected:
  // Components fixes how many floats make up one key's value.
  explicit TGLFile3DSAnimationKeys(int components) : FComponents(components) {}
  template <class T>
  void Load(const std::vector<TKeyHeader3DS>& keys, const std::vector<T>& values);

 private:
  int FComponents;
  std::vector<TKeyHeader3DS> FKeys;
  std::vector<float> FValues;
};

// Each track class fixes its component count and display name; LoadData only forwards to the
// protected Load, so any value type of whole floats can be loaded.
#define UKH_3DS_TRACK(Name, Components, Title)                                    \
  class Name : public TGLFile3DSAnimationKeys {                                   \
   public:                                                                        \
    Name() : TGLFile3DSAnimationKeys(Components) {}                               \
    const char* TrackName() const override { return Title; }                      \
    template <class T>                                                            \
    void LoadData(const std::vector<TKeyHeader3DS>& k, const std::vector<T>& v) { \
      Load(k, v);                                                                 \
    }                                                                             \
  };
// Rotation keys take 4 floats; scale, position, colour and target take 3; cut-off, hotspot and
// roll take 1.
UKH_3DS_TRACK(TGLFile3DSScaleAnimationKeys, 3, "scale")
UKH_3DS_TRACK(TGLFile3DSRotationAnimationKeys, 4, "rotation")
UKH_3DS_TRACK(TGLFile3DSPositionAnimationKeys, 3, "position")
UKH_3DS_TRACK(TGLFile3DSColorAnimationKeys, 3, "color")
UKH_3DS_TRACK(TTGLFile3DSPositionAnimationKeys, 3, "target position")
UKH_3DS_TRACK(TGLFile3DSSpotLightCutOffAnimationKeys, 1, "cut-off")
UKH_3DS_TRACK(TGLFile3DSLightHotSpotAnimationKeys, 1, "hotspot")
UKH_3DS_TRACK(TGLFile3DSRollAnimationKeys, 1, "roll")
#undef UKH_3DS_TRACK

class TGLFile3DSAnimationKeyList {
 public:
  int Count() const { return int(FList.size()); }
  TGLFile3DSAnimationKeys* operator[](int i) const { return FList.at(size_t(i)).get(); }
  void Add(std::unique_ptr<TGLFile3DSAnimationKeys> keys) { FList.push_back(std::move(keys)); }
  void Clear() { FList.clear(); }

 private:
  std::vector<std::unique_ptr<TGLFile3DSAnimationKeys>> FList;
};

template <class T>
void TGLFile3DSAnimationKeys::Load(const std::vector<TKeyHeader3DS>& keys,
                                   const std::vector<T>& values) {
  // Compile-time check that a value type is made of whole floats, so it can be copied float by
  // float.
  static_assert(sizeof(T) % sizeof(float) == 0);
  FKeys = keys;
  // Headers and values are paired by index, and any surplus on either side is dropped; e.g. 5
  // headers and 3 values give 3 keys, or 9 floats in a 3-component track.
  const size_t n = std::min(keys.size(), values.size());
  FKeys.resize(n);
  FValues.resize(n * size_t(FComponents));
  // Copies no more floats than the track holds per key; e.g. a 4-float value in a 3-component
  // track copies 3. When the type has fewer floats than that, the rest of each slot is not written
  // here.
  const size_t each = std::min(sizeof(T) / sizeof(float), size_t(FComponents));
  for (size_t i = 0; i < n; ++i)
    std::memcpy(&FValues[i * size_t(FComponents)], &values[i], each * sizeof(float));
}

}  // namespace ukh
