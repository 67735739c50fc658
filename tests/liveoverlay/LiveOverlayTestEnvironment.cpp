// The application object with the annotation typefaces, made before any test runs: the canvas
// measures and draws text.

#include "fakes/AnnotationFontsEnvironment.h"

namespace tulvo::liveoverlay_environment {

const ::testing::Environment* const environment = ::testing::AddGlobalTestEnvironment(
    new annotation_fonts::AnnotationFontsEnvironment("tulvo_liveoverlay_tests"));

} // namespace tulvo::liveoverlay_environment
