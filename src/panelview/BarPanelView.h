#pragma once

// The panel's whole content in the bar modes: a full-width strip along the bottom or top edge of the
// screen. Two rows: the top bar (search field, category pills, the button that starts a category,
// and at the right end the keep-open pin and the settings button) and, below it, the clips as cards
// side by side in one sideways-scrolling strip, followed by a load-more card while more pages exist
// (an empty-state message when there are no clips). A 10-pt handle along the inner edge of the bar
// resizes its height.
//
// The strip scrolls sideways only: a vertical mouse wheel over it moves it sideways (gestures pass
// as they come), page requests move it by most of its width, and the selected card is kept in view
// with a margin. The arithmetic is in BarStripScrolling.

#include "core/ClipItem.h"
#include "panel/PanelState.h"
#include "panelview/InlineCategoryCreator.h"
#include "settings/Appearance.h"
#include "ui/DesktopCompositing.h"
#include "ui/PanelButtons.h"
#include "ui/PanelTheme.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QScrollArea>
#include <QWidget>

#include <functional>
#include <optional>
#include <unordered_map>
#include <vector>

class QVariantAnimation;

namespace tulvo {

class BarCategoryTabs;
class ClipCardView;
class ClipboardPanelViewModel;
class Localizer;
class PanelSearchField;

// Moves a strip's horizontal scroll bar: at once, with a short animation, by a page, or the least
// that shows a rectangle. While its wheel monitor is installed, vertical wheel turns over the strip
// anywhere in the application become sideways scrolling.
class BarStripScroller final : public QObject {
    Q_OBJECT

public:
    explicit BarStripScroller(QAbstractScrollArea& strip);
    ~BarStripScroller() override;

    void installWheelMonitor();
    void removeWheelMonitor();
    bool wheelMonitorInstalled() const { return m_monitorInstalled; }

    double offset() const;
    double maximum() const;
    double visibleWidth() const;
    void scrollTo(double x);
    void scrollPage(bool forward);
    // `rect` is in the coordinates of the strip's visible part.
    void nudgeToShow(const QRectF& rect, double margin, bool animated);
    // Where a running animation heads; none while none runs.
    std::optional<double> animationTarget() const { return m_animationTarget; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void animateScroll(double x);
    void apply(double x);

    QAbstractScrollArea& m_strip;
    QVariantAnimation* m_animation = nullptr;
    std::optional<double> m_animationTarget;
    QElapsedTimer m_clock;
    std::optional<qint64> m_lastNudgeAtMs;
    bool m_monitorInstalled = false;
};

// The card after the last clip while more pages exist: loads the next page when clicked.
class BarLoadMoreCard final : public QWidget {
    Q_OBJECT

public:
    BarLoadMoreCard(ClipboardPanelViewModel& model, const Localizer* texts, QWidget* parent = nullptr);
    void setTheme(const PanelTheme& theme);
    bool highlighted() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    ClipboardPanelViewModel& m_model;
    const Localizer* m_texts;
    PanelTheme m_theme;
    bool m_hovered = false;
};

// The handle along the bar's inner edge: dragging it resizes the window, the edge at the screen
// border staying put; the final height is handed to `onCommit`.
class BarHeightHandle final : public QWidget {
    Q_OBJECT

public:
    explicit BarHeightHandle(QWidget* parent = nullptr);
    BarEdge edge = BarEdge::bottom;
    std::function<void(double height)> onCommit;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::optional<QRect> m_startFrame;
    double m_startPointerY = 0;
    double m_maxHeight = 560;
};

// The strip of cards.
class BarCardStrip final : public QScrollArea {
    Q_OBJECT

public:
    BarCardStrip(ClipboardPanelViewModel& model, const Localizer* texts, QWidget* parent = nullptr);

    // Called once for every card the strip makes (and now for those there are), to give it its
    // hooks (menu, drag, icons, language).
    void setCardSetUp(std::function<void(ClipCardView& card)> setUp);
    void setTheme(const PanelTheme& theme);

    BarStripScroller& scroller() { return *m_scroller; }
    double cardWidth() const;
    // The cards there are now: only those of clips in or near the visible part.
    int cardCount() const { return static_cast<int>(m_cards.size()); }
    // The card of the listed clip at `index`; null while it is not made.
    ClipCardView* cardAt(int index) const;
    BarLoadMoreCard* loadMoreCard() const { return m_loadMore; }
    // The selected clip's card in the visible part's coordinates; none when it is not listed.
    std::optional<QRectF> selectedCardFrame() const;
    // Whether the empty-state message shows, and what it says.
    bool showsEmptyState() const;
    // Reveals the selection as the view model asked (after a selection change with a reveal request).
    void revealSelection();
    // After a page scroll: selects the first or last card in view.
    void selectViewportEdgeCard(bool first);

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void itemsChanged();
    void layoutCards();
    void updateSelectionLook();
    void listScrollRequested();
    QRectF cardRect(int index) const;
    void paintEmptyState(QPainter& painter, const QRectF& rect) const;

    ClipboardPanelViewModel& m_model;
    const Localizer* m_texts;
    PanelTheme m_theme;
    QWidget* m_content = nullptr;
    BarStripScroller* m_scroller = nullptr;
    std::unordered_map<ClipID, ClipCardView*> m_cards;
    BarLoadMoreCard* m_loadMore = nullptr;
    QString m_seenCategory;
    std::function<void(ClipCardView& card)> m_setUpCard;
    friend class BarStripContent;
};

class BarPanelView final : public QWidget {
    Q_OBJECT

public:
    BarPanelView(ClipboardPanelViewModel& model, const Localizer* texts, QWidget* parent = nullptr);

    void setTheme(const PanelTheme& theme);

    // Asked each time the bar shows (it must outlive the bar). None: the desktop does not composite,
    // and the bar is painted opaque.
    void setCompositing(DesktopCompositing* compositing) { m_compositing = compositing; }
    // Whether the bar is painted see-through (as of its last showing).
    bool seeThrough() const;

    PanelSearchField* searchField() const { return m_search; }
    BarCategoryTabs* categoryTabs() const { return m_tabs; }
    PanelIconButton* createButton() const { return m_create; }
    // The field that names a new category, in the create button's place while one is made.
    InlineCategoryCreator* creator() const { return m_creator; }
    PanelIconButton* pinButton() const { return m_pin; }
    PanelIconButton* settingsButton() const { return m_settings; }
    BarCardStrip* strip() const { return m_strip; }
    BarHeightHandle* heightHandle() const { return m_handle; }
    BarEdge edge() const;

    static constexpr double kCornerRadius = 20;
    static constexpr double kSearchWidth = 160;
    static constexpr double kSearchHeight = 32;
    static constexpr double kTopBarTop = 14;
    static constexpr double kTopBarBottom = 5;
    static constexpr double kTopBarSide = 12;
    static constexpr double kRowSpacing = 12;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void refresh();
    void syncCreator();
    void layoutItems();
    int topBarHeight() const;

    ClipboardPanelViewModel& m_model;
    const Localizer* m_texts;
    PanelTheme m_theme;
    PanelSearchField* m_search = nullptr;
    PanelIconButton* m_create = nullptr;
    PanelIconButton* m_pin = nullptr;
    PanelIconButton* m_settings = nullptr;
    BarCategoryTabs* m_tabs = nullptr;
    QPointer<InlineCategoryCreator> m_creator;
    BarCardStrip* m_strip = nullptr;
    BarHeightHandle* m_handle = nullptr;
    DesktopCompositing* m_compositing = nullptr;
    bool m_desktopComposites = false;
};

} // namespace tulvo
