#pragma once

// Whether this process can analyse images for Live Text, and the engine it uses. The application
// installs the engine at launch when text recognition works on this machine; until then (and in a
// process that never installs one) image analysis is unsupported and Live Text stays off.
//
// May be used from any thread.

#include "shared/livetext/ImageAnalysis.h"

#include <memory>

namespace tulvo::LiveTextImageSupport {

// Replaces the process's engine; null makes image analysis unsupported again.
void install(std::shared_ptr<const ImageAnalysisEngine> engine);

// The installed engine, or null.
std::shared_ptr<const ImageAnalysisEngine> engine();

// Whether an engine is installed.
bool isSupported();

} // namespace tulvo::LiveTextImageSupport
