// The application object with the annotation typefaces, made before any test runs: the live
// drawing canvas measures and draws text.

#include "fakes/AnnotationFontsEnvironment.h"

namespace tulvo::screenrecorder_drawing_environment {

const ::testing::Environment* const environment = ::testing::AddGlobalTestEnvironment(
    new annotation_fonts::AnnotationFontsEnvironment("tulvo_screenrecorder_tests"));

} // namespace tulvo::screenrecorder_drawing_environment
