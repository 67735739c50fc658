// The application the live overlay's view tests need, with the annotation typefaces.

#include "fakes/AnnotationWidgetsEnvironment.h"

namespace tulvo::liveoverlayview_environment {

const ::testing::Environment* const environment = ::testing::AddGlobalTestEnvironment(
    new annotation_fonts::AnnotationWidgetsEnvironment("tulvo_liveoverlayview_tests"));

} // namespace tulvo::liveoverlayview_environment
