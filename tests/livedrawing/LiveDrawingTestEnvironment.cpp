// The application object with the annotation typefaces, made before any test runs: the live
// canvases of the drawing surfaces measure and draw text.

#include "fakes/AnnotationFontsEnvironment.h"

namespace tulvo::livedrawing_environment {

const ::testing::Environment* const environment = ::testing::AddGlobalTestEnvironment(
    new annotation_fonts::AnnotationFontsEnvironment("tulvo_livedrawing_tests"));

} // namespace tulvo::livedrawing_environment
