// Reading a whole input stream into memory, as the file readers take their input.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <vector>

namespace ukh {

// Everything left in the stream: from its start when it can seek, else what it still gives.
std::vector<uint8_t> ReadStreamBytes(std::istream& stream);

}  // namespace ukh
