// The viewer without a display: one frame of a model drawn on a headless EGL context, as a
// picture or a PNG file.
#pragma once

#include "engine/formats/Picture.h"
#include "tools/viewer/ViewerArguments.h"

namespace ukh {

class TModelView;

// One frame of the view at that size, rows top to bottom.
TRGBAImage RenderSnapshot(TModelView& view, int width, int height);

// --snapshot: the file given, seen from the arguments' yaw and pitch, written to the PNG they
// name. Throws with the reader's or the writer's message.
void WriteSnapshot(const TViewerArguments& arguments);

}  // namespace ukh
