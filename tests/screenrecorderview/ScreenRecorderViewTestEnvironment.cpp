// The application the screen recording's window tests need, with the annotation typefaces.

#include "fakes/AnnotationWidgetsEnvironment.h"

namespace tulvo::screenrecorderview_environment {

const ::testing::Environment* const environment = ::testing::AddGlobalTestEnvironment(
    new annotation_fonts::AnnotationWidgetsEnvironment("tulvo_screenrecorderview_tests"));

} // namespace tulvo::screenrecorderview_environment
