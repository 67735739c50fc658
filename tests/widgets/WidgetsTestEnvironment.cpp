// The application the widget tests need, with the annotation typefaces.

#include "fakes/AnnotationWidgetsEnvironment.h"

namespace tulvo::widgets_environment {

const ::testing::Environment* const environment = ::testing::AddGlobalTestEnvironment(
    new annotation_fonts::AnnotationWidgetsEnvironment("tulvo_widgets_tests"));

} // namespace tulvo::widgets_environment
