#pragma once

// The card's stacked layout: the source section (source editor, its dictionary entry for one word,
// pin and copy), then one section per engine in the user's engine order. An engine section has a
// header (reorder grip, chevron, name, a default badge on the first, a status badge) and, while
// open, a body that follows the engine's status. Dragging a section by its grip reorders the engines
// and stores the new order as the user's list. The whole column scrolls in the card. Main thread only.

#include "translation/TranslationProviderConfiguration.h"

#include <QWidget>

#include <map>
#include <vector>

class QLabel;

namespace tulvo {

class DictionaryEntryView;
class TranslationCardActionRow;
class TranslationCardEditor;
class TranslationCardEngineBody;
class TranslationCardPackPrompt;
class TranslationCardSourceTitle;
class TranslationCardSpinner;
class TranslationCardStatusLine;
class TranslationCardTargetChooser;
class VerticalReorderList;
struct TranslationResultViewContext;

// One engine's section.
class TranslationCardEngineSection final : public QWidget {
    Q_OBJECT

public:
    static constexpr double kHeaderPaddingX = 8;
    static constexpr double kHeaderPaddingY = 6;
    static constexpr double kGripWidth = 14;
    static constexpr double kGripHeight = 18;
    static constexpr double kRunningHeight = 50;
    static constexpr double kMinimumEditorHeight = 38;
    static constexpr double kHeaderHoverOpacity = 0.06;

    // What the open body shows.
    enum class Body { closed, pack, chooser, failed, running, box };
    // The header's badge.
    enum class Badge { none, spinner, dot, warning, download, globe };

    TranslationCardEngineSection(TranslationResultViewContext& context,
                                 TranslationProviderConfiguration engine, QWidget* parent = nullptr);

    const TranslationProviderConfiguration& engine() const { return m_engine; }
    void setEngine(TranslationProviderConfiguration engine, int index);
    int index() const { return m_index; }
    void refresh();

    Body body() const;
    Badge badge() const;
    bool showsDefaultBadge() const { return m_index == 0; }
    // Whether this is the primary engine (the first of the user's list).
    bool isPrimary() const;

    QWidget* header() const { return m_header; }
    // The heading: the engine's name and its "Default" capsule.
    QLabel* nameLabel() const { return m_name; }
    QLabel* defaultLabel() const { return m_default; }
    QWidget* grip() const { return m_grip; }
    TranslationCardEditor* editor() const { return m_editor; }
    TranslationCardActionRow* actions() const { return m_actions; }
    DictionaryEntryView* targetEntry() const { return m_targetEntry; }
    TranslationCardStatusLine* statusLine() const;
    TranslationCardPackPrompt* packPrompt() const;
    TranslationCardTargetChooser* targetChooser() const;
    QLabel* failureLabel() const;
    // The editor's fixed height now.
    int editorHeight() const;

    // The view's answer to a target chosen in the chooser.
    std::function<void(const QString&)> onChooseTarget;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TranslationResultViewContext& m_context;
    TranslationProviderConfiguration m_engine;
    int m_index = 0;
    QWidget* m_header = nullptr;
    QWidget* m_grip = nullptr;
    QLabel* m_name = nullptr;
    QLabel* m_default = nullptr;
    TranslationCardSpinner* m_spinner = nullptr;
    QWidget* m_badge = nullptr;
    QWidget* m_divider = nullptr;
    TranslationCardEngineBody* m_body = nullptr;
    QWidget* m_box = nullptr;
    TranslationCardEditor* m_editor = nullptr;
    QWidget* m_entryDivider = nullptr;
    DictionaryEntryView* m_targetEntry = nullptr;
    TranslationCardActionRow* m_actions = nullptr;
    // The height the editor's text last reported; none before the first report.
    std::optional<double> m_editorHeight;
};

class TranslationResultSections final : public QWidget {
    Q_OBJECT

public:
    static constexpr double kSpacing = 6;
    static constexpr double kCornerRadius = 8;
    static constexpr double kMinimumSourceHeight = 54;
    static constexpr double kMaximumSourceHeight = 150;

    explicit TranslationResultSections(TranslationResultViewContext& context, QWidget* parent = nullptr);

    // Reads the model and the engine list again.
    void refresh();

    QWidget* sourceSection() const { return m_source; }
    TranslationCardEditor* sourceEditor() const { return m_sourceEditor; }
    TranslationCardActionRow* sourceActions() const { return m_sourceActions; }
    TranslationCardSourceTitle* sourceTitle() const { return m_sourceTitle; }
    DictionaryEntryView* sourceEntry() const { return m_sourceEntry; }
    VerticalReorderList* engineList() const { return m_list; }
    std::vector<TranslationCardEngineSection*> engineSections() const;
    // The source editor's fixed height now.
    int sourceEditorHeight() const;

    // The view's answer to a target chosen in a chooser.
    std::function<void(const QString&)> onChooseTarget;

private:
    void rebuildEngines(const std::vector<TranslationProviderConfiguration>& engines);

    TranslationResultViewContext& m_context;
    QWidget* m_source = nullptr;
    TranslationCardSourceTitle* m_sourceTitle = nullptr;
    TranslationCardEditor* m_sourceEditor = nullptr;
    QWidget* m_sourceEntryDivider = nullptr;
    DictionaryEntryView* m_sourceEntry = nullptr;
    TranslationCardActionRow* m_sourceActions = nullptr;
    VerticalReorderList* m_list = nullptr;
    std::optional<double> m_sourceHeight;
};

} // namespace tulvo
