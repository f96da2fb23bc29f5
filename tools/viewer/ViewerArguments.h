// The viewer's command line: the model files to show in turn, or one file to render headless
// into a PNG (--snapshot), with the picture's size and the angles it is seen from.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/base/Exception.h"

namespace ukh {

class EViewerUsage : public Exception {
 public:
  using Exception::Exception;
};

struct TViewerArguments {
  static constexpr float cDefaultYaw = 150;  // from the front right of a model facing -Z
  static constexpr float cDefaultPitch = 20;

  std::vector<std::string> Files;
  std::optional<std::string> Snapshot;  // the PNG to write
  int Width = 800, Height = 600;
  float Yaw = cDefaultYaw, Pitch = cDefaultPitch;
  bool Help = false;
};

// The usage text, for --help and after a usage error.
extern const char* const cViewerUsage;

// Throws EViewerUsage naming the argument that is wrong.
TViewerArguments ParseViewerArguments(const std::vector<std::string>& arguments);

// The local files of a drop: a text/uri-list ("file:///a%20b.3ds", one a line, comments
// starting with #) or plain paths, one a line. Other schemes are left out.
std::vector<std::string> DroppedFiles(const std::string& text);

}  // namespace ukh
