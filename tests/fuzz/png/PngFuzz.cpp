// libFuzzer target for PNG files through the picture layer (the decoder chosen by the
// extension, as a texture file is read): any input either decodes to an image of the size it
// claims, within the picture limit, or fails with EPictureError; nothing else may happen.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "engine/formats/Picture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    const ukh::TRGBAImage image = ukh::DecodePicture(data, size, "fuzz.png");
    if (image.Width <= 0 || image.Height <= 0 ||
        uint64_t(image.Width) * uint64_t(image.Height) > ukh::kMaxPicturePixels ||
        image.Pixels.size() != size_t(image.Width) * size_t(image.Height) * 4)
      std::abort();
  } catch (const ukh::EPictureError&) {
  }
  return 0;
}
