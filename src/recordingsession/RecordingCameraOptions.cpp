#include "recordingsession/RecordingCameraOptions.h"

#include "recordingsession/RecordingCameraPreferences.h"
#include "recordingtargets/RecordingSettings.h"

#include <algorithm>
#include <cmath>

namespace tulvo {

namespace {

// The shorter sides below which the automatic width is small, then medium.
constexpr double kSmallRegionSide = 500;
constexpr double kMediumRegionSide = 1000;
// Corner radius of the rectangular shapes: a quarter of the shorter side, at most this.
constexpr double kMaximumRectangleRadius = 14;
constexpr double kBorderWidth = 3;
constexpr double kWhiteBorderAlpha = 0.92;

double shorterSide(QSizeF size)
{
    return std::min(size.width(), size.height());
}

// Room for the picture along a dimension of `extent`: without the inset and the shadow padding on
// both sides, not below 0, and not above the region fraction.
double room(double extent)
{
    constexpr double kTaken = 2 * (RecordingCameraLayout::inset + RecordingCameraLayout::shadowPadding);
    return std::min(std::max(extent - kTaken, 0.0), RecordingCameraLayout::maximumRegionFraction * extent);
}

// The room a box has to move along an axis.
double travel(double regionExtent, double boxExtent)
{
    return std::max(regionExtent - boxExtent - 2 * RecordingCameraLayout::inset, 0.0);
}

double snap(double value, double travel)
{
    if (travel <= 0) return 0;
    const double threshold = RecordingCameraLayout::snapThreshold / travel;
    for (const double candidate : {0.0, 0.5, 1.0})
        if (std::abs(value - candidate) <= threshold) return candidate;
    return std::clamp(value, 0.0, 1.0);
}

double clampedZoom(double zoom)
{
    // Also for NaN: not above 1 is 1.
    if (!(zoom > RecordingCameraOptions::minimumZoom)) return RecordingCameraOptions::minimumZoom;
    return std::min(zoom, RecordingCameraOptions::maximumZoom);
}

double clampedPan(double pan)
{
    if (std::isnan(pan)) return 0;
    return std::clamp(pan, -1.0, 1.0);
}

// The crop's size: the largest rectangle of the aspect inside the source, divided by the zoom; empty
// when a side or the aspect is not above 0.
QSizeF cropSize(QSizeF source, double aspect, double zoom)
{
    const double w = source.width();
    const double h = source.height();
    if (!(w > 0) || !(h > 0) || !(aspect > 0)) return QSizeF(0, 0);
    const double z = clampedZoom(zoom);
    const QSizeF base = h >= w * aspect ? QSizeF(w, w * aspect) : QSizeF(h / aspect, h);
    return base / z;
}

} // namespace

double aspectRatio(RecordingCameraShape shape)
{
    switch (shape) {
    case RecordingCameraShape::circle:
    case RecordingCameraShape::square: return 1;
    case RecordingCameraShape::wide: return 0.5625;
    case RecordingCameraShape::classic: return 0.75;
    }
    return 1;
}

double cornerRadius(RecordingCameraShape shape, QSizeF size)
{
    const double shorter = shorterSide(size);
    if (shape == RecordingCameraShape::circle) return shorter / 2;
    return std::min(shorter / 4, kMaximumRectangleRadius);
}

QString titleKey(RecordingCameraShape shape)
{
    return u"record.camera.shape."_qs + rawName(shape);
}

bool needsSegmentation(RecordingCameraBackground background)
{
    return background != RecordingCameraBackground::none;
}

QString titleKey(RecordingCameraBackground background)
{
    return u"record.camera.background."_qs + rawName(background);
}

QString titleKey(RecordingCameraQuality quality)
{
    return u"record.camera.quality."_qs + rawName(quality);
}

double points(RecordingCameraSizePreset preset)
{
    return static_cast<double>(static_cast<int>(preset));
}

QString titleKey(RecordingCameraSizePreset preset)
{
    switch (preset) {
    case RecordingCameraSizePreset::small: return u"record.camera.size.small"_qs;
    case RecordingCameraSizePreset::medium: return u"record.camera.size.medium"_qs;
    case RecordingCameraSizePreset::large: return u"record.camera.size.large"_qs;
    }
    return {};
}

std::optional<RecordingCameraSizePreset> sizePresetFromRaw(std::int64_t raw)
{
    for (const RecordingCameraSizePreset preset : kAllRecordingCameraSizePresets)
        if (static_cast<std::int64_t>(preset) == raw) return preset;
    return std::nullopt;
}

std::optional<RecordingCameraSizePreset> matchingSizePreset(double points)
{
    const double rounded = std::round(points);
    for (const RecordingCameraSizePreset preset : kAllRecordingCameraSizePresets)
        if (tulvo::points(preset) == rounded) return preset;
    return std::nullopt;
}

RecordingCameraSizePreset automaticSizePreset(QSizeF size)
{
    const double shorter = shorterSide(size);
    if (shorter < kSmallRegionSide) return RecordingCameraSizePreset::small;
    if (shorter < kMediumRegionSide) return RecordingCameraSizePreset::medium;
    return RecordingCameraSizePreset::large;
}

double borderWidth(RecordingCameraBorder border)
{
    return border == RecordingCameraBorder::none ? 0 : kBorderWidth;
}

std::optional<QColor> borderColor(RecordingCameraBorder border, const QColor& accent)
{
    switch (border) {
    case RecordingCameraBorder::none: return std::nullopt;
    case RecordingCameraBorder::white: return QColor::fromRgbF(1, 1, 1, kWhiteBorderAlpha);
    case RecordingCameraBorder::accent: return accent;
    }
    return std::nullopt;
}

QString titleKey(RecordingCameraBorder border)
{
    return u"record.camera.border."_qs + rawName(border);
}

std::optional<RecordingCameraCorner> cornerFromRaw(std::int64_t raw)
{
    for (const RecordingCameraCorner corner : kAllRecordingCameraCorners)
        if (static_cast<std::int64_t>(corner) == raw) return corner;
    return std::nullopt;
}

QPointF relativePosition(RecordingCameraCorner corner)
{
    switch (corner) {
    case RecordingCameraCorner::topLeft: return {0, 1};
    case RecordingCameraCorner::topRight: return {1, 1};
    case RecordingCameraCorner::bottomLeft: return {0, 0};
    case RecordingCameraCorner::bottomRight: return {1, 0};
    }
    return {1, 0};
}

QString titleKey(RecordingCameraCorner corner)
{
    switch (corner) {
    case RecordingCameraCorner::topLeft: return u"record.camera.corner.topLeft"_qs;
    case RecordingCameraCorner::topRight: return u"record.camera.corner.topRight"_qs;
    case RecordingCameraCorner::bottomLeft: return u"record.camera.corner.bottomLeft"_qs;
    case RecordingCameraCorner::bottomRight: return u"record.camera.corner.bottomRight"_qs;
    }
    return {};
}

RecordingCameraOptions RecordingCameraOptions::from(const RecordingSettings& settings,
                                                    const RecordingCameraPreferences& preferences)
{
    const RecordingCameraPreferences::Framing framing = preferences.framing(settings.cameraDeviceID);
    return {
        .enabled = settings.cameraEnabled,
        .deviceID = settings.cameraDeviceID,
        .size = static_cast<double>(settings.cameraSize),
        .shape = settings.cameraShape,
        .mirrored = settings.cameraMirrored,
        .zoom = framing.zoom,
        .pan = framing.pan,
        .background = settings.cameraBackground,
        .border = preferences.border(),
        .shadow = preferences.shadow(),
        .centerStage = preferences.centerStage(),
        .quality = settings.cameraQuality,
    };
}

double RecordingCameraOptions::resolvedSize(QSizeF region) const
{
    if (size > 0) return size;
    return points(automaticSizePreset(region));
}

RecordingCameraQuality RecordingCameraOptions::effectiveQuality() const
{
    return zoom > 1 ? RecordingCameraQuality::hd1080 : quality;
}

RecordingCameraCapabilities::RecordingCameraCapabilities(
    const std::vector<std::pair<QString, QString>>& idsAndNames, double maximumSide,
    bool centerStageSupported)
    : maximumSide(maximumSide), centerStageSupported(centerStageSupported)
{
    for (const auto& [id, name] : idsAndNames) {
        cameras.insert_or_assign(id, name);
        cameraOrder.push_back(id);
    }
}

double RecordingCameraLayout::maximumSide(RecordingCameraShape shape, QSizeF region)
{
    const double byWidth = room(region.width());
    const double byHeight = room(region.height()) / aspectRatio(shape);
    return std::min(byWidth, byHeight);
}

std::optional<QSizeF> RecordingCameraLayout::contentSize(RecordingCameraShape shape, double preferred,
                                                         QSizeF region)
{
    const double width = std::min(preferred, maximumSide(shape, region));
    if (!(width >= minimumSide)) return std::nullopt;
    return QSizeF(std::round(width), std::round(width * aspectRatio(shape)));
}

std::optional<double> RecordingCameraLayout::clampedSide(double side, RecordingCameraShape shape,
                                                         QSizeF region)
{
    const double maximum = maximumSide(shape, region);
    if (maximum < minimumSide) return std::nullopt;
    return std::round(std::min(std::max(side, minimumSide), maximum));
}

QSizeF RecordingCameraLayout::boxSize(QSizeF content)
{
    return content + QSizeF(2 * shadowPadding, 2 * shadowPadding);
}

QRectF RecordingCameraLayout::frame(QPointF relative, QSizeF box, const QRectF& region)
{
    const auto origin = [](double minimum, double travel, double position) {
        const double clamped = std::isnan(position) ? 0 : std::clamp(position, 0.0, 1.0);
        return std::round(minimum + inset + travel * clamped);
    };
    return QRectF(QPointF(origin(region.x(), travel(region.width(), box.width()), relative.x()),
                          origin(region.y(), travel(region.height(), box.height()), relative.y())),
                  box);
}

QPointF RecordingCameraLayout::relative(QPointF boxOrigin, QSizeF box, const QRectF& region)
{
    const auto position = [](double origin, double minimum, double travel) {
        if (!(travel > 0)) return 0.0;
        return std::clamp((origin - minimum - inset) / travel, 0.0, 1.0);
    };
    return {position(boxOrigin.x(), region.x(), travel(region.width(), box.width())),
            position(boxOrigin.y(), region.y(), travel(region.height(), box.height()))};
}

QPointF RecordingCameraLayout::snapped(QPointF relative, QSizeF box, const QRectF& region)
{
    return {snap(relative.x(), travel(region.width(), box.width())),
            snap(relative.y(), travel(region.height(), box.height()))};
}

QRectF RecordingCameraFraming::cropRect(QSizeF source, double targetAspect, double zoom, QPointF pan)
{
    const QSizeF crop = cropSize(source, targetAspect, zoom);
    if (crop.isEmpty()) return QRectF(0, 0, 0, 0);
    const double freeX = source.width() - crop.width();
    const double freeY = source.height() - crop.height();
    return QRectF(clampedPan(pan.x()) * freeX / 2 + freeX / 2, clampedPan(pan.y()) * freeY / 2 + freeY / 2,
                  crop.width(), crop.height());
}

QSizeF RecordingCameraFraming::freedom(QSizeF source, double targetAspect, double zoom)
{
    const QSizeF crop = cropSize(source, targetAspect, zoom);
    return QSizeF(std::max((source.width() - crop.width()) / 2, 0.0),
                  std::max((source.height() - crop.height()) / 2, 0.0));
}

QSizeF RecordingCameraFraming::targetPixelSize(QSizeF content, double fallbackSide, double aspect,
                                               double scale)
{
    const double factor = std::max(scale, 1.0);
    const QSizeF base =
        content.width() >= 1 && content.height() >= 1 ? content : QSizeF(fallbackSide, fallbackSide * aspect);
    return QSizeF(std::max(std::round(base.width() * factor), 2.0),
                  std::max(std::round(base.height() * factor), 2.0));
}

QPointF RecordingCameraFraming::pannedBy(QPointF translation, QPointF pan, QSizeF source, double targetAspect,
                                         double zoom, QSizeF bubble, bool mirrored)
{
    if (!(bubble.width() > 0) || !(bubble.height() > 0) || !(source.width() > 0) || !(source.height() > 0))
        return pan;
    const QSizeF crop = cropSize(source, targetAspect, zoom);
    const QSizeF free = freedom(source, targetAspect, zoom);
    double dx = free.width() > 0 ? (crop.width() / bubble.width()) * -translation.x() / free.width() : 0;
    if (mirrored) dx = -dx;
    const double dy =
        free.height() > 0 ? (crop.height() / bubble.height()) * -translation.y() / free.height() : 0;
    return {std::clamp(pan.x() + dx, -1.0, 1.0), std::clamp(pan.y() + dy, -1.0, 1.0)};
}

} // namespace tulvo
