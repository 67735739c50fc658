#pragma once

// The strip under the preview content that shows the panel's translation of the selected clip: a
// drag handle on its top edge, a header (symbol, title, engine tabs when several engines are set up,
// paste, copy and close) and the content of the state: progress with an elapsed-seconds counter or
// the text streamed so far, the finished translation with the word's dictionary entry, the
// language-pack message, the target-language buttons, or the failure in red.
//
// The pane starts nothing by itself: every action goes to the panel's model, whose changes redraw
// it. It takes no room while the model's translation is idle or belongs to another clip. Its height
// follows its content up to 220 points unless the user dragged it; a dragged height is kept through
// the translation host, so later panes (other clips, later runs) open at it.
//
// Main thread. The elapsed-seconds counter runs on the model's main queue (its clock).

#include "core/Clock.h"
#include "core/Lifetime.h"
#include "panel/ClipTranslation.h"
#include "ui/PanelTheme.h"

#include <QAbstractButton>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QLabel;
class QVBoxLayout;
class QHBoxLayout;

namespace tulvo {

class ClipboardPanelViewModel;
class ClipTranslationHost;
class Localizer;
class MainQueue;
class PanelIconButton;
class PaneResizeHandle;

// The decisions of the pane, free of widgets.
namespace ClipTranslationPaneRules {
// The elapsed form replaces the plain texts from this many seconds on.
inline constexpr int kElapsedFormFrom = 2;

// The height the pane may take: the dragged height (220 when none), clamped to 80 ... 720, and no
// more than the column's height less 110 (at least 80) when that height is known (above 0).
double renderedHeight(std::optional<double> dragged, double availableHeight);
// Where a drag starts from: the dragged height, else the measured one, else 220.
double currentHeight(std::optional<double> dragged, double measuredHeight);
// The header's title for a state.
QString headerText(const ClipTranslationState& state, int elapsedSeconds, int engineCount,
                   const Localizer* texts);
// The line beside the progress indicator while nothing has streamed yet.
QString runningText(int elapsedSeconds, const Localizer* texts);
} // namespace ClipTranslationPaneRules

// What a dictionary entry view is built from; the application hands the pane a maker of its views.
struct ClipDictionaryViewRequest {
    DictionaryEntry entry;
    PanelTheme theme;
    std::optional<QString> detectedLanguage;
    bool isTranslating = false;
    // None when the entry is bilingual already or translation is unavailable.
    std::function<void()> onRequestBilingual;
};
using ClipDictionaryViewMaker =
    std::function<QWidget*(const ClipDictionaryViewRequest& request, QWidget* parent)>;

// One engine tab: its name, and a dot when the engine has a result for the clip.
class EngineTab final : public QAbstractButton {
    Q_OBJECT

public:
    EngineTab(QString name, bool selected, bool usable, bool hasResult, const PanelTheme& theme,
              QWidget* parent = nullptr);
    bool isSelectedTab() const { return m_selected; }
    bool hasResult() const { return m_hasResult; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_selected;
    bool m_usable;
    bool m_hasResult;
    PanelTheme m_theme;
};

class ClipTranslationPane final : public QWidget {
    Q_OBJECT

public:
    static constexpr double kPaddingH = 20;
    static constexpr double kBottomPadding = 8;
    static constexpr double kSpacing = 6;

    ClipTranslationPane(ClipboardPanelViewModel& model, std::shared_ptr<MainQueue> mainQueue,
                        QWidget* parent = nullptr);
    ~ClipTranslationPane() override;

    void setTheme(const PanelTheme& theme);
    // The height of the whole preview column, for the cap.
    void setAvailableHeight(double height);
    void setDictionaryViewMaker(ClipDictionaryViewMaker maker);

    // The clip shown (the panel's selected clip); none when none is.
    const std::optional<ClipItem>& item() const { return m_item; }
    // The model's translation belongs to the clip shown.
    bool isShown() const;
    QString headerText() const;
    int elapsedSeconds() const { return m_elapsedSeconds; }
    std::optional<double> draggedHeight() const { return m_draggedHeight; }
    double renderedHeight() const;
    double currentHeight() const;
    // The height the pane takes in the column at its width; 0 while it is not shown.
    int preferredHeight() const;

    // Told when the height the pane wants may have changed (the column lays itself out again).
    std::function<void()> onHeightChanged;

    // The parts, for the column and for tests.
    PaneResizeHandle* resizeHandle() const { return m_handle; }
    const std::vector<EngineTab*>& engineTabs() const { return m_tabs; }
    PanelIconButton* pasteButton() const { return m_paste; }
    PanelIconButton* copyButton() const { return m_copy; }
    PanelIconButton* closeButton() const { return m_close; }
    const std::vector<QAbstractButton*>& targetButtons() const { return m_targetButtons; }
    // The text shown as the content (the translation, the streamed text, the progress line, the
    // message); empty when the state shows none.
    QString contentText() const;
    QWidget* dictionaryView() const { return m_dictionaryView; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();
    void rebuildHeader();
    void rebuildContent();
    void restartElapsedCounter();
    void tick(std::uint64_t counter);
    void dragChanged(double offset);
    void dragEnded();
    const Localizer* texts() const;
    ClipTranslationHost* host() const;
    QString languageName(const QString& code) const;

    QPointer<ClipboardPanelViewModel> m_model;
    std::shared_ptr<MainQueue> m_mainQueue;
    PanelTheme m_theme;
    std::optional<ClipItem> m_item;
    double m_availableHeight = 0;
    int m_elapsedSeconds = 0;
    std::optional<double> m_draggedHeight;
    std::optional<double> m_heightAtDragStart;
    double m_measuredHeight = 0;
    ClipDictionaryViewMaker m_dictionaryViewMaker;
    // What the content was last built for: rebuilt only when this changes.
    ClipTranslationState m_shownState;
    std::uint64_t m_shownRun = 0;
    bool m_builtOnce = false;
    std::uint64_t m_counterGeneration = 0;
    Cancellable m_nextTick;

    QVBoxLayout* m_layout = nullptr;
    PaneResizeHandle* m_handle = nullptr;
    QWidget* m_header = nullptr;
    QHBoxLayout* m_headerLayout = nullptr;
    QLabel* m_title = nullptr;
    QWidget* m_symbol = nullptr;
    QWidget* m_tabStrip = nullptr;
    std::vector<EngineTab*> m_tabs;
    PanelIconButton* m_paste = nullptr;
    PanelIconButton* m_copy = nullptr;
    PanelIconButton* m_close = nullptr;
    QWidget* m_content = nullptr;
    QLabel* m_contentLabel = nullptr;
    QWidget* m_dictionaryView = nullptr;
    std::vector<QAbstractButton*> m_targetButtons;
    // Last: ends first.
    Lifetime m_lifetime;
};

} // namespace tulvo
