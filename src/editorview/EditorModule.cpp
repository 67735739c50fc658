#include "editorview/EditorModule.h"

#include "annotation/AnnotationFileSaver.h"
#include "editor/AnnotationEditorController.h"
#include "editor/AnnotationElementClipboard.h"
#include "editor/PasteboardEditorClipboard.h"
#include "editor/RecentAnnotationColors.h"
#include "editorview/AnnotationColorPanel.h"
#include "editorview/AnnotationEditorWindow.h"
#include "editorview/AnnotationTooltip.h"
#include "editorview/EditorCommands.h"
#include "editorview/InPlaceEditorSession.h"
#include "editorview/ToolbarContext.h"
#include "localization/Localization.h"
#include "settings/Appearance.h"
#include "settings/CaptureProcessVisibility.h"
#include "settings/DesktopAppearance.h"
#include "settings/SettingsService.h"

#include <QApplication>
#include <QStyleHints>

namespace tulvo {

EditorModule::EditorModule(Deps deps)
    : m_deps(std::move(deps)),
      m_clipboard(std::make_shared<editor::PasteboardEditorClipboard>(
          m_deps.pasteboard, m_deps.ownPasteboardWrites, m_deps.executor, m_deps.mainQueue)),
      m_elements(std::make_unique<editor::AnnotationElementClipboard>()),
      m_recentColors(std::make_unique<editor::RecentAnnotationColors>(m_deps.settings, m_deps.mainQueue)),
      // Whether other programs may capture the editor's floating bubbles, as the settings say now.
      m_tooltip(std::make_unique<editorview::AnnotationTooltip>(
          editorview::makeQtPointerScreens(),
          [&settings = m_deps.settings] {
              return CaptureProcessVisibility::settledChromeSharingType(settings.current());
          })),
      m_colorPanel(std::make_unique<editorview::AnnotationColorPanel>()),
      // Nothing here reads an editor's picture for its OCR mode: the mode is not offered.
      m_commands(std::make_unique<editorview::EditorCommands>(m_deps.commands, false))
{
    m_windows =
        std::make_unique<editorview::AnnotationWindowController>(editorview::AnnotationWindowController::Deps{
            .services = editorServices(),
            .toolbar = toolbarContext(),
            .saver = m_deps.saver,
            .feedback = m_deps.feedback,
            .isDark = [this] { return looksDark(); },
        });
}

EditorModule::~EditorModule() = default;

editor::EditorServices EditorModule::editorServices()
{
    return {.mainQueue = m_deps.mainQueue,
            .clock = m_deps.clock,
            .settings = &m_deps.settings,
            .clipboard = m_clipboard.get(),
            .elementClipboard = m_elements.get(),
            .recentColors = m_recentColors.get(),
            .doubleClickInterval = QGuiApplication::styleHints()->mouseDoubleClickInterval() / 1000.0};
}

editorview::ToolbarContext EditorModule::toolbarContext()
{
    return {.texts = &m_deps.texts,
            .tooltip = m_tooltip.get(),
            .colorPanel = m_colorPanel.get(),
            .recentColors = m_recentColors.get(),
            .mainQueue = m_deps.mainQueue,
            .commands = m_commands.get(),
            .dark = looksDark()};
}

bool EditorModule::looksDark() const
{
    // The program's appearance setting decides; "system" follows the desktop.
    return resolvedIsDark(m_deps.settings.current().appearanceMode, m_deps.appearance.systemIsDark());
}

void EditorModule::present(const QImage& image, double scale,
                           std::function<void(const AnnotationResult&)> onResult, SavePreparation prepareSave)
{
    m_clipboard->editorOpened();
    // The window hears its result once, also when it is closed by its close button.
    m_windows->present(
        image, scale,
        [clipboard = std::weak_ptr(m_clipboard),
         onResult = std::move(onResult)](const AnnotationResult& result) {
            if (const auto open = clipboard.lock()) open->editorClosed();
            if (onResult) onResult(result);
        },
        std::move(prepareSave));
}

std::unique_ptr<InPlaceAnnotationEditor> EditorModule::makeEditor(const QImage& regionImage, double scale,
                                                                  QWidget* parent)
{
    m_clipboard->editorOpened();
    return std::make_unique<InPlaceEditorSession>(regionImage, scale, parent, editorServices(),
                                                  toolbarContext(), [clipboard = std::weak_ptr(m_clipboard)] {
                                                      if (const auto open = clipboard.lock())
                                                          open->editorClosed();
                                                  });
}

} // namespace tulvo
