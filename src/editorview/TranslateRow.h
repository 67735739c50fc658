#pragma once

// The toolbar's row while the editor shows translate mode: how the translation is going (or the
// dictionary entry of a recognised single word), translate again, copy the translations, the engine
// menu and the target-language menu (with "make it the default"). A pair whose language data is not
// installed is only named, with the package that provides it: the program installs nothing itself,
// so the row offers nothing to press for it. It holds no translation logic: every action calls the
// controller or its translation host.
//
// A copy that worked turns the copy button into a green check mark until 2 s after it. The
// confirmation belongs to the toolbar, so a row made again for the same toolbar shows it until it
// runs out.

#include "editorview/ToolbarContext.h"

#include "core/Lifetime.h"
#include "editorview/CopiedFeedback.h"
#include "translation/DictionaryEntry.h"
#include "widgets/BarButton.h"

#include <QPointer>
#include <QWidget>

#include <optional>
#include <vector>

class QHBoxLayout;
class QLabel;

namespace tulvo {
class MainQueue;
}
namespace tulvo::editor {
class AnnotationEditorController;
}

namespace tulvo::editorview {

class TranslateRow final : public QWidget {
    Q_OBJECT

public:
    static constexpr int kSpacing = 8;
    static constexpr int kHeight = 28;
    static constexpr double kButtonSide = 34;
    static constexpr double kStatusPoints = 11;
    static constexpr int kStatusMaxWidth = 520;
    // A missing pair's text says which package to install, the one thing left to do, so it may take
    // the room of its longest translation to read whole.
    static constexpr int kPackStatusMaxWidth = 900;
    static constexpr int kDictionaryMaxWidth = 300;

    // `feedback` is the toolbar's (see CopiedFeedback::of); without one the row keeps its
    // own.
    TranslateRow(editor::AnnotationEditorController& controller, const ToolbarContext& context,
                 CopiedFeedback* feedback = nullptr, QWidget* parent = nullptr);
    ~TranslateRow() override;

    void refresh();

    // The status line for the editor's translation state.
    QString statusText() const;
    // Whether the status line reads as a problem (red).
    bool statusIsProblem() const;
    // The target the target menu treats as current: the first translated element's language while
    // ready, else the stored target.
    QString currentTargetLanguage() const;
    // The menus' entries as they would open now.
    std::vector<widgets::BarMenuEntry> engineEntries() const;
    std::vector<widgets::BarMenuEntry> targetEntries() const;
    bool showsCopiedFeedback() const { return m_feedback && m_feedback->isShown(); }

    QLabel* statusLabel() const { return m_status; }
    // The dictionary entry shown in place of the status line, if any.
    QWidget* dictionaryView() const { return m_dictionaryView; }
    widgets::BarButton* redoButton() const { return m_redo; }
    widgets::BarButton* copyButton() const { return m_copy; }
    widgets::BarMenuButton* engineMenuButton() const { return m_engines; }
    widgets::BarMenuButton* targetMenuButton() const { return m_targets; }

private:
    QString text(const QString& key) const;
    void copyTranslations();
    void showFeedback();
    void showDictionary();

    QPointer<editor::AnnotationEditorController> m_controller;
    ToolbarContext m_context;
    QHBoxLayout* m_layout = nullptr;
    QLabel* m_status = nullptr;
    QPointer<QWidget> m_dictionaryView;
    // The entry the dictionary view shows.
    std::optional<DictionaryEntry> m_shownEntry;
    widgets::BarButton* m_redo = nullptr;
    widgets::BarButton* m_copy = nullptr;
    widgets::BarMenuButton* m_engines = nullptr;
    widgets::BarMenuButton* m_targets = nullptr;
    QPointer<CopiedFeedback> m_feedback;
};

} // namespace tulvo::editorview
