// The PNG encoder, on libpng's simplified writing interface (to memory, so that a file is only
// created once the whole picture has been encoded).
#include "engine/formats/PngWriter.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace ukh {

std::vector<uint8_t> EncodePng(const TRGBAImage& image, const std::string& fileName) {
  if (image.Width <= 0 || image.Height <= 0)
    throw EPictureError(fileName, "cannot write a picture of " + std::to_string(image.Width) +
                                      " x " + std::to_string(image.Height) + " pixels");
  const uint64_t pixels = uint64_t(image.Width) * uint64_t(image.Height);
  if (pixels > kMaxPicturePixels)
    throw EPictureError(fileName, std::to_string(image.Width) + " x " +
                                      std::to_string(image.Height) + " pixels is too large");
  if (image.Pixels.size() != pixels * 4)
    throw EPictureError(fileName, "the picture holds " + std::to_string(image.Pixels.size()) +
                                      " bytes instead of " + std::to_string(pixels * 4));

  // Without alpha the fourth byte is dropped, so the file is the 24-bit picture it shows.
  std::vector<uint8_t> rgb;
  const uint8_t* source = image.Pixels.data();
  if (!image.HasAlpha) {
    rgb.resize(pixels * 3);
    for (uint64_t i = 0; i < pixels; ++i) std::memcpy(&rgb[i * 3], &image.Pixels[i * 4], 3);
    source = rgb.data();
  }

  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  png.width = png_uint_32(image.Width);
  png.height = png_uint_32(image.Height);
  png.format = image.HasAlpha ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
  png_alloc_size_t size = 0;
  std::vector<uint8_t> bytes;
  // The first call measures; a second one writes into a buffer of that size.
  if (png_image_write_to_memory(&png, nullptr, &size, 0, source, 0, nullptr)) {
    bytes.resize(size);
    if (png_image_write_to_memory(&png, bytes.data(), &size, 0, source, 0, nullptr)) {
      bytes.resize(size);
      return bytes;
    }
  }
  const std::string reason = png.message;
  png_image_free(&png);
  throw EPictureError(fileName, "cannot be encoded as PNG (" + reason + ")");
}

void SavePng(const TRGBAImage& image, const std::string& fileName) {
  const std::vector<uint8_t> bytes = EncodePng(image, fileName);
  std::FILE* file = std::fopen(fileName.c_str(), "wb");
  if (!file)
    throw EPictureError(fileName, std::string("cannot be written (") + std::strerror(errno) + ")");
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  const int writeError = errno;
  const bool closed = std::fclose(file) == 0;
  if (!written || !closed) {
    const int error = !written ? writeError : errno;
    // Only a file of our own making is taken away, never a device or a pipe named as output.
    std::error_code ec;
    if (std::filesystem::is_regular_file(fileName, ec)) std::filesystem::remove(fileName, ec);
    throw EPictureError(fileName, std::string("cannot be written (") + std::strerror(error) + ")");
  }
}

}  // namespace ukh
