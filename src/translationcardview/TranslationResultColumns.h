#pragma once

// The card's side-by-side layout: the source column, a divider and the translation column, each a
// framed box with a title row above it and pin and copy buttons revealed at its bottom. The source
// box holds the source editor and, for one word, its dictionary entry; the translation column's
// title is a row of engine tabs and its body follows the selected engine's status. Main thread only.

#include <QWidget>

#include <optional>
#include <vector>

class QLabel;
class QScrollArea;

namespace tulvo {

class DictionaryEntryView;
class TranslationCardActionRow;
class TranslationCardEditor;
class TranslationCardEngineBody;
class TranslationCardPackPrompt;
class TranslationCardSourceTitle;
class TranslationCardStatusLine;
class TranslationCardTargetChooser;
struct TranslationResultViewContext;

// The engine tabs: one painted tab per configured engine, then room that moves the window. Left and
// Right move between tabs from the keyboard; Space or Return selects.
class TranslationCardEngineTabs final : public QWidget {
    Q_OBJECT

public:
    static constexpr double kSpacing = 4;
    static constexpr double kPaddingX = 7;
    static constexpr double kPaddingY = 3;
    static constexpr double kCornerRadius = 5;
    static constexpr double kDotSize = 4;
    static constexpr double kDotSpacing = 3;
    static constexpr double kHoverOpacity = 0.14;
    static constexpr double kRestOpacity = 0.06;
    static constexpr double kSelectedDotOpacity = 0.7;

    struct Tab {
        QString id;
        QString name;
        QRectF rect;
        bool selected = false;
        bool usable = false;
        bool hasResult = false;
    };

    explicit TranslationCardEngineTabs(TranslationResultViewContext& context, QWidget* parent = nullptr);

    // The tabs as laid out now.
    std::vector<Tab> tabs() const;
    // Colours of one tab now: its text and its fill.
    QColor foreground(const Tab& tab) const;
    QColor fill(const Tab& tab) const;
    QString tooltip(const Tab& tab) const;
    void select(const QString& id);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;

private:
    std::optional<Tab> tabAt(QPointF point) const;
    void hoverTab(const std::optional<QString>& id);

    TranslationResultViewContext& m_context;
    std::optional<QString> m_hoveredTab;
    // The keyboard's tab (focus ring), by id.
    std::optional<QString> m_focusedTab;
};

class TranslationResultColumns final : public QWidget {
    Q_OBJECT

public:
    static constexpr double kSpacing = 6;
    static constexpr double kTitleHeight = 22;
    static constexpr double kBoxCornerRadius = 8;
    // The editor above a dictionary entry is at most this high.
    static constexpr double kEditorHeightWithEntry = 64;
    static constexpr double kInnerPadding = 8;

    // What the translation column's body shows.
    enum class Body { recognizing, pack, chooser, failed, running, editor };

    explicit TranslationResultColumns(TranslationResultViewContext& context, QWidget* parent = nullptr);

    // Reads the model again.
    void refresh();

    // The body the translation column shows for the model now.
    Body translationBody() const;

    TranslationCardEditor* sourceEditor() const { return m_sourceEditor; }
    TranslationCardEditor* translationEditor() const { return m_translationEditor; }
    TranslationCardActionRow* sourceActions() const { return m_sourceActions; }
    TranslationCardActionRow* translationActions() const { return m_translationActions; }
    TranslationCardEngineTabs* tabs() const { return m_tabs; }
    TranslationCardSourceTitle* sourceTitle() const { return m_sourceTitle; }
    QWidget* sourceBox() const { return m_sourceBox; }
    QWidget* translationBox() const { return m_translationBox; }
    DictionaryEntryView* sourceEntry() const { return m_sourceEntry; }
    DictionaryEntryView* targetEntry() const { return m_targetEntry; }
    TranslationCardStatusLine* statusLine() const;
    TranslationCardPackPrompt* packPrompt() const;
    TranslationCardTargetChooser* targetChooser() const;
    QLabel* failureLabel() const;

    // The view's answer to a target chosen in the chooser.
    std::function<void(const QString&)> onChooseTarget;

private:
    QWidget* makeBox(QWidget* title, QWidget* body, QWidget* box, TranslationCardActionRow* actions);

    TranslationResultViewContext& m_context;
    QWidget* m_sourceBox = nullptr;
    QWidget* m_translationBox = nullptr;
    TranslationCardSourceTitle* m_sourceTitle = nullptr;
    TranslationCardEditor* m_sourceEditor = nullptr;
    QWidget* m_sourceEntryDivider = nullptr;
    QScrollArea* m_sourceEntryScroll = nullptr;
    DictionaryEntryView* m_sourceEntry = nullptr;
    TranslationCardActionRow* m_sourceActions = nullptr;
    TranslationCardEngineTabs* m_tabs = nullptr;
    TranslationCardEngineBody* m_body = nullptr;
    QWidget* m_editorPage = nullptr;
    TranslationCardEditor* m_translationEditor = nullptr;
    QWidget* m_targetEntryDivider = nullptr;
    QScrollArea* m_targetEntryScroll = nullptr;
    DictionaryEntryView* m_targetEntry = nullptr;
    TranslationCardActionRow* m_translationActions = nullptr;
};

} // namespace tulvo
