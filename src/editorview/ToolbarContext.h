#pragma once

// What every capture toolbar's controls share, made once by the application: the texts, the one
// tooltip bubble, the colour panel and the recent colours, and the main queue for their delayed
// work (tooltip arming, recent-colour commits, copy confirmations), and the editor's commands.

#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace tulvo {
class Localizer;
class MainQueue;
struct DictionaryEntry;
} // namespace tulvo
namespace tulvo::editor {
class RecentAnnotationColors;
}

namespace tulvo::widgets {
class AnnotationTooltip;
} // namespace tulvo::widgets

namespace tulvo::editorview {

class AnnotationColorPanel;
class EditorCommands;

struct ToolbarContext {
    const Localizer* texts = nullptr;
    widgets::AnnotationTooltip* tooltip = nullptr;
    AnnotationColorPanel* colorPanel = nullptr;
    editor::RecentAnnotationColors* recentColors = nullptr;
    std::shared_ptr<MainQueue> mainQueue;
    // The editor's commands the main row shows and its keys run; a toolbar without them shows no
    // buttons but the tools' own controls and answers no keys.
    EditorCommands* commands = nullptr;
    // The desktop's dark appearance.
    bool dark = false;
    // The compact view of a dictionary entry the translate row shows for a recognised single word,
    // with the detected source language; none: the row shows its status line instead.
    std::function<QWidget*(const DictionaryEntry& entry, const std::optional<QString>& detectedLanguage,
                           QWidget* parent)>
        dictionaryEntryView = {};
};

} // namespace tulvo::editorview
