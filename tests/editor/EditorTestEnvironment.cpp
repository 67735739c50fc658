// The application object with the annotation typefaces, made before any test runs.

#include "fakes/AnnotationFontsEnvironment.h"

namespace tulvo::editor_environment {

const ::testing::Environment* const environment = ::testing::AddGlobalTestEnvironment(
    new annotation_fonts::AnnotationFontsEnvironment("tulvo_editor_tests"));

} // namespace tulvo::editor_environment
