// The application object with the annotation typefaces, made before any test runs: the live
// drawing canvas measures and draws text.

#include "fakes/AnnotationFontsEnvironment.h"

namespace tulvo::recordingsession_drawing_environment {

const ::testing::Environment* const environment = ::testing::AddGlobalTestEnvironment(
    new annotation_fonts::AnnotationFontsEnvironment("tulvo_recordingsession_tests"));

} // namespace tulvo::recordingsession_drawing_environment
