#pragma once

// The content area of the preview pane: it follows the panel's selected clip and reload token, runs
// the preview's load cycle (PreviewLoadCycle), shows a loading indicator when a load that began with
// nothing on screen takes more than half a second, and puts the content view for the snapshot on
// screen.
//
// The content views are made by an injected maker from the dispatch's route (PreviewRoute), and fed
// later routes of the same kind through the injected updater (a streaming text, a new search needle,
// a new theme, another clip of the same kind), so a view keeps its state while its input changes.
// A route of another kind, or one the updater does not take, gets a new view. The body lays out what
// belongs to the dispatch around the made views: the padding of each kind, the path footer under
// media views (made by the maker from an inline FilePaths route), the link text over the
// open-in-browser control, and the text's load footer ("Loaded X of Y").
//
// Main thread only.

#include "panel/PreviewContentDispatch.h"
#include "panel/PreviewLoad.h"
#include "ui/PanelTheme.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QTimer;

namespace tulvo {

class ClipboardPanelViewModel;
class Localizer;
class PreviewSnapshotCache;

// Builds the content view of a route, as a child of `parent`.
using PreviewContentMaker = std::function<QWidget*(const PreviewRoute& route, QWidget* parent)>;
// Feeds a later route of the same kind to a view the maker built; false when the view cannot take it
// (the body then builds a new one).
using PreviewContentUpdater = std::function<bool(QWidget* view, const PreviewRoute& route)>;

// A small spinning indicator of work whose length is unknown. Turns only while visible.
class PreviewBusyIndicator final : public QWidget {
    Q_OBJECT

public:
    PreviewBusyIndicator(double diameter, QWidget* parent = nullptr);
    void setColor(const QColor& color);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    double m_diameter;
    QColor m_color;
    int m_step = 0;
    QTimer* m_timer;
};

// "Loaded X of Y" under a text that is still streaming or was cut short, with a small busy
// indicator while more is coming.
class PreviewTextLoadFooter final : public QWidget {
    Q_OBJECT

public:
    PreviewTextLoadFooter(const Localizer* texts, QWidget* parent = nullptr);
    void setFooter(const std::optional<preview_route::TextLoadFooter>& footer);
    void setTheme(const PanelTheme& theme);
    const std::optional<preview_route::TextLoadFooter>& footer() const { return m_footer; }
    // The sizes line as shown.
    QString text() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    const Localizer* m_texts;
    std::optional<preview_route::TextLoadFooter> m_footer;
    PanelTheme m_theme;
    PreviewBusyIndicator* m_busy;
};

class PreviewBody final : public QWidget {
    Q_OBJECT

public:
    // Starts loading the selected clip at once. The model and the cache outlive the body.
    PreviewBody(ClipboardPanelViewModel& model, PreviewSnapshotCache& cache, QWidget* parent = nullptr);
    ~PreviewBody() override;

    // The content views' maker and updater; the current snapshot is shown again with them.
    void setContentMaker(PreviewContentMaker make, PreviewContentUpdater update = {});
    void setTheme(const PanelTheme& theme);
    const PanelTheme& theme() const { return m_theme; }

    const PreviewLoadCycle& loadCycle() const { return m_cycle; }
    // The route on screen; none while nothing is shown.
    const std::optional<PreviewRoute>& route() const { return m_route; }
    // The view the maker built for the route.
    QWidget* contentView() const { return m_main; }
    PreviewTextLoadFooter* textLoadFooter() const { return m_textFooter; }
    bool showsLoadingIndicator() const;
    // The search needle of the model's current query.
    QString searchNeedle() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    // The load cycle follows the model only while the body is shown: a hidden panel loads nothing.
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void render();
    void rebuild(const PreviewRoute& route);
    bool updateInPlace(const PreviewRoute& route);
    void clearContent();
    void fillFrame();
    QWidget* make(const PreviewRoute& route, QWidget* parent);
    void layoutChildren();

    ClipboardPanelViewModel& m_model;
    const Localizer* m_texts;
    PreviewLoadCycle m_cycle;
    PreviewContentMaker m_make;
    PreviewContentUpdater m_update;
    PanelTheme m_theme;
    std::optional<PreviewRoute> m_route;
    // The frame of the current route's views, the maker's view, its path footer, the link text and
    // the text's load footer (each none where the route has none).
    QWidget* m_frame = nullptr;
    QWidget* m_main = nullptr;
    QWidget* m_footer = nullptr;
    QLabel* m_linkText = nullptr;
    PreviewTextLoadFooter* m_textFooter = nullptr;
    PreviewBusyIndicator* m_indicator;
};

} // namespace tulvo
