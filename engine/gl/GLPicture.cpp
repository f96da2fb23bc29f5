// Picture loading: the whole file is read (bounded by the largest picture the decoders
// accept) and decoded before the picture changes.
#include "engine/gl/GLPicture.h"

#include <filesystem>
#include <fstream>

namespace ukh {

void TGLPicture::LoadFromFile(const std::string& fileName) {
  std::error_code ec;
  // The size is checked before the file is opened, so an oversized file is refused without being
  // read. The bound is four bytes per pixel of the largest picture plus one mebibyte.
  const auto size = std::filesystem::file_size(fileName, ec);
  if (ec) throw EPictureError(fileName, "cannot be opened (" + ec.message() + ")");
  if (size > kMaxPicturePixels * 4 + (1u << 20))
    throw EPictureError(fileName, "file is too large");
  std::ifstream in(fileName, std::ios::binary);
  if (!in) throw EPictureError(fileName, "cannot be opened");
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size()));
  // Fewer bytes than the reported size throws here, so a truncated buffer is never decoded.
  if (in.gcount() != std::streamsize(bytes.size()))
    throw EPictureError(fileName, "read failed");
  // Decoding finishes before SetGraphic runs, so a throw from DecodeGraphic leaves FGraphic as it
  // was and fires no OnChange.
  SetGraphic(DecodeGraphic(bytes.data(), bytes.size(), fileName));
}

void TGLPicture::ReadData(const uint8_t* data, size_t size, const std::string& objectName) {
  // The result is built in a local first, so an exception from ReadPictureData leaves FGraphic
  // untouched. An empty optional clears the graphic and still fires OnChange.
  std::optional<TGLGraphic> g = ReadPictureData(data, size, objectName);
  FGraphic = std::move(g);
  Changed();
}

void TGLPicture::SetGraphic(TGLGraphic graphic) {
  FGraphic = std::move(graphic);
  Changed();
}

void TGLPicture::Clear() {
  FGraphic.reset();
  Changed();
}

void TGLPicture::Assign(const TGLPicture& source) {
  // Assigning a picture to itself returns with no change event.
  if (&source == this) return;
  FGraphic = source.FGraphic;
  Changed();
}

}  // namespace ukh
