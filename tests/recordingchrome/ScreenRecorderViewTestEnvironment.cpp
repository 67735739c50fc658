// The application the screen recording's window tests need, with the annotation typefaces.

#include "fakes/AnnotationWidgetsEnvironment.h"

namespace tulvo::recordingchrome_environment {

const ::testing::Environment* const environment = ::testing::AddGlobalTestEnvironment(
    new annotation_fonts::AnnotationWidgetsEnvironment("tulvo_recordingchrome_tests"));

} // namespace tulvo::recordingchrome_environment
