// Whole streams into memory.
#include "engine/formats/StreamBytes.h"

#include <istream>

namespace ukh {

TByteBuffer ReadStreamBytes(std::istream& stream) {
  TByteBuffer bytes;
  // Clears earlier end-of-file or fail flags, which would make the seek fail.
  stream.clear();
  stream.seekg(0, std::ios::end);
  const std::streamoff end = stream.tellg();
  // tellg gives -1 when the stream cannot seek.
  if (end >= 0) {
    stream.seekg(0, std::ios::beg);
    bytes.resize(size_t(end));
    stream.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(end));
    // Shrinks to what was read if the stream gave fewer bytes.
    bytes.resize(size_t(stream.gcount()));
    return bytes;
  }
  // Not seekable: read what is there.
  stream.clear();
  char block[65536];
  // The last partial block makes read fail while gcount is still above zero, so it is kept too.
  while (stream.read(block, sizeof block) || stream.gcount() > 0)
    bytes.insert(bytes.end(), block, block + stream.gcount());
  return bytes;
}

}  // namespace ukh
