// The headless viewer of the pixel tests and benchmarks: the EGL platform's viewer host.
#pragma once

#include "platform/egl/EGLViewerHost.h"

namespace ukh::test {

using THeadlessViewer = platform::TEGLViewerHost;

}  // namespace ukh::test
