// E3DSError, the failure of the 3DS reader, and its fixed message texts.
#pragma once

#include <string>

#include "engine/base/Exception.h"

namespace ukh {

// The single failure type the 3DS reader throws. The message goes to Exception unchanged, so
// callers can tell failures apart only by their text, and these fixed texts are compared or shown
// as they are.
class E3DSError : public Exception {
 public:
  explicit E3DSError(const std::string& message) : Exception(message) {}
};

inline constexpr const char* cErr3DSNotCreated =
    "The database passed as an argument has not be created yet.";
inline constexpr const char* cErr3DSWrongDatabase =
    "The database passed as an argument is the wrong kind of\rdatabase for this function.";
inline constexpr const char* cErr3DSWrongObject =
    "The Name passed to the functions exists but is not the type of object asked for.\r"
    "For example asking for a mesh object with the GetCameraByName3DS function.";
// The \r characters inside these texts are carriage returns that stay part of the message. Whoever
// displays it decides how they render.
inline constexpr const char* cErr3DSInvalidChunk =
    "An invalid Chunk structure was encountered while reading\rthe database. Usually caused by "
    "a corrupt database or file.";
inline constexpr const char* cErr3DSNoMemory = "Not enough memory to complete operation.";

}  // namespace ukh
