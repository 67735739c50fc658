// The application object with the annotation typefaces, made before any test runs: the surfaces'
// canvases measure and draw text.

#include "fakes/AnnotationFontsEnvironment.h"

namespace tulvo::presentation_environment {

const ::testing::Environment* const environment = ::testing::AddGlobalTestEnvironment(
    new annotation_fonts::AnnotationFontsEnvironment("tulvo_presentation_tests"));

} // namespace tulvo::presentation_environment
