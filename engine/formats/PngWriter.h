// The PNG encoder, on libpng: an RGBA8 picture to PNG bytes or to a file. A picture without
// alpha is written as 24-bit RGB.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/formats/Picture.h"

namespace ukh {

// Throws EPictureError naming `fileName` when the picture is empty or its pixel count does not
// match its size, or when libpng refuses it.
std::vector<uint8_t> EncodePng(const TRGBAImage& image, const std::string& fileName);
// Writes the file, replacing one of that name; a failed write leaves no partial file behind.
void SavePng(const TRGBAImage& image, const std::string& fileName);

}  // namespace ukh
