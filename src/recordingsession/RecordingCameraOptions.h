#pragma once

// The camera bubble of a screen recording as values: its option enumerations, the one record of
// options the controller, renderer, bubble view and menu read (RecordingCameraOptions), what the
// menu may offer (RecordingCameraCapabilities), how the bubble is sized, placed and snapped inside
// the recorded region (RecordingCameraLayout) and how zoom and pan become a crop of the camera's
// picture (RecordingCameraFraming). The stored side of the options is RecordingCameraPreferences.h.
//
// Geometry here keeps the recording's convention: global coordinates with the origin at the bottom
// left and y growing upwards, and camera pictures with their origin at the bottom left too. The
// bubble's window converts a frame to Qt's y-down screen coordinates once, where it places the window.
// Lengths are points unless pixels are named. Rounding is to the nearest whole number, halves away
// from zero (std::round).
//
// Pure values and functions: any thread.

#include "localization/Localizer.h"
#include "settings/SettingsChoices.h"

#include <QColor>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <array>
#include <limits>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace tulvo {

// The shape (RecordingCameraShape), background (RecordingCameraBackground) and quality
// (RecordingCameraQuality) enumerations are those of RecordingSettings (declared in
// settings/SettingsChoices.h), stored by their raw names; their meaning is given here.

// Height divided by width of the bubble's picture: circle and square 1, wide 0.5625, classic 0.75.
double aspectRatio(RecordingCameraShape shape);
// Circle: half the shorter side of `size`; other shapes a quarter of it, at most 14.
double cornerRadius(RecordingCameraShape shape, QSizeF size);
QString titleKey(RecordingCameraShape shape);

// Blur and remove need the person separated from the background.
bool needsSegmentation(RecordingCameraBackground background);
QString titleKey(RecordingCameraBackground background);

QString titleKey(RecordingCameraQuality quality);

// The preset widths of the bubble's picture; the raw value is the width in points.
enum class RecordingCameraSizePreset { small = 120, medium = 160, large = 220 };
inline constexpr std::array<RecordingCameraSizePreset, 3> kAllRecordingCameraSizePresets{
    RecordingCameraSizePreset::small, RecordingCameraSizePreset::medium, RecordingCameraSizePreset::large};
double points(RecordingCameraSizePreset preset);
QString titleKey(RecordingCameraSizePreset preset);
std::optional<RecordingCameraSizePreset> sizePresetFromRaw(std::int64_t raw);
// The preset whose width is `points` rounded; none when no preset has that width.
std::optional<RecordingCameraSizePreset> matchingSizePreset(double points);
// With s the shorter side of `size`: small below 500, medium below 1000, else large.
RecordingCameraSizePreset automaticSizePreset(QSizeF size);

// The ring around the bubble.
enum class RecordingCameraBorder { none, white, accent };
inline constexpr auto kRecordingCameraBorderNames = makeNameTable<RecordingCameraBorder>({
    {RecordingCameraBorder::none, u"none"},
    {RecordingCameraBorder::white, u"white"},
    {RecordingCameraBorder::accent, u"accent"},
});
constexpr const auto& nameTable(std::type_identity<RecordingCameraBorder>)
{
    return kRecordingCameraBorderNames;
}
inline constexpr auto kAllRecordingCameraBorders = allCases<RecordingCameraBorder>();
// 0 for none, 3 otherwise.
double borderWidth(RecordingCameraBorder border);
// None for none, white at alpha 0.92 for white, `accent` (the theme's accent colour) for accent.
std::optional<QColor> borderColor(RecordingCameraBorder border, const QColor& accent);
QString titleKey(RecordingCameraBorder border);

// A corner of the recorded region; the raw value is what a user types to choose it (1 to 4).
enum class RecordingCameraCorner { topLeft = 1, topRight = 2, bottomLeft = 3, bottomRight = 4 };
inline constexpr std::array<RecordingCameraCorner, 4> kAllRecordingCameraCorners{
    RecordingCameraCorner::topLeft, RecordingCameraCorner::topRight, RecordingCameraCorner::bottomLeft,
    RecordingCameraCorner::bottomRight};
// 1 to 4 give a corner; anything else none.
std::optional<RecordingCameraCorner> cornerFromRaw(std::int64_t raw);
// In the unit square, y up: top left (0, 1), top right (1, 1), bottom left (0, 0), bottom right (1, 0).
QPointF relativePosition(RecordingCameraCorner corner);
QString titleKey(RecordingCameraCorner corner);

// The text of an option in the chosen language: the text of its titleKey.
template <typename Option> QString title(Option option, const Localizer& localizer)
{
    return localizer.string(titleKey(option));
}

struct RecordingSettings;
class RecordingCameraPreferences;

// The options of the camera bubble in force.
struct RecordingCameraOptions {
    // `size` meaning automatic.
    static constexpr double automaticSize = 0;
    static constexpr double minimumZoom = 1;
    static constexpr double maximumZoom = 2.5;
    // The zoom steps the menu offers.
    static constexpr std::array<double, 5> zoomPresets{1, 1.25, 1.5, 2, 2.5};

    bool enabled = false;
    // The chosen camera; none is the desktop's default camera.
    std::optional<QString> deviceID{};
    // Width of the bubble's picture; 0 or less is automatic.
    double size = automaticSize;
    RecordingCameraShape shape = RecordingCameraShape::circle;
    bool mirrored = false;
    // Digital zoom into the camera's picture, 1 to 2.5.
    double zoom = 1;
    // Where the zoomed crop sits in the camera's picture, each axis -1 to 1, 0 centred (y up).
    QPointF pan{0, 0};
    RecordingCameraBackground background = RecordingCameraBackground::none;
    RecordingCameraBorder border = RecordingCameraBorder::white;
    bool shadow = true;
    // Automatic framing of the camera; no camera offers it here (see RecordingCameraCapabilities).
    bool centerStage = false;
    RecordingCameraQuality quality = RecordingCameraQuality::hd720;

