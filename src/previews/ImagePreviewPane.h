#pragma once

// The preview of an image clip, or of a file clip that has an image: the picture on a checkerboard,
// zoomable and pannable, with Live Text selection over recognised text, a percentage badge in the
// top-right corner and, for a set of files, their paths under the picture.
//
// Zoom: Ctrl+wheel (and a plain mouse wheel) zooms around the pointer, a pinch zooms where the
// device sends native zoom gestures, a double-click or a click on the badge toggles between fit and
// 100% (one image pixel per device pixel). Dragging pans; over recognised text a drag selects text
// instead (with Alt held it pans). A touchpad scroll and a horizontal wheel pan.
//
// The display image is a reduced copy (at most `downsampleMaxPixel` on its longer side) that
// stands for an image of `pixelSize` pixels. When the zoom shows more device pixels than the
// display image holds, the full-resolution image is asked for once through `loadFullResolution`,
// and from then on the visible part of it, and only that part, is drawn over the display image.
// Hiding the pane drops the full image; a new picture starts over (fit, no full image, a new
// analysis 0.2 s after it is shown).
//
// Everything runs on the main thread; late answers (analysis, full image) for a picture no longer
// shown are dropped.

#include "core/Lifetime.h"
#include "previews/ImageZoomController.h"
#include "ui/PanelTheme.h"

#include <QImage>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QVBoxLayout;

namespace tulvo {

class ImageAnalysisOverlayView;
class LiveTextImageAnalyzer;
struct PreviewServices;

// Asks for the full-resolution image; `done` is called once, on the main thread, with the image or
// none (the panel's PanelImages::fullResolutionImage has this shape).
using FullResolutionLoader = std::function<void(std::function<void(std::optional<QImage>)> done)>;

struct ImagePreviewInput {
    // The display bitmap.
    QImage image;
    // The full image's pixel size, which the pane lays out and zooms against; empty: the bitmap's.
    QSizeF pixelSize;
    // Paths shown under the picture; empty: none.
    std::vector<QString> filePaths;
    std::function<void(const QString& path)> onCopyPath;
    std::function<void()> onNavigate;
    // None: the display image is all there is.
    FullResolutionLoader loadFullResolution;
    int downsampleMaxPixel = 2560;
    // The bitmap stands in (a thumbnail) until the display image comes: Live Text does not read it.
    bool placeholder = false;
    // The clip's content hash when the bitmap shows the clip's own picture (of `pixelSize`): Live Text
    // then shares its reading with the history's text recognition. Empty: read for the preview alone.
    QString pictureHash;
};

// The zoomable picture itself (the pane's upper part).
class ImagePreviewCanvas final : public QWidget {
    Q_OBJECT

public:
    static constexpr double checkerCellSize = 11;
    static constexpr double checkerOpacity = 0.12;
    static constexpr double cornerRadius = 8;
    static constexpr double badgePadding = 12;
    // Live Text analysis starts this long after a picture is shown.
    static constexpr double analysisDelaySeconds = 0.2;

    explicit ImagePreviewCanvas(PreviewServices& services, QWidget* parent = nullptr);
    ~ImagePreviewCanvas() override;

    // A different picture (by image identity or size) starts over; the same one changes nothing
    // but the loader. A placeholder is shown but not read for text. `pictureHash`: as
    // ImagePreviewInput's.
    void setPicture(const QImage& image, QSizeF pixelSize, FullResolutionLoader loader,
                    int downsampleMaxPixel, bool placeholder = false, const QString& pictureHash = {});

    const ImageZoomController& zoom() const { return m_zoom; }
    // The percentage badge, in widget coordinates.
    QRectF badgeRect() const;
    // Whether the full image has been asked for, and whether it is here.
    bool didRequestFullResolution() const { return m_didRequestFull; }
    bool hasFullResolution() const { return !m_full.isNull(); }
    // The Live Text layer (none without Live Text support).
    ImageAnalysisOverlayView* overlay() const { return m_overlay; }
    // Recognised text rectangles in unit coordinates of the image (origin at the lower left).
    const std::vector<QRectF>& textRegions() const { return m_textRegions; }
    bool isOverText(QPointF point) const;

    // Fit <-> 100% around the point (the middle without one).
    void toggleZoom(std::optional<QPointF> at = std::nullopt);
    // Drops the full image and any request for it.
    void resetFullResolution();

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void zoomChanged();
    void layoutOverlay();
    void maybeLoadFullResolution();
    void analyze();
    void applyHoverCursor(QPointF point, bool altHeld);

    PreviewServices& m_services;
    ImageZoomController m_zoom;
    QImage m_image;
    QSizeF m_pixelSize;
    int m_downsampleMaxPixel = 2560;
    FullResolutionLoader m_loader;
    QImage m_full;
    bool m_didRequestFull = false;
    int m_fullGeneration = 0;
    int m_analysisGeneration = 0;
    // The picture's Live Text waits for the canvas to be shown: only a picture someone looks at is read.
    bool m_analysisWaitsForShow = false;
    bool m_placeholder = false; // the picture is a stand-in, not read for text
    QString m_pictureHash;
    ImageAnalysisOverlayView* m_overlay = nullptr;
    std::unique_ptr<LiveTextImageAnalyzer> m_analyzer;
    std::vector<QRectF> m_textRegions;
    QRectF m_textRegionsBounds;
    bool m_panning = false;
    bool m_forwardingFromOverlay = false;
    QPointF m_lastDrag;
    // Last: ends first, so no late answer reaches a half-destroyed canvas.
    Lifetime m_lifetime;
};

class ImagePreviewPane final : public QWidget {
    Q_OBJECT

public:
    // Builds the file-path list shown under the picture (the application's LocalFilePathsPreview in
    // its inline style), from the input's paths and callbacks.
    using FooterMaker = std::function<QWidget*(const ImagePreviewInput& input, QWidget* parent)>;

    explicit ImagePreviewPane(PreviewServices& services, QWidget* parent = nullptr);
    ~ImagePreviewPane() override;

    // Without a maker no path list is shown.
    void setFilePathsFooterMaker(FooterMaker maker);

    using QWidget::update;
    void update(const ImagePreviewInput& input);
    void setTheme(const PanelTheme& theme);

    ImagePreviewCanvas* canvas() const { return m_canvas; }
    // The path list, when one is shown.
    QWidget* footer() const { return m_footer; }

private:
    QVBoxLayout* m_layout = nullptr;
    ImagePreviewCanvas* m_canvas = nullptr;
    QWidget* m_footerFrame = nullptr;
    QWidget* m_footer = nullptr;
    FooterMaker m_footerMaker;
    std::vector<QString> m_filePaths;
    PanelTheme m_theme;
};

} // namespace tulvo
