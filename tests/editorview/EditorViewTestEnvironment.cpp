// The application the editor's view tests need, with the annotation typefaces.

#include "fakes/AnnotationWidgetsEnvironment.h"

namespace tulvo::editorview_environment {

const ::testing::Environment* const environment = ::testing::AddGlobalTestEnvironment(
    new annotation_fonts::AnnotationWidgetsEnvironment("tulvo_editorview_tests"));

} // namespace tulvo::editorview_environment
