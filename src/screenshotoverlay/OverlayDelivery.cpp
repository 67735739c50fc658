#include "screenshotoverlay/OverlayDelivery.h"

#include "annotation/DocumentRenderer.h"
#include "screenshotoverlay/OverlayPointerRouting.h"
#include "screenshotoverlay/RegionSelectionChrome.h"
#include "screenshotoverlay/ScreenshotOverlaySettings.h"
#include "screenshotoverlay/ScreenshotSelectionGeometry.h"
#include "settings/SettingsService.h"

#include <QColorSpace>
#include <QPainter>
#include <QPainterPath>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace tulvo {

namespace {

namespace geometry = ScreenshotSelectionGeometry;

// A region change smaller than this on either side is not taken.
constexpr double minimumRegionSide = 4;
// Above this radius (points) the finished picture gets transparent rounded corners.
constexpr double roundedCornerThreshold = 0.5;
constexpr double gripRadius = 4.5;
constexpr double hoveredGripRadius = 6;

// The pixels of `area` (inside `frozen`) as a picture of their own, read where they lie in the frozen
// display rather than copied: that picture is held for the whole session anyway, and a region's
// picture keeps it for as long as it lives. The region's picture is read-only: a holder that draws
// on it gets a copy of its own, so the frozen display never changes. Pixels narrower than 32 bits
// are copied (a line of theirs need not start on a 32-bit boundary).
QImage regionOf(const QImage& frozen, const QRect& area)
{
    if (frozen.depth() != 32) return frozen.copy(area);
    auto* held = new QImage(frozen);
    const uchar* first =
        held->constBits() + qsizetype(area.y()) * held->bytesPerLine() + qsizetype(area.x()) * 4;
    QImage region(
        first, area.width(), area.height(), held->bytesPerLine(), held->format(),
        [](void* picture) { delete static_cast<QImage*>(picture); }, held);
    if (region.isNull()) {
        delete held;
        return frozen.copy(area);
    }
    // With the frozen display's colour space, pixel ratio and resolution, as a copy would have.
    region.setColorSpace(frozen.colorSpace());
    region.setDevicePixelRatio(frozen.devicePixelRatio());
    region.setDotsPerMeterX(frozen.dotsPerMeterX());
    region.setDotsPerMeterY(frozen.dotsPerMeterY());
    return region;
}

// `image` with its corners cut round (transparent outside) by `cornerRadius` pixels: the renderer's
// rounded picture, pixel for pixel, made in the image's own pixels instead of in a second picture as
// large (a region of an 8K display is up to 133 MB). Only the rows the curves touch, a band at the top
// and one at the bottom, are drawn again, as rounded() draws them; the rows between keep their pixels,
// which is what rounded() copies there. A picture this cannot write where it lies (another format, a
// pixel ratio, shared with another holder) goes through rounded(); where no rounded picture can be
// made, the picture stays square.
QImage roundedInPlace(QImage image, double cornerRadius)
{
    const auto throughRenderer = [&image, cornerRadius] {
        return annotation::DocumentRenderer::rounded(image, cornerRadius).value_or(image);
    };
    // rounded() leaves a picture square up to half a pixel.
    if (!(cornerRadius > 0.5) || image.isNull()) return image;
    if (image.format() != QImage::Format_ARGB32_Premultiplied || image.devicePixelRatio() != 1 ||
        !image.isDetached())
        return throughRenderer();
    const int width = image.width();
    const int height = image.height();
    const QRectF bounds(0, 0, width, height);
    const double radius = std::min(std::min(bounds.width(), bounds.height()) / 2, cornerRadius);
    QPainterPath corners;
    corners.addRoundedRect(bounds, radius, radius);
    // A band one row deeper than the curves; bands that would meet are one band of every row.
    int band = int(std::ceil(radius)) + 1;
    std::vector<int> tops{0};
    if (2 * band < height)
        tops.push_back(height - band);
    else
        band = height;
    // Both bands' pixels as they were, and the picture a band is drawn into, made before any
    // pixel changes: nothing after that can fail.
    std::vector<QImage> originals;
    for (const int top : tops)
        originals.push_back(image.copy(0, top, width, band));
    QImage drawn(width, band, QImage::Format_ARGB32_Premultiplied);
    if (drawn.isNull() || std::ranges::any_of(originals, &QImage::isNull)) return throughRenderer();
    const auto rowBytes = std::size_t(width) * 4;
    for (std::size_t i = 0; i < tops.size(); ++i) {
        drawn.fill(Qt::transparent);
        {
            QPainter painter(&drawn);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.fillPath(corners.translated(0, -tops[i]), QBrush(originals[i]));
        }
        for (int y = 0; y < band; ++y)
            std::memcpy(image.scanLine(tops[i] + y), drawn.constScanLine(y), rowBytes);
    }
    return image;
}

} // namespace

