// Fitting translations measures text: the application object with the annotation typefaces, made
// before any test runs.

#include "fakes/AnnotationFontsEnvironment.h"

namespace tulvo::translation_pipeline_environment {

const ::testing::Environment* const environment = ::testing::AddGlobalTestEnvironment(
    new annotation_fonts::AnnotationFontsEnvironment("tulvo_translationpipeline_tests"));

} // namespace tulvo::translation_pipeline_environment
