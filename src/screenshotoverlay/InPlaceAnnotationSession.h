#pragma once

// The widgets of an in-place annotation over the overlay's region: the editor's canvas laid exactly
// over the region, a transparent chrome layer on top that draws the region's border and handles
// (clicks pass through it), the region badge (its size and the drop-shadow switch) beside a corner
// of the region, and the editor's toolbar in a floating container beside the region.
// Made when the overlay hands its region to the editor; destroying it takes every widget away
// again (the teardown). The editor's endings and gestures are routed to the overlay's actions.
//
// Coordinates are the overlay view's logical pixels, y down. Main thread only.

#include "core/Lifetime.h"
#include "core/MainQueue.h"
#include "screenshotoverlay/FloatingToolbarPlacement.h"
#include "screenshotoverlay/InPlaceAnnotationEditor.h"
#include "screenshotoverlay/RegionBadgeLayout.h"
#include "screenshotoverlay/RegionInfoBadgeView.h"

#include <QPointer>
#include <QRectF>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QPainter;
class QWidget;

namespace tulvo {

class RegionBadgeMotion;
class SettingsService;

class InPlaceAnnotationSession {
public:
    // What the session's controls ask of the overlay.
    struct Actions {
        // Render the annotated region and report it with this action.
        std::function<void(AnnotationAction action)> finish;
        std::function<void()> cancel;
        std::function<void(double delta)> zoomRegion;
        // The region's capture becomes a screen recording or a scrolling capture; none: the
        // toolbar does not offer that switch.
        std::function<void()> switchToRecording;
        std::function<void()> switchToScrollCapture;
        // Whether the overlay handles a pointer at this point itself (handles, grip, badges).
        std::function<bool(QPointF point)> claimsPoint;
        // Whether a press at this point over the canvas is the overlay's (moving the region from its
        // empty area under the select tool, its handles and grip): the whole gesture then goes to
        // the overlay.
        std::function<bool(QPointF point, bool controlHeld)> routesToOverlay;
        // Draws the region's chrome (border, handles, grip) into the chrome layer.
        std::function<void(QPainter& painter)> paintChrome;
    };

    // The region badge; without settings there is none.
    struct Badge {
        SettingsService* settings = nullptr;
        // The drop-shadow switch's label; none: the badge shows the size only.
        std::optional<QString> toggleLabel;
    };

    // The toolbar's content is at least this wide and high.
    static constexpr int toolbarMinimumWidth = 360;
    static constexpr int toolbarMinimumHeight = 34;

    InPlaceAnnotationSession(QWidget& view, InPlaceAnnotationEditorFactory& editors,
                             std::shared_ptr<MainQueue> mainQueue, const QRectF& region, const QImage& image,
                             double scale, Actions actions, Badge badge);
    ~InPlaceAnnotationSession();

    InPlaceAnnotationSession(const InPlaceAnnotationSession&) = delete;
    InPlaceAnnotationSession& operator=(const InPlaceAnnotationSession&) = delete;

    InPlaceAnnotationEditor& editor() { return *m_editor; }
    const InPlaceAnnotationEditor& editor() const { return *m_editor; }
    QWidget* canvas() const;
    QWidget* chrome() const { return m_chrome.data(); }
    QWidget* toolbarContainer() const { return m_container.data(); }
    RegionInfoBadgeView* badge() const { return m_badge.data(); }
    // The region's corner the badge belongs to; the size label of a region being changed follows it.
    RegionBadgeLayout::Corner badgeCorner() const;
    // The badge's frame while it is shown.
    std::optional<QRectF> shownBadgeFrame() const;

    // The region moved or changed size: the canvas follows; a dragged toolbar that would cover the
    // new region goes back to automatic placement.
    void setRegion(const QRectF& region);
    // Rounds the canvas's corners like the region's border.
    void setCornerRadius(double radius);
    // Hides what lies over the region while it changes, and shows it again.
    void setHidden(bool hidden);
    // Redraws the chrome layer.
    void updateChrome();

    // Places the toolbar for the current region (or where the user dragged it).
    void layoutToolbar();
    // The toolbar's frame while it is shown.
    std::optional<QRectF> shownToolbarFrame() const;
    std::optional<QPointF> manualAnchor() const { return m_manualAnchor; }
    bool toolbarPlacedAbove() const { return m_placedAbove; }

private:
    void buildToolbarContainer();
    void buildBadge(Badge badge);
    // Places the badge beside the region at once.
    void layoutBadge();
    void dragToolbar(QSizeF translation, bool isFirst);
    void endToolbarDrag();

    QWidget& m_view;
    std::shared_ptr<MainQueue> m_mainQueue;
    Actions m_actions;
    QRectF m_region;
    std::unique_ptr<InPlaceAnnotationEditor> m_editor;
    QPointer<QWidget> m_chrome;
    QPointer<QWidget> m_container;
    QPointer<QObject> m_pressRouter;
    QPointer<RegionInfoBadgeView> m_badge;
    std::unique_ptr<RegionBadgeMotion> m_badgeMotion;
    double m_scale = 1;
    std::optional<QPointF> m_manualAnchor;
    FloatingToolbarPlacement::Drag m_drag;
    bool m_placedAbove = false;
    Lifetime m_lifetime;
};

} // namespace tulvo