OverlayDelivery::WindowImageRequest
OverlayDelivery::backgroundWindowImages(std::shared_ptr<BackgroundExecutor> executor,
                                        std::shared_ptr<MainQueue> mainQueue,
                                        std::function<std::optional<QImage>(std::uint32_t)> grab)
{
    return [executor = std::move(executor), mainQueue = std::move(mainQueue),
            grab = std::move(grab)](std::uint32_t id, std::function<void(std::optional<QImage>)> done) {
        executor->post([mainQueue, grab, id, done = std::move(done)] {
            std::optional<QImage> image = grab ? grab(id) : std::nullopt;
            mainQueue->async([done, image = std::move(image)] { done(image); });
        });
    };
}

OverlayDelivery::OverlayDelivery(Setup setup, Hooks hooks)
    : m_setup(std::move(setup)), m_hooks(std::move(hooks)),
      m_region(*this, m_setup.mainQueue, m_setup.displayFrame.size(), m_setup.scale)
{
}

OverlayDelivery::~OverlayDelivery()
{
    m_lifetime.end();
    m_session.reset();
}

void OverlayDelivery::attachFrozen(const QImage& image)
{
    if (!m_frozen && !image.isNull()) m_frozen = image;
}

void OverlayDelivery::addPreCapturedWindowImages(const std::map<std::uint32_t, QImage>& images, bool replace)
{
    for (const auto& [id, image] : images)
        if (replace || !m_windowImages.contains(id)) m_windowImages[id] = image;
}

void OverlayDelivery::addPreCapturedTrims(const std::map<std::uint32_t, TrimmedWindowImage>& trims)
{
    for (const auto& [id, trim] : trims)
        m_trims[id] = trim;
}