    // The options the settings record and the camera preferences hold: enabled, device, size, shape,
    // mirror, background and quality from `settings`; zoom and pan the framing `preferences` keep for
    // that device; border, shadow and automatic framing from `preferences`.
    static RecordingCameraOptions from(const RecordingSettings& settings,
                                       const RecordingCameraPreferences& preferences);

    bool sizeIsAutomatic() const { return size <= 0; }
    // `size` when above 0; else, with s the shorter side of `region`: 120 below 500, 160 below 1000,
    // else 220.
    double resolvedSize(QSizeF region) const;
    // hd1080 whenever the picture is zoomed in, else `quality`.
    RecordingCameraQuality effectiveQuality() const;
    // Border and shadow are drawn unless the background is removed.
    bool drawsChrome() const { return background != RecordingCameraBackground::remove; }

    bool operator==(const RecordingCameraOptions&) const = default;
};

// What the cameras and the region allow, for the camera menu.
struct RecordingCameraCapabilities {
    // Camera id to its name.
    std::map<QString, QString> cameras;
    // The camera ids in the order they are listed.
    std::vector<QString> cameraOrder;
    // The widest picture the region allows (RecordingCameraLayout::maximumSide).
    double maximumSide = std::numeric_limits<double>::max();
    // The active camera offers automatic framing. Never here: no camera driver of the desktop offers it.
    bool centerStageSupported = false;
    // The background can be blurred or removed: a person segmenter exists. Never here: the desktop
    // has none, so such a background renders as the plain picture.
    bool backgroundEffectsSupported = false;

    RecordingCameraCapabilities() = default;
    // Each id once.
    RecordingCameraCapabilities(const std::vector<std::pair<QString, QString>>& idsAndNames,
                                double maximumSide, bool centerStageSupported);

    bool operator==(const RecordingCameraCapabilities&) const = default;
};

// Sizing the bubble and placing it in the recorded region. A "box" is the bubble's window: the
// picture plus room for its shadow on every side.
namespace RecordingCameraLayout {

// Gap between the box and the region's edge.
inline constexpr double inset = 16;
// Room for the shadow on each side of the picture.
inline constexpr double shadowPadding = 10;
// The narrowest picture.
inline constexpr double minimumSide = 72;
// The picture takes at most this share of the region's width and of its height.
inline constexpr double maximumRegionFraction = 0.7;
// A dragged bubble snaps to an edge or the centre line within this distance.
inline constexpr double snapThreshold = 18;

// The widest picture that fits `region`: per dimension d the room is d - 52, not below 0 and not above
// 0.7 d; the height's room limits the width through the shape's aspect ratio.
double maximumSide(RecordingCameraShape shape, QSizeF region);
// The picture for a wanted width: the smaller of `preferred` and the maximum, as (round(w),
// round(w × aspect)); none when that is below 72.
std::optional<QSizeF> contentSize(RecordingCameraShape shape, double preferred, QSizeF region);
// A wanted width raised to 72, lowered to the maximum and rounded; none when the maximum is below 72.
std::optional<double> clampedSide(double side, RecordingCameraShape shape, QSizeF region);
// The picture plus 20 in each dimension.
QSizeF boxSize(QSizeF content);
// The box at `relative` (0 to 1 per axis, (0, 0) bottom left) inside `region`, 16 from its edges;
// origin rounded. A region too small for the box puts it at the inset on that axis.
QRectF frame(QPointF relative, QSizeF box, const QRectF& region);
// The inverse of frame(): the relative position of a box whose origin is `boxOrigin`, each axis 0 to 1.
QPointF relative(QPointF boxOrigin, QSizeF box, const QRectF& region);
// Each axis snapped to 0, 0.5 or 1 when within 18 points of it, else clamped to 0 ... 1; an axis
// with no room to move gives 0.
QPointF snapped(QPointF relative, QSizeF box, const QRectF& region);

} // namespace RecordingCameraLayout

// Zoom and pan as a crop of the camera's picture (pixels, origin bottom left). Aspects are height
// divided by width.
namespace RecordingCameraFraming {

// The part of a `source`-sized picture to show: the largest rectangle of `targetAspect` inside it,
// divided by the zoom (clamped to 1 ... 2.5), placed by the pan (clamped to -1 ... 1; 0 centres, ±1
// touches an edge). Empty at the origin when a side or the aspect is not above 0.
QRectF cropRect(QSizeF source, double targetAspect, double zoom, QPointF pan);
// How far the crop can move from the centre on each axis, in source pixels, never below 0.
QSizeF freedom(QSizeF source, double targetAspect, double zoom);
// The pixel size to render the picture at: `content` (or fallbackSide × fallbackSide × aspect when a
// side of it is below 1) times the scale (at least 1), each side rounded and at least 2.
QSizeF targetPixelSize(QSizeF content, double fallbackSide, double aspect, double scale);
// The pan after the picture was dragged by `translation` points (y up) inside a `bubble`-sized
// picture, so that the picture follows the pointer; mirrored pictures move the other way
// horizontally. Unchanged when a side of the source or bubble is not above 0.
QPointF pannedBy(QPointF translation, QPointF pan, QSizeF source, double targetAspect, double zoom,
                 QSizeF bubble, bool mirrored);

} // namespace RecordingCameraFraming

} // namespace tulvo
