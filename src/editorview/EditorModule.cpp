#include "editorview/EditorModule.h"

#include "annotation/AnnotationFileSaver.h"
#include "core/Subscription.h"
#include "editor/AnnotationEditorController.h"
#include "editorview/AnnotationEditorServices.h"
#include "editorview/AnnotationEditorWindow.h"
#include "editorview/InPlaceEditorSession.h"
#include "editorview/ToolbarContext.h"

namespace tulvo {

EditorModule::EditorModule(Deps deps) : m_deps(deps)
{
    AnnotationEditorServices& services = m_deps.services;
    m_windows =
        std::make_unique<editorview::AnnotationWindowController>(editorview::AnnotationWindowController::Deps{
            .services = services.editorServices(),
            .toolbar = services.toolbarContext(),
            .saver = m_deps.saver,
            .feedback = m_deps.feedback,
            .isDark = [&services] { return services.looksDark(); },
        });
}

EditorModule::~EditorModule() = default;

void EditorModule::present(const QImage& image, double scale,
                           std::function<void(const AnnotationResult&)> onResult, SavePreparation prepareSave)
{
    open(image, scale, std::move(onResult), std::move(prepareSave), false);
}

void EditorModule::Translating::present(const QImage& image, double scale,
                                        std::function<void(const AnnotationResult&)> onResult,
                                        SavePreparation prepareSave)
{
    m_module.open(image, scale, std::move(onResult), std::move(prepareSave), true);
}

void EditorModule::open(const QImage& image, double scale,
                        std::function<void(const AnnotationResult&)> onResult, SavePreparation prepareSave,
                        bool translating)
{
    // The window hears its result once, also when it is closed by its close button.
    auto opened = std::make_shared<Subscription>(m_deps.services.editorOpened());
    m_windows->present(
        image, scale,
        [opened = std::move(opened), onResult = std::move(onResult)](const AnnotationResult& result) {
            opened->cancel();
            if (onResult) onResult(result);
        },
        std::move(prepareSave));
    editorview::AnnotationEditorWindow* window = m_windows->window();
    if (!window) return;
    // Editors translate where the application gave them translation.
    editor::AnnotationEditorController& controller = window->controller();
    controller.supportsTranslation = m_deps.services.editorServices().translation != nullptr;
    if (translating && controller.supportsTranslation && !controller.translateMode())
        controller.toggleTranslate();
}

std::unique_ptr<InPlaceAnnotationEditor> EditorModule::makeEditor(const QImage& regionImage, double scale,
                                                                  QWidget* parent)
{
    AnnotationEditorServices& services = m_deps.services;
    auto open = std::make_shared<Subscription>(services.editorOpened());
    return std::make_unique<InPlaceEditorSession>(regionImage, scale, parent, services.editorServices(),
                                                  services.toolbarContext(),
                                                  [open = std::move(open)] { open->cancel(); });
}

} // namespace tulvo