QRect OverlayDelivery::pixelRect(const QRectF& rect) const
{
    const double s = m_setup.scale;
    const int left = static_cast<int>(std::floor(rect.left() * s));
    const int top = static_cast<int>(std::floor(rect.top() * s));
    const int right = static_cast<int>(std::ceil(rect.right() * s));
    const int bottom = static_cast<int>(std::ceil(rect.bottom() * s));
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

std::optional<QImage> OverlayDelivery::croppedImage(const QRectF& rect) const
{
    if (m_compositeBase) return WindowComposite::render({*m_compositeBase}, rect, m_setup.scale);
    if (!m_frozen) return std::nullopt;
    const QRect pixels = pixelRect(rect).intersected(m_frozen->rect());
    if (pixels.isEmpty()) return std::nullopt;
    return regionOf(*m_frozen, pixels);
}

QImage OverlayDelivery::frozenAsStreamed(const QRectF& rect) const
{
    if (!m_frozen) return {};
    const double s = m_setup.scale;
    const QRect pixels(
        QPoint(static_cast<int>(std::lround(rect.x() * s)), static_cast<int>(std::lround(rect.y() * s))),
        QSize(static_cast<int>(std::lround(rect.width() * s)),
              static_cast<int>(std::lround(rect.height() * s))));
    if (pixels.isEmpty() || !m_frozen->rect().contains(pixels)) return {};
    return m_frozen->copy(pixels);
}

OverlayDelivery::Delivered OverlayDelivery::trimmedWindowDelivery(const QImage& image,
                                                                  const QRectF& pickedRect,
                                                                  std::optional<std::uint32_t> windowID) const
{
    const double s = m_setup.scale;
    if (windowID) {
        const auto trim = m_trims.find(*windowID);
        const auto original = m_windowImages.find(*windowID);
        // Only the picture the trim was made of: a picture taken now may differ.
        if (trim != m_trims.end() && original != m_windowImages.end() &&
            original->second.cacheKey() == image.cacheKey()) {
            const QRect box = trim->second.box;
            const QImage& trimmed = trim->second.image;
            log(QStringLiteral("windowGrab trimmed transparent margin %1x%2 → %3x%4 at %5,%6")
                    .arg(image.width())
                    .arg(image.height())
                    .arg(box.width())
                    .arg(box.height())
                    .arg(box.x())
                    .arg(box.y()));
            const QSizeF size = QSizeF(trimmed.size()) / s;
            const bool alreadyTight = std::abs(pickedRect.width() - box.width() / s) <= 2.0 &&
                                      std::abs(pickedRect.height() - box.height() / s) <= 2.0;
            const QPointF origin = alreadyTight ? pickedRect.topLeft()
                                                : pickedRect.topLeft() + QPointF(box.x() / s, box.y() / s);
            return {trimmed, QRectF(origin, size)};
        }
    }
    return {image, QRectF(pickedRect.topLeft(), QSizeF(image.size()) / s)};
}

std::optional<WindowPick> OverlayDelivery::pickFor(std::uint32_t id) const
{
    if (!m_hooks.pickableWindows) return std::nullopt;
    const auto windows = m_hooks.pickableWindows();
    for (std::size_t i = 0; i < windows.size(); ++i)
        if (windows[i].id == id)
            return WindowPick{id, windows[i].rect, windows[i].fullRect, static_cast<int>(i)};
    return std::nullopt;
}

OverlayDelivery::Deliver OverlayDelivery::deliveryForMode()
{
    switch (m_setup.mode) {
    case ScreenshotOverlay::Mode::annotate:
        return [this](const QImage& image, const QRectF& rect, const CaptureComposition::Layer& layer) {
            m_composition = CaptureComposition(layer);
            beginAnnotation(rect, image);
        };
    case ScreenshotOverlay::Mode::captureText:
        return [this](const QImage& image, const QRectF&, const CaptureComposition::Layer&) {
            // One overlay hands over one text capture.
            if (m_textCaptureInFlight) return;
            m_textCaptureInFlight = true;
            if (m_hooks.captureText) m_hooks.captureText(image);
        };
    case ScreenshotOverlay::Mode::translate:
        return [this](const QImage& image, const QRectF& rect, const CaptureComposition::Layer&) {
            // One overlay hands over one region to translate; a later choice ends the overlay.
            if (m_textCaptureInFlight) {
                report(AnnotationResult::cancelled(), std::nullopt);
                return;
            }
            m_textCaptureInFlight = true;
            if (m_hooks.translateRegion) m_hooks.translateRegion(image, global(rect));
        };
    case ScreenshotOverlay::Mode::scrollCapture:
    case ScreenshotOverlay::Mode::record:
        // Takes no picture: the region is handed on before any is made (a recording is armed by
        // the overlay itself).
        return [](const QImage&, const QRectF&, const CaptureComposition::Layer&) {};
    }
    return {};
}

void OverlayDelivery::completeSelection(const QRectF& rect, std::optional<std::uint32_t> windowID)
{
    if (m_region.isActive()) return;
    if (m_setup.mode == ScreenshotOverlay::Mode::scrollCapture) {
        // The live screen is captured where the region lies on the desktop, from what the user saw.
        if (m_hooks.scrollRegion) m_hooks.scrollRegion(global(rect), windowID, frozenAsStreamed(rect));
        return;
    }
    const Deliver deliver = deliveryForMode();
    const auto frozenCrop = [this, rect, deliver] {
        if (const auto image = croppedImage(rect))
            deliver(*image, rect, CaptureComposition::Layer::backdrop(*image, rect));
        else
            log(QStringLiteral("overlay: no picture under the selection"));
    };
    if (!windowID) {
        frozenCrop();
        return;
    }
    const std::uint32_t id = *windowID;
    const int z = pickFor(id).transform([](const WindowPick& pick) { return pick.z; }).value_or(0);

    const auto preCaptured = m_windowImages.find(id);
    if (preCaptured != m_windowImages.end() && !preCaptured->second.isNull()) {
        const Delivered delivered = trimmedWindowDelivery(preCaptured->second, rect, id);
        deliver(delivered.image, delivered.rect,
                CaptureComposition::Layer{id, delivered.image, delivered.rect, z});
        return;
    }
    if (m_hooks.requestWindowImage) {
        m_hooks.requestWindowImage(
            id, m_lifetime.bind([this, rect, id, z, deliver](std::optional<QImage> image) {
                if (m_region.isActive()) return;
                if (image && !image->isNull()) {
                    const Delivered delivered = trimmedWindowDelivery(*image, rect, id);
                    deliver(delivered.image, delivered.rect,
                            CaptureComposition::Layer{id, delivered.image, delivered.rect, z});
                    return;
                }
                // The window could not be taken: its part of the frozen display, still as that window.
                if (const auto crop = croppedImage(rect))
                    deliver(*crop, rect, CaptureComposition::Layer{id, *crop, rect, z});
            }));
        return;
    }
    frozenCrop();
}

void OverlayDelivery::beginAnnotation(const QRectF& rect, const QImage& image)
{
    if (!m_setup.view || !m_setup.editors) {
        // No editor to mark it up in: the picture as it is, copied (encoded where it is delivered).
        const auto picture =
            annotation::DocumentRenderer::render(annotation::AnnotationDocument(image, m_setup.scale));
        if (!picture) {
            report(AnnotationResult::cancelled(), std::nullopt);
            return;
        }
        saveLastRegion(rect);
        report(AnnotationResult::finishedWith(QByteArray(), AnnotationAction::copy, *picture), global(rect));
        return;
    }
    m_region.begin(rect);
    InPlaceAnnotationSession::Actions actions;
    actions.finish = [this](AnnotationAction action) { finish(action); };
    actions.cancel = [this] { cancel(); };
    actions.zoomRegion = [this](double delta) { m_region.zoomRegion(delta); };
    // A copy runs: the owner may take this delivery away from inside the call.
    const auto switchTo = [this](std::function<void()> Hooks::*hook) -> std::function<void()> {
        if (!(m_hooks.*hook)) return {};
        return [this, hook] {
            if (const auto switched = m_hooks.*hook; switched && m_region.region()) switched();
        };
    };
    actions.switchToRecording = switchTo(&Hooks::switchToRecording);
    actions.switchToScrollCapture = switchTo(&Hooks::switchToScrollCapture);
    actions.claimsPoint = [this](QPointF point) {
        const auto region = m_region.region();
        if (!region) return false;
        if (const auto toolbar = m_session ? m_session->shownToolbarFrame() : std::nullopt;
            toolbar && toolbar->contains(point))
            return true;
        if (removeBadgeAt(point, true) ||
            OverlayPointerRouting::radiusGripHit(*region, m_region.cornerRadius(), point))
            return true;
        return geometry::handleHit(*region, point, geometry::handleTolerance, geometry::handleLeg,
                                   geometry::overlayInnerHandleTolerance)
            .has_value();
    };
    actions.routesToOverlay = [this](QPointF point, bool controlHeld) {
        return OverlayPointerRouting::pointerTarget(point, pointerRoutingState(controlHeld, point),
                                                    documentElements()) ==
               OverlayPointerRouting::PointerTarget::overlay;
    };
    actions.paintChrome = [this](QPainter& painter) { paintChrome(painter); };
    m_session = std::make_unique<InPlaceAnnotationSession>(
        *m_setup.view, *m_setup.editors, m_setup.mainQueue, rect, image, m_setup.scale, std::move(actions),
        InPlaceAnnotationSession::Badge{m_setup.settings, m_setup.badgeToggleLabel});
    m_session->setCornerRadius(m_region.cornerRadius());
    if (QWidget* canvas = m_session->canvas()) canvas->setFocus();
    update();
    if (m_hooks.onBeganAnnotation) m_hooks.onBeganAnnotation();
}

void OverlayDelivery::commitRegionResize(const QRectF& rect)
{
    const QRectF r = geometry::snapToPixels(rect, m_setup.scale);
    if (r.width() < minimumRegionSide || r.height() < minimumRegionSide) return;
    const auto region = m_region.region();
    if (!region) return;
    const auto image = croppedImage(r);
    if (!image) return;
    applyRegionChange(*region, r, *image);
}

void OverlayDelivery::applyRegionChange(const QRectF& from, const QRectF& to, const QImage& newBase)
{
    if (!m_session) return;
    const QRect o = pixelRect(from);
    const QRect n = pixelRect(to);
    // The marks keep their place on screen.
    const QPoint offset(o.left() - n.left(), o.top() - n.top());
    m_region.setRegion(to);
    m_region.setCornerRadius(std::min(m_region.cornerRadius(), std::min(to.width(), to.height()) / 2));
    m_session->setRegion(to);
    m_session->setCornerRadius(m_region.cornerRadius());
    m_session->editor().adjustRegion(newBase, offset);
    focusCanvas();
    update();
}

void OverlayDelivery::abandonCommittedRegion()
{
    m_session.reset();
    m_region.end();
    m_compositeBase.reset();
    m_composition = CaptureComposition();
    update();
}

void OverlayDelivery::applyComposition(const CaptureComposition& composition, const QRectF& region)
{
    const QRectF r = geometry::snapToPixels(geometry::clampToBounds(region, bounds()), m_setup.scale);
    if (r.width() < minimumRegionSide || r.height() < minimumRegionSide) return;
    const auto committed = m_region.region();
    if (!committed) return;
    const auto image = WindowComposite::render(composition.renderLayers(), r, m_setup.scale);
    if (!image) return;
    m_composition = composition;
    if (m_composition.layers().size() >= 2)
        m_compositeBase = WindowComposite::Layer{*image, r};
    else
        m_compositeBase.reset();
    applyRegionChange(*committed, r, *image);
}

void OverlayDelivery::grabLayer(const WindowPick& pick,
                                std::function<void(std::optional<CaptureComposition::Layer>)> done)
{
    const auto fromImage = [this, pick](const QImage& image) {
        const Delivered delivered = trimmedWindowDelivery(image, pick.fullRect, pick.id);
        return CaptureComposition::Layer{pick.id, delivered.image, delivered.rect, pick.z};
    };
    // The visible part of the window, cut from the frozen display itself (not from a composite).
    const auto frozenLayer = [this, pick]() -> std::optional<CaptureComposition::Layer> {
        if (!m_frozen) return std::nullopt;
        const QRect pixels = pixelRect(pick.rect).intersected(m_frozen->rect());
        if (pixels.isEmpty()) return std::nullopt;
        return CaptureComposition::Layer{pick.id, regionOf(*m_frozen, pixels), pick.rect, pick.z};
    };
    const auto preCaptured = m_windowImages.find(pick.id);
    if (preCaptured != m_windowImages.end() && !preCaptured->second.isNull()) {
        done(fromImage(preCaptured->second));
        return;
    }
    if (m_hooks.requestWindowImage) {
        m_hooks.requestWindowImage(
            pick.id, m_lifetime.bind([fromImage, frozenLayer, done](std::optional<QImage> image) {
                if (image && !image->isNull())
                    done(fromImage(*image));
                else
                    done(frozenLayer());
            }));
        return;
    }
    done(frozenLayer());
}

void OverlayDelivery::appendWindow(const WindowPick& pick)
{
    if (m_setup.mode != ScreenshotOverlay::Mode::annotate || m_composition.contains(pick.id)) return;
    grabLayer(pick, [this](std::optional<CaptureComposition::Layer> layer) {
        if (!layer) return;
        // Taken now, so changes made while the picture was on its way survive.
        CaptureComposition grown = m_composition;
        const auto committed = m_region.region();
        if (!grown.insert(*layer) || !committed) return;
        applyComposition(grown, committed->united(layer->frame));
    });
}

void OverlayDelivery::addWindowAt(QPointF point)
{
    if (!m_hooks.pickableWindows) return;
    const auto region = m_region.region();
    const auto windows = m_hooks.pickableWindows();
    for (std::size_t i = 0; i < windows.size(); ++i) {
        const PickableWindow& window = windows[i];
        if (!window.rect.contains(point)) continue;
        // Only a window beside the region: inside it a click belongs to the canvas.
        if (region && region->contains(point)) return;
        appendWindow(WindowPick{window.id, window.rect, window.fullRect, static_cast<int>(i)});
        return;
    }
}

std::optional<std::uint32_t> OverlayDelivery::removeBadgeAt(QPointF point, bool controlHeld) const
{
    if (!controlHeld || m_setup.mode != ScreenshotOverlay::Mode::annotate ||
        !m_composition.hasRemovableWindows())
        return std::nullopt;
    return OverlayPointerRouting::removeBadgeAt(point, m_composition.windowLayers(), bounds());
}

void OverlayDelivery::removeWindow(std::uint32_t id)
{
    CaptureComposition smaller = m_composition;
    if (!smaller.remove(id)) return;
    if (const auto rest = smaller.unionRect()) applyComposition(smaller, *rest);
}

std::optional<OverlayPointerRouting::EditorState> OverlayDelivery::editorState() const
{
    if (!m_session) return std::nullopt;
    return m_session->editor().pointerState();
}

std::optional<HintEditorFacts> OverlayDelivery::hintEditorFacts() const
{
    const auto state = editorState();
    if (!state) return std::nullopt;
    return HintEditorFacts{.tool = state->tool,
                           .isEditingText = state->isEditingText,
                           .ocrMode = state->ocrMode,
                           .hasSelection = state->hasPrimarySelection,
                           .selectedKind = state->selectedKind,
                           .hasCoSelection = state->hasCoSelection,
                           .canRemoveWindows = m_composition.hasRemovableWindows()};
}

bool OverlayDelivery::scrollZoomsRegion() const
{
    if (!m_session) return false;
    const auto state = m_session->editor().pointerState();
    return state.selectToolActive && !state.hasPrimarySelection && !m_session->editor().isEditingText();
}

void OverlayDelivery::setChromeHidden(bool hidden)
{
    if (!m_session) return;
    m_session->setHidden(hidden);
    if (!hidden) m_session->setCornerRadius(m_region.cornerRadius());
}

void OverlayDelivery::reselect(QPointF anchor, QPointF current, bool constrained, bool fromCenter)
{
    abandonCommittedRegion();
    if (m_hooks.onReselect) m_hooks.onReselect(anchor, current, constrained, fromCenter);
}

void OverlayDelivery::beginSnapping()
{
    if (m_hooks.beginSnapping) m_hooks.beginSnapping();
}

QPointF OverlayDelivery::snappedDragPoint(QPointF point, AnnotatingRegion::Modifiers modifiers)
{
    return m_hooks.snappedDragPoint ? m_hooks.snappedDragPoint(point, modifiers) : point;
}

void OverlayDelivery::focusCanvas()
{
    if (!m_session) return;
    if (QWidget* canvas = m_session->canvas()) canvas->setFocus();
}

void OverlayDelivery::update()
{
    if (m_session) m_session->updateChrome();
    if (m_hooks.update) m_hooks.update();
}

void OverlayDelivery::finish(AnnotationAction action)
{
    if (m_finishing) return;
    const auto region = m_region.region();
    if (region) saveLastRegion(*region);
    if (!m_session) {
        report(AnnotationResult::cancelled(), std::nullopt);
        return;
    }
    const std::optional<QRectF> rect = region ? std::optional<QRectF>(global(*region)) : std::nullopt;
    const double radius =
        m_region.cornerRadius() > roundedCornerThreshold ? m_region.cornerRadius() * m_setup.scale : 0;
    // One picture as large as the region: the flattened one, its corners then cut where it lies.
    const auto render = [](const annotation::AnnotationDocument& document, double cornerRadius) {
        std::optional<QImage> picture = annotation::DocumentRenderer::render(document);
        if (picture && cornerRadius > 0) picture = roundedInPlace(std::move(*picture), cornerRadius);
        return picture;
    };
    annotation::AnnotationDocument document = m_session->editor().document();
    // The overlay's window goes first: on a large display its frame is as large as the frozen
    // picture, and the region's picture is not made while both are held.
    m_finishing = true;
    if (const auto releaseWindow = m_hooks.releaseWindow) releaseWindow();
    if (!m_setup.executor || !m_setup.mainQueue) {
        reportRendered(render(document, radius), action, rect);
        return;
    }
    // Rendered off the main thread, which a large region would hold up for a while; reported back on
    // it, once.
    std::function<void(std::optional<QImage>)> rendered =
        m_lifetime.bind([this, action, rect](std::optional<QImage> picture) {
            reportRendered(std::move(picture), action, rect);
        });
    m_setup.executor->post([render, document = std::optional(std::move(document)), radius,
                            mainQueue = m_setup.mainQueue, rendered = std::move(rendered)]() mutable {
        std::optional<QImage> picture = render(*document, radius);
        // The region's pixels go as soon as their picture is made.
        document.reset();
        mainQueue->async([rendered = std::move(rendered), picture = std::move(picture)]() mutable {
            rendered(std::move(picture));
        });
    });
}

void OverlayDelivery::reportRendered(std::optional<QImage> picture, AnnotationAction action,
                                     const std::optional<QRectF>& rect)
{
    m_finishing = false;
    if (!picture) {
        log(QStringLiteral("overlay: the annotated region could not be rendered"));
        report(AnnotationResult::cancelled(), std::nullopt);
        return;
    }
    // The pixels go on raw: whoever delivers them encodes them, once, off the main thread.
    report(AnnotationResult::finishedWith(QByteArray(), action, std::move(*picture)), rect);
}

void OverlayDelivery::cancel()
{
    if (m_finishing) return;
    report(AnnotationResult::cancelled(), std::nullopt);
}

void OverlayDelivery::report(const AnnotationResult& result, const std::optional<QRectF>& rect)
{
    // The owner usually closes the overlay, and with it this object, from inside the call.
    const auto onFinish = m_hooks.onFinish;
    if (onFinish) onFinish(result, rect);
}

void OverlayDelivery::saveLastRegion(const QRectF& rect)
{
    if (!m_setup.settings) return;
    m_setup.settings->set(&ScreenshotOverlaySettings::lastRegionGlobal, geometry::regionText(global(rect)));
}

QRectF OverlayDelivery::global(const QRectF& rect) const
{
    return rect.translated(m_setup.displayFrame.topLeft());
}

OverlayPointerRouting::AnnotatingState OverlayDelivery::pointerRoutingState(bool controlHeld,
                                                                            QPointF point) const
{
    OverlayPointerRouting::AnnotatingState state;
    state.region = m_region.region().value_or(QRectF());
    state.scale = m_setup.scale;
    state.cornerRadius = m_region.cornerRadius();
    state.shownToolbar = m_session ? m_session->shownToolbarFrame() : std::nullopt;
    state.onRemoveBadge = removeBadgeAt(point, controlHeld).has_value();
    state.commandHeld = controlHeld;
    state.editor = editorState();
    return state;
}

std::vector<annotation::AnnotationElement> OverlayDelivery::documentElements() const
{
    if (!m_session) return {};
    return m_session->editor().document().elements;
}

void OverlayDelivery::paintPendingRegion(QPainter& painter) const
{
    const auto pending = m_region.pendingRegion();
    if (!pending) return;
    RegionSelectionChrome::strokeBorder(painter, *pending, m_region.cornerRadius(), m_setup.accent);
    RegionSelectionChrome::drawHandles(painter, *pending, m_region.highlightedHandle(), m_setup.accent);
}

void OverlayDelivery::paintChrome(QPainter& painter) const
{
    const auto region = m_region.region();
    if (!region) return;
    RegionSelectionChrome::strokeBorder(painter, *region, m_region.cornerRadius(), m_setup.accent);
    RegionSelectionChrome::drawHandles(painter, *region, m_region.highlightedHandle(), m_setup.accent);
    const QPointF grip = OverlayPointerRouting::radiusGripCenter(*region, m_region.cornerRadius());
    const double r = m_region.radiusGripHovered() ? hoveredGripRadius : gripRadius;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::white, 1.5));
    painter.setBrush(m_setup.accent);
    painter.drawEllipse(grip, r, r);
    painter.restore();
}

void OverlayDelivery::log(const QString& line) const
{
    if (m_hooks.log) m_hooks.log(line);
}

} // namespace tulvo
