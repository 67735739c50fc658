#include "editorview/EditorServicesModule.h"

namespace tulvo {

EditorServicesModule::EditorServicesModule(Deps deps) : AnnotationEditorServices(std::move(deps)) {}

EditorServicesModule::~EditorServicesModule() = default;

void EditorServicesModule::start() {}

void EditorServicesModule::stop() {}

} // namespace tulvo
