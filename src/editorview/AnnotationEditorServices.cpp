#include "editorview/AnnotationEditorServices.h"

#include "editor/AnnotationEditorController.h"
#include "editor/AnnotationElementClipboard.h"
#include "editor/PasteboardEditorClipboard.h"
#include "editor/RecentAnnotationColors.h"
#include "editorview/AnnotationColorPanel.h"
#include "editorview/EditorCommands.h"
#include "editorview/EditorTranslation.h"
#include "editorview/ToolbarContext.h"
#include "interfacesettings/LookSettings.h"
#include "localization/Localization.h"
#include "settings/Appearance.h"
#include "settings/DesktopAppearance.h"
#include "settings/SettingsService.h"
#include "system/CaptureProcessVisibility.h"
#include "system/CaptureSharingSettings.h"
#include "widgets/AnnotationTooltip.h"

#include <QGuiApplication>
#include <QStyleHints>

namespace tulvo {

struct AnnotationEditorServices::Parts {
    // Shared with the editors' close hooks, which may run after the services are gone (an overlay
    // marking up in place is deleted later than the module that made its editor).
    std::shared_ptr<editor::PasteboardEditorClipboard> clipboard;
    std::unique_ptr<editor::AnnotationElementClipboard> elements;
    std::unique_ptr<editor::RecentAnnotationColors> recentColors;
    std::unique_ptr<widgets::AnnotationTooltip> tooltip;
    std::unique_ptr<editorview::AnnotationColorPanel> colorPanel;
    std::unique_ptr<editorview::EditorCommands> commands;
};

AnnotationEditorServices::AnnotationEditorServices(Deps deps) : m_deps(std::move(deps)) {}

AnnotationEditorServices::~AnnotationEditorServices() = default;

AnnotationEditorServices::Parts& AnnotationEditorServices::parts()
{
    if (m_parts) return *m_parts;
    auto made = std::make_unique<Parts>();
    made->clipboard = std::make_shared<editor::PasteboardEditorClipboard>(
        m_deps.pasteboard, m_deps.ownPasteboardWrites, m_deps.executor, m_deps.mainQueue);
    made->elements = std::make_unique<editor::AnnotationElementClipboard>();
    made->recentColors = std::make_unique<editor::RecentAnnotationColors>(m_deps.settings, m_deps.mainQueue);
    // Whether other programs may capture the editor's floating bubbles, as the settings say now.
    made->tooltip = std::make_unique<widgets::AnnotationTooltip>(
        widgets::makeQtPointerScreens(), [&settings = m_deps.settings] {
            return CaptureProcessVisibility::settledChromeSharingType(
                settings.current<CaptureSharingSettings>());
        });
    made->colorPanel = std::make_unique<editorview::AnnotationColorPanel>();
    // The OCR command is there when text can be read; an editor that reads none hides its button.
    made->commands = std::make_unique<editorview::EditorCommands>(
        m_deps.commands, m_deps.textRecognition != nullptr, m_deps.translation != nullptr);
    m_parts = std::move(made);
    return *m_parts;
}

editor::EditorServices AnnotationEditorServices::editorServices()
{
    Parts& shared = parts();
    return {.mainQueue = m_deps.mainQueue,
            .clock = m_deps.clock,
            .settings = &m_deps.settings,
            .clipboard = shared.clipboard.get(),
            .elementClipboard = shared.elements.get(),
            .recentColors = shared.recentColors.get(),
            .doubleClickInterval = QGuiApplication::styleHints()->mouseDoubleClickInterval() / 1000.0,
            .translationPipeline = m_deps.translation ? &m_deps.translation->translationPipeline() : nullptr,
            .translation = m_deps.translation ? &m_deps.translation->editorTranslationHost() : nullptr};
}

editorview::ToolbarContext AnnotationEditorServices::toolbarContext()
{
    Parts& shared = parts();
    return {.texts = &m_deps.texts,
            .tooltip = shared.tooltip.get(),
            .colorPanel = shared.colorPanel.get(),
            .recentColors = shared.recentColors.get(),
            .mainQueue = m_deps.mainQueue,
            .commands = shared.commands.get(),
            .dark = looksDark(),
            .dictionaryEntryView =
                m_deps.translation
                    ? std::function([translation = m_deps.translation](
                                        const DictionaryEntry& entry,
                                        const std::optional<QString>& detectedLanguage, QWidget* parent) {
                          return translation->dictionaryEntryView(entry, detectedLanguage, parent);
                      })
                    : nullptr};
}

Subscription AnnotationEditorServices::editorOpened()
{
    const std::shared_ptr<editor::PasteboardEditorClipboard>& clipboard = parts().clipboard;
    clipboard->editorOpened();
    return Subscription([weak = std::weak_ptr(clipboard)] {
        if (const auto open = weak.lock()) open->editorClosed();
    });
}

bool AnnotationEditorServices::looksDark() const
{
    // The program's appearance setting decides; "system" follows the desktop.
    return resolvedIsDark(m_deps.settings.current<LookSettings>().appearanceMode,
                          m_deps.appearance.systemIsDark());
}

} // namespace tulvo
